#pragma once

#include <string>

#include "app/main_window/enter_history.h"
#include "state/undo_history.h"
#include "tag/tag_file.h"

namespace quillmar::app {

class MainWindowModel;

/// Takes what an Enter needs of the selected file before it writes the tag,
/// and records the step once the Enter's stages are through.
class EnterRecorder {
 public:
  /// `block` is what the Enter is about to write: the step goes into the
  /// history before anything changes. `seen`, when given, is the file's
  /// ends and identity as they are now, and nothing is read again.
  EnterRecorder(MainWindowModel& model, int index, const std::string& block, const tag::TrackEnd* seen = nullptr);
  /// A step that was not recorded as done is gone from the history.
  ~EnterRecorder();
  EnterRecorder(const EnterRecorder&) = delete;
  EnterRecorder& operator=(const EnterRecorder&) = delete;
  /// The Enter wrote `block`; the entry now names where the file is.
  void Record(const std::string& block);
  /// The Enter rebuilt the file: its undo puts these bytes back.
  void SetEnvelope(riff::Envelope envelope) { record_.envelope = std::move(envelope); }
  /// The Enter under way is about to rebuild the file as `envelope` tells.
  static void NoteRebuild(MainWindowModel& model, const riff::Envelope& envelope);

 private:
  MainWindowModel& model_;
  EnterRecord record_;
  bool known_ = false;
  bool id3v2Watched_ = false;  // "Also write ID3v2" was ticked: the front is compared too
  bool begun_ = false;
};

/// A conversion of the entry `index` (at `path`, its last 128 bytes
/// `blockBefore` and identity `before` until then) as a step Undo Enter puts
/// back: in the history before the file changes, with `envelope` when it is
/// known by then.
class ConversionRecorder {
 public:
  ConversionRecorder(MainWindowModel& model, int index, const std::u32string& path, const std::string& blockBefore,
                     const platform::FileIdentity& before, riff::Envelope envelope = {});
  /// A conversion that was not recorded as done is gone from the history.
  ~ConversionRecorder();
  ConversionRecorder(const ConversionRecorder&) = delete;
  ConversionRecorder& operator=(const ConversionRecorder&) = delete;
  /// The file is about to be rebuilt as `envelope` tells.
  void Rebuilding(const riff::Envelope& envelope);
  /// The file was converted, now `after`; `envelope` puts it back.
  void Record(const platform::FileIdentity& after, riff::Envelope envelope);

 private:
  MainWindowModel& model_;
  EnterRecord record_;
  bool begun_ = false;
};

/// The history's form of an Enter, and back.
state::UndoStep ToStep(const EnterRecord& r);
EnterRecord FromStep(const state::UndoStep& s, bool earlier);

}  // namespace quillmar::app
