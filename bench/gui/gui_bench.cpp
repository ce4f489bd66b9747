// A drop of 100,000 files into the real window, to the list laid out and
// painted, beside QListWidget::addItems of the same strings.
#include <benchmark/benchmark.h>
#include <dirent.h>  // DT_REG

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/main_window/main_window_model.h"
#include "bench_support.h"
#include "gui/binding.h"
#include "gui/fonts.h"
#include "gui/qt_prompts.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"

namespace {

namespace platform = quillmar::platform;

constexpr int kPaths = 100000;

struct Fixture {
  quillmar::bench::ScratchDir dir;
  QByteArray uriList;  // what a file manager's drop carries
  QStringList strings;
  Fixture() {
    quillmar::bench::MakeTracks(dir.path(), 2000);
    for (int i = 0; i < kPaths; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%04d.mp3", i % 2000);
      const QString path = QString::fromStdString((dir.path() / name).string());
      uriList += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
      strings.push_back(path);
    }
  }
};

Fixture& Paths() {
  static Fixture f;
  return f;
}

// What a file manager's drop hands the window: the uri-list bytes, served as
// they came (an in-process QMimeData would keep URL objects instead).
class UriListDrop final : public QMimeData {
 public:
  explicit UriListDrop(QByteArray bytes) : bytes_(std::move(bytes)) {}
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    return mimeType == QLatin1String("text/uri-list") ? QVariant(bytes_) : QVariant();
  }

 private:
  QByteArray bytes_;
};

void Paint(QListWidget* list) {
  QCoreApplication::processEvents();
  list->doItemsLayout();
  list->viewport()->repaint();
}

void BM_GuiDrop100k(benchmark::State& state) {
  quillmar::gui::QtPrompts prompts;
  platform::PosixFiles files;
  platform::Cp932Codec codec;
  quillmar::app::MainWindowModel model(quillmar::app::Services{prompts, files, codec},
                                       quillmar::bench::ProgramFolder());
  quillmar::gui::Binding binding(model, prompts, [] {});
  model.Startup({});
  QCoreApplication::processEvents();
  auto* view = &binding.Form1().View();
  auto* list = view->findChild<QListWidget*>(QStringLiteral("List1"));
  if (!list) {
    state.SkipWithError("no List1 widget");
    return;
  }
  UriListDrop data(Paths().uriList);
  for (auto _ : state) {
    state.PauseTiming();
    model.ClickListClear();
    Paint(list);
    state.ResumeTiming();
    const QPoint at = list->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    Paint(list);
    if (list->count() != kPaths) state.SkipWithError("the drop did not reach the list");
  }
}
BENCHMARK(BM_GuiDrop100k)->Unit(benchmark::kMillisecond);

void BM_GuiDropFloor100k(benchmark::State& state) {
  QListWidget list;
  list.setUniformItemSizes(true);
  list.resize(3015 / 15, 3660 / 15);
  list.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    list.clear();
    Paint(&list);
    state.ResumeTiming();
    list.addItems(Paths().strings);
    Paint(&list);
  }
}
BENCHMARK(BM_GuiDropFloor100k)->Unit(benchmark::kMillisecond);

// The honest floor of the same drop: what any window must do with those
// bytes at least. Each line of the uri-list taken as a local path (these
// carry no escapes), one listing of their folder to tell each a file, a
// lookup of each name, then addItems, laid out and painted.
void BM_GuiDropListingFloor100k(benchmark::State& state) {
  QListWidget list;
  list.setUniformItemSizes(true);
  list.resize(3015 / 15, 3660 / 15);
  list.show();
  QCoreApplication::processEvents();
  const QByteArray& bytes = Paths().uriList;
  const std::string folder = Paths().dir.path().string();
  for (auto _ : state) {
    state.PauseTiming();
    list.clear();
    Paint(&list);
    state.ResumeTiming();
    std::string store;
    const auto types = quillmar::bench::ListFolder(folder, store);
    QStringList paths;
    paths.reserve(kPaths);
    std::size_t files = 0;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t start = 0; start < all.size();) {
      std::size_t end = all.find("\r\n", start);
      if (end == std::string_view::npos) end = all.size();
      const std::string_view path = all.substr(start + 7, end - start - 7);  // after "file://"
      start = end + 2;
      const auto t = types.find(path.substr(folder.size() + 1));
      files += t != types.end() && t->second == DT_REG;
      paths.push_back(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    }
    benchmark::DoNotOptimize(files);
    list.addItems(paths);
    Paint(&list);
  }
}
BENCHMARK(BM_GuiDropListingFloor100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quillmar::gui::RegisterFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
