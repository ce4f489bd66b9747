#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/prompts.h"
#include "riff/plan.h"

namespace quillmar::riff {

struct AssembleOutcome {
  bool converted = false;  // the track's path holds the finished RIFF file
  std::u32string message;  // for the user; empty when there is nothing to tell
};

/// Turns the planned track into the RIFF file whose IID3 data is `id3Block`
/// (128 bytes): journal, temphead.bin, the new end of the track, temp1.tmp,
/// temp2.tmp, then the finished file at the track's path. A failure puts the
/// track back as it was, from the journal's data.
AssembleOutcome AssembleRiffFile(platform::Files& files, platform::Prompts& prompts, const ConversionPlan& plan,
                                 std::string_view id3Block);

}  // namespace quillmar::riff
