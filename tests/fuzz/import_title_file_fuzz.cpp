// Any bytes as a title file: artist, album and titles are exactly the lines
// the settings reader finds in the same bytes (the two readers share one
// line rule), read as UTF-8 or code page 932 as the whole file shows, and a
// line never holds a line end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/import_title_file.h"
#include "platform/posix/cp932_codec.h"
#include "platform/split_lines.h"
#include "text_lines_reference.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

bool HoldsLineEnd(const std::u32string& s) { return s.find_first_of(U"\r\n") != std::u32string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = quillmar::import::ParseImportTitleFile(codec, bytes);
  const auto lines = quillmar::platform::SplitLines(bytes);
  const auto text = quillmar::fuzz::ReferenceLines(codec, bytes);

  Check(file.artist == (text.size() > 0 ? text[0] : std::u32string()));
  Check(file.album == (text.size() > 1 ? text[1] : std::u32string()));
  Check(file.titles.size() == (text.size() > 2 ? text.size() - 2 : 0));
  for (std::size_t i = 0; i < file.titles.size(); ++i) {
    Check(file.titles[i] == text[i + 2]);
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
