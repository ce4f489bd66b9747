/*
 * Reads the chunk layout of a RIFF file around an MP3 stream and plans changed forms of it.
 * WalkRiffMp3 checks the file through a reader callback, so one walk serves both a buffer and a
 * descriptor, and yields either chunk offsets with a copy of the INFO list or a refusal.
 * RewriteInfo and PlainMp3 turn a walked file into pieces, which are new bytes or ranges of the
 * source, and JoinPieces and WritePieces put them together in order. The ranges are offsets in the
 * walked file, so pieces fit only that source.
 */
#include "riff/chunk_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "riff/riff_header.h"

namespace quillmar::riff {
namespace {

constexpr std::int64_t kBlock = 128;

// Printable ASCII with the space included, so an id padded with spaces, such as "fmt ", passes.
bool ValidId(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string At(std::int64_t offset) { return " at offset " + std::to_string(offset); }

/// Walks the chunk headers in [from, end) of a region read by `header`
/// (8 bytes at an offset); a missing pad byte is taken only at `end`.
std::optional<std::string> WalkRun(std::int64_t from, std::int64_t end,
                                   const std::function<bool(std::int64_t, std::string&)>& header,
                                   std::vector<Chunk>& out) {
  std::string h;
  for (std::int64_t at = from; at < end;) {
    // One to seven bytes left over cannot be a header and refuse the whole file.
    if (end - at < 8) return "a chunk header" + At(at) + " is cut short";
    if (!header(at, h)) return "it cannot be read" + At(at);
    Chunk c;
    c.id = h.substr(0, 4);
    c.size = ReadLe32(std::string_view(h).substr(4, 4));
    c.offset = at;
    if (!ValidId(c.id)) return "the chunk" + At(at) + " has no readable id";
    if (c.DataEnd() > end) return "the chunk \"" + c.id + "\"" + At(at) + " runs past the end";
    // An odd size is followed by a pad byte that the size does not count. A chunk at 12 with size
    // 5 has data up to 25, so the next header stands at 26; when 25 is already the end, no pad is
    // asked for.
    c.end = c.DataEnd() + ((c.size % 2 != 0 && c.DataEnd() < end) ? 1 : 0);
    at = c.end;
    out.push_back(std::move(c));
  }
  return std::nullopt;
}

WalkRefusal Malformed(std::string why) { return {false, std::move(why)}; }

// An image has odd length only when its pad byte was missing at the end of the old list. It gets
// one here, because other sub-chunks may now follow it.
void AppendSubChunk(std::string& list, std::string_view image) {
  list += image;
  if (image.size() % 2 != 0) list.push_back('\0');
}

}  // namespace

// Sub-chunk offsets count from the start of the file while `infoList` begins at the list's data,
// so that start is subtracted. `info` must be set. The view points into `infoList` and is valid
// only as long as that string is.
std::string_view RiffMp3::SubChunkImage(std::size_t i) const {
  const Chunk& c = infoChunks.at(i);
  const std::int64_t base = chunks.at(*info).DataOffset();
  return std::string_view(infoList).substr(static_cast<std::size_t>(c.offset - base),
                                           static_cast<std::size_t>(c.end - c.offset));
}

// Skips the eight header bytes and, by taking `size` bytes, leaves the pad out.
std::string_view RiffMp3::SubChunkData(std::size_t i) const { return SubChunkImage(i).substr(8, infoChunks[i].size); }

std::string_view RiffMp3::Iid3Block() const { return iid3 ? SubChunkData(*iid3) : std::string_view(); }

std::variant<RiffMp3, WalkRefusal> WalkRiffMp3(std::int64_t length, const ChunkReader& read) {
  std::string head;
  // The one refusal with the flag true: the file is of another kind. Those made by Malformed are
  // RIFF MP3s whose structure does not hold.
  if (length < 12 || !read(0, 12, head) || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "RMP3")
    return WalkRefusal{true, "it is not a RIFF MP3"};
  // The size field counts from byte 8, so a size of 1000 puts the end at 1008. The sum is made in
  // 64 bits, since a size near 4 GiB would wrap in 32.
  const std::int64_t riffEnd = std::int64_t{ReadLe32(std::string_view(head).substr(4, 4))} + 8;
  if (riffEnd > length)
    return Malformed("it is cut short: its RIFF size counts " + std::to_string(riffEnd) + " bytes, the file has " +
                     std::to_string(length));
  RiffMp3 file;
  file.length = length;
  file.riffEnd = riffEnd;
  if (riffEnd < length) {
    // A tagger that knows no RIFF appends its ID3v1 block after it.
    if (length - riffEnd != kBlock || !read(riffEnd, kBlock, file.trailingBlock) ||
        !file.trailingBlock.starts_with("TAG"))
      return Malformed("it has " + std::to_string(length - riffEnd) + " bytes after the end its RIFF size gives");
  }
  auto header = [&](std::int64_t at, std::string& h) { return read(at, 8, h); };
  if (auto why = WalkRun(12, riffEnd, header, file.chunks)) return Malformed(*why);

  std::optional<std::size_t> data;
  for (std::size_t i = 0; i < file.chunks.size(); ++i) {
    const Chunk& c = file.chunks[i];
    if (c.id == "data") {
      if (data) return Malformed("it has two data chunks" + At(file.chunks[*data].offset) + " and" + At(c.offset));
      data = i;
    } else if (c.id == "LIST" && !file.info && c.size >= 4) {
      std::string type;
      if (!read(c.DataOffset(), 4, type)) return Malformed("it cannot be read" + At(c.DataOffset()));
      // A LIST of another type is passed over and the search goes on; after the first INFO list,
      // later LIST chunks are not looked into.
      if (type != "INFO") continue;
      // Tested before the list is read into memory, because the size comes from the file itself.
      if (c.size > kMaxInfoListSize) return Malformed("its INFO list" + At(c.offset) + " is larger than 16 MiB");
      file.info = i;
    }
  }
  if (!data) return Malformed("it has no data chunk");
  file.data = *data;

  if (file.info) {
    const Chunk& list = file.chunks[*file.info];
    if (!read(list.DataOffset(), list.size, file.infoList))
      return Malformed("its INFO list cannot be read" + At(list.offset));
    // The sub-chunks are walked in file offsets, so messages and stored offsets count from the
    // start of the file; subHeader maps them back into `infoList`. The walk starts four bytes in,
    // behind the word INFO.
    const std::int64_t base = list.DataOffset();
    auto subHeader = [&](std::int64_t at, std::string& h) {
      // WalkRun has already made sure that eight bytes are left, so this cannot come up short.
      h = file.infoList.substr(static_cast<std::size_t>(at - base), 8);
      return true;
    };
    if (auto why = WalkRun(base + 4, list.DataEnd(), subHeader, file.infoChunks)) return Malformed(*why);
    for (std::size_t i = 0; i < file.infoChunks.size(); ++i) {
      // Only the first IID3 of exactly 128 bytes counts as the block; one of another size stays an
      // ordinary sub-chunk.
      if (file.infoChunks[i].id == "IID3" && file.infoChunks[i].size == kBlock) {
        file.iid3 = i;
        break;
      }
    }
  }
  return file;
}

std::variant<RiffMp3, WalkRefusal> WalkRiffMp3(std::string_view bytes) {
  return WalkRiffMp3(static_cast<std::int64_t>(bytes.size()), [&](std::int64_t at, std::size_t n, std::string& out) {
    // A negative offset is turned away first: cast to unsigned it would be huge, and adding `n`
    // could wrap it to a small number.
    if (at < 0 || static_cast<std::uint64_t>(at) + n > bytes.size()) return false;
    out.assign(bytes.substr(static_cast<std::size_t>(at), n));
    return true;
  });
}

std::variant<RiffMp3, WalkRefusal> WalkRiffMp3File(int fd, std::int64_t length) {
  return WalkRiffMp3(length, [fd](std::int64_t at, std::size_t n, std::string& out) {
    return !platform::ReadAt(fd, static_cast<std::uint64_t>(at), n, out);
  });
}

// The result follows the order of kTextInfoIds. An id the file lacks stays nullopt, while a
// sub-chunk with no text gives an empty string.
std::array<std::optional<std::string>, 6> InfoTextBytes(const RiffMp3& file) {
  std::array<std::optional<std::string>, 6> texts;
  for (std::size_t i = 0; i < file.infoChunks.size(); ++i) {
    for (std::size_t k = 0; k < kTextInfoIds.size(); ++k) {
      // The first sub-chunk of an id wins; later ones are ignored.
      if (file.infoChunks[i].id != kTextInfoIds[k] || texts[k]) continue;
      const std::string_view data = file.SubChunkData(i);
      // The text stops at the first NUL. Without one, find gives npos and min takes the whole
      // data.
      texts[k] = std::string(data.substr(0, std::min(data.find('\0'), data.size())));
    }
  }
  return texts;
}

std::array<std::optional<std::string>, 6> InfoTextBytesAt(const std::filesystem::path& path) {
  const int fd = platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  // Starts as a refusal, so a failed fstat gives the same empty result as a failed walk.
  std::variant<RiffMp3, WalkRefusal> walked = WalkRefusal{};
  if (::fstat(fd, &st) == 0) walked = WalkRiffMp3File(fd, st.st_size);
  ::close(fd);
  const auto* r = std::get_if<RiffMp3>(&walked);
  return r ? InfoTextBytes(*r) : std::array<std::optional<std::string>, 6>{};
}

// Empty `bytes` marks a piece as a range of the source, so `count` applies. JoinPieces and
// WritePieces make the same test and have to agree with it.
std::int64_t PiecesLength(const std::vector<Piece>& pieces) {
  std::int64_t n = 0;
  for (const Piece& p : pieces) n += p.bytes.empty() ? p.count : static_cast<std::int64_t>(p.bytes.size());
  return n;
}

namespace {

/// The new INFO list's data ("INFO" and the sub-chunks).
std::string NewInfoList(const RiffMp3* file, const std::array<std::string, 6>& texts, std::string_view block,
                        bool addIid3) {
  std::array<bool, 6> done{};
  std::string list = "INFO";
  auto textIndex = [](std::string_view id) {
    for (std::size_t k = 0; k < kTextInfoIds.size(); ++k)
      if (kTextInfoIds[k] == id) return k;
    // Stands for no match; callers compare the result with done.size() before they use it as an
    // index.
    return kTextInfoIds.size();
  };
  auto missingTexts = [&] {
    // Those the file lacks, in the order the conversion writes them.
    for (std::string_view id : kFileOrderInfoIds) {
      const std::size_t k = textIndex(id);
      if (k < done.size() && !done[k]) {
        list += TextChunk(id, texts[k]);
        done[k] = true;
      }
    }
  };
  auto iid3 = [&] {
    list += "IID3";
    AppendLe32(list, static_cast<std::uint32_t>(kBlock));
    list += block;
  };
  bool wroteBlock = false;
  if (file) {
    for (std::size_t i = 0; i < file->infoChunks.size(); ++i) {
      const std::size_t k = textIndex(file->infoChunks[i].id);
      // The first sub-chunk of a text id is replaced where it stands. If that id's text is already
      // written, the sub-chunk is copied unchanged by the last branch; InfoTextBytes reads the
      // first one, so the new text counts.
      if (k < done.size() && !done[k]) {
        list += TextChunk(kTextInfoIds[k], texts[k]);
        done[k] = true;
      } else if (file->iid3 && i == *file->iid3) {
        // Added texts go ahead of the block, so a block that ended the list still ends it, which
        // OnlyBlockChanges requires when no block follows the RIFF chunk.
        missingTexts();
        iid3();
        wroteBlock = true;
      } else {
        AppendSubChunk(list, file->SubChunkImage(i));
      }
    }
  }
  if (!wroteBlock) {
    missingTexts();
    // A file with a block after its RIFF chunk gets no second one inside the list; an IID3 that
    // was already there has been renewed above in either case.
    if (addIid3) iid3();
  }
  return list;
}

void AppendRange(std::vector<Piece>& pieces, std::int64_t from, std::int64_t count) {
  if (count > 0) pieces.push_back({{}, from, count});
}

}  // namespace

std::vector<Piece> RewriteInfo(const RiffMp3& file, const std::array<std::string, 6>& texts, std::string_view block) {
  std::vector<Piece> pieces;
  // The length 12 is needed because the literal holds NULs; without it the string would end after
  // RIFF. The size stays zero until all pieces are known.
  pieces.push_back({std::string("RIFF\0\0\0\0RMP3", 12), 0, 0});
  auto listChunk = [&](const RiffMp3* from) {
    const std::string list = NewInfoList(from, texts, block, file.trailingBlock.empty());
    std::string chunk = "LIST";
    AppendLe32(chunk, static_cast<std::uint32_t>(list.size()));
    chunk += list;
    pieces.push_back({std::move(chunk), 0, 0});
  };
  for (std::size_t i = 0; i < file.chunks.size(); ++i) {
    const Chunk& c = file.chunks[i];
    if (file.info && i == *file.info) {
      listChunk(&file);
      continue;
    }
    AppendRange(pieces, c.offset, c.end - c.offset);
    // A chunk that ended the file without its pad byte gets one when others follow.
    const bool more = i + 1 < file.chunks.size() || !file.info;
    // The list counts as following when the file had no INFO list, since it is then added at the
    // end.
    if (c.size % 2 != 0 && c.end == c.DataEnd() && more) pieces.push_back({std::string(1, '\0'), 0, 0});
  }
  if (!file.info) listChunk(nullptr);
  // Measured before the trailing block is added, because that block lies outside the RIFF chunk.
  // Pieces of 5000 bytes give a size field of 4992.
  const std::int64_t total = PiecesLength(pieces);
  std::string size;
  AppendLe32(size, static_cast<std::uint32_t>(total - 8));
  pieces.front().bytes.replace(4, 4, size);
  if (!file.trailingBlock.empty()) pieces.push_back({std::string(block), 0, 0});
  return pieces;
}

// True when the texts are already in place and the block is the file's last 128 bytes, so that
// writing those bytes is enough.
bool OnlyBlockChanges(const RiffMp3& file, const std::array<std::string, 6>& texts) {
  if (!file.info) return false;
  if (!file.trailingBlock.empty()) {
    // The block after the RIFF chunk is the only one.
    if (file.iid3) return false;
  } else {
    // Without a trailing block, the INFO list must be the last chunk and the block its last
    // sub-chunk, both ending where the file ends.
    const Chunk& list = file.chunks[*file.info];
    if (!file.iid3 || *file.info + 1 != file.chunks.size() || list.end != file.length ||
        file.infoChunks[*file.iid3].end != list.DataEnd() || list.DataEnd() != file.length)
      return false;
  }
  std::array<bool, 6> seen{};
  for (std::size_t i = 0; i < file.infoChunks.size(); ++i) {
    for (std::size_t k = 0; k < kTextInfoIds.size(); ++k) {
      if (file.infoChunks[i].id != kTextInfoIds[k] || seen[k]) continue;
      seen[k] = true;
      // The image as written anew, pad included, must be the one there.
      if (file.SubChunkImage(i) != TextChunk(kTextInfoIds[k], texts[k])) return false;
    }
  }
  // A text id missing from the file makes this false even when its new text is empty, since its
  // sub-chunk would have to be added.
  return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

// Keeps the contents of the data chunk without its header or pad byte and puts the block behind
// them; all other chunks are dropped.
std::vector<Piece> PlainMp3(const RiffMp3& file, std::string_view block) {
  std::vector<Piece> pieces;
  const Chunk& data = file.chunks[file.data];
  AppendRange(pieces, data.DataOffset(), data.size);
  pieces.push_back({std::string(block), 0, 0});
  return pieces;
}

std::string JoinPieces(std::string_view source, const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& p : pieces)
    out += p.bytes.empty() ? source.substr(static_cast<std::size_t>(p.from), static_cast<std::size_t>(p.count))
                           : std::string_view(p.bytes);
  return out;
}

std::error_code WritePieces(int src, int dst, const std::vector<Piece>& pieces, const RangeCopier& copy) {
  // The place in `dst`, moved on by each piece's length so that the pieces join without gaps,
  // whatever their order in `src`. The first error ends the loop and leaves `dst` partly written.
  std::uint64_t at = 0;
  for (const Piece& p : pieces) {
    if (p.bytes.empty()) {
      if (auto ec = copy(src, static_cast<std::uint64_t>(p.from), static_cast<std::uint64_t>(p.count), dst, at))
        return ec;
      at += static_cast<std::uint64_t>(p.count);
    } else {
      if (auto ec = platform::WriteAt(dst, at, p.bytes)) return ec;
      at += p.bytes.size();
    }
  }
  return {};
}

}  // namespace quillmar::riff
