// Any bytes as a title file: artist, album and titles are exactly the lines
// the settings reader finds in the same bytes (the two readers share one
// line rule), and a line never holds a line end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/settings_files.h"
#include "import/import_title_file.h"
#include "platform/posix/cp932_codec.h"

namespace {

#define Check(ok) ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

bool HoldsLineEnd(const std::u32string& s) { return s.find_first_of(U"\r\n") != std::u32string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = quillmar::import::ParseImportTitleFile(codec, bytes);
  const auto lines = quillmar::app::SplitLines(bytes);

  Check(file.artist == (lines.size() > 0 ? codec.Decode(lines[0]) : std::u32string()));
  Check(file.album == (lines.size() > 1 ? codec.Decode(lines[1]) : std::u32string()));
  Check(file.titles.size() == (lines.size() > 2 ? lines.size() - 2 : 0));
  for (std::size_t i = 0; i < file.titles.size(); ++i) {
    Check(file.titles[i] == codec.Decode(lines[i + 2]));
    Check(!HoldsLineEnd(file.titles[i]));
  }
  Check(!HoldsLineEnd(file.artist) && !HoldsLineEnd(file.album));

  // A title file saved with other line ends reads the same.
  std::string lf;
  for (std::size_t i = 0; i < lines.size(); ++i) lf += lines[i] + "\n";
  const auto again = quillmar::import::ParseImportTitleFile(codec, lf);
  Check(again.artist == file.artist && again.album == file.album && again.titles == file.titles);
  return 0;
}
