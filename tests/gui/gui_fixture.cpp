/*
 * Runs the program's real windows for a test and answers the message boxes they raise. A modal box
 * blocks the code that opened it, so the answers come from a timer, which keeps firing inside the
 * box's own event loop. GuiTestCase builds a new fixture before each test function; the test
 * queues expected boxes, adds files and calls Start(). Afterwards the script's problems are
 * gathered, the fixture is destroyed, and only then is the test judged.
 */
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "gui/fonts.h"
#include "platform/utf8.h"

namespace quillmar::testing {

MessageBoxScript::MessageBoxScript() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(20);
}

MessageBoxScript::~MessageBoxScript() = default;

void MessageBoxScript::Expect(QString text, QString title, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                              QMessageBox::StandardButton click) {
  script_.push_back({std::move(text), std::move(title), buttons, icon, click});
}

// Steps still queued count as never shown, so a call in mid-test also reports boxes that are yet
// to come. The stored list is not changed.
QStringList MessageBoxScript::Problems() const {
  QStringList all = problems_;
  for (const auto& s : script_) all << QStringLiteral("message box never shown: ") + s.text;
  return all;
}

// Handles at most one visible box per tick. A mismatch is noted but the box is still answered, so
// the test cannot hang on it.
void MessageBoxScript::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  if (script_.empty()) {
    problems_ << QStringLiteral("unexpected message box: ") + box->text();
    box->reject();
    return;
  }
  const Step step = script_.front();
  script_.pop_front();
  if (box->text() != step.text)
    problems_ << QStringLiteral("text: ") + box->text() + QStringLiteral(" != ") + step.text;
  if (box->windowTitle() != step.title)
    problems_ << QStringLiteral("title: ") + box->windowTitle() + QStringLiteral(" != ") + step.title;
  if (box->standardButtons() != step.buttons) problems_ << QStringLiteral("buttons differ for ") + step.text;
  if (box->icon() != step.icon) problems_ << QStringLiteral("icon differs for ") + step.text;
  // Without the expected button the box is rejected, which still ends its event loop.
  if (QAbstractButton* b = box->button(step.click)) b->click();
  else box->reject();
}

GuiFixture::GuiFixture(const std::string& config) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QUILLMAR_DATA_DIR, ec))
    if (e.path().extension() == ".txt") std::filesystem::copy_file(e.path(), programDir_.path() / e.path().filename());
  // Written after the copies, because copy_file without options throws when its target exists.
  WriteFile(programDir_.path() / "config.txt", config);
  model_ = std::make_unique<app::MainWindowModel>(app::Services{prompts_, files_, codec_}, programDir_.path(),
                                                  platform::FromPath(workDir_.path()));
  binding_ = std::make_unique<gui::Binding>(*model_, prompts_, [this] { ended_ = true; });
}

GuiFixture::~GuiFixture() {
  // The binding was built on *model_, so it goes first.
  binding_.reset();
  model_.reset();
}

std::filesystem::path GuiFixture::AddFile(const std::string& name, const std::string& bytes) {
  WriteFile(workDir_.path() / name, bytes);
  return workDir_.path() / name;
}

bool GuiFixture::Start(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::u32string> arguments;
  for (const auto& p : paths) arguments.push_back(platform::FromPath(p));
  model_->Startup(arguments);
  return QTest::qWaitForWindowExposed(&Form1());
}

std::string Cp932(const std::string& utf8) { return platform::Cp932Codec().Encode(platform::FromUtf8(utf8)); }

void GuiTestCase::initTestCase() { gui::RegisterFontSubstitutions(); }

void GuiTestCase::init() { fx_ = std::make_unique<GuiFixture>(); }

void GuiTestCase::cleanup() {
  // Read before the reset, since the script lives in the fixture. QVERIFY2 comes last because it
  // returns on failure and would skip the reset.
  const QStringList problems = fx_->Boxes().Problems();
  fx_.reset();
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

}  // namespace quillmar::testing
