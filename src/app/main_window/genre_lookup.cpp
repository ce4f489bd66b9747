/*
 * Translates between the genre byte in the state and the text of the genre box, with a message
 * when the lookup finds no such genre.
 */
#include "app/main_window/main_window_model.h"
#include "tag/genre_choice.h"

namespace quillmar::app {
namespace {

void NoSuchGenre(platform::Prompts& prompts) {
  prompts.MsgBox({std::u32string(tag::kNoSuchGenreMessage), platform::Buttons::Ok, platform::Icon::None, U""});
}

}  // namespace

void MainWindowModel::ShowGenreName() {
  // Emptied first, so that the old genre does not stand in the box while the message is up.
  GenreBox().SetText(U"");
  const tag::ShownGenre shown = tag::ShowGenreFor(State.Genres, State.GenreByte);
  if (shown.noSuchGenre) NoSuchGenre(services_.prompts);
  GenreBox().SetText(shown.text);
}

void MainWindowModel::SetGenreFromName() {
  const tag::ChosenGenre chosen = tag::GenreForName(State.Genres, GenreBox().Text(), State.GenreByte);
  if (chosen.noSuchGenre) NoSuchGenre(services_.prompts);
  State.GenreByte = chosen.genre;
}

}  // namespace quillmar::app
