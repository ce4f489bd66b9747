#include "cli/context.h"

#include <ostream>

#include "app/genre_files.h"

namespace quillmar::cli {

const tag::GenreTable& Context::Genres() {
  if (!genres_) {
    genres_ = app::ReadGenreFiles(codec, userSettingsFolder, programFolder,
                                  [this](const std::filesystem::path& path, const std::error_code& ec) {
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
  auto it = chosen_.find(std::u32string_view(name));
  if (it == chosen_.end()) {
    std::array<std::int16_t, 256> none;
    none.fill(-1);
    it = chosen_.emplace(name, none).first;
  }
  std::int16_t& genre = it->second[current];
  if (genre < 0) genre = tag::GenreForName(Genres(), name, current).genre;
  return static_cast<std::uint8_t>(genre);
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
