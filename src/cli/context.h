#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/codec.h"
#include "platform/files.h"
#include "tag/genre_table.h"

namespace quillmar::cli {

/// What every command works with: the services, the folder of the settings
/// files and the standard streams.
class Context {
 public:
  Context(platform::Files& files, const platform::Codec& codec, std::filesystem::path programFolder,
          std::istream& in, std::ostream& out, std::ostream& err)
      : files(files), codec(codec), programFolder(std::move(programFolder)), in(in), out(out), err(err) {}

  platform::Files& files;
  const platform::Codec& codec;
  std::filesystem::path programFolder;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;

  /// The genre files, read on first use the way the window reads them.
  const tag::GenreTable& Genres();

  /// "quillmar-cli: FILE: TEXT" on standard error.
  void Fail(const std::string& file, const std::string& text);

 private:
  std::optional<tag::GenreTable> genres_;
};

}  // namespace quillmar::cli
