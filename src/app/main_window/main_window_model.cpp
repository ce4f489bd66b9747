/*
 * Builds the window model, finds its controls by name and manages the life of the import window.
 * The constructor settles the folders before it wires the reactions; later Form2 makes the import
 * window on demand and CloseForm2 takes it down, each raising a signal while that window exists.
 * The byte helpers pass on the codec from services_.
 */
#include "app/main_window/main_window_model.h"

#include "platform/utf8.h"
#include "tag/text_rules.h"

namespace quillmar::app {
namespace {

// The error_code overload keeps an unreadable working folder, such as a deleted one, from
// throwing; the result is then empty.
std::u32string ProcessCurrentFolder() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::u32string() : platform::FromPath(cwd);
}

}  // namespace

MainWindowModel::MainWindowModel(Services services, std::filesystem::path programFolder, std::u32string currentFolder,
                                 std::filesystem::path userSettingsFolder)
    : services_(services),
      programFolder_(std::move(programFolder)),
      currentFolder_(currentFolder.empty() ? ProcessCurrentFolder() : std::move(currentFolder)),
      userSettingsFolder_(std::move(userSettingsFolder)) {
  // Wiring fills the length indicators at once through the codec in services_, so it must follow
  // the initialisers.
  WireReactions();
}

MainWindowModel::~MainWindowModel() = default;

// Scans a table of pointers into this model, so a result is valid only while the model lives. A
// new control needs an entry here, or its name gives monostate.
MainWindowModel::ControlRef MainWindowModel::Find(std::string_view name) {
  struct Entry {
    std::string_view name;
    ControlRef ref;
  };
  const Entry table[] = {
      {"List1", &List1},
      {"Text1", &Text1},
      {"Text2", &Text2},
      {"Text3", &Text3},
      {"Text4", &Text4},
      {"Text5", &Text5},
      {"Text6", &Text6},
      {"Text7", &Text7},
      {"Text8", &Text8},
      {"Text9", &Text9},
      {"Check1", &Check1},
      {"Check2", &Check2},
      {"Check3", &Check3},
      {"Check4", &Check4},
      {"Check5", &Check5},
      {"Check6", &Check6},
      {"Check7", &Check7},
      {"Check8", &Check8},
      {"Check9", &Check9},
      {"Check11", &Check11},
      {"Check12", &Check12},
      {"Check13", &Check13},
      {"Check14", &Check14},
      {"Check15", &Check15},
      {"Combo1", &Combo1},
      {"Combo2", &Combo2},
      {"Label1", &Label1},
      {"Label2", &Label2},
      {"Label3", &Label3},
      {"Label4", &Label4},
      {"Label5", &Label5},
      {"Label6", &Label6},
      {"Label7", &Label7},
      {"Label8", &Label8},
      {"Label9", &Label9},
      {"Label10", &Label10},
      {"Label11", &Label11},
      {"Label12", &Label12},
      {"Label13", &Label13},
      {"Label14", &Label14},
      {"Label15", &Label15},
      {"AlsoWriteId3v2", &AlsoWriteId3v2},
      {"FullWidthNames", &FullWidthNames},
  };
  for (const auto& e : table)
    if (e.name == name) return e.ref;
  return std::monostate{};
}

app::ImportWindowModel& MainWindowModel::Form2() {
  if (!form2_) {
    form2_ =
        std::make_unique<app::ImportWindowModel>(static_cast<ImportHost&>(*this), services_.prompts, services_.codec);
    // Raised once form2_ is set, so a listener calling Form2 gets this window instead of making
    // another.
    Form2Created.Emit();
  }
  return *form2_;
}

void MainWindowModel::CloseForm2() {
  if (!form2_) return;
  // The closing reaction and the listeners still find the window alive, so the reset comes last.
  form2_->QueryClose();
  Form2Destroying.Emit();
  form2_.reset();
}

void MainWindowModel::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Stored before the signal, so a listener asking Visible gets the new value.
  visible_ = visible;
  VisibilityChanged.Emit();
}

void MainWindowModel::TakeImportedFields(const std::u32string& artist, const std::u32string& album,
                                         const std::u32string& title) {
  Text3.SetText(artist);
  Text4.SetText(album);
  Text2.SetText(title);
}

std::int32_t MainWindowModel::ByteLength(std::u32string_view text) const {
  return tag::ByteLength(services_.codec, text);
}

std::u32string MainWindowModel::CutToBytes(std::u32string_view text, std::int32_t limit) const {
  return tag::CutToBytes(services_.codec, text, limit);
}

}  // namespace quillmar::app
