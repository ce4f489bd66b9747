/*
 * Keeps the undoable steps in a deque, the oldest in front, beside a running total of the bytes
 * their tags and envelopes take. The methods that add, drop or shrink a step adjust that total in
 * the same call, because the trimming in Push trusts it. DropLatest and SettleLatestEnvelope need
 * a history that is not empty.
 */
#include "app/main_window/enter_history.h"

#include <ctime>

#include "naming/path_parts.h"

namespace quillmar::app {

namespace {

/// What a step keeps beyond its two blocks: ID3v2 tags, a rebuilt file's ends.
std::size_t Id3v2Bytes(const EnterRecord& r) {
  const riff::Envelope& e = r.envelope;
  return r.id3v2Before.size() + r.id3v2After.size() + e.frontBefore.size() + e.tailBefore.size() + e.frontAfter.size() +
         e.tailAfter.size();
}

/// " (Dec 24)": the local day of `time`, month names in English whatever the locale.
std::u32string DayOf(std::int64_t time) {
  static constexpr const char32_t* kMonths[] = {U"Jan", U"Feb", U"Mar", U"Apr", U"May", U"Jun",
                                                U"Jul", U"Aug", U"Sep", U"Oct", U"Nov", U"Dec"};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return U"";
  std::u32string day;
  for (const char c : std::to_string(local.tm_mday)) day.push_back(static_cast<char32_t>(c));
  // tm_mon counts from 0, so December is 11 and indexes the table directly.
  return U" (" + std::u32string(kMonths[local.tm_mon]) + U" " + day + U")";
}

}  // namespace

void EnterHistory::Push(EnterRecord record) {
  id3v2Bytes_ += Id3v2Bytes(record);
  records_.push_back(std::move(record));
  // The byte limit spares the newest step: a single step of 70 MiB stays undoable and goes only
  // when the next one is pushed.
  while (records_.size() > kMaxSteps || (id3v2Bytes_ > kMaxId3v2Bytes && records_.size() > 1)) {
    id3v2Bytes_ -= Id3v2Bytes(records_.front());
    records_.pop_front();
  }
}

void EnterHistory::DropLatest() {
  id3v2Bytes_ -= Id3v2Bytes(records_.back());
  records_.pop_back();
}

void EnterHistory::SettleLatestEnvelope(platform::FileIdentity identity) {
  EnterRecord& r = records_.back();
  // Taken off while the envelope is still there and added back once it is cleared; the other way
  // round the total would keep bytes no longer held.
  id3v2Bytes_ -= Id3v2Bytes(r);
  r.envelope = {};
  r.identity = identity;
  r.blockAfter = r.blockBefore;
  id3v2Bytes_ += Id3v2Bytes(r);
}

std::vector<std::size_t> EnterHistory::Reidentify(const std::u32string& path, platform::FileIdentity was,
                                                  platform::FileIdentity now) {
  std::vector<std::size_t> changed;
  if (was == now) return changed;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    EnterRecord& r = records_[i];
    // The path alone is not enough: a step with another identity expects a different file there
    // and must keep what it has.
    if (r.after != path || r.identity != was) continue;
    r.identity = now;
    changed.push_back(i);
  }
  return changed;
}

void ShowUndoState(const EnterHistory& history, MenuItem& item) {
  if (history.Empty()) {
    item.Set(U"Undo Enter", false);
    return;
  }
  const EnterRecord& latest = history.Latest();
  item.Set(U"Undo Enter: " + naming::FileNamePart(latest.after) + (latest.earlier ? DayOf(latest.time) : U""), true);
}

}  // namespace quillmar::app
