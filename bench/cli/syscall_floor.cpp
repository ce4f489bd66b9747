// The floor of `quillmar-cli set --title` over many files: for each path of
// the list, open, look up the length, read the last 128 bytes, write the
// title field over them in one positioned write, close. Nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillmar_cli_floor TITLE LIST\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string title(argv[1]);
  title.resize(30, ' ');
  int failed = 0;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    const std::string path = list.substr(start, end - start);
    start = end + 1;
    if (path.empty()) continue;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    char block[128];
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 128 ||
        ::pread(fd, block, sizeof block, st.st_size - 128) != 128 || std::memcmp(block, "TAG", 3) != 0) {
      ++failed;
    } else {
      std::memcpy(block + 3, title.data(), 30);
      if (::pwrite(fd, block, sizeof block, st.st_size - 128) != 128) ++failed;
    }
    if (fd >= 0) ::close(fd);
  }
  return failed == 0 ? 0 : 1;
}
