/*
 * Collects the edit boxes and options into an Enter request, then hands back the texts to write,
 * asking the user first when characters have no code page 932 form.
 */
#include "app/main_window/texts_to_write.h"

#include "app/main_window/main_window_model.h"
#include "platform/utf8.h"
#include "tag/text_rules.h"

namespace quillmar::app {

edit::EnterRequest EnterRequestOf(const MainWindowModel& m) {
  edit::EnterRequest r;
  r.texts = {m.TitleBox().Text(), m.ArtistBox().Text(), m.AlbumBox().Text(), m.YearBox().Text(), m.CommentBox().Text()};
  r.genre = m.State.GenreByte;
  r.trackNumber = m.State.TrackNumber;
  // With the ID3v2 tag written too, that tag carries the whole text and the ID3v1 copy is cut.
  r.alsoId3v2 = m.AlsoWriteId3v2.Value() != 0 && m.State.Signature != "RIFF";
  return r;
}

std::optional<tag::FieldTexts> TextsToWrite(MainWindowModel& m, const edit::EnterRequest& request,
                                            const std::vector<edit::NoForm>& noForm) {
  if (noForm.empty()) return request.texts;
  // A field's numeric value indexes this array, so the order here must follow that of the field
  // enumeration.
  EditBox* const boxes[] = {&m.TitleBox(), &m.ArtistBox(), &m.AlbumBox(), &m.YearBox(), &m.CommentBox()};
  std::u32string lines;
  for (const edit::NoForm& f : noForm)
    lines += platform::FromUtf8(edit::FieldName(f.field)) + U": " + tag::ListChars(f.chars) + U"\r\n";
  // Without a selection the list index is negative and the message names no file.
  const std::u32string file = m.TrackList().ListIndex() >= 0 ? m.TrackList().List(m.TrackList().ListIndex()) : U"";
  const auto answer = m.services().prompts.MsgBox(
      {U"The tag of " + file + U":\r\n" + lines +
           U"These characters have no code page 932 form.\r\nWrite them as \"?\"? (No: nothing is written or renamed.)",
       platform::Buttons::YesNo, platform::Icon::None, U"No code page 932 form"});
  // An answer other than Yes counts as a refusal. The early return for an empty list guarantees
  // that a first field exists to take the focus.
  if (answer != platform::Answer::Yes) {
    boxes[static_cast<int>(noForm.front().field)]->Focus();
    return std::nullopt;
  }
  return edit::WithSubstitutes(m.services().codec, request.texts);
}

}  // namespace quillmar::app
