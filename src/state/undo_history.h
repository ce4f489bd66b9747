#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "platform/file_identity.h"
#include "state/envelope.h"

namespace quillmar::state {

enum class StepOrigin : std::uint8_t { Window = 1, Cli = 2 };

/// One change to one file, as its undo needs it: recorded before the change
/// (what it will write, what it replaces, the file it must be), marked done
/// after it (where the file ended and what it is then).
struct UndoStep {
  std::uint64_t id = 0;
  std::uint64_t run = 0;  // the window session or command-line run it is part of
  std::int64_t time = 0;  // seconds since 1970, when it began
  StepOrigin origin = StepOrigin::Window;
  std::string command;        // the command-line command ("set"); empty for the window
  std::string before, after;  // absolute
  /// The renames and moves it set out to make, in order: where the file may be
  /// when the step was not marked done.
  std::vector<std::string> targets;
  platform::FileIdentity identityBefore, identity;
  std::string blockBefore, blockAfter;  // the last 128 bytes before and after
  std::string id3v2Before, id3v2After;  // the front tag, when the step rewrote it
  bool wasRiff = false;
  std::int32_t listIndex = 0;
  std::string number;  // the window's track number box at the step (UTF-8)
  /// A step that rebuilds the file (a conversion, INFO texts rewritten): the
  /// bytes around its audio before and after; empty for a write of the block.
  Envelope envelope;
  bool done = false;        // `after`, `identity` and `id3v2After` are what it left
  std::uint64_t bytes = 0;  // what its records take in the file
};

/// The history on disk that the window and the command line share:
/// `folder`/undo-history, a versioned file of checksummed records, only ever
/// appended to except when it is rewritten whole (under the lock on
/// `folder`/undo-history.lock) to keep within its bounds. An append takes no
/// lock: a rewrite counts itself in a word of the lock file, which an append
/// reads before and after its write, and one that a rewrite may have missed
/// is written again into the new file.
class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 10000;
  static constexpr std::uint64_t kMaxBytes = 256ull << 20;
  static constexpr std::uint32_t kVersion = 1;

  struct Bounds {
    std::size_t steps = kMaxSteps;
    std::uint64_t bytes = kMaxBytes;
  };
  /// The history in `folder` (made, mode 0700, when first used); nothing read yet.
  explicit UndoHistory(std::filesystem::path folder);
  UndoHistory(std::filesystem::path folder, Bounds bounds);
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  /// $XDG_STATE_HOME/quillmar, or ~/.local/state/quillmar; empty without a home.
  static std::filesystem::path DefaultFolder();
  std::filesystem::path File() const { return folder_ / "undo-history"; }

  /// A new id (random, for steps and runs alike).
  static std::uint64_t NewId();

  /// Appends, in one write: a step about to be made (given its id and time
  /// unless it has them) with the renames and moves it already names, and a
  /// rename or move it is about to make. Each reaches the file (the kernel)
  /// before the call returns: a crash of the program after it loses nothing.
  std::error_code Begin(UndoStep& step);
  /// Several steps in one write, before any of them is made.
  std::error_code Begin(const std::vector<UndoStep*>& steps);
  std::error_code Target(std::uint64_t id, std::string_view to);
  /// The file is about to be rebuilt as `envelope` tells (when Begin did not know it yet).
  std::error_code Rebuild(std::uint64_t id, const Envelope& envelope);
  /// A step done (or its result changed since), and a step that is gone
  /// (undone, or found to have nothing left to undo): held back and written
  /// with the next record, or by Flush, Sync, the end of a Lock or of the
  /// object. A step whose done record a crash lost is found by its file.
  void Done(const UndoStep& step);
  void Gone(std::uint64_t id);
  std::error_code Flush();

  /// Writes what was appended since the last sync to the disk (nothing to do: no call).
  std::error_code Sync();
  /// Sync's disk work handed to a process of its own, so that a program
  /// about to exit does not wait for the disk: what was appended is in the
  /// file (the kernel) already. That process is never waited for; it
  /// writes `failure` on standard error when the sync fails and that is a
  /// terminal. Sync itself when no process can be started. `closeAfter`
  /// (replaced files, whose last close frees their blocks) is closed by
  /// that process, or here when there is none; it is emptied. With
  /// `trimAbove`, that process then trims the file as TrimWhenLarge does.
  std::error_code SyncDetached(std::string_view failure, std::vector<int>& closeAfter, std::uint64_t trimAbove = 0);
  bool Unsynced() const { return unsynced_; }
  /// Rewrites the file when it has grown past `above` (as `Load` does, when
  /// it holds more than it would keep).
  void TrimWhenLarge(std::uint64_t above = kTrimAbove);
  static constexpr std::uint64_t kTrimAbove = 16ull << 20;

  struct Contents {
    std::vector<UndoStep> steps;  // not yet gone, the oldest first, within the bounds
    /// What could not be read, said once: the file is rewritten without it
    /// (the old one kept as undo-history.damaged).
    std::string damage;
  };
  /// Reads the whole file; rewrites it when it holds more than its bounds
  /// keep, gone steps past kMaxSteps, or damage. With `only`, the steps of
  /// that origin alone come back; the bounds and the damage are still
  /// judged on all of them, and the others are not read whole (the window
  /// starts on a history of the command line's steps at little cost).
  Contents Load(std::optional<StepOrigin> only = std::nullopt);

  /// Held while one undo acts: nobody else undoes or rewrites meanwhile, and
  /// what it records is in the file before the lock is let go. Nests.
  class Lock {
   public:
    explicit Lock(UndoHistory& history);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool held() const { return held_; }

   private:
    UndoHistory& history_;
    bool held_;
  };
  /// Under the lock: whether step `id` is not gone (by another process either).
  bool StillThere(std::uint64_t id);

 private:
  bool OpenLockFile();
  bool TakeLock();
  void ReleaseLock();
  std::error_code Begin(std::span<UndoStep* const> steps);
  std::error_code Append(std::string_view record);
  /// Under the lock: the file checked, the write made, as every append was
  /// before appends took no lock.
  std::error_code AppendLocked(std::string_view record);
  /// Under the lock: those of `records` the named file does not hold yet, appended.
  std::error_code WriteMissing(std::string_view records);
  /// Whether the appends since the last check went into the file that has
  /// the name (one removed or replaced by a program that does not count its
  /// rewrites lost them): when not, they are written again into that one.
  std::error_code CheckNamed();
  /// Writes the records held back once they grow large.
  void HoldBack();
  /// Under the lock: fd_ is the file that has the name, what went into one
  /// that lost it written again.
  std::error_code OpenForAppend();
  std::error_code OpenNamed();
  /// The file that has the name, opened without the lock when it is whole.
  void OpenWithoutLock();
  bool TrimDue(std::uint64_t above);
  void MapRewrites();
  /// Around a rewrite, under the lock: the count goes odd, then even again.
  void RewriteStarts();
  void RewriteEnds();
  void ScanGone();
  /// The file replaced by `out` (its header and the records kept); what was
  /// appended after `readTo`, where the records read whole ended, goes over too.
  std::error_code Rewrite(std::string out, bool keepDamaged, std::string_view damagedBytes, std::uint64_t readTo);
  /// Load, or with `judgeOnly` the bounds and damage judged (and the file
  /// rewritten for them) without a step read whole.
  Contents Read(std::optional<StepOrigin> only, bool judgeOnly);

  std::filesystem::path folder_;
  Bounds bounds_;
  int lockFd_ = -1;
  int locks_ = 0;
  int fd_ = -1;  // the file, opened for appending
  // The rewrites counted so far, in the lock file's first page (null: not
  // mapped, every append takes the lock); its value when fd_ was opened.
  std::uint64_t* rewrites_ = nullptr;
  std::uint64_t openedAt_ = 0;
  // What went into fd_ without the lock since it was last seen to have the name.
  std::string sinceCheck_;
  bool unsynced_ = false;
  std::string pending_;   // done and gone records not yet written
  std::string records_;   // the records of the call under way, its room kept
  bool newFile_ = false;  // its name is not synced into the folder yet
  // Gone ids seen in the file up to `scanned_`, of the file `scannedInode_`.
  std::unordered_set<std::uint64_t> gone_;
  std::uint64_t scanned_ = 0, scannedInode_ = 0;
};

/// Where a step that was never marked done left its file.
enum class Unfinished {
  NeverHappened,  // the file stands at `before` exactly as it was
  Found,          // the step's result: `after`, `identity` (now) and `id3v2After` filled in
  Lost,           // neither: nothing can be undone
};
/// Looks at the step's targets (latest first), then its old path. Found
/// needs a regular file that ends in the bytes the step wrote, and that is
/// the same file, unless the step rewrote the front tag or moved the file;
/// for a step that rebuilds the file, one that holds the envelope's new bytes
/// around an audio run of its length.
Unfinished ResolveUnfinished(UndoStep& step);

}  // namespace quillmar::state
