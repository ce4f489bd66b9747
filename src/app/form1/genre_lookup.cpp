/*
 * Turns the genre byte into the genre box's text and back through the table in State; an empty
 * result either way brings a message and a fallback.
 */
#include "app/form1/main_window_model.h"
#include "tag/genre_table.h"

namespace quillmar::app {
namespace {

void NoSuchGenre(platform::Prompts& prompts) {
  prompts.MsgBox({std::u32string(tag::kNoSuchGenreMessage), platform::Buttons::Ok, platform::Icon::None, U""});
}

}  // namespace

void MainWindowModel::ShowGenreName() {
  Combo1.SetText(U"");
  Combo1.SetText(tag::GenreNameOf(State.Genres, State.GenreByte));
  if (!Combo1.Text().empty()) return;
  NoSuchGenre(services_.prompts);
  Combo1.SetText(std::u32string(tag::kNoGenreText));
}

void MainWindowModel::SetGenreFromName() {
  const std::u32string& name = Combo1.Text();
  // A name the table lacks leaves the byte as it was, unless a case below sets it.
  if (auto genre = tag::GenreByteOf(State.Genres, name)) State.GenreByte = *genre;
  if (name == tag::kDefaultGenreName) {
    State.GenreByte = tag::kDefaultGenreByte;
  } else if (name.empty()) {
    NoSuchGenre(services_.prompts);
    State.GenreByte = tag::kDefaultGenreByte;
  }
}

}  // namespace quillmar::app
