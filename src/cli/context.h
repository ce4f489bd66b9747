#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edit/enter_plan.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "settings/genre_files.h"
#include "state/undo_history.h"
#include "tag/genre_choice.h"
#include "tag/genre_table.h"

namespace quillmar::cli {

/// What every command works with: the services, the folder of the settings
/// files and the standard streams.
class Context {
 public:
  Context(platform::Files& files, const platform::Codec& codec, std::filesystem::path programFolder, std::istream& in,
          std::ostream& out, std::ostream& err, std::filesystem::path userSettingsFolder = {})
      : files(files),
        codec(codec),
        programFolder(std::move(programFolder)),
        userSettingsFolder(std::move(userSettingsFolder)),
        in(in),
        out(out),
        err(err) {}
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  platform::Files& files;
  const platform::Codec& codec;
  std::filesystem::path programFolder;
  /// The user's own settings folder, looked in before the program folder.
  std::filesystem::path userSettingsFolder;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;

  /// The undo history this run's steps go into (none: not recorded), the
  /// run's id and its command.
  state::UndoHistory* history = nullptr;
  std::uint64_t run = 0;
  std::string command;
  /// The program exits after the run: the history's sync need not be waited
  /// for, nor the freeing of a replaced file's blocks.
  bool exitsAfterRun = false;
  /// What a replace does with the replaced file's descriptor: kept for the
  /// process that syncs the history when the program exits after the run
  /// (a few at a time), closed at once otherwise.
  std::function<void(int)> OldFileTaker();
  /// The replaced files kept open, for SyncHistory.
  std::vector<int> replacedFiles;

  /// The genre files, read on first use the way the window reads them.
  const tag::GenreTable& Genres();
  /// What the genre box shows for `genre`, looked up once a run.
  const tag::ShownGenre& ShownGenre(std::uint8_t genre);
  /// The genre byte the genre box's text `name` writes over `current`, looked up once a run.
  std::uint8_t GenreFor(const std::u32string& name, std::uint8_t current);

  /// The genre byte written back for `genre` when no genre is given: the
  /// genre box's text for it, taken back to a byte; looked up once a run.
  std::uint8_t KeptGenre(std::uint8_t genre);

  /// The block and the questions Enter makes of `texts`, kept for the next
  /// file: a batch gives most files the same texts.
  const std::string& EnterBlock(const tag::FieldTexts& texts, std::uint8_t genre, std::uint8_t trackNumber);
  const edit::EnterQuestions& AskedBy(const tag::FieldTexts& texts, std::uint8_t trackNumber, bool alsoId3v2);

  /// `given` made absolute against the folder the program started in.
  std::string Absolute(const std::string& given);
  /// The same, into the room `into` has.
  void Absolute(const std::string& given, std::string& into);

  /// "quillmar-cli: FILE: TEXT" on standard error.
  void Fail(const std::string& file, const std::string& text);

 private:
  std::optional<tag::GenreTable> genres_;
  // The genre files as read, for KeptGenre before (or without) the table.
  std::optional<settings::GenreFiles> genreFiles_;
  std::vector<std::u32string> genreNumbers_;
  std::array<std::int16_t, 256> kept_ = Unknown();
  static std::array<std::int16_t, 256> Unknown() {
    std::array<std::int16_t, 256> a;
    a.fill(-1);
    return a;
  }
  std::array<std::optional<tag::ShownGenre>, 256> shown_;
  // By genre box text, then by the byte held: what the text writes.
  std::map<std::u32string, std::array<std::int16_t, 256>, std::less<>> chosen_;
  std::string cwd_;
  // What the kept block and questions were made of, and them.
  std::optional<edit::EnterRequest> made_, asked_;
  std::string block_;
  edit::EnterQuestions questions_;
};

}  // namespace quillmar::cli
