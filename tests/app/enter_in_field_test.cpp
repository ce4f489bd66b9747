// Enter in a field applies; once it has gone on to the next track the
// field's whole text is selected, so that typing there replaces it.
#include <gtest/gtest.h>

#include <map>

#include "support/track_scenario.h"

namespace quillmar::app {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using testing::Block;

const char* const kFields[] = {"Text2", "Text3", "Text4", "Text5", "Text6", "Text8", "Combo1"};

class EnterInField : public testing::TrackScenario, public ::testing::WithParamInterface<const char*> {
 protected:
  // Each handler keeps a reference to its counter inside the map. A std::map entry does not move
  // when others are added, so the references stay valid for the life of the fixture, which must
  // not erase entries.
  EnterInField() {
    for (const char* name : kFields) {
      auto& count = requests_[name];
      const MainWindowModel::ControlRef ref = Model().Find(name);
      if (auto* const* edit = std::get_if<EditBox*>(&ref)) (*edit)->SelectAllRequested.Connect([&count] { ++count; });
      if (auto* const* combo = std::get_if<ComboBox*>(&ref))
        (*combo)->SelectAllRequested.Connect([&count] { ++count; });
    }
  }
  /// The fields whose whole text was asked to be selected, and how often.
  std::map<std::string, int> Requested() const {
    // Every field has an entry from the start, so the zero counts are dropped here; an empty
    // result means that no field was asked.
    std::map<std::string, int> asked;
    for (const auto& [name, count] : requests_)
      if (count) asked[name] = count;
    return asked;
  }

 private:
  std::map<std::string, int> requests_;
};

TEST_P(EnterInField, SelectsTheFieldsTextOnceTheNextTrackIsLoaded) {
  AddTrack("a.mp3", Block("A"));
  AddTrack("b.mp3", Block("B"));
  Select(0);
  Model().KeyDown(GetParam(), keys::Enter, 0);
  EXPECT_EQ(Model().List1.ListIndex(), 1);
  EXPECT_EQ(Model().Text2.Text(), U"B");
  // The whole map is compared, so a request to another field, or a second one to this field, fails
  // as well.
  EXPECT_EQ(Requested(), (std::map<std::string, int>{{GetParam(), 1}}));
}

TEST_P(EnterInField, SelectsNothingWhenTheApplyEndsEarly) {
  AddTrack("a.mp3", Block("A"));
  AddTrack("b.mp3", Block("B"));
  Select(0);
  // 31 one-byte characters are one over the 30-byte limit. The question is answered No, so the
  // apply stops: the list stays on row 0 and the file keeps its bytes.
  Model().Text2.SetText(std::u32string(31, U'x'));
  prompts().ExpectMsgBox({U"30BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"}, Answer::No);
  Model().KeyDown(GetParam(), keys::Enter, 0);
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(Block("A")));
  EXPECT_EQ(Requested(), (std::map<std::string, int>{}));
}

INSTANTIATE_TEST_SUITE_P(Fields, EnterInField, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param); });

// Not a parameterised test: it runs once, and GetParam() must not be called in it.
TEST_F(EnterInField, OtherKeysSelectNothing) {
  AddTrack("a.mp3", Block("A"));
  AddTrack("b.mp3", Block("B"));
  Select(0);
  Model().KeyDown("List1", keys::Down, 0);
  Model().KeyDown("Text2", keys::H, keys::Ctrl);
  EXPECT_EQ(Requested(), (std::map<std::string, int>{}));
}

}  // namespace
}  // namespace quillmar::app
