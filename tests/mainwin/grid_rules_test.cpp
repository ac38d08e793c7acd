// What the lists' columns and marks decide without a window: finding a column by a
// stored sort field, default widths, which column moves stay, the marks of a long list
// and the defects they name.

#include "data/data_model.h"
#include "mainwin/grid_columns.h"
#include "mainwin/grid_marks.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

namespace {

TEST(GridColumns, ColumnByFieldNameReadsStoredSortFields) {
  const QList<GridColumn> defects = DefectGridColumns();
  const struct {
    const char *name;
    int column;
  } cases[] = {
      {"Defect.\"Severity\"", 6}, {"Defect.\"AssignedTo\"", 7}, {"Summary", 9},  {"\"Defect\"", 2},
      {"Defect.\"Selected\"", 0}, {"Defect.\"Error\"", -1},     {"", -1},        {"Defect.\"summary\"", -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetGridColumnByFieldName(defects, QString::fromUtf8(c.name)), c.column) << c.name;
  // The last of two columns with the same field.
  const QList<GridColumn> twice = {{"Status", "A", 10}, {"Nature", "B", 10}, {"Status", "C", 10}};
  EXPECT_EQ(GetGridColumnByFieldName(twice, "Program.\"Status\""), 2);
  EXPECT_EQ(GetGridColumnByFieldName(ProgramGridColumns(), "Program.\"EXE Time\""), 4);
  EXPECT_EQ(ColumnSortField("Program", "EXE Time"), "Program.\"EXE Time\"");
}

TEST(GridColumns, DefaultWidthIsTheWiderOfTitleAndFieldSize) {
  EXPECT_EQ(DefaultColumnWidth(50, 0, 7), 60);     // a number: the title decides
  EXPECT_EQ(DefaultColumnWidth(41, 0, 7), 49);     // 49.2 rounded
  EXPECT_EQ(DefaultColumnWidth(50, 20, 7), 140);   // a text of 20 characters
  EXPECT_EQ(db::TextFieldWidth("Defect", "Summary"), 200);
  EXPECT_EQ(db::TextFieldWidth("Program", "Status"), db::TextFieldWidth("Defect", "Status"));
  EXPECT_GT(db::TextFieldWidth("Program", "Status"), 0);
  EXPECT_EQ(db::TextFieldWidth("Defect", "Priority"), 0);  // not a text
  EXPECT_EQ(db::TextFieldWidth("Defect", "Nothing"), 0);
}

TEST(GridColumns, FixedColumnsNeitherLeaveNorTakeTheFront) {
  const struct {
    int from, to;
    bool allowed;
  } cases[] = {{3, 1, false}, {3, 2, false}, {0, 5, false}, {2, 4, false}, {3, 4, true}, {9, 3, true}};
  for (const auto &c : cases)
    EXPECT_EQ(ColumnMoveAllowed(c.from, c.to, DefectFixedColumns), c.allowed) << c.from << "->" << c.to;
  EXPECT_TRUE(ColumnMoveAllowed(0, 3, 0));
}

TEST(GridMarks, CountFollowsEveryChange) {
  GridMarks marks;
  marks.reset(100000);
  marks.set(5, true);
  marks.set(5, true);  // already marked: counted once
  marks.toggle(7);
  marks.set(-1, true);      // outside the list: ignored
  marks.set(100000, true);
  EXPECT_EQ(marks.count(), 2);
  EXPECT_EQ(marks.markedRows(), (QList<int>{5, 7}));

  marks.setRange(12, 10, true);  // either order
  EXPECT_EQ(marks.markedRows(), (QList<int>{5, 7, 10, 11, 12}));
  marks.toggleAll();
  EXPECT_EQ(marks.count(), 100000 - 5);
  EXPECT_FALSE(marks.isMarked(11));
  EXPECT_TRUE(marks.isMarked(99999));
  marks.setAll(true);
  EXPECT_EQ(marks.count(), 100000);
  marks.setRange(-5, 99, false);
  EXPECT_EQ(marks.count(), 100000 - 100);
  marks.reset(3);
  EXPECT_EQ(marks.count(), 0);
  EXPECT_FALSE(marks.isMarked(0));
  EXPECT_TRUE(marks.markedRows().isEmpty());
}

TEST(GridMarks, MarkedRowsNameTheirDefectsElseTheCurrentOne) {
  TempDataDirectory data;
  for (const char *row : {"'b.exe', 7", "'a.exe', 2", "'a.exe', 5"})
    data.database()->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES "
                                            "('P', 'R', %1)").arg(QLatin1String(row)));
  db::Query rows(data.database(), "Select * from Defect Order By Defect Desc");
  GridMarks marks;
  EXPECT_TRUE(MarkedDefectKeys(rows, marks).isEmpty());  // closed
  rows.open();
  marks.reset(rows.recordCount());
  rows.moveTo(1);
  EXPECT_EQ(MarkedDefectKeys(rows, marks), (QList<DefectKey>{{"P", "R", "a.exe", 5}}));
  marks.set(2, true);
  marks.set(0, true);
  EXPECT_EQ(MarkedDefectKeys(rows, marks), (QList<DefectKey>{{"P", "R", "b.exe", 7}, {"P", "R", "a.exe", 2}}));
  EXPECT_EQ(rows.recordNumber(), 1);  // the current row stays
}

}  // namespace
