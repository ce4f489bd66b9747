#pragma once

#include "cli/context.h"

namespace quillmar::cli {

/// Exit status of a usage error: an unknown option, a missing argument.
inline constexpr int kUsageError = 64;

/// Runs the command line `argv` (argv[0] the program) and returns the exit
/// status: 0 when every file succeeded, 1 when some failed, kUsageError.
int Run(int argc, const char* const* argv, Context& ctx);

}  // namespace quillmar::cli
