#pragma once

#include <string>
#include <string_view>

namespace quillmar::riff {

/// The one-line command that joins temphead.bin and temp1.tmp into temp2.tmp
/// in `folder` (code page 932 bytes, no trailing separator) for a Windows
/// command interpreter. No line end follows it. Here the join runs in-process
/// (platform::Files::Join) and the line is never run.
std::string BatchCommandLine(std::string_view folder);

}  // namespace quillmar::riff
