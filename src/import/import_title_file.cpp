#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "import/import_title_file.h"

#include "platform/unique_fd.h"

namespace quillmar::import {
namespace {

using platform::LastError;

}  // namespace

ImportTitleFile ParseImportTitleFile(const platform::Codec& codec, std::string_view bytes) {
  ImportTitleFile file;
  std::size_t line = 0;
  std::size_t pos = 0;
  // CR and LF never occur inside a double-byte character of code page 932,
  // so lines can be cut on the bytes before decoding.
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::u32string text = codec.Decode(bytes.substr(pos, stop - pos));
    if (line == 0) file.artist = std::move(text);
    else if (line == 1) file.album = std::move(text);
    else file.titles.push_back(std::move(text));
    ++line;
    pos = stop;
    if (pos < bytes.size()) {
      const bool crlf = bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
  }
  return file;
}

std::string ReadImportTitleBytes(const std::filesystem::path& path, std::error_code& ec) {
  std::string bytes;
  // Non-blocking so that a named pipe chosen by mistake cannot hang the window.
  platform::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) {
    ec = LastError();
    return bytes;
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = LastError();
    return bytes;
  }
  if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return bytes;
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return bytes;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t r = ::read(f.get(), buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ec = LastError();
      bytes.clear();
      return bytes;
    }
    if (r == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(r));
  }
  ec.clear();
  return bytes;
}

}  // namespace quillmar::import
