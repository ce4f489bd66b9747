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

const tag::ShownGenre& Context::ShownGenre(std::uint8_t genre) {
  auto& shown = shown_[genre];
  if (!shown) shown = tag::ShowGenreFor(Genres(), genre);
  return *shown;
}

std::uint8_t Context::GenreFor(const std::u32string& name, std::uint8_t current) {
  const auto key = std::make_pair(name, current);
  auto it = chosen_.find(key);
  if (it == chosen_.end()) it = chosen_.emplace(key, tag::GenreForName(Genres(), name, current).genre).first;
  return it->second;
}

std::string Context::Absolute(const std::string& given) {
  if (!given.empty() && given.front() == '/') return given;
  if (cwd_.empty()) {
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec).string();
    if (cwd_.empty() || cwd_.back() != '/') cwd_.push_back('/');
  }
  return cwd_ + given;
}

void Context::Fail(const std::string& file, const std::string& text) {
  err << "quillmar-cli: " << file << ": " << text << "\n";
}

}  // namespace quillmar::cli
