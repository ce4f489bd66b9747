#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quillmar::gui {

/// Where a window of outer size `size` goes so that it stands inside
/// `available` (the screen less its panels) and beside `beside` (the main
/// window's frame): to its right, else to its left, else below, else above,
/// each only where it fits whole; where none does, inside the area as near
/// the right of `beside` as it can be, covering part of it. A window larger
/// than the area keeps its top left corner in it.
QPoint PlaceBeside(const QRect& beside, const QSize& size, const QRect& available);

}  // namespace quillmar::gui
