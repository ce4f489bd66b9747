#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/split_lines.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace quillmar::platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Length of the valid UTF-8 sequence starting at bytes[i], 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() - i < n) return 0;
  if (b(i + 1) < low || b(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return TextEncoding::Utf8;
  bool multiByte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = Utf8SequenceAt(bytes, i);
    if (n == 0) return TextEncoding::Cp932;
    multiByte |= n > 1;
    i += n;
  }
  return multiByte ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

std::size_t EndOfLines(std::string_view bytes, std::size_t maxLines) {
  // CR and LF never occur inside a multi-byte character of code page 932 or
  // UTF-8, so lines can be cut on the bytes before they are decoded.
  std::size_t pos = 0;
  for (std::size_t lines = 0; lines < maxLines && pos < bytes.size(); ++lines) {
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) return bytes.size();
    pos = end + 1;
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return pos;
}

std::vector<std::u32string> DecodeTextLines(const Codec& codec, std::string_view bytes, std::size_t maxLines) {
  bytes = bytes.substr(0, EndOfLines(bytes, maxLines));
  const bool utf8 = DetectTextEncoding(bytes) == TextEncoding::Utf8;
  if (utf8 && bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<std::u32string> lines;
  for (const auto& line : SplitLines(bytes)) lines.push_back(utf8 ? FromUtf8(line) : codec.Decode(line));
  return lines;
}

std::string ReadTextFile(const std::filesystem::path& path, const TextFileLimits& limits, std::error_code& ec) {
  ec.clear();
  // Non-blocking so that a named pipe in the file's place cannot hang the program.
  UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) {
    ec = LastError();
    return {};
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = LastError();
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    return {};
  }
  if (static_cast<std::uintmax_t>(st.st_size) > limits.maxFileSize) {
    ec = std::make_error_code(std::errc::file_too_large);
    return {};
  }
  std::string bytes;
  std::size_t scanned = 0;  // bytes.substr(0, scanned) holds `lines` whole lines
  std::size_t lines = 0;
  std::size_t searched = 0;  // no line end stands in bytes.substr(scanned, searched - scanned)
  constexpr std::size_t kChunk = 65536;
  for (;;) {
    // One byte past the limit tells a file that passes it.
    const std::size_t room = limits.maxBytes == std::numeric_limits<std::size_t>::max()
                                 ? kChunk
                                 : std::min(kChunk, limits.maxBytes + 1 - std::min(bytes.size(), limits.maxBytes));
    const std::size_t old = bytes.size();
    bytes.resize(old + room);
    const ssize_t r = ::read(f.get(), bytes.data() + old, room);
    if (r < 0) {
      bytes.resize(old);
      if (errno == EINTR) continue;
      ec = LastError();
      return {};
    }
    bytes.resize(old + static_cast<std::size_t>(r));
    const bool atEnd = r == 0;
    // Count the lines that are complete; a CR at the end may yet be followed by its LF.
    while (lines < limits.maxLines) {
      const std::size_t end = bytes.find_first_of("\r\n", std::max(scanned, searched));
      if (end == std::string::npos) {
        searched = bytes.size();
        break;
      }
      if (bytes[end] == '\r' && end + 1 == bytes.size() && !atEnd) {
        searched = end;
        break;
      }
      scanned = end + 1;
      if (bytes[end] == '\r' && scanned < bytes.size() && bytes[scanned] == '\n') ++scanned;
      ++lines;
    }
    if (lines == limits.maxLines) {
      bytes.resize(scanned);
      break;
    }
    if (atEnd) break;
    if (bytes.size() > limits.maxBytes) break;
  }
  if (bytes.size() > limits.maxBytes) {
    ec = std::make_error_code(std::errc::file_too_large);
    return {};
  }
  return bytes;
}

}  // namespace quillmar::platform
