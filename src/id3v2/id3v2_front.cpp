// The ID3v2 tag in front of a track taken as bytes: measured, read and put
// back, with no tag library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "id3v2/id3v2_texts.h"
#include "id3v2/id3v2_write.h"
#include "platform/file_identity.h"
#include "platform/unique_fd.h"
#include "tag/tag_block.h"

namespace quillmar::id3v2 {
namespace {

constexpr std::uint64_t kMaxTagLength = 64ull * 1024 * 1024;
constexpr std::size_t kHeaderSize = 10;
constexpr unsigned char kFooter = 0x10;

/// Four bytes of seven bits each from `at`.
bool SyncSafe(std::string_view b, std::size_t at) {
  for (std::size_t i = at; i < at + 4; ++i)
    if (static_cast<unsigned char>(b[i]) & 0x80) return false;
  return true;
}

std::uint32_t SyncSafeValue(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + 4; ++i) v = v << 7 | static_cast<unsigned char>(b[i]);
  return v;
}

}  // namespace

std::uint64_t Id3v2TagLength(std::string_view head) {
  if (head.size() < kHeaderSize || head.substr(0, 3) != "ID3" || !SyncSafe(head, 6)) return 0;
  const bool footer = static_cast<unsigned char>(head[5]) & kFooter;
  return kHeaderSize + SyncSafeValue(head, 6) + (footer ? 10 : 0);
}

std::string ReadId3v2Bytes(const std::filesystem::path& path) {
  platform::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!f.ok()) return {};
  struct stat st {};
  if (::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const auto length = static_cast<std::uint64_t>(st.st_size);
  std::string head, tag;
  if (length < 10 + static_cast<std::uint64_t>(tag::kBlockSize) || platform::ReadAt(f.get(), 0, 10, head)) return {};
  const std::uint64_t tagLength = Id3v2TagLength(head);
  if (tagLength == 0 || tagLength > length - tag::kBlockSize || tagLength > kMaxTagLength) return {};
  if (platform::ReadAt(f.get(), 0, static_cast<std::size_t>(tagLength), tag)) return {};
  return tag;
}

std::error_code PutBackId3v2(platform::Files& files, const std::filesystem::path& path,
                             const platform::FileIdentity& expected, std::string_view newTag, std::string_view oldTag,
                             std::string_view newBlock, std::string_view oldBlock, platform::FileIdentity& after) {
  if (newBlock.size() != tag::kBlockSize || oldBlock.size() != tag::kBlockSize) return platform::NotExpectedFile();
  if (expected.size < newTag.size() + tag::kBlockSize) return platform::NotExpectedFile();
  const std::uint64_t audio = expected.size - tag::kBlockSize - newTag.size();
  std::error_code ec = files.ReplaceFile(
      path, expected,
      [&](int sourceFd, int newFd) -> std::error_code {
        // Only what the Enter left is put back: the same tag in front, the same block at the end.
        std::string front, end;
        if (platform::ReadAt(sourceFd, 0, newTag.size(), front) || front != newTag ||
            platform::ReadAt(sourceFd, expected.size - tag::kBlockSize, tag::kBlockSize, end) || end != newBlock)
          return platform::NotExpectedFile();
        if (auto e = platform::WriteAt(newFd, 0, oldTag)) return e;
        if (auto e = files.CopyRange(sourceFd, newTag.size(), audio, newFd, oldTag.size())) return e;
        return platform::WriteAt(newFd, oldTag.size() + audio, oldBlock);
      },
      {});
  if (ec) return ec;
  after = platform::PathIdentity(path, ec);
  return {};
}

}  // namespace quillmar::id3v2
