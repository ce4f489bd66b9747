/*
 * Checks whether a track can be converted to a RIFF MP3 and collects what the conversion needs,
 * without writing to the track. PlanConversion returns either the full plan or the text to show
 * the user. It looks at the file first, then at the resulting size, then at the folders, and the
 * first check that fails decides the message.
 */
#include "riff/plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "state/temp_folder.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"

namespace quillmar::riff {

std::variant<ConversionPlan, std::u32string> PlanConversion(const platform::Codec& codec,
                                                            const std::u32string& trackText,
                                                            const std::optional<platform::LoadedFile>& loaded,
                                                            const state::StateFolder& state, const InfoTexts& texts) {
  auto refuse = [&](const std::u32string& why) {
    return U"Cannot convert " + trackText + U": " + why + U".\r\nThe file was not changed.";
  };
  ConversionPlan plan;
  plan.track = platform::ToPath(trackText);
  plan.trackText = trackText;

  struct stat st {};
  // lstat looks at the name itself, which the link test below depends on.
  if (::lstat(plan.track.c_str(), &st) != 0) return refuse(platform::ErrorText({errno, std::generic_category()}));
  // The finished file replaces the name: a link would be replaced, not its target.
  if (S_ISLNK(st.st_mode)) {
    // A track that was loaded through a link gets the plain reason; otherwise the link must have
    // appeared since loading, which counts as a change on disk.
    if (loaded && loaded->throughLink) return refuse(U"it is a symbolic link");
    return tag::ChangedOnDiskMessage(trackText);
  }
  if (!S_ISREG(st.st_mode)) return refuse(U"it is not a regular file");
  std::error_code ec;
  plan.identity = platform::PathIdentity(plan.track, ec);
  if (ec) return refuse(platform::ErrorText(ec));
  plan.sourceLength = st.st_size;
  // At least one byte has to remain in front of the block, so 129 is the smallest length that
  // passes.
  if (plan.sourceLength <= tag::kBlockSize) return refuse(U"it is 128 bytes long or shorter");
  plan.originalBlock = ReadBytes(plan.track, plan.sourceLength - tag::kBlockSize, tag::kBlockSize, ec);
  if (ec) return refuse(platform::ErrorText(ec));
  // ReadBytes may return fewer bytes without an error, for instance if the file shrank after
  // lstat, so the size is tested as well.
  if (plan.originalBlock.size() != static_cast<std::size_t>(tag::kBlockSize) || !tag::HasIdentifier(plan.originalBlock))
    return refuse(U"it does not end in a TAG block");
  // The plan is only good for the very file that was loaded: the texts belong to that one.
  if (!loaded || loaded->throughLink || loaded->identity != plan.identity) return tag::ChangedOnDiskMessage(trackText);

  plan.info = BuildRiffHeader(codec, texts);
  // The length depends on the encoded texts, so the header is built before the size can be tested.
  // The 8 bytes taken off are the RIFF chunk's own header, which its 32-bit size field does not
  // count.
  plan.finishedLength = FinishedLength(plan.sourceLength, plan.info.body.size());
  if (plan.finishedLength - 8 > std::numeric_limits<std::uint32_t>::max())
    return refuse(U"the RIFF file would be larger than 4 GiB");

  auto folder = plan.track.parent_path();
  // A track given as a bare file name has no parent path and lies in the current folder.
  if (folder.empty()) folder = ".";
  if (!state::IsWritableFolder(folder))
    return refuse(U"its folder " + platform::FromPath(folder) + U" is not writable");

  if (state.folder().empty())
    return refuse(U"there is no writable folder for Quillmar's state (" + platform::FromPath(state.programFolder()) +
                  U" is not writable, and " + platform::FromPath(state::UserStateFolder()) + U": " +
                  platform::ErrorText(state.error()) + U")");
  // Having a state folder is not enough: this process must also hold it, or two running programs
  // could use it at once.
  if (!state.held())
    return refuse(U"another Quillmar that is running holds the folder " + platform::FromPath(state.folder()));

  plan.listHead = ListChunkHead(plan.sourceLength, plan.info.body);
  return plan;
}

}  // namespace quillmar::riff
