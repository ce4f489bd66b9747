#include "id3v2/id3v2_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "platform/unique_fd.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::id3v2 {
namespace {

constexpr std::uint64_t kMaxTagLength = 64ull * 1024 * 1024;

/// What the replace needs to know of the track as it was read.
struct Plan {
  platform::FileIdentity identity;
  std::uint64_t oldTagLength = 0;
  std::string newTag;
};

/// The new tag for the track, or why there is none (`leftAlone` set when the
/// tag is there but cannot be rewritten); `ec` for a track unfit for any write.
using Render = std::function<std::string(std::string_view tag, std::error_code& why)>;

/// `render` makes the new tag from the old one; `created` is the tag for a
/// file without one (none when empty).
std::optional<Plan> PlanReplace(const std::filesystem::path& path, const Render& render, const std::string& created,
                                Id3v2Write& result, std::error_code& ec) {
  ec.clear();
  platform::UniqueFd f(platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!f.ok()) {
    if (errno == ELOOP) {
      // A link is never replaced: its target keeps its tag, the block goes in place.
      result = {Id3v2Outcome::LeftAlone, Id3v2RenderError::Link};
      return std::nullopt;
    }
    ec = platform::LastError();
    return std::nullopt;
  }
  Plan plan;
  plan.identity = platform::FdIdentity(f.get(), ec);
  if (ec) return std::nullopt;
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = platform::LastError();
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    ec = tag::TagFileError::NotRegularFile;
    return std::nullopt;
  }
  const auto length = static_cast<std::uint64_t>(st.st_size);
  if (length <= static_cast<std::uint64_t>(tag::kBlockSize)) {
    ec = tag::TagFileError::TooShort;
    return std::nullopt;
  }
  std::string identifier;
  if ((ec = platform::ReadAt(f.get(), length - tag::kBlockSize, 3, identifier))) return std::nullopt;
  if (identifier != "TAG") {
    ec = tag::TagFileError::NoTagBlock;
    return std::nullopt;
  }
  std::string head;
  if (length < 10 + static_cast<std::uint64_t>(tag::kBlockSize) || (ec = platform::ReadAt(f.get(), 0, 10, head)) ||
      head.substr(0, 3) != "ID3") {
    ec.clear();
    result = {Id3v2Outcome::NoTag, {}};
    // A RIFF MP3 carries its texts in its own chunks: nothing goes in front of it.
    if (created.empty() || head.size() < 4 || head.substr(0, 4) == "RIFF") return std::nullopt;
    plan.newTag = created;
    return plan;
  }
  plan.oldTagLength = Id3v2TagLength(head);
  if (plan.oldTagLength == 0 || plan.oldTagLength > length - tag::kBlockSize || plan.oldTagLength > kMaxTagLength) {
    result = {Id3v2Outcome::LeftAlone, Id3v2RenderError::Unreadable};
    return std::nullopt;
  }
  std::string tag;
  if ((ec = platform::ReadAt(f.get(), 0, static_cast<std::size_t>(plan.oldTagLength), tag))) return std::nullopt;
  std::error_code why;
  plan.newTag = render(tag, why);
  if (why) {
    result = {Id3v2Outcome::LeftAlone, why};
    return std::nullopt;
  }
  if (plan.newTag == tag) {
    result = {Id3v2Outcome::Unchanged, {}};
    return std::nullopt;
  }
  return plan;
}

std::error_code WriteBoth(platform::Files& files, const std::filesystem::path& path, std::string_view block,
                          const Render& render, const std::string& created, std::int64_t& length, Id3v2Write& result,
                          platform::LoadedFile* expected, const platform::ReplaceOptions& options) {
  result = {};
  if (expected && expected->throughLink) {
    // A link is never replaced: its target keeps its tag, the block goes in place.
    result = {Id3v2Outcome::LeftAlone, Id3v2RenderError::Link};
    return tag::WriteBlockAtEnd(path, block, length, expected);
  }
  std::error_code ec;
  const std::optional<Plan> plan = PlanReplace(path, render, created, result, ec);
  if (ec) return ec;
  if (!plan) return tag::WriteBlockAtEnd(path, block, length, expected);
  if (expected && plan->identity != expected->identity) return platform::NotExpectedFile();

  const std::uint64_t audio = plan->identity.size - tag::kBlockSize - plan->oldTagLength;
  ec = files.ReplaceFile(
      path, plan->identity,
      [&](int sourceFd, int newFd) -> std::error_code {
        if (auto e = platform::WriteAt(newFd, 0, plan->newTag)) return e;
        if (auto e = files.CopyRange(sourceFd, plan->oldTagLength, audio, newFd, plan->newTag.size())) return e;
        return platform::WriteAt(newFd, plan->newTag.size() + audio, block.substr(0, tag::kBlockSize));
      },
      options);
  if (!ec) {
    result = {Id3v2Outcome::Written, {}};
    length = static_cast<std::int64_t>(plan->newTag.size() + audio + tag::kBlockSize);
    if (expected) {
      std::error_code e;
      const platform::FileIdentity now = platform::PathIdentity(path, e);
      if (!e) expected->identity = now;
    }
    return {};
  }
  // A track changed since it was read is not written at all.
  if (ec == platform::NotExpectedFile()) return ec;
  // The folder takes no new file (read-only, full ...): the block still goes in place.
  result = {Id3v2Outcome::LeftAlone, ec};
  return tag::WriteBlockAtEnd(path, block, length, expected);
}

}  // namespace

std::error_code WriteBlockAndId3v2(platform::Files& files, const std::filesystem::path& path, std::string_view block,
                                   const Id3v2Texts& texts, std::int64_t& length, Id3v2Write& result,
                                   platform::LoadedFile* expected, const platform::ReplaceOptions& options) {
  return WriteBoth(
      files, path, block, [&](std::string_view tag, std::error_code& why) { return RenderId3v2(tag, texts, why); }, {},
      length, result, expected, options);
}

std::error_code WriteBlockAndId3v2(platform::Files& files, const std::filesystem::path& path, std::string_view block,
                                   const Id3v2Edit& edit, std::int64_t& length, Id3v2Write& result,
                                   platform::LoadedFile* expected, const platform::ReplaceOptions& options) {
  return WriteBoth(
      files, path, block, [&](std::string_view tag, std::error_code& why) { return RenderId3v2(tag, edit, why); },
      edit.create ? NewId3v2(edit.texts) : std::string(), length, result, expected, options);
}

}  // namespace quillmar::id3v2
