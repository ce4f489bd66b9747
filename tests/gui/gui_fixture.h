#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/main_window_model.h"
#include "gui/binding.h"
#include "gui/qt_prompts.h"
#include "platform/posix/cp932_codec.h"
#include "support/files_fixture.h"

namespace quillmar::testing {

/// Answers the real message boxes the program raises, from a script: each
/// one must match the next expected text, title, buttons and icon. A box
/// nobody expected is recorded as a failure and closed.
class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();

  void Expect(QString text, QString title, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
              QMessageBox::StandardButton click);
  /// Mismatches and unexpected boxes so far, and expected ones never shown.
  QStringList Problems() const;

 private:
  struct Step {
    QString text, title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton click;
  };
  void Poll();

  QTimer timer_;
  std::deque<Step> script_;
  QStringList problems_;
};

/// Both windows on a fresh program folder (the shipped settings files, with
/// every box of config.txt clear) and a fresh work folder, with the real Qt
/// prompts. Start-up is not run until Start().
class GuiFixture {
 public:
  explicit GuiFixture(const std::string& config = "00000000000000\r\n");
  ~GuiFixture();

  app::MainWindowModel& Model() { return *model_; }
  gui::Binding& Binding() { return *binding_; }
  gui::MainWindow& Form1() { return binding_->Form1(); }
  gui::QtPrompts& Prompts() { return prompts_; }
  MessageBoxScript& Boxes() { return boxes_; }
  bool Ended() const { return ended_; }

  /// A widget of Form1 by name, of the expected class (null otherwise).
  template <typename W>
  W* Widget(const std::string& name) {
    return qobject_cast<W*>(Form1().View().Control(name));
  }

  /// Writes `bytes` to work/name; returns its full path.
  std::filesystem::path AddFile(const std::string& name, const std::string& bytes);
  /// Runs start-up with these paths and waits until Form1 is on screen.
  bool Start(const std::vector<std::filesystem::path>& paths = {});

 private:
  TempDir programDir_;
  TempDir workDir_;
  MessageBoxScript boxes_;
  gui::QtPrompts prompts_;
  platform::PosixFiles files_;
  platform::Cp932Codec codec_;
  std::unique_ptr<app::MainWindowModel> model_;
  std::unique_ptr<gui::Binding> binding_;
  bool ended_ = false;
};

/// A Qt Test class whose every test function starts with a fresh fixture in
/// `fx_` and fails when the message boxes did not go by their script.
class GuiTestCase : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

 protected:
  std::unique_ptr<GuiFixture> fx_;
};

/// Code page 932 bytes of UTF-8 text, for fixture tags.
std::string Cp932(const std::string& utf8);

}  // namespace quillmar::testing
