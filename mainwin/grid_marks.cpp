#include "mainwin/grid_marks.h"

#include "app/base/call_trace.h"
#include "data/engine.h"

#include <algorithm>

void GridMarks::reset(int rows) {
  TRACE_ROUTINE("bugmain", "GridMarks.Reset");
  marked_.assign(rows > 0 ? static_cast<size_t>(rows) : 0, false);
  count_ = 0;
}

bool GridMarks::isMarked(int row) const {
  return row >= 0 && row < rows() && marked_[static_cast<size_t>(row)];
}

void GridMarks::set(int row, bool marked) {
  TRACE_ROUTINE("bugmain", "GridMarks.Set");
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
  count_ = rows() - count_;
}

QList<int> GridMarks::markedRows() const {
  TRACE_ROUTINE("bugmain", "GridMarks.MarkedRows");
  QList<int> found;
  found.reserve(count_);
  for (int row = 0; row < rows(); ++row)
    if (marked_[static_cast<size_t>(row)])
      found.append(row);
  return found;
}

QList<DefectKey> MarkedDefectKeys(db::DataSet &rows, const GridMarks &marks) {
  TRACE_ROUTINE("bugmain", "MarkedDefectKeys");
  if (!rows.isOpen() || rows.isEmpty())
    return {};
  const int current = rows.recordNumber();
  QList<int> marked = marks.markedRows();
  if (marked.isEmpty() && current >= 0)
    marked.append(current);
  const QStringList fields = rows.fieldNames();
  const int product = static_cast<int>(fields.indexOf(QStringLiteral("Product")));
  const int release = static_cast<int>(fields.indexOf(QStringLiteral("Release")));
  const int program = static_cast<int>(fields.indexOf(QStringLiteral("Program")));
  const int defect = static_cast<int>(fields.indexOf(QStringLiteral("Defect")));
  QList<DefectKey> keys;
  keys.reserve(marked.size());
  for (int row : marked) {
    if (row >= rows.recordCount())
      continue;
    rows.moveTo(row);
    keys.append({rows.value(product).toString(), rows.value(release).toString(), rows.value(program).toString(),
                 rows.value(defect).toLongLong()});
  }
  if (current >= 0)
    rows.moveTo(current);
  return keys;
}
