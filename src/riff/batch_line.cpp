/*
 * Puts the folder and a name inside one pair of quotes, so a space in the folder does not split
 * the argument.
 */
#include "riff/batch_line.h"

namespace quillmar::riff {

std::string BatchCommandLine(std::string_view folder) {
  std::string line = "copy /y /b ";
  auto quoted = [&](std::string_view name) {
    line += '"';
    line += folder;
    line += '\\';
    line += name;
    line += '"';
  };
  quoted("temphead.bin");
  line += "/b + ";
  quoted("temp1.tmp");
  line += "/b ";
  quoted("temp2.tmp");
  return line;
}

}  // namespace quillmar::riff
