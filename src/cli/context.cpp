#include "cli/context.h"

#include <ostream>

#include "app/genre_files.h"

namespace quillmar::cli {

const tag::GenreTable& Context::Genres() {
  if (!genres_) {
    genres_ = app::ReadGenreFiles(codec, programFolder, [this](const std::filesystem::path& path,
                                                               const std::error_code& ec) {
      err << "quillmar-cli: cannot read " << path.string() << " (" << ec.message()
          << "); using the built-in genre list.\n";
    });
  }
  return *genres_;
}

void Context::Fail(const std::string& file, const std::string& text) {
  err << "quillmar-cli: " << file << ": " << text << "\n";
}

}  // namespace quillmar::cli
