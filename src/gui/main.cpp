/*
 * Reads the command line, then wires the model to its services and windows and runs the Qt event
 * loop. Help and version are answered before any display is needed. The model starts only once the
 * binding exists, so the binding can react to whatever start-up does, including ending the
 * program.
 */
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window/main_window_model.h"
#include "app/settings_files.h"
#include "gui/binding.h"
#include "gui/fonts.h"
#include "gui/late_icons.h"
#include "gui/qt_prompts.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/user_settings_folder.h"
#include "platform/utf8.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillmar [--help] [--version] [--] [FILE...]\n"
    "Edits the ID3v1 tags of MP3 files, renames and moves them.\n"
    "Every FILE is put into the track list and the first one is shown; a folder\n"
    "puts in the MP3 files it holds, as Add Folder does (not those of its subfolders).\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         every argument after this is a file, even one starting with --\n"
    "\n"
    "Settings files, each read at start-up from the first of these folders that\n"
    "holds it, and never written:\n"
    "  $XDG_CONFIG_HOME/quillmar/ (when unset, ~/.config/quillmar/), then the\n"
    "  program's own folder. Read now:\n";

/// Where each settings file is read from in this environment.
void PrintSettingsFiles(const std::filesystem::path& userFolder, const std::filesystem::path& programFolder) {
  // A string_view need not end in a zero byte, which %s relies on, hence the std::string.
  for (std::string_view name : quillmar::app::kSettingsFileNames)
    std::printf("  %-13s %s\n", std::string(name).c_str(),
                quillmar::app::SettingsFilePath(name, userFolder, programFolder).c_str());
}

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  // The kernel's link names the real binary even when the program was started through PATH or a
  // symbolic link. Only if it cannot be read is argv[0] resolved, against the current folder when
  // relative.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec);
  return exe.parent_path();
}

bool HasDisplay() {
  // QT_QPA_PLATFORM counts too, so a platform such as offscreen works without either display
  // variable. A variable set to an empty text counts as unset.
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
  // Exactly one place per argument: the list keeps this vector.
  paths.reserve(static_cast<std::size_t>(argc > 1 ? argc - 1 : 0));
  bool options = true;
  // Arguments are taken in order: after "--", "--help" is a file, and so is a second "--". An
  // unknown option is also taken as a file.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      PrintSettingsFiles(platform::UserSettingsFolder(), ProgramFolder(argv[0]));
      return 0;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("quillmar %s\n", QUILLMAR_VERSION);
      return 0;
    } else {
      paths.push_back(platform::FromUtf8(arg));
    }
  }
  // Tested before QApplication is built, since Qt aborts the process when it can start no
  // platform.
  if (!HasDisplay()) {
    std::fputs("quillmar: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 1;
  }

  // Qt sees no arguments: every one of them is a file for the track list.
  int qtArgc = 1;
  // QApplication keeps referring to qtArgc and this array, so both must live as long as app.
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Quillmar"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMAR_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("quillmar"));
  // The program ends when the model says so, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  gui::InstallLateIconStyle();
  gui::RegisterFontSubstitutions();

  // The order of these locals matters: they are destroyed in reverse, so the binding goes before
  // the model it refers to, and the model before its services.
  gui::QtPrompts prompts;
  platform::PosixFiles files;
  platform::Cp932Codec codec;
  app::MainWindowModel model(app::Services{prompts, files, codec}, ProgramFolder(argv[0]), {},
                             platform::UserSettingsFolder());
  // quit() has no effect before exec() runs, so this flag carries an end during Startup to the
  // check after it.
  bool over = false;
  gui::Binding binding(model, prompts, [&over] {
    over = true;
    QCoreApplication::quit();
  });
  const char* exitWhenShown = std::getenv("QUILLMAR_EXIT_WHEN_SHOWN");
  if (exitWhenShown && std::strcmp(exitWhenShown, "1") == 0) {
    // The zero timer waits for the event loop, so the quit still works when the window is shown
    // during Startup.
    QObject::connect(&binding.Form1(), &gui::MainWindow::shown, &app,
                     [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
  }

  model.Startup(std::move(paths));
  if (over) return 0;
  return QApplication::exec();
}
