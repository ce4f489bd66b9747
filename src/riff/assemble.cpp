/*
 * Builds the RIFF file of a planned conversion and the record that reverses it. The file is made
 * through ReplaceFile with two callbacks: one writes the new contents from the source, the other
 * records the new file's temporary name; the resulting error is then turned into a message for the
 * user. Both functions derive the same header and end bytes from the plan, so a change to the
 * layout has to be made in both.
 */
#include "riff/assemble.h"

#include "platform/utf8.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"

namespace quillmar::riff {

AssembleOutcome AssembleRiffFile(platform::Files& files, const state::StateFolder& state, const ConversionPlan& plan,
                                 std::string_view id3Block, const std::function<void(int)>& takeOldFile) {
  const std::u32string cannot = U"Cannot convert " + plan.trackText + U": ";
  if (id3Block.size() != static_cast<std::size_t>(tag::kBlockSize))
    return {false, cannot + U"the tag block is not 128 bytes long.\r\nThe file was not changed."};

  // The audio is all but the last tag::kBlockSize bytes of the source, so the plan's sourceLength
  // must be at least that.
  const auto audio = static_cast<std::uint64_t>(plan.sourceLength - tag::kBlockSize);
  // A RIFF size leaves out the eight bytes of its own id and size field. Both lengths are narrowed
  // to 32 bits and have to fit.
  const auto header =
      RiffFileHeader(static_cast<std::uint32_t>(plan.finishedLength - 8), static_cast<std::uint32_t>(audio));
  std::string end = plan.listHead;
  end += id3Block;
  // Header, the audio as it stands, the LIST chunk, the block: the original is only read.
  platform::ReplaceWriter write = [&](int src, int dst) -> std::error_code {
    if (auto ec = platform::WriteAt(dst, 0, header)) return ec;
    if (auto ec = files.CopyRange(src, 0, audio, dst, header.size())) return ec;
    return platform::WriteAt(dst, header.size() + audio, end);
  };

  // Held outside the callback so that a failed record can be told from a failed write when the
  // message is chosen.
  std::error_code recordError;
  platform::ReplaceOptions options;
  options.beforeNaming = [&](const std::filesystem::path& hidden) {
    // Start-up removes a new file that a kill left under this name.
    recordError = state::RecordHiddenName(state, std::filesystem::absolute(hidden));
    return recordError;
  };
  options.takeOldFile = takeOldFile;
  const std::error_code ec = files.ReplaceFile(plan.track, plan.identity, write, options);
  // Stands before the outcome is looked at, so no return path skips it.
  state::ForgetHiddenName(state);
  if (!ec) return {true, {}};
  if (ec == platform::NotExpectedFile()) return {false, tag::ChangedOnDiskMessage(plan.trackText)};
  if (recordError)
    return {false, cannot + U"cannot write " + platform::FromPath(state.LockFile()) + U" (" + platform::ErrorText(ec) +
                       U").\r\nThe file was not changed."};
  return {false, cannot + U"cannot write the RIFF file beside it (" + platform::ErrorText(ec) +
                     U").\r\nThe file was not changed."};
}

// `frontAfter` and `tailAfter` must match what AssembleRiffFile writes; `middle` is the length of
// the audio that both forms share.
Envelope UndoOfConversion(const ConversionPlan& plan, std::string_view id3Block) {
  Envelope undo;
  undo.tailBefore = plan.originalBlock;
  undo.frontAfter = RiffFileHeader(static_cast<std::uint32_t>(plan.finishedLength - 8),
                                   static_cast<std::uint32_t>(plan.sourceLength - tag::kBlockSize));
  undo.tailAfter = plan.listHead + std::string(id3Block);
  undo.middle = plan.sourceLength - tag::kBlockSize;
  return undo;
}

}  // namespace quillmar::riff
