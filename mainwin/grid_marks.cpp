/*
 * Keeps one flag per row of the defect list plus a running count, and turns the marks into defect
 * keys for commands. Single-row changes go through set, which ignores rows outside the list and
 * changes that alter nothing, so count_ always equals the number of true flags; setAll and
 * toggleAll recompute the count directly instead. MarkedDefectKeys moves the data set's cursor to
 * each row to read its key, then puts the cursor back on the row that was current.
 */
#include "mainwin/grid_marks.h"

#include "base/call_trace.h"
#include "data/engine.h"

#include <algorithm>

void GridMarks::reset(int rows) {
  TRACE_ROUTINE("bugmain", "GridMarks.Reset");
  // A negative row count gives an empty list rather than a huge size_t; the count starts at zero
  // because every new flag is false.
  marked_.assign(rows > 0 ? static_cast<size_t>(rows) : 0, false);
  count_ = 0;
}

bool GridMarks::isMarked(int row) const {
  return row >= 0 && row < rows() && marked_[static_cast<size_t>(row)];
}

void GridMarks::set(int row, bool marked) {
  TRACE_ROUTINE("bugmain", "GridMarks.Set");
  // Returning when the flag already holds the value keeps count_ exact: marking a marked row twice
  // would otherwise add 1 twice.
  if (row < 0 || row >= rows() || marked_[static_cast<size_t>(row)] == marked)
    return;
  marked_[static_cast<size_t>(row)] = marked;
  count_ += marked ? 1 : -1;
}

void GridMarks::toggle(int row) {
  TRACE_ROUTINE("bugmain", "GridMarks.Toggle");
  set(row, !isMarked(row));
}

void GridMarks::setRange(int first, int last, bool marked) {
  TRACE_ROUTINE("bugmain", "GridMarks.SetRange");
  if (first > last)
    std::swap(first, last);
  // Clamping after ordering: setRange(7, -2) on 5 rows marks rows 0 to 4; on an empty list last
  // becomes -1 and the loop does not run.
  first = std::max(first, 0);
  last = std::min(last, rows() - 1);
  for (int row = first; row <= last; ++row)
    set(row, marked);
}

void GridMarks::setAll(bool marked) {
  TRACE_ROUTINE("bugmain", "GridMarks.SetAll");
  std::fill(marked_.begin(), marked_.end(), marked);
  count_ = marked ? rows() : 0;
}

void GridMarks::toggleAll() {
  TRACE_ROUTINE("bugmain", "GridMarks.ToggleAll");
  marked_.flip();
  // Flipping every flag swaps marked and unmarked rows, so 3 marked of 10 becomes 7.
  count_ = rows() - count_;
}

QList<int> GridMarks::markedRows() const {
  TRACE_ROUTINE("bugmain", "GridMarks.MarkedRows");
  QList<int> found;
  // count_ is exact, so the reserve matches the number of rows appended.
  found.reserve(count_);
  for (int row = 0; row < rows(); ++row)
    if (marked_[static_cast<size_t>(row)])
      found.append(row);
  return found;
}

namespace {

DefectKey DefectKeyAt(db::DataSet &rows, int row) {
  // This moves the data set's cursor; callers put it back.
  rows.moveTo(row);
  return {rows.asString(QStringLiteral("Product")), rows.asString(QStringLiteral("Release")),
          rows.asString(QStringLiteral("Program")), rows.asInteger(QStringLiteral("Defect"))};
}

}  // namespace

QList<DefectKey> MarkedDefectKeys(db::DataSet &rows, const GridMarks &marks) {
  TRACE_ROUTINE("bugmain", "MarkedDefectKeys");
  if (!rows.isOpen() || rows.isEmpty())
    return {};
  // Remembered so the cursor returns here after the marked rows are read.
  const int current = rows.recordNumber();
  QList<int> marked = marks.markedRows();
  // With no marks the command acts on the current row alone; with no marks and no current row (-1)
  // the result is empty.
  if (marked.isEmpty() && current >= 0)
    marked.append(current);
  QList<DefectKey> keys;
  keys.reserve(marked.size());
  for (int row : marked)
    if (row < rows.recordCount())
      keys.append(DefectKeyAt(rows, row));
  if (current >= 0)
    rows.moveTo(current);
  return keys;
}

std::optional<DefectKey> CurrentDefectKey(db::DataSet &rows) {
  TRACE_ROUTINE("bugmain", "CurrentDefectKey");
  if (!rows.isOpen() || rows.isEmpty() || rows.recordNumber() < 0)
    return std::nullopt;
  // Moving to the record already current leaves the cursor where it was.
  return DefectKeyAt(rows, rows.recordNumber());
}
