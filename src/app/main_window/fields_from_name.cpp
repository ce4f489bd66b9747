/*
 * Fills the edit boxes from the selected track's file name, read by the pattern of the ticked
 * naming option. The option, the selection and the fit of the name are checked in turn, each with
 * a message, before the first box is touched, so a refusal leaves all boxes as they were.
 */
#include "app/main_window/main_window_model.h"
#include "app/main_window/rename_stage.h"
#include "naming/name_fields.h"
#include "naming/path_parts.h"

namespace quillmar::app {
namespace {

// The default case stands for option 4, which holds because the caller has turned away values
// outside 1 to 4.
std::u32string OptionCaption(int option) {
  switch (option) {
    case 1: return U"1) title.mp3";
    case 2: return U"2) (artist)title.mp3";
    case 3: return U"3) (album+number)title.mp3";
    default: return U"4) number+title.mp3";
  }
}

}  // namespace

void MainWindowModel::FieldsFromFileName() {
  auto tell = [&](std::u32string text) {
    services_.prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::None, U""});
  };
  const int option = ChosenNamingOption(*this);
  if (option < 1 || option > 4) {
    tell(U"Tick one of the file name options 1 to 4 to read the fields from the file name.\r\nNo field was changed.");
    return;
  }
  const int index = TrackList().ListIndex();
  if (index < 0) {
    tell(U"No track is selected.\r\nNo field was changed.");
    return;
  }
  const std::u32string name = naming::FileNamePart(TrackList().List(index));
  const auto fields = naming::FieldsFromFileName(option, name, PrefixBox().Text(), SuffixBox().Text());
  if (!fields) {
    tell(U"The file name \"" + name + U"\" does not fit \"" + OptionCaption(option) +
         U"\" with the number boxes as they stand.\r\nNo field was changed.");
    return;
  }
  // Only the boxes; Enter writes them, as after typing.
  TitleBox().SetText(fields->title);
  // Boxes the pattern has no part for keep their text: option 2 leaves album and number alone,
  // option 4 sets title and number.
  if (option == 2) ArtistBox().SetText(fields->artist);
  if (option == 3) AlbumBox().SetText(fields->album);
  if (option == 3 || option == 4) NumberBox().SetText(fields->number);
}

}  // namespace quillmar::app
