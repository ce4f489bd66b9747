/*
 * Gives tests real folders and files on disk, plus byte-exact sample data. The folder classes
 * create their directory in the constructor and delete it in the destructor, where errors go into
 * an error_code because a throwing destructor would end the process. Mp3 appends a tag from Block
 * to a generated body, and WriteFile puts such bytes on disk unchanged.
 */
#include "support/files_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillmar::testing {

TempDir::TempDir(const std::filesystem::path& parent) {
  // mkdtemp overwrites the X characters in place, so it needs a writable string, which afterwards
  // holds the real name.
  std::string tmpl = (parent / "quillmar-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed in " + parent.string());
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Folders made read-only by a test must become writable to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the increment, which is when the iterator opens this folder to descend into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

OtherFileSystemDir::OtherFileSystemDir(const std::filesystem::path& near) {
  std::string name = "/dev/shm/quillmar-test-XXXXXX";
  if (!::mkdtemp(name.data())) return;
  struct stat a {
  }, b{};
  // Differing device numbers prove a separate file system. Otherwise the still empty folder is
  // removed at once and path_ stays empty, so the destructor does nothing.
  if (::stat(near.c_str(), &a) == 0 && ::stat(name.c_str(), &b) == 0 && a.st_dev != b.st_dev) path_ = name;
  else ::rmdir(name.c_str());
}

OtherFileSystemDir::~OtherFileSystemDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Mp3(std::size_t bodyBytes, const std::string& block) {
  std::string body(bodyBytes, '\0');
  // Values run from 0 to 250 (index 0 gives 1, index 36 gives 253 % 251 = 2), so 0xFF appears in
  // the body only where it is set below.
  for (std::size_t i = 0; i < bodyBytes; ++i) body[i] = static_cast<char>((i * 7 + 1) % 251);
  if (bodyBytes >= 2) {
    body[0] = '\xFF';
    body[1] = '\xFB';
  }
  return body + block;
}

std::string Block(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, const std::string& comment, std::uint8_t genre, char fill) {
  // Cuts, then pads to exactly w bytes: "Hi" at width 4 gains two fill bytes. The total is 3 + 30
  // + 30 + 30 + 4 + 30 + 1 = 128.
  auto field = [&](const std::string& s, std::size_t w) {
    std::string f = s.substr(0, w);
    f.resize(w, fill);
    return f;
  };
  std::string b = "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30);
  b.push_back(static_cast<char>(genre));
  return b;
}

}  // namespace quillmar::testing
