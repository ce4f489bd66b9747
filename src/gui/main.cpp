#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1/main_window_model.h"
#include "gui/binding.h"
#include "gui/fonts.h"
#include "gui/qt_prompts.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillmar [--help] [--version] [--] [FILE...]\n"
    "Edits the ID3v1 tags of MP3 files, renames and moves them.\n"
    "Every FILE is put into the track list and the first one is shown.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         every argument after this is a file, even one starting with --\n";

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec);
  return exe.parent_path();
}

bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmar;
  std::vector<std::u32string> paths;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("quillmar %s\n", QUILLMAR_VERSION);
      return 0;
    } else {
      paths.push_back(platform::FromUtf8(arg));
    }
  }
  if (!HasDisplay()) {
    std::fputs("quillmar: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 1;
  }

  // Qt sees no arguments: every one of them is a file for the track list.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Quillmar"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMAR_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("quillmar"));
  // The program ends when the model says so, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  gui::RegisterFontSubstitutions();

  gui::QtPrompts prompts;
  platform::PosixFiles files;
  platform::Cp932Codec codec;
  app::MainWindowModel model(app::Services{prompts, files, codec}, ProgramFolder(argv[0]));
  bool over = false;
  gui::Binding binding(model, prompts, [&over] {
    over = true;
    QCoreApplication::quit();
  });
  const char* exitWhenShown = std::getenv("QUILLMAR_EXIT_WHEN_SHOWN");
  if (exitWhenShown && std::strcmp(exitWhenShown, "1") == 0) {
    QObject::connect(&binding.Form1(), &gui::MainWindow::shown, &app,
                     [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
  }

  model.Startup(paths);
  if (over) return 0;
  return QApplication::exec();
}
