/*
 * Answers the lookups that the commands repeat for file after file, and keeps the answers for the
 * rest of the run. Genre questions start from the lines of the genre files: KeptGenre works on
 * those alone until something needs the full table, which Genres then builds from the same lines.
 * EnterBlock and AskedBy remember only their latest input, so the reference they return changes
 * its content at the next call with other input. The Context also owns the descriptors of replaced
 * files.
 */
#include "cli/context.h"

#include <ostream>

#include "platform/unique_fd.h"
#include "settings/genre_files.h"

namespace quillmar::cli {

namespace {

settings::UnreadableSetting Unreadable(std::ostream& err) {
  return [&err](const std::filesystem::path& path, const std::error_code& ec) {
    err << "quillmar-cli: cannot read " << path.string() << " (" << ec.message()
        << "); using the built-in genre list.\n";
  };
}

}  // namespace

const tag::GenreTable& Context::Genres() {
  if (!genres_) {
    // Files read already are not read, nor reported, a second time.
    if (genreFiles_) genres_ = tag::GenreTableFromLines(genreFiles_->names.All(), genreFiles_->numbers.All());
    else genres_ = settings::ReadGenreFiles(codec, userSettingsFolder, programFolder, Unreadable(err));
  }
  return *genres_;
}

std::uint8_t Context::KeptGenre(std::uint8_t genre) {
  // -1 means not looked up yet; the wider type is needed because 0 to 255 are all possible genres.
  std::int16_t& kept = kept_[genre];
  if (kept >= 0) return static_cast<std::uint8_t>(kept);
  // Once the table is there, the byte is turned into its shown text and that text back into a
  // byte.
  if (genres_) {
    kept = GenreFor(ShownGenre(genre).text, genre);
    return static_cast<std::uint8_t>(kept);
  }
  if (!genreFiles_) {
    genreFiles_.emplace(settings::ReadGenreFileLines(codec, userSettingsFolder, programFolder, Unreadable(err)));
    genreNumbers_ = genreFiles_->numbers.All();
  }
  // Returned by reference for an entry past the end, so it must live through the call below.
  // Entries count from 1: entry 1 is genreNumbers_[0].
  const std::u32string none;
  kept = tag::KeptGenre(
      genre,
      [&](std::size_t n) -> const std::u32string& { return n <= genreNumbers_.size() ? genreNumbers_[n - 1] : none; },
      [&](std::size_t n) { return genreFiles_->names.Entry(n); },
      [&](std::size_t n, std::u32string_view text) { return genreFiles_->names.EntryIs(n, text); });
  return static_cast<std::uint8_t>(kept);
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

const std::string& Context::EnterBlock(const tag::FieldTexts& texts, std::uint8_t genre, std::uint8_t trackNumber) {
  if (!made_ || made_->genre != genre || made_->trackNumber != trackNumber || made_->texts != texts) {
    // Made once and then assigned to, so later texts can reuse the room of the strings.
    if (!made_) made_.emplace();
    made_->texts = texts;
    made_->genre = genre;
    made_->trackNumber = trackNumber;
    block_ = edit::EnterBlock(codec, texts, genre, trackNumber);
  }
  return block_;
}

const edit::EnterQuestions& Context::AskedBy(const tag::FieldTexts& texts, std::uint8_t trackNumber, bool alsoId3v2) {
  if (!asked_ || asked_->trackNumber != trackNumber || asked_->alsoId3v2 != alsoId3v2 || asked_->texts != texts) {
    if (!asked_) asked_.emplace();
    asked_->texts = texts;
    asked_->trackNumber = trackNumber;
    asked_->alsoId3v2 = alsoId3v2;
    questions_ = edit::AskedBy(codec, *asked_);
  }
  return questions_;
}

std::string Context::Absolute(const std::string& given) {
  std::string path;
  Absolute(given, path);
  return path;
}

void Context::Absolute(const std::string& given, std::string& into) {
  if (!given.empty() && given.front() == '/') {
    into = given;
    return;
  }
  if (cwd_.empty()) {
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec).string();
    // Ending in one slash, the folder only needs the name appended: "/music" and "a.mp3" give
    // "/music/a.mp3".
    if (cwd_.empty() || cwd_.back() != '/') cwd_.push_back('/');
  }
  into.assign(cwd_).append(given);
}

void Context::Fail(const std::string& file, const std::string& text) {
  err << "quillmar-cli: " << file << ": " << text << "\n";
}

std::function<void(int)> Context::OldFileTaker() {
  if (!exitsAfterRun) return {};
  // Holds `this`, so the function must not be called after the Context is gone.
  return [this](int fd) {
    // A batch of conversions keeps only its last few: the others close at once.
    constexpr std::size_t kKept = 16;
    // The 17th descriptor closes the first. It leaves the list too, or the destructor would close
    // the same number again.
    if (replacedFiles.size() >= kKept) {
      platform::UniqueFd oldest(replacedFiles.front());
      replacedFiles.erase(replacedFiles.begin());
    }
    replacedFiles.push_back(fd);
  };
}

Context::~Context() {
  // Each UniqueFd closes its descriptor as the loop step ends.
  for (const int fd : replacedFiles) platform::UniqueFd closed(fd);
}

}  // namespace quillmar::cli
