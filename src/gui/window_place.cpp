/*
 * Finds a position for one window beside another by trying four sides in turn and taking the first
 * where it fits whole, with the other axis clamped to the area.
 */
#include "gui/window_place.h"

#include <algorithm>

namespace quillmar::gui {
namespace {

/// `start` moved so that [start, start + length) lies in [low, high) where it can, else starting at low.
int Clamp(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QPoint PlaceBeside(const QRect& beside, const QSize& size, const QRect& available) {
  const int left = available.left(), top = available.top();
  // These edges are exclusive; QRect::right() and bottom() would be one less.
  const int right = left + available.width(), bottom = top + available.height();
  const int w = size.width(), h = size.height();
  const int alignedY = Clamp(beside.top(), h, top, bottom);
  const int alignedX = Clamp(beside.left(), w, left, right);
  const int afterRight = beside.left() + beside.width();
  const int afterBottom = beside.top() + beside.height();
  if (afterRight + w <= right && afterRight >= left) return {afterRight, alignedY};
  if (beside.left() - w >= left && beside.left() <= right) return {beside.left() - w, alignedY};
  if (afterBottom + h <= bottom && afterBottom >= top) return {alignedX, afterBottom};
  if (beside.top() - h >= top && beside.top() <= bottom) return {alignedX, beside.top() - h};
  // In an area from 0 to 1000, a 300 wide window meant to start at 900 is pulled back to 700.
  return {Clamp(afterRight, w, left, right), alignedY};
}

}  // namespace quillmar::gui
