#include <algorithm>
#include <iostream>
#include <optional>

#include "app/folder_entries.h"
#include "app/main_window/conversion.h"
#include "app/main_window/main_window_model.h"
#include "platform/absolute_path.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "settings/genre_files.h"
#include "settings/settings_files.h"

namespace quillmar::app {
namespace {

void TellUnreadable(const std::filesystem::path& path, const std::error_code& ec) {
  std::cerr << "Quillmar: cannot read " << path.string() << " (" << ec.message()
            << "); starting with the built-in default.\n";
}

/// A settings file's bytes up to its line `maxLines`; nothing, after a line
/// on standard error, when it cannot be read and the built-in default stands
/// in for it.
std::optional<std::string> ReadSetting(const std::filesystem::path& path,
                                       std::size_t maxLines = std::numeric_limits<std::size_t>::max()) {
  std::error_code ec;
  std::string bytes = settings::ReadSettingsFile(path, ec, maxLines);
  if (!ec) return bytes;
  TellUnreadable(path, ec);
  return std::nullopt;
}

}  // namespace

void MainWindowModel::Startup(std::vector<std::u32string> arguments) {
  RecoverInterruptedConversion(*this);
  OpenHistory();

  const platform::Codec& codec = services_.codec;
  const auto setting = [this](std::string_view name) {
    return settings::SettingsFilePath(name, userSettingsFolder_, programFolder_);
  };
  State.Genres = settings::ReadGenreFiles(codec, userSettingsFolder_, programFolder_, &TellUnreadable);

  SetVisible(false);

  TrackList().SetHorizontalExtent(480);
  Form2().List1.SetHorizontalExtent(480);

  State.FileControl = std::make_unique<naming::TrackFile>(services_.files);

  State.CurrentTag.Identifier = U"TAG";

  const std::filesystem::path move2 = setting("Move2.txt");
  auto folders = settings::ParseMove2(codec, ReadSetting(move2).value_or(std::string(settings::kDefaultMove2)));
  // A relative destination is taken from the folder of the Move2.txt that
  // names it, never the working folder.
  for (auto& folder : folders) folder = platform::AbsoluteFrom(folder, move2.parent_path());
  for (const auto& folder : folders) DestinationBox().AddItem(folder);
  DestinationBox().SetText(folders.empty() ? std::u32string() : folders.front());

  // Each tick runs its reaction at once: the options clear each other and
  // position 12 shows the import window.
  const std::string config = ReadSetting(setting("config.txt"), 1).value_or(std::string(settings::kDefaultConfig));
  const settings::ConfigTicks ticks = settings::ParseConfig(codec, config);
  CheckBox* const boxes[settings::kConfigPositions] = {&TitleHold(),
                                                       &ArtistHold(),
                                                       &AlbumHold(),
                                                       &YearHold(),
                                                       &CommentHold(),
                                                       &GenreHold(),
                                                       &TitleNameOption(),
                                                       &ArtistTitleNameOption(),
                                                       &AlbumNumberTitleNameOption(),
                                                       &NumberTitleNameOption(),
                                                       &OwnNameOption(),
                                                       &UseTitleFile(),
                                                       &MoveToFolder(),
                                                       &StartFromNumber()};
  for (std::size_t i = 0; i < settings::kConfigPositions; ++i)
    if (ticks[i]) boxes[i]->SetValue(1);
  if (settings::ParseConfigAlsoWriteId3v2(codec, config)) AlsoWriteId3v2.SetValue(1);
  if (settings::ParseConfigFullWidthNames(codec, config)) FullWidthNames.SetValue(1);

  // One path per argument; an empty argument names no file; a folder gives its MP3 files.
  // In place: a command line of 100,000 paths is held once.
  std::vector<std::u32string> paths = std::move(arguments);
  paths.erase(std::remove_if(paths.begin(), paths.end(), [](const std::u32string& p) { return p.empty(); }),
              paths.end());
  platform::MakeAbsoluteNow(paths);
  TrackList().AddItems(ExpandFolders(std::move(paths), services_.files, std::cerr));
  if (TrackList().ListCount() > 0) TrackList().SetListIndex(0);

  SetVisible(true);
}

void MainWindowModel::Shutdown() {
  if (ended_) return;
  CloseForm2();
  State.FileControl.reset();
  SyncHistory();
  ended_ = true;
  visible_ = false;
  VisibilityChanged.Emit();
}

}  // namespace quillmar::app
