#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "riff/info_rewrite.h"
#include "riff/plan.h"
#include "state/state_folder.h"

namespace quillmar::riff {

struct AssembleOutcome {
  bool converted = false;  // the track's path holds the finished RIFF file
  std::u32string message;  // for the user; empty when there is nothing to tell
};

/// Turns the planned track into the RIFF file whose IID3 data is `id3Block`
/// (128 bytes): a new file beside the track, built from the unchanged
/// original (header, audio, LIST chunk, block) and renamed over it in one
/// step. Any failure leaves the track as it was. `takeOldFile` receives the
/// replaced file's descriptor to close (see platform::ReplaceOptions).
AssembleOutcome AssembleRiffFile(platform::Files& files, const state::StateFolder& state, const ConversionPlan& plan,
                                 std::string_view id3Block, const std::function<void(int)>& takeOldFile = {});

/// How to put the planned track back once it is the RIFF file of `id3Block`:
/// the audio stays, the ends go back.
Envelope UndoOfConversion(const ConversionPlan& plan, std::string_view id3Block);

}  // namespace quillmar::riff
