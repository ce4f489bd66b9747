// The ID3v2 tag in front of a track taken as bytes: measured, read and put
// back, with no tag library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "id3v2/id3v2_texts.h"
#include "id3v2/id3v2_write.h"
#include "platform/file_identity.h"
#include "platform/unique_fd.h"
#include "tag/tag_block.h"

namespace quillmar::id3v2 {
namespace {

// Bounds the buffer that a header can ask for: its 28-bit size field could claim up to 256 MiB.
constexpr std::uint64_t kMaxTagLength = 64ull * 1024 * 1024;
constexpr std::size_t kHeaderSize = 10;
}  // namespace

// A failure to open, check or read the tag sets ec. A file that does not begin with "ID3" gives a
// default reading with ec clear, and a header whose length cannot be right gives the Unreadable
// state.
Id3v2Reading ReadId3v2(const std::filesystem::path& path, std::error_code& ec, const platform::Codec* codec) {
  ec.clear();
  // With O_NONBLOCK, opening a FIFO does not wait for a writer; the regular file check below then
  // turns it away.
  platform::UniqueFd f(platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) {
    ec = platform::LastError();
    return {};
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = platform::LastError();
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  // pread may deliver less than asked, so this goes on until n bytes are in. Reaching the end of
  // the file early counts as failure, an interrupted call is repeated.
  auto readAt = [&](std::string& out, std::size_t n, off_t offset) {
    out.assign(n, '\0');
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(f.get(), out.data() + done, n - done, offset + static_cast<off_t>(done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      done += static_cast<std::size_t>(r);
    }
    return true;
  };
  const auto length = static_cast<std::uint64_t>(st.st_size);
  std::string head;
  // A file of 3 to 9 bytes gives a short head. If it starts with "ID3", its tag length comes out
  // as 0 and it ends as Unreadable, not as untagged.
  if (length < 3 || !readAt(head, static_cast<std::size_t>(std::min<std::uint64_t>(length, kHeaderSize)), 0) ||
      head.substr(0, 3) != "ID3")
    return {};
  Id3v2Reading unreadable;
  unreadable.state = Id3v2State::Unreadable;
  const std::uint64_t tagLength = Id3v2TagLength(head);
  // The tag in front may not run into a "TAG" block at the end, so that block is taken off the
  // room it can fill.
  std::uint64_t room = length;
  std::string end;
  if (length >= static_cast<std::uint64_t>(tag::kBlockSize) + kHeaderSize &&
      readAt(end, 3, static_cast<off_t>(length - tag::kBlockSize)) && end == "TAG")
    room -= tag::kBlockSize;
  if (tagLength == 0 || tagLength > room || tagLength > kMaxTagLength) return unreadable;
  std::string tag;
  if (!readAt(tag, static_cast<std::size_t>(tagLength), 0)) {
    ec = std::make_error_code(std::errc::io_error);
    return {};
  }
  return ParseId3v2(tag, codec);
}

// Gives an empty string for every failure, with no reason. It differs from ReadId3v2 in refusing a
// symbolic link and in setting the end block's size aside whether or not a block is there.
std::string ReadId3v2Bytes(const std::filesystem::path& path) {
  platform::UniqueFd f(platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!f.ok()) return {};
  struct stat st {};
  if (::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const auto length = static_cast<std::uint64_t>(st.st_size);
  std::string head, tag;
  // platform::ReadAt returns an error, so a true result means failure, the reverse of the readAt
  // lambda in ReadId3v2.
  if (length < 10 + static_cast<std::uint64_t>(tag::kBlockSize) || platform::ReadAt(f.get(), 0, 10, head)) return {};
  const std::uint64_t tagLength = Id3v2TagLength(head);
  if (tagLength == 0 || tagLength > length - tag::kBlockSize || tagLength > kMaxTagLength) return {};
  if (platform::ReadAt(f.get(), 0, static_cast<std::size_t>(tagLength), tag)) return {};
  return tag;
}

// Rebuilds the file as the old tag, the untouched audio and the old block. With a new tag of 2000
// bytes and an old one of 1000, the audio moves from offset 2000 to 1000; an empty old tag puts it
// at 0.
std::error_code PutBackId3v2(platform::Files& files, const std::filesystem::path& path,
                             const platform::FileIdentity& expected, std::string_view newTag, std::string_view oldTag,
                             std::string_view newBlock, std::string_view oldBlock, platform::FileIdentity& after) {
  if (newBlock.size() != tag::kBlockSize || oldBlock.size() != tag::kBlockSize) return platform::NotExpectedFile();
  // Without this the unsigned subtraction below would wrap round to a huge audio length.
  if (expected.size < newTag.size() + tag::kBlockSize) return platform::NotExpectedFile();
  const std::uint64_t audio = expected.size - tag::kBlockSize - newTag.size();
  std::error_code ec = files.ReplaceFile(
      path, expected,
      [&](int sourceFd, int newFd) -> std::error_code {
        // Only what the Enter left is put back: the same tag in front, the same block at the end.
        std::string front, end;
        // Checked on the same descriptor the audio is copied from, before anything is written to
        // the new file.
        if (platform::ReadAt(sourceFd, 0, newTag.size(), front) || front != newTag ||
            platform::ReadAt(sourceFd, expected.size - tag::kBlockSize, tag::kBlockSize, end) || end != newBlock)
          return platform::NotExpectedFile();
        if (auto e = platform::WriteAt(newFd, 0, oldTag)) return e;
        if (auto e = files.CopyRange(sourceFd, newTag.size(), audio, newFd, oldTag.size())) return e;
        return platform::WriteAt(newFd, oldTag.size() + audio, oldBlock);
      },
      {});
  if (ec) return ec;
  // The file is already replaced here, so success is returned even when its new identity cannot be
  // read.
  after = platform::PathIdentity(path, ec);
  return {};
}

}  // namespace quillmar::id3v2
