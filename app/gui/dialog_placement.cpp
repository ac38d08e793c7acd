/*
 * Pure geometry for placing small windows, computed only from the rectangles and sizes passed in.
 */
#include "app/gui/dialog_placement.h"

#include "base/call_trace.h"

QPoint BelowRightAligned(const QRect &editOnScreen, const QSize &window) {
  TRACE_ROUTINE("placement", "BelowRightAligned");
  return {editOnScreen.x() + editOnScreen.width() - window.width(), editOnScreen.y() + editOnScreen.height()};
}

QPoint CentredOn(const QRect &owner, const QSize &window) {
  TRACE_ROUTINE("placement", "CentredOn");
  // Integer division: an owner at x 100 that is 300 wide and a window 101 wide give 100 + 199/2 =
  // 199.
  return {owner.x() + (owner.width() - window.width()) / 2, owner.y() + (owner.height() - window.height()) / 2};
}

QSize ShareOf(const QSize &owner, double share) {
  TRACE_ROUTINE("placement", "ShareOf");
  // Truncates toward zero, so 333 × 0.9 = 299.7 becomes 299.
  return {static_cast<int>(owner.width() * share), static_cast<int>(owner.height() * share)};
}
