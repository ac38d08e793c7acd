// The list model over a query: what the grids show, read a block at a time without
// moving the query's current record (the working context's current row).

#include "data/dates.h"
#include "data/engine.h"
#include "mainwin/grid_columns.h"
#include "mainwin/query_table_model.h"
#include "tests/support/temp_data_directory.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture fills a private data directory with RowCount Defect rows through the engine, so each
// test reads real query results rather than canned values.
class QueryTableModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    db::Database &database = *data.database();
    db::Database::Transaction transaction(database);
    // Row n gets Defect n, Summary "Summary n", Selected True only for even n, and an AssignedDate
    // whose day is n % 28 + 1; for example, n = 2 is selected and falls on day 3.
    for (int n = 1; n <= RowCount; ++n)
      database.execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Summary, Selected, "
                                      "AssignedDate) VALUES ('P', 'R', 'a.exe', %1, 'Summary %1', %2, '3/%3/2024')")
                           .arg(n)
                           .arg(n % 2 == 0 ? "True" : "False")
                           .arg(n % 28 + 1));
    // All the inserts commit as one transaction, so the tests see every row or none.
    transaction.commit();
  }

  // RowCount sets both how many rows SetUp inserts and the rowCount the tests expect.
  static constexpr int RowCount = 1000;
  TempDataDirectory data;
};

TEST_F(QueryTableModelTest, ShowsTheRowsWithoutMovingTheCurrentRecord) {
  FixedUserFormats formats(QStringLiteral("M/d/yy"));
  db::Query query(data.database(), "Select * from Defect Order By Defect");
  query.open();
  // The current record is set to 10, which is Defect 11 under this ordering, before the model is
  // attached; the test checks afterwards that the model's reads left it there.
  query.moveTo(10);
  QList<GridColumn> columns = DefectGridColumns();
  // An extra date column is appended after the defect columns, so the last column index,
  // columns.size() - 1, is the date.
  columns.append({QStringLiteral("AssignedDate"), QStringLiteral("Assigned"), 80});
  QueryTableModel model(columns);
  model.setQuery(&query);
  ASSERT_EQ(model.rowCount(), RowCount);
  ASSERT_EQ(model.columnCount(), columns.size());
  EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), "Summary");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "X");

  const int summary = model.columnForField("Summary");
  const int defect = model.columnForField("Defect");
  // Rows far apart, out of order, and the last one.
  for (int row : {0, 999, 500, 129, 128, 3})
    EXPECT_EQ(model.index(row, summary).data().toString(), QStringLiteral("Summary %1").arg(row + 1)) << row;
  // Because the query orders by Defect, row r holds Defect r + 1; for example, row 998 holds 999.
  EXPECT_EQ(model.index(998, defect).data().toString(), "999");
  // The reads above touched rows 0 to 999 in no order, yet the query still reports record 10 with
  // its own field values.
  EXPECT_EQ(query.recordNumber(), 10);
  EXPECT_EQ(query.asString("Defect"), "11");

  // A Boolean is a check mark, not a text; the spacer column shows nothing; dates in
  // the user's short pattern with four-digit years.
  EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Row 0 holds n = 1, which is odd, so Selected is False and the cell is Unchecked; row 1 holds n
  // = 2 and is Checked.
  EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(model.index(1, 0).data().toString().isEmpty());
  EXPECT_TRUE(model.index(1, 1).data().toString().isEmpty());
  // Row 0 holds n = 1, so its day is 1 % 28 + 1 = 2; the cell uses the M/d/yy order but with the
  // year widened.
  EXPECT_EQ(model.index(0, columns.size() - 1).data().toString(), "3/2/2024");
  // Row RowCount is one past the last row, so data() returns an invalid QVariant rather than a
  // value.
  EXPECT_FALSE(model.index(RowCount, summary).data().isValid());
}

TEST_F(QueryTableModelTest, ReloadFollowsTheReopenedQuery) {
  db::Query query(data.database(), "Select * from Defect Order By Defect");
  query.open();
  QueryTableModel model(DefectGridColumns());
  model.setQuery(&query);
  const int summary = model.columnForField("Summary");
  EXPECT_EQ(model.index(0, summary).data().toString(), "Summary 1");

  // The query is reopened on other SQL, and the model follows it only when reload() is called.
  query.setSql("Select * from Defect Where Defect > 995 Order By Defect DESC");
  query.open();
  model.reload();
  // Defects 996 to 1000 match, five rows, and the descending order puts 1000 at row 0.
  ASSERT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.index(0, summary).data().toString(), "Summary 1000");

  query.close();
  model.reload();
  // After the query is closed, a reload shows no rows at all.
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryTableModelTest, RowFieldsAndDraggedRows) {
  db::Query query(data.database(), "Select * from Defect Order By Defect");
  query.open();
  QueryTableModel model(DefectGridColumns());
  model.setQuery(&query);
  // Row fields are read with each row in addition to the grid columns; "Missing" comes back
  // invalid below.
  model.setRowFields({"AssignedDate", "Missing"});
  EXPECT_EQ(model.columnCount(), DefectGridColumns().size());  // row fields are no columns
  // Summary is a grid column, and fieldValue reaches it by name without being listed among the row
  // fields.
  EXPECT_EQ(model.fieldValue(199, "Summary").toString(), "Summary 200");
  // Row 199 holds n = 200, so its day is 200 % 28 + 1 = 5; the value comes back as a QDate, not as
  // text.
  EXPECT_EQ(model.fieldValue(199, "AssignedDate").toDate(), QDate(2024, 3, 200 % 28 + 1));
  EXPECT_FALSE(model.fieldValue(199, "Missing").isValid());
  // "Error" is neither a grid column nor a row field, so fieldValue has nothing to return for it.
  EXPECT_FALSE(model.fieldValue(199, "Error").isValid());
  EXPECT_FALSE(model.fieldValue(RowCount, "Summary").isValid());

  // A drag carries the rows of the cells dragged, each once, in order.
  EXPECT_TRUE(model.flags(model.index(3, 2)) & Qt::ItemIsDragEnabled);
  // Four cells from rows 7 and 3 are passed out of order, two per row, and the payload lists rows
  // 3 and 7 once each, ascending, each followed by a newline.
  std::unique_ptr<QMimeData> dragged(
      model.mimeData({model.index(7, 2), model.index(3, 9), model.index(7, 9), model.index(3, 2)}));
  ASSERT_TRUE(dragged);
  EXPECT_EQ(model.mimeTypes(), QStringList{GridRowsMimeType});
  EXPECT_EQ(dragged->data(GridRowsMimeType), "3\n7\n");
}

}  // namespace
