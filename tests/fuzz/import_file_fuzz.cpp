// Any bytes as an import file: the kind found decides the reader, no text
// holds a line end, a CDDB file never gives more titles than its cap, and the
// same file saved with other line ends reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/import_file.h"
#include "platform/posix/cp932_codec.h"
#include "platform/split_lines.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

bool HoldsLineEnd(const std::u32string& s) { return s.find_first_of(U"\r\n") != std::u32string::npos; }

bool Same(const quillmar::import::ImportTitleFile& a, const quillmar::import::ImportTitleFile& b) {
  return a.artist == b.artist && a.album == b.album && a.titles == b.titles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmar::import;
  static const quillmar::platform::Cp932Codec codec;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ImportKind kind = DetectImportKind(bytes);
  const ImportTitleFile file = ParseImportFile(codec, bytes);

  switch (kind) {
    case ImportKind::CueSheet: Check(Same(file, ParseCueSheet(codec, bytes))); break;
    case ImportKind::Cddb:
      Check(Same(file, ParseCddb(codec, bytes)));
      Check(file.titles.size() <= kMaxCddbTracks);
      break;
    case ImportKind::TitleFile: Check(Same(file, ParseImportTitleFile(codec, bytes))); break;
  }
  Check(!HoldsLineEnd(file.artist) && !HoldsLineEnd(file.album));
  for (const auto& t : file.titles) Check(!HoldsLineEnd(t));
  // The other readers never fail on any bytes either.
  (void)ParseCueSheet(codec, bytes);
  (void)ParseCddb(codec, bytes);

  // CR LF instead of whatever the lines ended with.
  const auto lines = quillmar::platform::SplitLines(bytes);
  std::string crlf;
  for (const auto& line : lines) crlf += line + "\r\n";
  Check(DetectImportKind(crlf) == kind);
  Check(Same(ParseImportFile(codec, crlf), file));
  return 0;
}
