// The floors of `quillmar-cli set --title` over many files.
//
// Naive: for each path of the list, open, look up the length, read the last
// 128 bytes, write the title field over them in one positioned write, close.
//
// --honest: what a careful program must do at least. The same, and the first
// four bytes read too (a RIFF MP3's INFO texts must follow its block), and
// the file's status looked up again after the write (the identity its undo
// checks: the write changed its change time).
//
// --recorded: the honest floor, and before each group of 64 files one
// appended write of a step's record for each (no lock, no checksum, no sync:
// the command line syncs its history off the user's wait).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  const bool honest = mode == "--honest" || mode == "--recorded";
  const bool recorded = mode == "--recorded";
  if (argc != 3 && !honest) {
    std::fprintf(stderr, "usage: quillmar_cli_floor [--honest|--recorded] TITLE LIST\n");
    return 2;
  }
  const char* titleArg = argv[argc - 2];
  const char* listArg = argv[argc - 1];
  std::ifstream in(listArg, std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string title(titleArg);
  title.resize(30, ' ');
  int history = -1;
  if (recorded) {
    const std::string file = std::string(listArg) + ".floor-history";
    history = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (history < 0) return 1;
  }
  // A step of a 10,000-file run takes about 340 bytes in the history.
  constexpr std::size_t kGroup = 64, kRecord = 340;
  const std::string records(kGroup * kRecord, 'r');
  int failed = 0;
  std::size_t start = 0, n = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    const std::string path = list.substr(start, end - start);
    start = end + 1;
    if (path.empty()) continue;
    if (recorded && n++ % kGroup == 0 && ::write(history, records.data(), records.size()) < 0) ++failed;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    char head[4], block[128];
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 128 || (honest && ::pread(fd, head, 4, 0) != 4) ||
        ::pread(fd, block, sizeof block, st.st_size - 128) != 128 || std::memcmp(block, "TAG", 3) != 0) {
      ++failed;
    } else {
      std::memcpy(block + 3, title.data(), 30);
      if (::pwrite(fd, block, sizeof block, st.st_size - 128) != 128) ++failed;
      if (honest && ::fstat(fd, &st) != 0) ++failed;
    }
    if (fd >= 0) ::close(fd);
  }
  if (history >= 0) ::close(history);
  return failed == 0 ? 0 : 1;
}
