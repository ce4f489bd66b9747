#include "riff/assemble.h"

#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "riff/journal.h"
#include "riff/recovery.h"
#include "riff/retry.h"
#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

constexpr int kMessageRetries = 3;

std::u32string Reason(const std::error_code& ec) { return platform::FromUtf8(ec.message()); }

}  // namespace

AssembleOutcome AssembleRiffFile(platform::Files& files, platform::Prompts& prompts, const ConversionPlan& plan,
                                 std::string_view id3Block) {
  const TempFiles& temp = plan.temp;
  const Journal journal{plan.track, plan.sourceLength, plan.originalBlock, plan.finishedLength};
  const std::u32string cannot = U"Cannot convert " + plan.trackText + U": ";
  auto refused = [&](const std::filesystem::path& file, const std::error_code& ec) {
    return AssembleOutcome{false, cannot + U"cannot write " + platform::FromPath(file) + U" (" + Reason(ec) +
                                      U").\r\nThe file was not changed."};
  };
  if (id3Block.size() != static_cast<std::size_t>(tag::kBlockSize))
    return {false, cannot + U"the tag block is not 128 bytes long.\r\nThe file was not changed."};

  // The journal is on disk before the track changes, so that a start-up after
  // a crash at any later instant can put the track back.
  if (auto ec = WriteNewFile(temp.Journal(), RenderJournal(journal), true)) return refused(temp.Journal(), ec);
  SyncFolder(temp.folder);
  const auto riffSize = static_cast<std::uint32_t>(plan.finishedLength - 8);
  const auto dataSize = static_cast<std::uint32_t>(plan.sourceLength - tag::kBlockSize);
  if (auto ec = Retried(files, [&] { return WriteNewFile(temp.Head(), RiffFileHeader(riffSize, dataSize), false); })) {
    Remove(temp.Journal());
    return refused(temp.Head(), ec);
  }

  auto failed = [&](const std::u32string& what, const std::error_code& ec) {
    std::u32string text = cannot + what + U" (" + Reason(ec) + U").";
    if (auto back = PutBackOriginal(files, journal, temp))
      return AssembleOutcome{false, text + U"\r\nThe file could not be put back (" + Reason(back) +
                                        U"); its audio and the journal are kept in " + platform::FromPath(temp.folder) +
                                        U", and Quillmar will try again at its next start."};
    text += U"\r\nThe file was put back as it was.";
    if (auto left = RemoveTemporaries(files, temp); !left.empty()) text += U"\r\n" + left;
    return AssembleOutcome{false, text};
  };

  // The old block's place takes the LIST chunk, and the new block follows it
  // as IID3's data: one write at L - 128.
  std::string end = plan.listHead;
  end += id3Block;
  const std::int64_t at = plan.sourceLength - tag::kBlockSize;
  std::error_code ec = WriteAt(plan.track, at, end);
  for (int i = 0; i < kMessageRetries && ec; ++i) {
    files.Sleep(kPause);
    prompts.MsgBox({U"", platform::Buttons::Ok, platform::Icon::None, U""});
    ec = WriteAt(plan.track, at, end);
  }
  if (ec) return failed(U"cannot write the RIFF chunks into it", ec);

  if ((ec = Retried(files, [&] { return files.MoveFile(plan.track, temp.Body(), false); })))
    return failed(U"cannot move it to " + platform::FromPath(temp.Body()), ec);
  if ((ec = Retried(files, [&] { return files.Join(temp.Head(), temp.Body(), temp.Joined()); })))
    return failed(U"cannot write " + platform::FromPath(temp.Joined()), ec);
  if ((ec = Retried(files, [&] { return files.MoveFile(temp.Joined(), plan.track, false); })))
    return failed(U"cannot move " + platform::FromPath(temp.Joined()) + U" to its place", ec);
  SyncFolder(plan.track.parent_path());

  if (auto left = RemoveTemporaries(files, temp); !left.empty())
    return {true, plan.trackText + U" was converted, but " + left + U"\r\nQuillmar will remove what is left at its next start."};
  return {true, {}};
}

}  // namespace quillmar::riff
