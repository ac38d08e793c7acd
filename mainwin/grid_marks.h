#pragma once
// The defects marked in the defect list, by row of the list's query: one flag a row and
// a running count, so marking, unmarking or flipping every row of a long list is one
// pass and asking how many are marked costs nothing. The marks belong to the rows of
// one opening of the query; a list read again starts unmarked.

#include "data/defect_key.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class DataSet;
}

class GridMarks {
public:
  // Forgets every mark; the list now has `rows` rows.
  void reset(int rows);
  int rows() const { return static_cast<int>(marked_.size()); }

  int count() const { return count_; }
  bool isMarked(int row) const;
  // Rows outside the list are ignored.
  void set(int row, bool marked);
  void toggle(int row);
  // Marks the rows from `first` to `last` (either order) and leaves the others.
  void setRange(int first, int last, bool marked);
  void setAll(bool marked);
  void toggleAll();
  // The marked rows, in list order.
  QList<int> markedRows() const;

private:
  std::vector<bool> marked_;
  int count_ = 0;
};

// The defects a command acts on, from the rows of the defect list: the marked ones in
// list order, else the current row; none when the rows are closed or empty, or have no
// current row. The rows' current record stays where it was.
QList<DefectKey> MarkedDefectKeys(db::DataSet &rows, const GridMarks &marks);
// The defect of the current row alone; none when there is no current row.
std::optional<DefectKey> CurrentDefectKey(db::DataSet &rows);
