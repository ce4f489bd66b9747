#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/controls.h"
#include "id3v2/put_back.h"
#include "riff/info_rewrite.h"

namespace quillmar::app {

/// One Enter that changed a file, as its undo needs it.
struct EnterRecord {
  std::u32string before, after;  // the entry's path before and after the Enter
  std::string blockBefore, blockAfter;
  platform::FileIdentity identityBefore, identity;  // at `before` before, at `after` after
  // The ID3v2 tag in front before and after, when the Enter rewrote it; empty otherwise.
  std::string id3v2Before, id3v2After;
  bool wasRiff = false;
  // A step that rebuilt the file (a conversion, INFO texts rewritten): the
  // bytes around its audio before and after; empty for a write of the block.
  riff::Envelope envelope;
  int listIndex = 0;      // the entry's place at the Enter
  std::u32string number;  // NumberBox() at the Enter
  std::uint64_t id = 0;   // its step in the history on disk; 0 for none
  std::int64_t time = 0;  // when it was made, seconds since 1970
  bool earlier = false;   // made by an earlier session of the window
};

/// The Enters of the session not yet undone, the latest last.
class EnterHistory {
 public:
  static constexpr std::size_t kMaxSteps = 10000;
  /// ID3v2 tags (pictures in them) and rebuilt files' ends kept for undoing, at most: past it the
  /// oldest steps are forgotten.
  static constexpr std::size_t kMaxId3v2Bytes = 64 * 1024 * 1024;

  bool Empty() const { return records_.empty(); }
  std::size_t Size() const { return records_.size(); }
  /// Past kMaxSteps the oldest step is forgotten.
  void Push(EnterRecord record);
  EnterRecord& Latest() { return records_.back(); }
  const EnterRecord& Latest() const { return records_.back(); }
  const EnterRecord& At(std::size_t i) const { return records_.at(i); }
  void DropLatest();
  /// The latest step's rebuilt file is back as it was, now `identity`: what
  /// is left of the step is a move back, its block already the old one.
  void SettleLatestEnvelope(platform::FileIdentity identity);
  /// The file that steps expect at `path` as `was` is there as `now` (written
  /// again, or put back by a copy): they look for `now`.
  /// Returns the places of the steps that changed.
  std::vector<std::size_t> Reidentify(const std::u32string& path, platform::FileIdentity was,
                                      platform::FileIdentity now);

 private:
  std::deque<EnterRecord> records_;
  std::size_t id3v2Bytes_ = 0;
};

/// "Undo Enter: <file name>" for the latest step (with its day, "(Dec 24)",
/// when an earlier session made it), or a disabled "Undo Enter".
void ShowUndoState(const EnterHistory& history, MenuItem& item);

}  // namespace quillmar::app
