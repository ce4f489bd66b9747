#include "app/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmar::app {

ConfigTicks ParseConfigLine(std::u32string_view line) {
  ConfigTicks ticks{};
  for (std::size_t i = 0; i < kConfigPositions && i < line.size(); ++i) ticks[i] = line[i] == U'1';
  return ticks;
}

ConfigTicks ParseConfig(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = SplitLines(bytes, 1);
  return ParseConfigLine(lines.empty() ? std::u32string() : codec.Decode(lines.front()));
}

bool ParseConfigAlsoWriteId3v2(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = SplitLines(bytes, 1);
  const std::u32string line = lines.empty() ? std::u32string() : codec.Decode(lines.front());
  return line.size() >= kAlsoWriteId3v2Position && line[kAlsoWriteId3v2Position - 1] == U'1';
}

std::vector<std::u32string> ParseMove2(const platform::Codec& codec, std::string_view bytes) {
  std::vector<std::u32string> folders;
  for (const auto& line : SplitLines(bytes)) folders.push_back(codec.Decode(line));
  return folders;
}

std::string ReadSettingsFile(const std::filesystem::path& path, std::error_code& ec) {
  ec.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ec = {errno, std::generic_category()};
    return {};
  }
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ec = {errno, std::generic_category()};
  } else if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ec = {errno, std::generic_category()};
        bytes.clear();
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

}  // namespace quillmar::app
