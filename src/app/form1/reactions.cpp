#include "app/form1/main_window_model.h"

namespace quillmar::app {
namespace {

void ShowLength(const MainWindowModel& model, const EditBox& box, Label& indicator, std::int32_t limit) {
  const bool over = model.lenlen(box.Text()) > limit;
  indicator.SetCaption(over ? U"over!!" : U"ok");
  // With the ID3v2 tag written too, an over-long text is cut in the ID3v1 copy only.
  const bool cut = over && limit == 30 && model.AlsoWriteId3v2.Value() != 0;
  indicator.SetToolTip(cut ? U"The ID3v1 copy will be cut to 30 bytes; the ID3v2 tag gets the whole text." : U"");
}

}  // namespace

void MainWindowModel::WireReactions() {
  struct Field {
    EditBox& box;
    Label& indicator;
    std::int32_t limit;
  };
  for (const Field& f : {Field{Text2, Label7, 30}, Field{Text3, Label8, 30}, Field{Text4, Label9, 30},
                         Field{Text5, Label12, 4}, Field{Text6, Label10, 30}}) {
    EditBox& box = f.box;
    Label& indicator = f.indicator;
    const std::int32_t limit = f.limit;
    box.OnTextChanged = [this, &box, &indicator, limit] { ShowLength(*this, box, indicator, limit); };
  }
  AlsoWriteId3v2.OnValueChanged = [this] {
    for (const Field& f :
         {Field{Text2, Label7, 30}, Field{Text3, Label8, 30}, Field{Text4, Label9, 30}, Field{Text6, Label10, 30}})
      ShowLength(*this, f.box, f.indicator, f.limit);
  };

  // Ticking one file-name option clears the other four; clearing one does nothing more.
  CheckBox* const options[] = {&Check2, &Check7, &Check11, &Check1, &Check15};
  for (CheckBox* option : options) {
    option->OnValueChanged = [this, option] {
      if (option->Value() == 0) return;
      for (CheckBox* other : {&Check2, &Check7, &Check11, &Check1, &Check15})
        if (other != option) other->SetValue(0);
    };
  }

  Check6.OnValueChanged = [this] {
    if (Check6.Value() == 1) Form2().Show();
    else if (Form2Exists()) Form2().Hide();
  };

  List1.OnSelected = [this] { LoadSelectedTrack(); };

  // The genre box's list is fixed in the window's definition.
  for (auto& name : tag::GenreBoxNames()) Combo1.AddItem(std::move(name));
}

}  // namespace quillmar::app
