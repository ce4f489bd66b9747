#pragma once

#include <cstdint>
#include <string>

namespace quillmar::state {

/// The bytes around a run that a rebuild left where it was (the audio): a
/// file was `frontBefore` + run + `tailBefore` and is `frontAfter` + run + `tailAfter`.
struct Envelope {
  std::string frontBefore, tailBefore, frontAfter, tailAfter;
  std::int64_t middle = 0;
  bool Empty() const { return frontBefore.empty() && tailBefore.empty() && frontAfter.empty() && tailAfter.empty(); }
};

}  // namespace quillmar::state
