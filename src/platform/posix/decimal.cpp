#include "platform/decimal.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quillmar::platform {

// strtod in the C locale rather than std::from_chars: the C++ library's
// from_chars sets the rounding mode through libm, which every start of the
// command line would then load for a genre file's rare fraction.
std::optional<double> DecimalValue(std::string_view text) {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string terminated(text);
  errno = 0;
  // Without a C locale object (no memory for one) the process's own: the
  // command line never sets another.
  const double value = c ? ::strtod_l(terminated.c_str(), nullptr, c) : std::strtod(terminated.c_str(), nullptr);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace quillmar::platform
