/*
 * Checks the five edit-box texts for characters that code page 932 lacks, asks once for all fields
 * together, and substitutes only in the returned copy. The boxes keep what was typed, whatever the
 * answer.
 */
#include "app/form1/texts_to_write.h"

#include "app/form1/main_window_model.h"
#include "tag/text_rules.h"

namespace quillmar::app {

std::optional<tag::FieldTexts> TextsToWrite(MainWindowModel& m) {
  const platform::Codec& codec = m.services().codec;
  tag::FieldTexts texts{m.Text2.Text(), m.Text3.Text(), m.Text4.Text(), m.Text5.Text(), m.Text6.Text()};
  struct Field {
    const char32_t* name;
    EditBox& box;
    // Refers into `texts`, so the substitution at the end changes the very value that is returned.
    std::u32string& text;
  };
  const Field fields[] = {{U"title", m.Text2, texts.title},
                          {U"artist", m.Text3, texts.artist},
                          {U"album", m.Text4, texts.album},
                          {U"year", m.Text5, texts.year},
                          {U"comment", m.Text6, texts.comment}};
  std::u32string lines;
  EditBox* first = nullptr;
  for (const Field& f : fields) {
    const std::u32string missing = tag::CharsWithoutForm(codec, f.text);
    if (missing.empty()) continue;
    // Only the first field is kept, for the focus: with bad characters in artist and comment, the
    // message has two lines and Text3 gets the focus.
    if (!first) first = &f.box;
    lines += std::u32string(f.name) + U": " + tag::ListChars(missing) + U"\r\n";
  }
  if (!first) return texts;
  const auto answer = m.services().prompts.MsgBox(
      {lines +
           U"These characters have no code page 932 form.\r\nWrite them as \"?\"? (No: nothing is written or renamed.)",
       platform::Buttons::YesNo, platform::Icon::None, U"No code page 932 form"});
  // An answer other than Yes counts as No.
  if (answer != platform::Answer::Yes) {
    first->Focus();
    return std::nullopt;
  }
  for (const Field& f : fields) f.text = tag::WithSubstitutes(codec, f.text);
  return texts;
}

}  // namespace quillmar::app
