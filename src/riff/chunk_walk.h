#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace quillmar::riff {

/// One chunk as its header tells it; offsets are the file's.
struct Chunk {
  std::string id;           // 4 bytes
  std::uint32_t size = 0;   // as written: the pad byte is not counted
  std::int64_t offset = 0;  // of its 8-byte header
  std::int64_t end = 0;     // past its data and its pad byte (no pad when the file or list ends first)
  std::int64_t DataOffset() const { return offset + 8; }
  std::int64_t DataEnd() const { return offset + 8 + size; }
};

/// A RIFF MP3 file as the chunk walk found it. Chunks other than "data" and
/// the first "LIST" of type "INFO" are only located, never interpreted.
struct RiffMp3 {
  std::int64_t length = 0;
  std::int64_t riffEnd = 0;  // where the RIFF chunk ends: the length, or 128 bytes before it
  /// An ID3v1 block that another tagger appended after the RIFF chunk; empty without one.
  std::string trailingBlock;
  std::vector<Chunk> chunks;        // top level, in file order
  std::size_t data = 0;             // index of the one "data" chunk
  std::optional<std::size_t> info;  // index of the first LIST of type INFO
  std::string infoList;             // that chunk's data: "INFO" and the sub-chunks
  std::vector<Chunk> infoChunks;    // its sub-chunks, in file order
  std::optional<std::size_t> iid3;  // index in infoChunks of the first IID3 of 128 bytes
  /// The bytes of sub-chunk `i` from its header to its end (pad included).
  std::string_view SubChunkImage(std::size_t i) const;
  std::string_view SubChunkData(std::size_t i) const;
  /// The 128 bytes of the IID3 sub-chunk; empty without one.
  std::string_view Iid3Block() const;
};

/// Why a walk ended: not a RIFF MP3 at all, or one the walk cannot trust.
struct WalkRefusal {
  bool notRiffMp3 = false;
  std::string why;  // plain English, no file name: "the chunk "LIST" at offset 40 runs past the end"
};

/// Reads exactly `count` bytes at `offset` into `out`; false when it cannot.
using ChunkReader = std::function<bool(std::int64_t offset, std::size_t count, std::string& out)>;

/// An INFO list past this size is refused rather than read into memory.
inline constexpr std::uint32_t kMaxInfoListSize = 16u * 1024 * 1024;

/// Walks the chunks of a file of `length` bytes read through `read`; only
/// chunk headers and the INFO list are read, never the audio.
std::variant<RiffMp3, WalkRefusal> WalkRiffMp3(std::int64_t length, const ChunkReader& read);
/// The same over bytes in memory.
std::variant<RiffMp3, WalkRefusal> WalkRiffMp3(std::string_view bytes);
/// The same over the open file `fd`.
std::variant<RiffMp3, WalkRefusal> WalkRiffMp3File(int fd, std::int64_t length);

/// The six INFO ids whose texts the program keeps, in the order of InfoTexts.
inline constexpr std::array<std::string_view, 6> kTextInfoIds = {"INAM", "IART", "IPRD", "ICMT", "IGNR", "ICRD"};

/// The raw bytes of the six texts (up to the first zero byte), in the order
/// of kTextInfoIds; nothing for a sub-chunk the file does not have.
std::array<std::optional<std::string>, 6> InfoTextBytes(const RiffMp3& file);

/// InfoTextBytes of the RIFF MP3 at `path`; all empty when it is none or cannot be walked.
std::array<std::optional<std::string>, 6> InfoTextBytesAt(const std::filesystem::path& path);

/// A piece of a file to be built: bytes given, or a range of the source file.
struct Piece {
  std::string bytes;
  std::int64_t from = 0, count = 0;  // the source range when `bytes` is empty
};
std::int64_t PiecesLength(const std::vector<Piece>& pieces);

/// `file` with the six texts (code page 932 bytes, kTextInfoIds order) and
/// the IID3 block `block` (128 bytes) in its INFO list: text sub-chunks
/// rewritten where they stand, missing ones put before IID3, a missing IID3
/// or INFO list added at the end; every other chunk and sub-chunk kept byte
/// for byte, the LIST and RIFF sizes worked out anew. A file with a block
/// after its RIFF chunk keeps it there, as `block`, and gets no IID3 added.
std::vector<Piece> RewriteInfo(const RiffMp3& file, const std::array<std::string, 6>& texts, std::string_view block);

/// True when rewriting `file` with `texts` would change no byte outside its
/// IID3 block (or the block after its RIFF chunk), and that block is the
/// file's last 128 bytes: a write of the block alone does it.
bool OnlyBlockChanges(const RiffMp3& file, const std::array<std::string, 6>& texts);

/// The plain MP3 in `file`: the data chunk's bytes (no pad) and `block`.
std::vector<Piece> PlainMp3(const RiffMp3& file, std::string_view block);

/// `pieces` joined, ranges taken from `source` (a file held in memory).
std::string JoinPieces(std::string_view source, const std::vector<Piece>& pieces);

/// Writes `pieces` into `dst` from offset 0, ranges copied from `src`.
using RangeCopier =
    std::function<std::error_code(int src, std::uint64_t from, std::uint64_t count, int dst, std::uint64_t at)>;
std::error_code WritePieces(int src, int dst, const std::vector<Piece>& pieces, const RangeCopier& copy);

}  // namespace quillmar::riff
