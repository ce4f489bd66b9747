#include "app/main_window/main_window_model.h"
#include "edit/enter_plan.h"
#include "platform/utf8.h"
#include "tag/text_rules.h"

namespace quillmar::app {
namespace {

std::u32string Number(std::int64_t n) { return platform::FromUtf8(std::to_string(n)); }

}  // namespace

std::u32string NoFormNote(std::u32string_view chars) {
  const bool one = chars.size() == 1;
  return tag::ListChars(chars) + (one ? U" has" : U" have") + U" no code page 932 form and would be written as ?";
}

std::int32_t MainWindowModel::CommentLimit() const { return edit::LimitOf(edit::Field::Comment, State.TrackNumber); }

void MainWindowModel::ShowLength(const EditBox& box, Label& indicator, std::int32_t limit) {
  const std::int32_t bytes = ByteLength(box.Text());
  const std::u32string missing = tag::CharsWithoutForm(services_.codec, box.Text());
  // "?" only when some character would not be written as typed; the plain
  // captions stay what they always were.
  indicator.SetCaption(std::u32string(bytes <= limit ? U"ok" : U"over!!") + (missing.empty() ? U"" : U"?"));
  std::u32string tip = Number(bytes) + U" / " + Number(limit) + U" bytes";
  if (&indicator == &CommentIndicator() && limit < static_cast<std::int32_t>(tag::kCommentField.width))
    tip += U"\n" + Number(limit) + U" bytes: this tag holds track number " + Number(State.TrackNumber);
  // With the ID3v2 tag written too, an over-long text is cut in the ID3v1 copy only.
  if (bytes > limit && &indicator != &YearIndicator() && AlsoWriteId3v2.Value() != 0)
    tip += U"\nThe ID3v1 copy will be cut to " + Number(limit) + U" bytes; the ID3v2 tag gets the whole text.";
  if (!missing.empty()) tip += U"\n" + NoFormNote(missing);
  indicator.SetToolTip(std::move(tip));
}

void MainWindowModel::ShowCommentLength() { ShowLength(CommentBox(), CommentIndicator(), CommentLimit()); }

void MainWindowModel::WireReactions() {
  struct Box {
    EditBox& box;
    Label& indicator;
    std::int32_t limit;
  };
  using edit::Field;
  auto limit = [](Field f) { return edit::LimitOf(f, 0); };
  const Box texts[] = {{TitleBox(), TitleIndicator(), limit(Field::Title)},
                       {ArtistBox(), ArtistIndicator(), limit(Field::Artist)},
                       {AlbumBox(), AlbumIndicator(), limit(Field::Album)}};
  const Box year{YearBox(), YearIndicator(), limit(Field::Year)};
  for (const Box& f : {texts[0], texts[1], texts[2], year}) {
    EditBox& box = f.box;
    Label& indicator = f.indicator;
    const std::int32_t limit = f.limit;
    box.OnTextChanged = [this, &box, &indicator, limit] { ShowLength(box, indicator, limit); };
    ShowLength(box, indicator, limit);
  }
  // The comment's limit follows the loaded tag's track number.
  CommentBox().OnTextChanged = [this] { ShowCommentLength(); };
  ShowCommentLength();
  AlsoWriteId3v2.OnValueChanged = [this, texts] {
    for (const Box& f : texts) ShowLength(f.box, f.indicator, f.limit);
    ShowCommentLength();
  };

  // Ticking one file-name option clears the other four; clearing one does nothing more.
  for (CheckBox* option : NamingOptionBoxes()) {
    option->OnValueChanged = [this, option] {
      if (option->Value() == 0) return;
      for (CheckBox* other : NamingOptionBoxes())
        if (other != option) other->SetValue(0);
    };
  }

  UseTitleFile().OnValueChanged = [this] {
    if (UseTitleFile().Value() == 1) Form2().Show();
    else if (Form2Exists()) Form2().Hide();
  };

  TrackList().OnSelected = [this] { LoadSelectedTrack(); };

  // The genre box's list is fixed in the window's definition.
  for (auto& name : tag::GenreBoxNames()) GenreBox().AddItem(std::move(name));
}

}  // namespace quillmar::app
