/*
 * Pads numbers to at least two digits and reads such text back, so a series can start from an
 * index or go on from an earlier text.
 */
#include "naming/track_number.h"

namespace quillmar::naming {
namespace {

std::u32string TwoDigits(int n) {
  std::u32string s = n < 10 ? U"0" : U"";
  for (char c : std::to_string(n)) s.push_back(static_cast<char32_t>(c));
  return s;
}

/// Up to 32766, so that its successor still fits 16 bits.
std::optional<int> TrackNumberText(std::u32string_view text) {
  while (!text.empty() && text.front() == U' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
  // The limit counts leading zeros, so "000007" gives nothing; five digits also keep v below
  // 100000, which an int holds.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  for (char32_t c : text) {
    if (c < U'0' || c > U'9') return std::nullopt;
    v = v * 10 + static_cast<int>(c - U'0');
  }
  if (v > 32766) return std::nullopt;
  return v;
}

}  // namespace

std::u32string TrackNumberAt(int index) { return TwoDigits(index + 1); }

std::optional<std::u32string> NextTrackNumber(std::u32string_view text) {
  // "007" goes on as "08", and "99" as "100".
  if (auto v = TrackNumberText(text)) return TwoDigits(*v + 1);
  return std::nullopt;
}

}  // namespace quillmar::naming
