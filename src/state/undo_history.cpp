#include "state/undo_history.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "id3v2/id3v2_write.h"
#include "id3v2/put_back.h"
#include "platform/background_sync.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "state/crc32.h"
#include "state/temp_folder.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::state {
namespace {

using platform::LastError;

// The file: kHeader, then records. A record: 'Q' 'U', its kind, a zero byte,
// the payload's length (4 bytes) and the CRC-32 of the kind, zero, length and
// payload (4 bytes), then the payload. Numbers are little-endian; a text is
// its length (4 bytes) and its bytes. A reader skips kinds it does not know
// and payload bytes past the fields it knows: a later version adds, never
// changes.
constexpr std::string_view kHeader = "quillmar undo 1\n";
constexpr std::size_t kRecordHead = 12;
constexpr std::uint32_t kMaxPayload = 64u << 20;
// The lock file's first page: its first eight bytes count the rewrites.
constexpr std::size_t kLockPage = 4096;

// kChangedBegin is kBegin with the block after given as the places where it
// differs from the block before: each the offset (1 byte), the count (1
// byte) and the bytes. kPlannedDone is kDone for a step that wrote the
// block it began with, no ID3v2 tag and left no rebuild: the id, the
// identity and the path (empty when it is the one the step began at). A
// reader that does not know them skips the step, or takes it for unfinished.
enum Kind : std::uint8_t {
  kBegin = 1,
  kTarget = 2,
  kDone = 3,
  kGone = 4,
  kRebuild = 5,
  kChangedBegin = 6,
  kPlannedDone = 7
};

/// A record written onto the end of `into`: its head, its fields, then its
/// length and checksum filled in by Finish. The fields go into room made
/// once for `size` bytes of them (more when they need it).
class Out {
 public:
  Out(Kind kind, std::string& into, std::size_t size = 256) : s_(into), start_(into.size()) {
    s_.resize(start_ + kRecordHead + size);
    std::fill_n(s_.begin() + static_cast<std::ptrdiff_t>(start_), kRecordHead, '\0');
    s_[start_] = 'Q';
    s_[start_ + 1] = 'U';
    s_[start_ + 2] = static_cast<char>(kind);
    at_ = start_ + kRecordHead;
  }
  void U8(std::uint8_t v) { *Room(1) = static_cast<char>(v); }
  void U32(std::uint32_t v) {
    char* b = Room(4);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  }
  void U64(std::uint64_t v) {
    char* b = Room(8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  }
  void Text(std::string_view t) {
    U32(static_cast<std::uint32_t>(t.size()));
    if (!t.empty()) std::memcpy(Room(t.size()), t.data(), t.size());
  }
  void Identity(const platform::FileIdentity& id) {
    U64(id.device);
    U64(id.inode);
    U64(id.size);
    U64(static_cast<std::uint64_t>(id.changeTimeNs));
  }
  void Rebuilt(const Envelope& e) {
    Text(e.frontBefore);
    Text(e.tailBefore);
    Text(e.frontAfter);
    Text(e.tailAfter);
    U64(static_cast<std::uint64_t>(e.middle));
  }
  void Finish() {
    s_.resize(at_);
    const std::string_view record = std::string_view(s_).substr(start_);
    const std::uint32_t length = static_cast<std::uint32_t>(record.size() - kRecordHead);
    for (int i = 0; i < 4; ++i)
      s_[start_ + 4 + static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    const std::uint32_t crc = Crc(record.substr(2, 6), record.substr(kRecordHead));
    for (int i = 0; i < 4; ++i)
      s_[start_ + 8 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
  }
  static std::uint32_t Crc(std::string_view head, std::string_view payload) {
    return ~Crc32(Crc32(~0u, head), payload);
  }

 private:
  char* Room(std::size_t n) {
    if (at_ + n > s_.size()) s_.resize(std::max(at_ + n, 2 * s_.size()));
    char* p = s_.data() + at_;
    at_ += n;
    return p;
  }
  std::string& s_;
  std::size_t start_;
  std::size_t at_ = 0;
};

class In {
 public:
  explicit In(std::string_view s) : s_(s) {}
  bool ok() const { return ok_; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)[0]); }
  std::uint32_t U32() {
    const std::string_view b = Take(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    const std::string_view b = Take(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[i])) << (8 * i);
    return v;
  }
  std::string Text() {
    const std::uint32_t n = U32();
    return std::string(Take(n));
  }
  std::string_view TextView() { return Take(U32()); }
  /// Past a text, as Text reads it, without making it.
  void SkipText() { (void)Take(U32()); }
  platform::FileIdentity Identity() {
    platform::FileIdentity id;
    id.device = U64();
    id.inode = U64();
    id.size = U64();
    id.changeTimeNs = static_cast<std::int64_t>(U64());
    return id;
  }
  Envelope Rebuilt() {
    Envelope e;
    e.frontBefore = Text();
    e.tailBefore = Text();
    e.frontAfter = Text();
    e.tailAfter = Text();
    e.middle = static_cast<std::int64_t>(U64());
    return e;
  }
  /// Fields of a later version follow: a record of an earlier one ends here.
  bool More() const { return ok_ && !s_.empty(); }

 private:
  std::string_view Take(std::size_t n) {
    static const char zeros[8] = {};
    if (!ok_ || s_.size() < n) {
      ok_ = false;
      return std::string_view(zeros, n <= 8 ? n : 0);
    }
    const std::string_view b = s_.substr(0, n);
    s_.remove_prefix(n);
    return b;
  }
  std::string_view s_;
  bool ok_ = true;
};

std::uint32_t Le32(std::string_view b) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
  return v;
}

/// The length of the whole record at the front of `rest`, 0 when there is none.
std::size_t RecordAt(std::string_view rest) {
  if (rest.size() < kRecordHead || rest[0] != 'Q' || rest[1] != 'U' || rest[3] != '\0') return 0;
  const std::uint32_t length = Le32(rest.substr(4));
  if (length > kMaxPayload || rest.size() - kRecordHead < length) return 0;
  if (Out::Crc(rest.substr(2, 6), rest.substr(kRecordHead, length)) != Le32(rest.substr(8))) return 0;
  return kRecordHead + length;
}

/// `take` called with each whole record of `data`, in order; bytes that are no record are passed over.
template <typename Take>
void EachRecord(std::string_view data, Take take) {
  for (std::size_t pos = 0; pos < data.size();) {
    const std::size_t n = RecordAt(data.substr(pos));
    if (n == 0) {
      ++pos;
      continue;
    }
    take(data.substr(pos, n));
    pos += n;
  }
}

/// Whether `rest` may be a record still being written: its head, or the
/// beginning of one, with a payload that runs past the end.
bool MayBeCutRecord(std::string_view rest) {
  if (rest.empty() || rest[0] != 'Q' || (rest.size() > 1 && rest[1] != 'U') || (rest.size() > 3 && rest[3] != '\0'))
    return false;
  if (rest.size() < kRecordHead) return true;
  const std::uint32_t length = Le32(rest.substr(4));
  return length <= kMaxPayload && rest.size() - kRecordHead < length;
}

/// Whether the file's bytes end in a record still being written, after
/// records that are whole as far as their lengths tell.
bool EndsCut(std::string_view data) {
  std::size_t pos = kHeader.size();
  while (pos + kRecordHead <= data.size() && data[pos] == 'Q' && data[pos + 1] == 'U' && data[pos + 3] == '\0') {
    const std::uint32_t length = Le32(data.substr(pos + 4));
    if (data.size() - pos - kRecordHead < length) break;
    pos += kRecordHead + length;
  }
  return pos < data.size() && MayBeCutRecord(data.substr(pos));
}

std::size_t EnvelopeSize(const Envelope& e) {
  return 24 + e.frontBefore.size() + e.tailBefore.size() + e.frontAfter.size() + e.tailAfter.size();
}

constexpr std::size_t kBlock = static_cast<std::size_t>(tag::kBlockSize);

/// Where `to` differs from `from` (both whole blocks), as kChangedBegin
/// gives them, into `out`; its length. Places one or two kept bytes apart go
/// as one: a place of its own costs two bytes more.
std::size_t ChangesOf(std::string_view from, std::string_view to, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kBlock;) {
    // Eight kept bytes at a time: most of a block is kept.
    if (i % 8 == 0 && std::memcmp(from.data() + i, to.data() + i, 8) == 0) {
      i += 8;
      continue;
    }
    if (from[i] == to[i]) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    for (std::size_t j = end; j < kBlock && j < end + 3; ++j)
      if (from[j] != to[j]) end = j + 1;
    out[n++] = static_cast<char>(i);
    out[n++] = static_cast<char>(end - i);
    std::memcpy(out + n, to.data() + i, end - i);
    n += end - i;
    i = end;
  }
  return n;
}

/// The block `changes` make of `from`; nothing when a place lies outside it.
std::optional<std::string> Changed(std::string_view from, std::string_view changes) {
  if (from.size() != kBlock) return std::nullopt;
  std::string to(from);
  while (!changes.empty()) {
    if (changes.size() < 2) return std::nullopt;
    const auto at = static_cast<unsigned char>(changes[0]);
    const auto count = static_cast<unsigned char>(changes[1]);
    if (count == 0 || at + count > kBlock || changes.size() - 2 < count) return std::nullopt;
    to.replace(at, count, changes.substr(2, count));
    changes.remove_prefix(2u + count);
  }
  return to;
}

void BeginRecord(const UndoStep& s, std::string& into) {
  // A block after that keeps most of the block before (a title set, a track
  // number) goes as the places it changes: with the planned done record, a
  // batch's records are two fifths shorter, and so their write and sync.
  char changes[3 * kBlock];
  std::size_t changed = kBlock;
  if (s.blockBefore.size() == kBlock && s.blockAfter.size() == kBlock)
    changed = ChangesOf(s.blockBefore, s.blockAfter, changes);
  const bool byChanges = changed < kBlock;
  // An empty rebuild is left out: a reader takes none for it.
  const bool rebuilt = !s.envelope.Empty() || s.envelope.middle != 0;
  Out o(byChanges ? kChangedBegin : kBegin, into,
        160 + s.command.size() + s.before.size() + s.blockBefore.size() + s.blockAfter.size() + s.id3v2Before.size() +
            s.number.size() + EnvelopeSize(s.envelope));
  o.U64(s.id);
  o.U64(s.run);
  o.U64(static_cast<std::uint64_t>(s.time));
  o.U8(static_cast<std::uint8_t>(s.origin));
  o.Text(s.command);
  o.Text(s.before);
  o.Identity(s.identityBefore);
  o.Text(s.blockBefore);
  o.Text(byChanges ? std::string_view(changes, changed) : std::string_view(s.blockAfter));
  o.Text(s.id3v2Before);
  o.U8(s.wasRiff ? 1 : 0);
  o.U32(static_cast<std::uint32_t>(s.listIndex));
  o.Text(s.number);
  if (rebuilt) o.Rebuilt(s.envelope);
  o.Finish();
}

void TargetRecord(std::uint64_t id, std::string_view to, std::string& into) {
  Out o(kTarget, into);
  o.U64(id);
  o.Text(to);
  o.Finish();
}

void RebuildRecord(std::uint64_t id, const Envelope& e, std::string& into) {
  Out o(kRebuild, into, 16 + EnvelopeSize(e));
  o.U64(id);
  o.Rebuilt(e);
  o.Finish();
}

void DoneRecord(const UndoStep& s, std::string& into, std::string_view plannedBlock = {}) {
  // Empty: the bytes its beginning named. A block back to the old one (a
  // rebuild put back) is always written out.
  const bool planned = s.blockAfter == plannedBlock && s.blockAfter != s.blockBefore;
  if (planned && s.id3v2After.empty() && s.envelope.Empty() && s.envelope.middle == 0) {
    Out o(kPlannedDone, into, 48 + s.after.size());
    o.U64(s.id);
    o.Identity(s.identity);
    o.Text(s.after == s.before ? std::string_view() : std::string_view(s.after));
    o.Finish();
    return;
  }
  Out o(kDone, into, 96 + s.after.size() + s.blockAfter.size() + s.id3v2After.size() + EnvelopeSize(s.envelope));
  o.U64(s.id);
  o.Text(s.after);
  o.Identity(s.identity);
  o.Text(planned ? std::string_view() : std::string_view(s.blockAfter));
  o.Text(s.id3v2After);
  // What is left of its rebuild (none, once an undo put the old bytes back).
  o.U8(1);
  o.Rebuilt(s.envelope);
  o.Finish();
}

void GoneRecord(std::uint64_t id, std::string& into) {
  Out o(kGone, into);
  o.U64(id);
  o.Finish();
}

/// The whole file at `fd` from `from` on, read straight into `out`.
std::error_code ReadFrom(int fd, std::uint64_t from, std::string& out) {
  out.clear();
  struct stat st {};
  // Room for what the file holds now, and a little for what is appended meanwhile.
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > from)
    out.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(st.st_size) - from) + (1 << 16));
  else out.resize(1 << 16);
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return LastError();
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return {};
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

/// `first` then `second` in one write (two parts, no copy of either), as
/// WriteAll writes one.
std::error_code WriteBoth(int fd, std::string_view first, std::string_view second) {
  while (!first.empty()) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    const ssize_t n = ::writev(fd, parts, second.empty() ? 1 : 2);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    const auto done = static_cast<std::size_t>(n);
    if (done >= first.size()) {
      second.remove_prefix(done - first.size());
      first = {};
    } else {
      first.remove_prefix(done);
    }
  }
  return WriteAll(fd, second);
}

bool SyncFolder(const std::filesystem::path& folder) {
  platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.ok() && ::fsync(dir.get()) == 0;
}

/// Whether the file open at `fd` still has a name. Only the link count is
/// asked for: a query of the change time would make the kernel stamp the
/// next append with a fine-grained time, which costs more than the append.
bool StillNamed(int fd) {
  struct statx stx {};
  return ::statx(fd, "", AT_EMPTY_PATH, STATX_NLINK, &stx) == 0 && stx.stx_nlink > 0;
}

std::uint64_t InodeAt(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

/// Every record of `data` (the file's bytes after its header), in order.
struct Parsed {
  /// Every step, in the order they began, gone ones included: what the
  /// bounds are judged on.
  struct Entry {
    std::uint64_t id = 0;
    std::uint64_t bytes = 0;   // what its records take in the file
    std::size_t step = kNone;  // its place in `steps`, when it was read whole
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<Entry> entries;
  std::vector<UndoStep> steps;  // the steps read whole, in the order they began
  std::unordered_set<std::uint64_t> gone;
  std::uint64_t damaged = 0;  // bytes that are no record
  std::size_t wholeTo = 0;    // where the last whole record ends
  /// Every record taken for a step, in the file's order: a rewrite copies
  /// those of the steps it keeps as they are.
  struct Piece {
    std::size_t entry, pos, size;
  };
  std::vector<Piece> pieces;
};

/// The envelope that follows the fields `in` has read, when there is one.
Envelope RebuiltIfThere(const In& in) {
  if (!in.More()) return {};
  In rest = in;
  Envelope e = rest.Rebuilt();
  return rest.ok() ? e : Envelope{};
}

/// A begin record's fields past its origin, read as Parse reads them, without
/// making them: whether they are all there.
bool BeginFieldsWhole(Kind kind, In in) {
  in.SkipText();  // command
  in.SkipText();  // before
  (void)in.Identity();
  const std::string_view blockBefore = in.TextView();
  const std::string_view blockAfter = in.TextView();
  if (kind == kChangedBegin && in.ok() && !Changed(blockBefore, blockAfter)) return false;
  in.SkipText();  // ID3v2 tag before
  (void)in.U8();
  (void)in.U32();
  in.SkipText();  // number
  return in.ok();
}

/// Whether a target, rebuild or done record's fields are all there.
bool LaterFieldsWhole(Kind kind, In in) {
  if (kind == kTarget) {
    in.SkipText();
  } else if (kind == kRebuild) {
    for (int i = 0; i < 4; ++i) in.SkipText();
    (void)in.U64();
  } else if (kind == kPlannedDone) {
    (void)in.Identity();
    in.SkipText();
  } else {
    in.SkipText();
    (void)in.Identity();
    in.SkipText();
    in.SkipText();
  }
  return in.ok();
}

/// With `only`, the steps of other origins are judged but not read whole;
/// with `judgeOnly`, none is.
Parsed Parse(std::string_view data, std::optional<StepOrigin> only = std::nullopt, bool judgeOnly = false) {
  Parsed p;
  std::unordered_map<std::uint64_t, std::size_t> at;  // id -> entry
  // About the size of a step's records: room for them all at once.
  p.entries.reserve(data.size() / 400 + 16);
  at.reserve(data.size() / 400 + 16);
  if (!only && !judgeOnly) p.steps.reserve(data.size() / 400 + 16);
  p.pieces.reserve(data.size() / 200 + 16);
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t n = RecordAt(data.substr(pos));
    if (n == 0) {
      // Not a record: skip to the next place that holds a whole one.
      std::size_t next = pos + 1;
      while (next < data.size() && !(data[next] == 'Q' && RecordAt(data.substr(next)) != 0)) ++next;
      p.damaged += next - pos;
      pos = next;
      continue;
    }
    const Kind kind = static_cast<Kind>(static_cast<unsigned char>(data[pos + 2]));
    In in(data.substr(pos + kRecordHead, n - kRecordHead));
    const std::size_t at_ = pos;
    pos += n;
    p.wholeTo = pos;
    const auto take = [&](std::size_t entry) { p.pieces.push_back({entry, at_, n}); };
    if (kind == kBegin || kind == kChangedBegin) {
      UndoStep s;
      s.id = in.U64();
      s.run = in.U64();
      s.time = static_cast<std::int64_t>(in.U64());
      s.origin = static_cast<StepOrigin>(in.U8());
      if (judgeOnly || (only && s.origin != *only)) {
        if (!BeginFieldsWhole(kind, in) || at.count(s.id)) {
          p.damaged += n;
          continue;
        }
        take(p.entries.size());
        at.emplace(s.id, p.entries.size());
        p.entries.push_back({s.id, n, Parsed::kNone});
        continue;
      }
      s.command = in.Text();
      s.before = in.Text();
      s.identityBefore = in.Identity();
      s.blockBefore = in.Text();
      if (kind == kChangedBegin) {
        auto after = Changed(s.blockBefore, in.TextView());
        if (after) s.blockAfter = std::move(*after);
        else if (in.ok()) {
          p.damaged += n;
          continue;
        }
      } else {
        s.blockAfter = in.Text();
      }
      s.id3v2Before = in.Text();
      s.wasRiff = in.U8() != 0;
      s.listIndex = static_cast<std::int32_t>(in.U32());
      s.number = in.Text();
      s.envelope = RebuiltIfThere(in);
      if (!in.ok() || at.count(s.id)) {
        p.damaged += n;
        continue;
      }
      take(p.entries.size());
      at.emplace(s.id, p.entries.size());
      p.entries.push_back({s.id, n, p.steps.size()});
      p.steps.push_back(std::move(s));
      continue;
    }
    if (kind != kTarget && kind != kDone && kind != kGone && kind != kRebuild && kind != kPlannedDone) continue;
    const std::uint64_t id = in.U64();
    if (kind == kGone) {
      if (in.ok()) p.gone.insert(id);
      continue;
    }
    const auto found = at.find(id);
    if (found == at.end()) continue;  // its beginning was lost, or trimmed away
    Parsed::Entry& entry = p.entries[found->second];
    if (entry.step == Parsed::kNone) {
      if (LaterFieldsWhole(kind, in)) {
        entry.bytes += n;
        take(found->second);
      }
      continue;
    }
    UndoStep& s = p.steps[entry.step];
    if (kind == kTarget) {
      std::string to = in.Text();
      if (in.ok()) {
        s.targets.emplace_back(std::move(to));
        entry.bytes += n;
        take(found->second);
      }
      continue;
    }
    if (kind == kRebuild) {
      Envelope e = in.Rebuilt();
      if (in.ok()) {
        // The rebuilt file ends in the block it gets.
        if (e.tailAfter.size() >= static_cast<std::size_t>(tag::kBlockSize))
          s.blockAfter = e.tailAfter.substr(e.tailAfter.size() - static_cast<std::size_t>(tag::kBlockSize));
        s.envelope = std::move(e);
        entry.bytes += n;
        take(found->second);
      }
      continue;
    }
    if (kind == kPlannedDone) {
      const platform::FileIdentity identity = in.Identity();
      const std::string_view after = in.TextView();
      if (!in.ok()) continue;
      if (!after.empty()) s.after = after;
      else s.after = s.before;
      s.identity = identity;
      s.id3v2After.clear();
      s.envelope = {};
      s.done = true;
      entry.bytes += n;
      take(found->second);
      continue;
    }
    std::string after = in.Text();
    const platform::FileIdentity identity = in.Identity();
    std::string blockAfter = in.Text();
    std::string id3v2After = in.Text();
    if (!in.ok()) continue;
    if (In rest = in; rest.More() && rest.U8() == 1) {
      Envelope e = rest.Rebuilt();
      if (rest.ok()) s.envelope = std::move(e);
    }
    s.after = std::move(after);
    s.identity = identity;
    if (!blockAfter.empty()) s.blockAfter = std::move(blockAfter);
    s.id3v2After = std::move(id3v2After);
    s.done = true;
    entry.bytes += n;
    take(found->second);
  }
  for (const Parsed::Entry& e : p.entries)
    if (e.step != Parsed::kNone) p.steps[e.step].bytes = e.bytes;
  return p;
}

/// The steps the bounds keep, the newest first as they are counted.
struct Kept {
  std::vector<std::size_t> kept;  // entries, the oldest first
  std::size_t goneCount = 0;
  std::size_t dropped = 0;
};

Kept WithinBounds(const Parsed& p, const UndoHistory::Bounds& bounds) {
  Kept k;
  std::uint64_t bytes = 0;
  bool full = false;
  for (std::size_t i = p.entries.size(); i-- > 0;) {
    const Parsed::Entry& e = p.entries[i];
    if (p.gone.count(e.id)) {
      ++k.goneCount;
      continue;
    }
    if (full || k.kept.size() >= bounds.steps || bytes + e.bytes > bounds.bytes) {
      full = true;
      ++k.dropped;
      continue;
    }
    bytes += e.bytes;
    k.kept.push_back(i);
  }
  std::reverse(k.kept.begin(), k.kept.end());
  return k;
}

}  // namespace

UndoHistory::UndoHistory(std::filesystem::path folder) : folder_(std::move(folder)) {}
UndoHistory::UndoHistory(std::filesystem::path folder, Bounds bounds) : folder_(std::move(folder)), bounds_(bounds) {}

UndoHistory::~UndoHistory() {
  (void)Sync();
  if (fd_ >= 0) ::close(fd_);
  if (rewrites_) ::munmap(rewrites_, kLockPage);
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::filesystem::path UndoHistory::DefaultFolder() { return UserStateFolder(); }

namespace {
std::mt19937_64 idGenerator;
bool idsSeeded = false;
}  // namespace

std::uint64_t UndoHistory::NewId() {
  if (!idsSeeded) {
    // From the kernel directly: std::random_device first asks the processor
    // what it offers, which under a hypervisor costs more than a one-file run.
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) seed = 0;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    idGenerator.seed(seed ^ now ^ (static_cast<std::uint64_t>(::getpid()) << 48));
    idsSeeded = true;
    // A forked process seeds its own: the same ids in two processes would be one step.
    [[maybe_unused]] static const bool reseeds = ::pthread_atfork(nullptr, nullptr, [] { idsSeeded = false; }) == 0;
  }
  std::uint64_t id = 0;
  while (id == 0) id = idGenerator();
  return id;
}

bool UndoHistory::OpenLockFile() {
  if (lockFd_ >= 0) return true;
  if (folder_.empty()) return false;
  const std::filesystem::path lock = folder_ / "undo-history.lock";
  const auto open = [&] { return ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); };
  // The folders are made the first time only.
  lockFd_ = open();
  if (lockFd_ < 0 && errno == ENOENT && !MakeFolders(folder_)) lockFd_ = open();
  if (lockFd_ < 0) return false;
  MapRewrites();
  return true;
}

bool UndoHistory::TakeLock() {
  if (locks_++ > 0) return lockFd_ >= 0;
  if (!OpenLockFile()) return false;
  while (::flock(lockFd_, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  // Odd under the lock: a rewrite that held it died half way.
  if (rewrites_) {
    const std::atomic_ref<std::uint64_t> rewrites(*rewrites_);
    if (rewrites.load() % 2 != 0) rewrites.fetch_add(1);
  }
  return true;
}

void UndoHistory::MapRewrites() {
  struct statx st {};
  if (::statx(lockFd_, "", AT_EMPTY_PATH, STATX_SIZE, &st) != 0) return;
  // Made longer only: another process may have counted in it already.
  if (st.stx_size < kLockPage && ::ftruncate(lockFd_, kLockPage) != 0) return;
  void* page = ::mmap(nullptr, kLockPage, PROT_READ | PROT_WRITE, MAP_SHARED, lockFd_, 0);
  if (page != MAP_FAILED) rewrites_ = static_cast<std::uint64_t*>(page);
}

void UndoHistory::RewriteStarts() {
  if (rewrites_) std::atomic_ref<std::uint64_t>(*rewrites_).fetch_add(1);
}

void UndoHistory::RewriteEnds() {
  if (rewrites_) std::atomic_ref<std::uint64_t>(*rewrites_).fetch_add(1);
}

void UndoHistory::ReleaseLock() {
  // What an undo recorded under the lock is in the file before anyone else looks.
  if (locks_ == 1 && !pending_.empty() && lockFd_ >= 0) (void)Append({});
  if (--locks_ == 0 && lockFd_ >= 0) (void)::flock(lockFd_, LOCK_UN);
}

UndoHistory::Lock::Lock(UndoHistory& history) : history_(history), held_(history.TakeLock()) {}
UndoHistory::Lock::~Lock() { history_.ReleaseLock(); }

std::error_code UndoHistory::OpenForAppend() {
  // Another process may have rewritten the file: append to the one that has the name.
  // A rewrite puts a new file in its place: the old one then has no name left.
  if (rewrites_) openedAt_ = std::atomic_ref<std::uint64_t>(*rewrites_).load();
  if (fd_ >= 0) {
    if (StillNamed(fd_)) {
      sinceCheck_.clear();
      return {};
    }
    // Nothing to sync there: a rewrite read all it held and synced the file
    // it made; what it may have missed is written again below.
    ::close(fd_);
    fd_ = -1;
  }
  std::string lost = std::move(sinceCheck_);
  sinceCheck_.clear();
  if (auto ec = OpenNamed()) {
    sinceCheck_ = std::move(lost);
    return ec;
  }
  return lost.empty() ? std::error_code() : WriteMissing(lost);
}

std::error_code UndoHistory::OpenNamed() {
  const std::filesystem::path file = File();
  fd_ = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return LastError();
  // The length alone, as StillNamed asks: no change time.
  struct statx st {};
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_SIZE, &st) != 0) return LastError();
  if (st.stx_size == 0) {
    newFile_ = true;
    return WriteAll(fd_, kHeader);
  }
  char head[kHeader.size()];
  const ssize_t n = ::pread(fd_, head, sizeof head, 0);
  const std::string_view got(head, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (got == kHeader) return {};
  // Cut short while it was being made: it held nothing yet.
  if (kHeader.starts_with(got) && st.stx_size == got.size()) {
    if (::ftruncate(fd_, 0) != 0) return LastError();
    newFile_ = true;
    return WriteAll(fd_, kHeader);
  }
  ::close(fd_);
  fd_ = -1;
  // A newer version's file is never appended to; anything else is set aside.
  if (got.starts_with("quillmar undo ")) return std::make_error_code(std::errc::wrong_protocol_type);
  const std::filesystem::path damaged = file.string() + ".damaged";
  if (::rename(file.c_str(), damaged.c_str()) != 0) return LastError();
  return OpenNamed();
}

void UndoHistory::OpenWithoutLock() {
  const std::uint64_t before = std::atomic_ref<std::uint64_t>(*rewrites_).load();
  if (before % 2 != 0) return;
  // A file made whole already: making one, or setting one aside, takes the lock.
  const int fd = ::open(File().c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  char head[kHeader.size()];
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
      std::string_view(head, sizeof head) != kHeader) {
    ::close(fd);
    return;
  }
  // A rewrite since the count was read makes the first append take the lock.
  fd_ = fd;
  openedAt_ = before;
}

std::error_code UndoHistory::Append(std::string_view record) {
  if (folder_.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (record.empty() && pending_.empty()) return {};
  if (locks_ == 0 && fd_ < 0 && OpenLockFile() && rewrites_) OpenWithoutLock();
  if (locks_ > 0 || !rewrites_ || fd_ < 0) return AppendLocked(record);
  const std::atomic_ref<std::uint64_t> rewrites(*rewrites_);
  const std::uint64_t before = rewrites.load();
  // A rewrite under way or made since the file was opened: the lock waits for it.
  if (before != openedAt_) return AppendLocked(record);
  // One write to a file opened for appending, the records held back first:
  // a crash leaves the records whole or not there; a power cut may cut
  // them, and the reader skips that.
  if (auto ec = WriteBoth(fd_, pending_, record)) {
    pending_.clear();
    return ec;
  }
  unsynced_ = true;
  // The count is read after the write is in the file: a rewrite that began
  // later read these records.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (rewrites.load() != before) {
    std::string written = std::move(pending_);
    pending_.clear();
    written.append(record);
    const Lock lock(*this);
    if (!lock.held()) return std::make_error_code(std::errc::no_lock_available);
    if (auto ec = OpenForAppend()) return ec;
    return WriteMissing(written);
  }
  sinceCheck_.append(pending_).append(record);
  pending_.clear();
  return sinceCheck_.size() > (64u << 10) ? CheckNamed() : std::error_code();
}

std::error_code UndoHistory::AppendLocked(std::string_view record) {
  const Lock lock(*this);
  if (!lock.held()) return std::make_error_code(std::errc::no_lock_available);
  std::error_code ec = OpenForAppend();
  // One write to a file opened for appending, the records held back first:
  // a crash leaves the records whole or not there; a power cut may cut
  // them, and the reader skips that.
  if (!ec) ec = WriteBoth(fd_, pending_, record);
  // Its room serves the records held back next.
  pending_.clear();
  if (ec) return ec;
  unsynced_ = true;
  return {};
}

std::error_code UndoHistory::WriteMissing(std::string_view records) {
  std::string held;
  if (auto ec = ReadFrom(fd_, kHeader.size(), held)) return ec;
  std::unordered_set<std::string_view> there;
  EachRecord(held, [&](std::string_view r) { there.insert(r); });
  std::string missing;
  EachRecord(records, [&](std::string_view r) {
    if (!there.count(r)) missing.append(r);
  });
  if (missing.empty()) return {};
  if (auto ec = WriteAll(fd_, missing)) return ec;
  unsynced_ = true;
  return {};
}

std::error_code UndoHistory::CheckNamed() {
  if (sinceCheck_.empty()) return {};
  // Under the lock: a program that rewrites without counting holds it from its read to its rename.
  const Lock lock(*this);
  if (!lock.held()) return std::make_error_code(std::errc::no_lock_available);
  return OpenForAppend();
}

void UndoHistory::HoldBack() {
  if (pending_.size() > (64u << 10)) (void)Append({});
}

std::error_code UndoHistory::Begin(UndoStep& step) {
  UndoStep* one = &step;
  return Begin(std::span<UndoStep* const>(&one, 1));
}

std::error_code UndoHistory::Begin(const std::vector<UndoStep*>& steps) {
  return Begin(std::span<UndoStep* const>(steps.data(), steps.size()));
}

std::error_code UndoHistory::Begin(std::span<UndoStep* const> steps) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  records_.clear();
  for (UndoStep* step : steps) {
    if (step->id == 0) step->id = NewId();
    if (step->time == 0) step->time = now;
    BeginRecord(*step, records_);
    for (const auto& to : step->targets) TargetRecord(step->id, to, records_);
  }
  return Append(records_);
}

std::error_code UndoHistory::Target(std::uint64_t id, std::string_view to) {
  records_.clear();
  TargetRecord(id, to, records_);
  return Append(records_);
}

std::error_code UndoHistory::Rebuild(std::uint64_t id, const Envelope& envelope) {
  records_.clear();
  RebuildRecord(id, envelope, records_);
  return Append(records_);
}

void UndoHistory::Done(const UndoStep& step) {
  DoneRecord(step, pending_, step.blockAfter);
  HoldBack();
}

void UndoHistory::Gone(std::uint64_t id) {
  gone_.insert(id);
  GoneRecord(id, pending_);
  HoldBack();
}

std::error_code UndoHistory::Flush() { return Append({}); }

std::error_code UndoHistory::Sync() {
  if (auto ec = Flush()) return ec;
  if (auto ec = CheckNamed()) return ec;
  if (!unsynced_ || fd_ < 0) return {};
  unsynced_ = false;
  if (::fdatasync(fd_) != 0) return LastError();
  if (newFile_) {
    newFile_ = false;
    SyncFolder(folder_);
  }
  return {};
}

std::error_code UndoHistory::SyncDetached(std::string_view failure, std::vector<int>& closeAfter,
                                          std::uint64_t trimAbove) {
  const auto closeHere = [&] {
    for (const int fd : closeAfter) ::close(fd);
    closeAfter.clear();
  };
  const std::error_code flushed = Flush();
  const bool trim = trimAbove > 0 && TrimDue(trimAbove);
  // The check is three system calls. Made here, it leaves the process that
  // syncs nothing but system calls to make, and that one then shares this
  // process's memory instead of copying it, which costs the user's wait less.
  if (!flushed && !trim) (void)CheckNamed();
  const bool checks = !sinceCheck_.empty();
  if (flushed || (!(unsynced_ && fd_ >= 0) && !checks && closeAfter.empty() && !trim)) {
    closeHere();
    return flushed;
  }
  if (!checks && !trim) {
    platform::BackgroundSync job;
    job.fd = unsynced_ ? fd_ : -1;
    if (newFile_) job.folder = folder_.native();
    job.failure = failure;
    job.terminal = ::isatty(2) == 1;
    job.keep = closeAfter.data();
    job.keepCount = closeAfter.size();
    if (platform::StartBackgroundSync(job) >= 0) {
      closeHere();
      unsynced_ = false;
      newFile_ = false;
      return {};
    }
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const std::error_code ec = Sync();
    closeHere();
    if (trim) TrimWhenLarge(trimAbove);
    return ec;
  }
  if (pid == 0) {
    // Out of the terminal's session, holding only the history, the files to
    // close (and a terminal to say a failure on): whoever reads this run's
    // output through a pipe sees it end with the run.
    (void)::setsid();
    const bool terminal = ::isatty(2) == 1;
    std::vector<int> keep = closeAfter;
    const bool history = fd_ >= 0 && (unsynced_ || checks);
    if (history) keep.push_back(fd_);
    // The check and a rewrite to keep within the bounds take the lock;
    // appends meanwhile take none.
    const bool locks = lockFd_ >= 0 && (checks || trim);
    if (locks) keep.push_back(lockFd_);
    if (terminal) keep.push_back(2);
    std::sort(keep.begin(), keep.end());
    int next = 0;
    for (const int k : keep) {
      if (k > next && ::close_range(static_cast<unsigned>(next), static_cast<unsigned>(k) - 1, 0) != 0)
        for (int fd = next; fd < k; ++fd) ::close(fd);
      next = k + 1;
    }
    if (::close_range(static_cast<unsigned>(next), ~0u, 0) != 0)
      for (int fd = next; fd < 1024; ++fd) ::close(fd);
    if (!history) fd_ = -1;
    if (!locks) lockFd_ = -1;
    bool ok = !CheckNamed();
    if (ok && unsynced_ && fd_ >= 0) ok = ::fdatasync(fd_) == 0 && (!newFile_ || SyncFolder(folder_));
    if (!ok && terminal) (void)!::write(2, failure.data(), failure.size());
    for (const int fd : closeAfter) ::close(fd);
    if (trim) {
      unsynced_ = false;
      TrimWhenLarge(trimAbove);
    }
    ::_exit(ok ? 0 : 1);
  }
  closeHere();
  unsynced_ = false;
  newFile_ = false;
  sinceCheck_.clear();
  return {};
}

void UndoHistory::ScanGone() {
  const std::filesystem::path file = File();
  platform::UniqueFd f(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!f.ok()) return;
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return;
  const auto inode = static_cast<std::uint64_t>(st.st_ino);
  if (inode != scannedInode_ || static_cast<std::uint64_t>(st.st_size) < scanned_) {
    scannedInode_ = inode;
    scanned_ = kHeader.size();
  }
  std::string tail;
  if (ReadFrom(f.get(), scanned_, tail)) return;
  // Only whole records are taken; a record being written is read next time.
  std::size_t pos = 0;
  while (pos < tail.size()) {
    const std::size_t n = RecordAt(std::string_view(tail).substr(pos));
    if (n == 0) {
      if (MayBeCutRecord(std::string_view(tail).substr(pos))) break;
      ++pos;
      continue;
    }
    if (static_cast<unsigned char>(tail[pos + 2]) == kGone) {
      In in(std::string_view(tail).substr(pos + kRecordHead, n - kRecordHead));
      const std::uint64_t id = in.U64();
      if (in.ok()) gone_.insert(id);
    }
    pos += n;
  }
  scanned_ += pos;
}

bool UndoHistory::StillThere(std::uint64_t id) {
  ScanGone();
  return !gone_.count(id);
}

UndoHistory::Contents UndoHistory::Load(std::optional<StepOrigin> only) { return Read(only, false); }

UndoHistory::Contents UndoHistory::Read(std::optional<StepOrigin> only, bool judgeOnly) {
  Contents c;
  if (folder_.empty()) return c;
  (void)Flush();
  (void)CheckNamed();
  const std::filesystem::path file = File();
  // No history yet: nothing is made (not even the folder) until a step is recorded.
  if (struct stat st{}; ::lstat(file.c_str(), &st) != 0) return c;
  const Lock lock(*this);
  platform::UniqueFd f(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!f.ok()) return c;
  std::string data;
  if (auto ec = ReadFrom(f.get(), 0, data)) {
    c.damage =
        "The undo history " + file.string() + " cannot be read (" + ec.message() + "); nothing is undone from it.";
    return c;
  }
  // An append (which takes no lock) may be half way: its record is read
  // again once it is whole. One still cut after that is damage.
  for (int wait = 0; wait < 50 && data.starts_with(kHeader) && EndsCut(data); ++wait) {
    ::usleep(1000);
    std::string again;
    if (ReadFrom(f.get(), 0, again)) break;
    data = std::move(again);
  }
  if (data.empty()) return c;
  if (data.size() >= kHeader.size() && data.starts_with("quillmar undo ") && !data.starts_with(kHeader)) {
    c.damage = "The undo history " + file.string() +
               " was written by a newer Quillmar; it is left as it is and nothing is undone from it.";
    return c;
  }
  const bool headerOk = data.starts_with(kHeader);
  const std::string_view records = std::string_view(data).substr(headerOk ? kHeader.size() : 0);
  Parsed p = Parse(records, only, judgeOnly);
  if (!headerOk) p.damaged += std::min(data.size(), kHeader.size());

  Kept k = WithinBounds(p, bounds_);
  for (const std::uint64_t id : p.gone) gone_.insert(id);
  scannedInode_ = InodeAt(file);
  scanned_ = data.size();

  if (p.damaged > 0)
    c.damage = "The undo history " + file.string() + " was damaged: " + std::to_string(p.damaged) +
               " bytes could not be read, and the steps in them cannot be undone. The others can; the damaged file "
               "was kept as " +
               (file.string() + ".damaged") + ".";
  // Rewritten only under the lock; when that fails it is read the same way next time.
  const bool rewrite =
      lock.held() && (p.damaged > 0 || k.dropped > 0 || k.goneCount > bounds_.steps || data.size() > bounds_.bytes);
  if (rewrite) {
    // The records of every step kept, of any origin, as they are: none
    // needs to be read whole for it.
    std::vector<bool> keep(p.entries.size());
    std::uint64_t size = 0;
    for (const std::size_t e : k.kept) {
      keep[e] = true;
      size += p.entries[e].bytes;
    }
    std::string kept;
    kept.reserve(kHeader.size() + static_cast<std::size_t>(size));
    kept.append(kHeader);
    for (const Parsed::Piece& piece : p.pieces)
      if (keep[piece.entry]) kept.append(records.substr(piece.pos, piece.size));
    (void)Rewrite(std::move(kept), p.damaged > 0, data, (headerOk ? kHeader.size() : 0) + p.wholeTo);
  }
  std::vector<UndoStep> steps;
  steps.reserve(k.kept.size());
  for (const std::size_t e : k.kept)
    if (const std::size_t step = p.entries[e].step; step != Parsed::kNone) steps.push_back(std::move(p.steps[step]));
  if (only) std::erase_if(steps, [&](const UndoStep& s) { return s.origin != *only; });
  c.steps = std::move(steps);
  return c;
}

std::error_code UndoHistory::Rewrite(std::string out, bool keepDamaged, std::string_view damagedBytes,
                                     std::uint64_t readTo) {
  const std::filesystem::path file = File();
  const std::filesystem::path fresh = folder_ / "undo-history.new";
  // Counted before the file is read again: an append that ends after this
  // writes its records again into the new file unless they are there.
  RewriteStarts();
  struct Ends {
    UndoHistory& h;
    ~Ends() { h.RewriteEnds(); }
  } ends{*this};
  // What was appended since the read goes over as it is.
  if (platform::UniqueFd old(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)); old.ok()) {
    std::string later;
    if (!ReadFrom(old.get(), readTo, later)) EachRecord(later, [&](std::string_view r) { out.append(r); });
  }
  platform::UniqueFd f(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!f.ok()) return LastError();
  if (auto ec = WriteAll(f.get(), out)) {
    ::unlink(fresh.c_str());
    return ec;
  }
  if (::fsync(f.get()) != 0) {
    const auto ec = LastError();
    ::unlink(fresh.c_str());
    return ec;
  }
  (void)f.Close();
  if (keepDamaged) {
    // A copy: the damaged file itself must lose its name, so that whoever appends to it opens the new one.
    const std::filesystem::path damaged = file.string() + ".damaged";
    platform::UniqueFd kept(::open(damaged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (kept.ok()) (void)WriteAll(kept.get(), damagedBytes);
  }
  if (::rename(fresh.c_str(), file.c_str()) != 0) {
    const auto ec = LastError();
    ::unlink(fresh.c_str());
    return ec;
  }
  SyncFolder(folder_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    unsynced_ = false;
  }
  // All this object appended was in the file read.
  sinceCheck_.clear();
  scannedInode_ = InodeAt(file);
  scanned_ = out.size();
  return {};
}

bool UndoHistory::TrimDue(std::uint64_t above) {
  if (folder_.empty()) return false;
  // The file this object appends to is the one named, unless another process rewrote it meanwhile.
  struct statx stx {};
  if (fd_ >= 0 && ::statx(fd_, "", AT_EMPTY_PATH, STATX_NLINK | STATX_SIZE, &stx) == 0 &&
      (stx.stx_mask & (STATX_NLINK | STATX_SIZE)) == (STATX_NLINK | STATX_SIZE) && stx.stx_nlink > 0)
    return stx.stx_size > above;
  struct stat st {};
  return ::stat(File().c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > above;
}

void UndoHistory::TrimWhenLarge(std::uint64_t above) {
  if (TrimDue(above)) (void)Read(std::nullopt, true);
}

namespace {

/// Whether the file at `place` (now `identity`) is the envelope's new bytes
/// around an audio run of its length; its last 128 bytes in `block`.
bool HoldsRebuild(const std::filesystem::path& place, const platform::FileIdentity& identity, const Envelope& e,
                  std::string& block) {
  const std::uint64_t front = e.frontAfter.size(), tail = e.tailAfter.size();
  const auto blockSize = static_cast<std::size_t>(tag::kBlockSize);
  if (e.middle < 0 || identity.size != front + static_cast<std::uint64_t>(e.middle) + tail || tail < blockSize)
    return false;
  platform::UniqueFd f(::open(place.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!f.ok()) return false;
  std::error_code ec;
  if (platform::FdIdentity(f.get(), ec) != identity || ec) return false;
  std::string a, b;
  if (platform::ReadAt(f.get(), 0, front, a) ||
      platform::ReadAt(f.get(), front + static_cast<std::uint64_t>(e.middle), tail, b) || a != e.frontAfter ||
      b != e.tailAfter)
    return false;
  block = b.substr(b.size() - blockSize);
  return true;
}

}  // namespace

Unfinished ResolveUnfinished(UndoStep& s) {
  std::vector<std::filesystem::path> places(s.targets.rbegin(), s.targets.rend());
  places.push_back(s.before);
  for (const auto& place : places) {
    const auto identity = id3v2::IdentityAt(place);
    if (!identity) continue;
    if (place == s.before && *identity == s.identityBefore) return Unfinished::NeverHappened;
    // A rebuilt file is a new one: its bytes tell it.
    if (!s.envelope.Empty()) {
      std::string block;
      if (!HoldsRebuild(place, *identity, s.envelope, block)) {
        // Still the old file (its attribute changed, say): the rebuild never replaced it.
        if (place == s.before && platform::SameFile(*identity, s.identityBefore)) return Unfinished::NeverHappened;
        continue;
      }
      s.after = place;
      s.identity = *identity;
      s.blockAfter = std::move(block);
      s.id3v2After.clear();
      return Unfinished::Found;
    }
    std::error_code ec;
    const tag::TrackEnd end = tag::ReadTrackEnd(place, ec);
    if (ec || end.block != s.blockAfter) {
      // The same file, its end untouched: the write never happened.
      if (!ec && place == s.before && platform::SameFile(*identity, s.identityBefore) && end.block == s.blockBefore)
        return Unfinished::NeverHappened;
      continue;
    }
    const bool same = platform::SameFile(*identity, s.identityBefore);
    const bool moved = place != s.before;
    // A rewrite of the front tag makes a new file; so does a move across file systems.
    std::string front;
    if (!s.id3v2Before.empty() && !same) front = id3v2::ReadId3v2Bytes(place);
    const bool frontRewritten = !s.id3v2Before.empty() && !same && !front.empty() && front != s.id3v2Before;
    if (!same && !moved && !frontRewritten) continue;
    // A write in place keeps the length: a file that grew or shrank is not what the step wrote.
    if (!frontRewritten && identity->size != s.identityBefore.size) continue;
    s.after = place;
    s.identity = *identity;
    s.id3v2After = frontRewritten ? front : std::string();
    return Unfinished::Found;
  }
  return Unfinished::Lost;
}

}  // namespace quillmar::state
