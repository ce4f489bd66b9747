#include "cli/file_list.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "cli/cli.h"

namespace quillmar::cli {
namespace {

constexpr std::size_t kMaxListLine = 4096;
// A list that can be read only once is held whole; these bound it.
constexpr std::uint64_t kMaxListBytes = 64u << 20;
constexpr std::size_t kMaxListPaths = 1u << 20;

std::size_t chunkPaths = 4096;

/// The paths of a list, one at a time, read a block at a time.
class ListParser {
 public:
  enum class Got { Path, End, Nul, Long, Unreadable, TooLarge };

  ListParser(std::istream& in, bool nul, std::uint64_t maxBytes)
      : in_(in), end_(nul ? '\0' : '\n'), maxBytes_(maxBytes) {}

  /// The next path that is not empty into `path`; `ended` says whether a
  /// line end (or NUL) followed it.
  Got Next(std::string& path, bool& ended) {
    path.clear();
    for (;;) {
      if (pos_ == got_) {
        if (eof_) return Got::End;
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        got_ = static_cast<std::size_t>(in_.gcount());
        pos_ = 0;
        if (got_ == 0) {
          eof_ = true;
          if (in_.bad()) return Got::Unreadable;
          if (path.empty()) return Got::End;
          ended = false;
          return Got::Path;
        }
        total_ += got_;
        if (total_ > maxBytes_) return Got::TooLarge;
      }
      const char* from = buffer_.data() + pos_;
      const char* to = buffer_.data() + got_;
      const char* stop = static_cast<const char*>(std::memchr(from, end_, static_cast<std::size_t>(to - from)));
      if (!stop) stop = to;
      // A path is cut at its first NUL on its way to the system.
      const char* nul = end_ == '\0'
                            ? nullptr
                            : static_cast<const char*>(std::memchr(from, '\0', static_cast<std::size_t>(stop - from)));
      const char* upto = nul ? nul : stop;
      const auto n = static_cast<std::size_t>(upto - from);
      if (path.size() + n > kMaxListLine) return Got::Long;
      path.append(from, n);
      pos_ += n;
      if (nul) return Got::Nul;
      if (stop == to) continue;
      ++pos_;
      ++line_;
      if (!path.empty()) {
        ended = true;
        return Got::Path;
      }
    }
  }

  /// The line being read: the one a refusal names.
  std::size_t Line() const { return line_; }

  /// Back to the list's first byte; false when it cannot go there.
  bool Restart() {
    in_.clear();
    in_.seekg(0);
    pos_ = got_ = 0;
    total_ = 0;
    line_ = 1;
    eof_ = false;
    return static_cast<bool>(in_);
  }

 private:
  std::istream& in_;
  const char end_;
  const std::uint64_t maxBytes_;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  std::size_t pos_ = 0, got_ = 0;
  std::uint64_t total_ = 0;
  std::size_t line_ = 1;
  bool eof_ = false;
};

/// What a chunk of paths is checked by on the second reading.
class ChunkSum {
 public:
  void Add(std::string_view path) { Mix(std::hash<std::string_view>{}(path)); }
  std::uint64_t Value() const {
    ChunkSum s = *this;
    s.Mix(count_);
    return s.h_;
  }

 private:
  void Mix(std::uint64_t v) {
    h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
    ++count_;
  }
  std::uint64_t h_ = 0xcbf29ce484222325ull, count_ = 0;
};

}  // namespace

/// A list file read a second time, a chunk at a time.
struct FileList::Stream {
  Stream(Context& ctx, std::string prefix, std::string list, std::string name, bool nul)
      : ctx(ctx), prefix(std::move(prefix)), list(std::move(list)), name(std::move(name)), parser(file, nul, ~0ull) {}

  Context& ctx;
  std::string prefix, list, name;  // list: its words in messages; name: its path
  std::ifstream file;
  ListParser parser;
  std::vector<std::uint64_t> sums;  // of each chunk, as the first pass read it
  std::size_t next = 0;             // the chunk read next
  // The paths of the chunk, the first `size` of `chunk`: the others keep
  // their room for the next chunk's.
  std::vector<std::string> chunk;
  std::size_t size = 0;
  std::size_t at = 0;
  bool stopped = false;

  enum class Read { Same, Changed, Unreadable };

  /// Chunk `next` into `chunk`, when it holds what the first pass read.
  Read ReadChunk() {
    size = 0;
    at = 0;
    ChunkSum sum;
    bool ended = false;
    const bool last = next + 1 == sums.size();
    // The last chunk ends at the list's end, the others at their last path.
    while (last || size < chunkPaths) {
      if (size == chunk.size()) chunk.emplace_back();
      std::string& path = chunk[size];
      const ListParser::Got got = parser.Next(path, ended);
      if (got == ListParser::Got::End) break;
      if (got == ListParser::Got::Unreadable) return Read::Unreadable;
      if (got != ListParser::Got::Path || size == chunkPaths) return Read::Changed;
      sum.Add(path);
      ++size;
    }
    return sum.Value() == sums[next++] ? Read::Same : Read::Changed;
  }

  /// The next chunk for a run under way: false after a message when it
  /// differs from the first reading.
  bool Refill() {
    if (stopped || next == sums.size()) return false;
    const std::size_t line = parser.Line();
    const Read read = ReadChunk();
    if (read == Read::Same) return true;
    size = 0;
    stopped = true;
    ctx.err << prefix
            << (read == Read::Changed ? list + " changed while it was read" : "cannot read " + list + " any more")
            << "; its paths from line " << line << " on were left alone.\n";
    return false;
  }
};

FileList::FileList(std::vector<std::string> paths) : paths_(std::move(paths)) {}
FileList::FileList(std::vector<std::string> paths, std::unique_ptr<Stream> stream)
    : paths_(std::move(paths)), stream_(std::move(stream)) {}
FileList::FileList(FileList&&) noexcept = default;
FileList& FileList::operator=(FileList&&) noexcept = default;
FileList::~FileList() = default;

bool FileList::Next(std::string& path) {
  if (served_ > 0 && served_ % chunkPaths == 0 && between_) between_();
  ++served_;
  if (at_ < paths_.size()) {
    path = paths_[at_++];
    return true;
  }
  if (!stream_) return false;
  Stream& s = *stream_;
  if (s.at == s.size && !s.Refill()) return false;
  path = s.chunk[s.at++];
  return true;
}

bool FileList::Stopped() const { return stream_ && stream_->stopped; }

std::optional<FileList> CollectFiles(Context& ctx, const std::string& command, std::vector<std::string> files,
                                     const std::string& list, bool nul, int& status) {
  const std::string unchanged = "; no file was changed.\n";
  const std::string prefix = "quillmar-cli " + command + ": ";
  auto fail = [&](const std::string& why, int code) {
    ctx.err << prefix << why << unchanged;
    status = code;
    return std::nullopt;
  };
  auto none = [&] {
    ctx.err << prefix << "no FILE is given (name files as arguments or with --from-file).\n";
    status = kUsageError;
    return std::nullopt;
  };
  if (list.empty()) {
    if (files.empty()) return none();
    return FileList(std::move(files));
  }
  std::unique_ptr<FileList::Stream> stream;
  const std::string words = list == "-" ? "the list on standard input" : "the list " + list;
  if (list != "-") {
    stream = std::make_unique<FileList::Stream>(ctx, prefix, words, list, nul);
    stream->file.open(list, std::ios::binary);
    if (!stream->file) {
      ctx.err << prefix << "cannot read the list " << list << unchanged;
      status = kUsageError;
      return std::nullopt;
    }
  }
  std::error_code ec;
  // Only a regular file can be read twice: once to check every line, once to work.
  const bool twice = stream && std::filesystem::is_regular_file(list, ec);
  // Its size and time before the first reading, compared after it.
  auto seen = [&] {
    std::error_code sizeError, timeError;
    const auto size = std::filesystem::file_size(list, sizeError);
    const auto time = std::filesystem::last_write_time(list, timeError);
    return sizeError || timeError ? std::nullopt : std::optional(std::pair(size, time));
  };
  const auto before = twice ? seen() : std::nullopt;
  std::istream& in = stream ? static_cast<std::istream&>(stream->file) : ctx.in;
  ListParser parser(in, nul, twice ? ~0ull : kMaxListBytes);
  const std::size_t given = files.size();
  std::size_t paths = 0;
  ChunkSum sum;
  std::vector<std::uint64_t> sums;
  std::string path;
  bool ended = false;
  for (;;) {
    const ListParser::Got got = parser.Next(path, ended);
    if (got == ListParser::Got::End) break;
    // Made only for a refusal: a list of a million paths makes none.
    const auto line = [&] { return "line " + std::to_string(parser.Line()) + " of " + words; };
    switch (got) {
      case ListParser::Got::Nul:
        return fail(line() + " holds a NUL byte (-0 reads a list of NUL-ended paths)", kUsageError);
      case ListParser::Got::Long: return fail(line() + " is over 4096 bytes", 1);
      case ListParser::Got::Unreadable: return fail("cannot read " + words, 1);
      case ListParser::Got::TooLarge: return fail(words + " is over 64 MiB", 1);
      case ListParser::Got::Path:
      case ListParser::Got::End: break;
    }
    if (!twice) {
      files.push_back(std::move(path));
      // A last path without a line end is not counted against the bound.
      if (ended && files.size() > given + kMaxListPaths) return fail(words + " holds over 1,048,576 paths", 1);
      continue;
    }
    sum.Add(path);
    if (++paths % chunkPaths == 0) {
      sums.push_back(sum.Value());
      sum = ChunkSum();
    }
  }
  if (!twice) {
    if (files.empty()) return none();
    return FileList(std::move(files));
  }
  if (paths % chunkPaths != 0) sums.push_back(sum.Value());
  if (files.empty() && paths == 0) return none();
  stream->sums = std::move(sums);
  // A list changed since its first reading is refused; its first chunk is
  // checked before any file is worked on, the others as they come.
  if (!before || seen() != before || !stream->parser.Restart() ||
      (!stream->sums.empty() && stream->ReadChunk() != FileList::Stream::Read::Same))
    return fail("cannot read " + words, 1);
  return FileList(std::move(files), std::move(stream));
}

void SetListChunkPaths(std::size_t paths) { chunkPaths = paths == 0 ? 1 : paths; }
std::size_t ListChunkPaths() { return chunkPaths; }

}  // namespace quillmar::cli
