// Finding a defect by a text in one of its fields, on a real data directory: the
// statement's order, where the walk starts and stops, and how each field is compared.

#include "data/engine.h"
#include "data/statements.h"
#include "data/working_context.h"
#include "mainwin/defect_search.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

// Readable failures: "Tracker/1.0/app.exe/1".
void PrintTo(const DefectKey &key, std::ostream *out) {
  *out << (key.product + "/" + key.release + "/" + key.program + "/" + QString::number(key.defect)).toStdString();
}

namespace {

// Product "Tracker" with releases "1.0" and "2.0", and a product "Other" beside it.
// Each defect row: product, release, program, number, summary, error; every defect
// has its Origin and Correct rows.
class DefectSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    struct Defect {
      const char *product, *release, *program;
      int number;
      const char *summary, *error, *technician, *programmer, *tester, *notes;
    };
    const Defect defects[] = {
        {"Tracker", "1.0", "app.exe", 1, "crash on save", "E100", "Ann", "Bob", "Cy", "needs the PRINTER"},
        {"Tracker", "1.0", "app.exe", 2, "slow start", "", "Dee", "", "", ""},
        {"Tracker", "1.0", "tool.exe", 12, "Crash in the tool", "", "", "", "", ""},
        {"Tracker", "2.0", "app.exe", 3, "menu is empty", "", "", "", "", "printer jams"},
        {"Tracker", "2.0", "app.exe", 112, "only in two", "", "", "", "", ""},
        {"Other", "1.0", "app.exe", 5, "only in two, other product", "", "", "", "", ""},
    };
    QStringList sql;
    for (const char *product : {"Tracker", "Other"})
      for (const char *release : {"1.0", "2.0"}) {
        const QString key = QStringLiteral("'%1', '%2'").arg(product, release);
        sql << "INSERT INTO Release (Product, Release, Description, Hidden) VALUES (" + key + ", '', False)"
            << "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES (" + key + ", 'Minor', 1)";
        for (const char *program : {"app.exe", "tool.exe"})
          sql << "INSERT INTO Program (Product, Release, Program) VALUES (" + key + ", '" + program + "')";
      }
    for (const Defect &d : defects) {
      const QString key = QStringLiteral("'%1', '%2', '%3', %4").arg(d.product, d.release, d.program).arg(d.number);
      sql << QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Severity, Summary, Error) "
                            "VALUES (%1, 'Minor', '%2', '%3')")
                 .arg(key, d.summary, d.error)
          << QStringLiteral("INSERT INTO Origin (Product, Release, Program, Defect, Technician, Notes) "
                            "VALUES (%1, '%2', '%3')")
                 .arg(key, d.technician, d.notes)
          << QStringLiteral("INSERT INTO Correct (Product, Release, Program, Defect, Programmer, Tester) "
                            "VALUES (%1, '%2', '%3')")
                 .arg(key, d.programmer, d.tester);
    }
    for (const QString &statement : sql)
      dir.database()->execute(statement);
  }

  std::optional<DefectKey> search(SearchField field, const QString &text, SearchScope scope,
                                  const SearchStart &start = {}) {
    return SearchDefects(dir.database(), {text, scope, field}, "Tracker", "1.0", start);
  }

  static DefectKey key(const char *release, const char *program, qint64 defect) {
    return {"Tracker", release, program, defect};
  }

  TempDataDirectory dir;
  FixedWorkingContext context{{.product = "Tracker", .release = "1.0"}};
};

TEST_F(DefectSearchTest, StatementOrdersByReleaseAndProgramBeforeTheListsOwnOrder) {
  const QString list = MakeSQL(dir.database(), ListKind::Defect, "Tracker", "1.0", {}, {});
  ASSERT_TRUE(list.endsWith(" Order By Defect.Defect ASC ")) << list.toStdString();
  EXPECT_EQ(DefectSearchSQL(dir.database(), "Tracker", "1.0"),
            list.chopped(int(qstrlen(" Defect.Defect ASC "))) + " Product, Release, Program,  Defect.Defect ASC ");

  // Only the first "order by" outside quoted text gets the release order, whatever its case.
  context.values.defectSort = {R"(Defect."Summary")", false};
  const QString sorted = DefectSearchSQL(dir.database(), "Order by 'x'", "");
  EXPECT_TRUE(sorted.contains("(Product = 'Order by ''x''')")) << sorted.toStdString();
  EXPECT_TRUE(sorted.endsWith(R"( Order By Product, Release, Program,  Defect."Summary" DESC )")) << sorted.toStdString();
}

TEST_F(DefectSearchTest, RowsComeReleaseByReleaseInTheColumnSortsOrder) {
  context.values.defectSort = {R"(Defect."Summary")", true};
  db::Query rows(dir.database(), DefectSearchSQL(dir.database(), "Tracker", ""));
  rows.open();
  QStringList order;
  for (rows.first(); !rows.eof(); rows.next())
    order << rows.asString("Release") + " " + rows.asString("Program") + " " + rows.asString("Defect");
  EXPECT_EQ(order, QStringList({"1.0 app.exe 1", "1.0 app.exe 2", "1.0 tool.exe 12", "2.0 app.exe 3",
                                "2.0 app.exe 112"}));
  // Within a program the column sort decides: "only in two" before "menu is empty" descending.
  context.values.defectSort.ascending = false;
  const std::optional<DefectKey> found = search(SearchField::Summary, "n", SearchScope::AllReleases,
                                                {SearchStart::AfterDefect, key("1.0", "tool.exe", 12)});
  EXPECT_EQ(found, key("2.0", "app.exe", 112));
}

TEST_F(DefectSearchTest, EachFieldIsComparedInLowerCase) {
  const struct {
    SearchField field;
    const char *text;
    std::optional<DefectKey> expected;
  } cases[] = {
      {SearchField::Summary, "CRASH", key("1.0", "app.exe", 1)},
      {SearchField::Summary, "in the", key("1.0", "tool.exe", 12)},
      {SearchField::Summary, "", key("1.0", "app.exe", 1)},  // an empty text matches any row
      {SearchField::Summary, "nowhere", std::nullopt},
      {SearchField::Program, "TOOL", key("1.0", "tool.exe", 12)},
      {SearchField::Defect, "12", key("1.0", "tool.exe", 12)},
      {SearchField::Defect, "2", key("1.0", "app.exe", 2)},
      {SearchField::Error, "e1", key("1.0", "app.exe", 1)},
      {SearchField::OriginNotes, "printer", key("1.0", "app.exe", 1)},
      {SearchField::Programmer, "bob", key("1.0", "app.exe", 1)},
      {SearchField::Tester, "cY", key("1.0", "app.exe", 1)},
      {SearchField::ReportedBy, "dee", key("1.0", "app.exe", 2)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(search(c.field, c.text, SearchScope::CurrentRelease), c.expected)
        << SearchFieldNames()[int(c.field)].toStdString() << " " << c.text;
}

TEST_F(DefectSearchTest, ScopeDecidesWhetherOtherReleasesAreSearched) {
  EXPECT_EQ(search(SearchField::Summary, "two", SearchScope::CurrentRelease), std::nullopt);
  EXPECT_EQ(search(SearchField::Summary, "two", SearchScope::AllReleases), key("2.0", "app.exe", 112));
  EXPECT_EQ(search(SearchField::OriginNotes, "jams", SearchScope::AllReleases), key("2.0", "app.exe", 3));
}

TEST_F(DefectSearchTest, CurrentReleaseScopeStopsAtTheFirstRowOfAnotherRelease) {
  // Rows of every release: the walk itself must stop where release 1.0 ends.
  db::Query rows(dir.database(), DefectSearchSQL(dir.database(), "Tracker", ""));
  rows.open();
  db::Table origins(dir.database(), "Origin.db");
  origins.open();
  const SearchState inRelease{"two", SearchScope::CurrentRelease, SearchField::Summary};
  EXPECT_EQ(FindMatchingDefect(rows, origins, inRelease, "Tracker", "1.0", {}), std::nullopt);
  const SearchState everywhere{"two", SearchScope::AllReleases, SearchField::Summary};
  EXPECT_EQ(FindMatchingDefect(rows, origins, everywhere, "Tracker", "1.0", {}), key("2.0", "app.exe", 112));
}

TEST_F(DefectSearchTest, FindNextStartsAtTheProgramOrAfterTheDefect) {
  const struct {
    SearchStart start;
    std::optional<DefectKey> expected;
  } cases[] = {
      {{SearchStart::FirstRow, {}}, key("1.0", "app.exe", 1)},
      {{SearchStart::AtProgram, key("1.0", "app.exe", 0)}, key("1.0", "app.exe", 1)},
      {{SearchStart::AtProgram, key("1.0", "tool.exe", 0)}, key("1.0", "tool.exe", 12)},
      {{SearchStart::AfterDefect, key("1.0", "app.exe", 1)}, key("1.0", "tool.exe", 12)},
      {{SearchStart::AfterDefect, key("1.0", "tool.exe", 12)}, std::nullopt},
      // A defect the list no longer holds (or none at all) starts at the first row.
      {{SearchStart::AfterDefect, key("1.0", "app.exe", 99)}, key("1.0", "app.exe", 1)},
      {{SearchStart::AfterDefect, {}}, key("1.0", "app.exe", 1)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(search(SearchField::Summary, "crash", SearchScope::CurrentRelease, c.start), c.expected)
        << c.start.kind << " " << c.start.at.program.toStdString() << " " << c.start.at.defect;
}

TEST_F(DefectSearchTest, OriginNotesOfADefectWithoutOriginRecordNeverMatch) {
  db::Query rows(dir.database(), DefectSearchSQL(dir.database(), "Tracker", "1.0"));
  rows.open();
  // Another station removes defect 1's origin record after the list was read.
  dir.database()->execute("DELETE FROM Origin WHERE Defect = 1");
  db::Table origins(dir.database(), "Origin.db");
  origins.open();
  const SearchState anyNotes{"", SearchScope::CurrentRelease, SearchField::OriginNotes};
  EXPECT_EQ(FindMatchingDefect(rows, origins, anyNotes, "Tracker", "1.0", {}), key("1.0", "app.exe", 2));
  const SearchState printer{"printer", SearchScope::CurrentRelease, SearchField::OriginNotes};
  EXPECT_EQ(FindMatchingDefect(rows, origins, printer, "Tracker", "1.0", {}), std::nullopt);
}

TEST_F(DefectSearchTest, DefectsTheActiveViewLeavesOutAreNotFound) {
  dir.database()->execute(
      "INSERT INTO Filters (Product, Release, \"Filter Name\", GroupName, CustomerName) "
      "VALUES ('Tracker', '1.0', 'Grouped', 'Hot', '(any customer)')");
  dir.database()->execute(
      "INSERT INTO Groups (Product, Release, Program, Defect, GroupName) VALUES ('Tracker', '1.0', 'tool.exe', 12, 'Hot')");
  dir.database()->execute("UPDATE Defect SET Priority = 1");  // within every view's priority range
  context.values.viewFilter = "Grouped";
  EXPECT_EQ(search(SearchField::Summary, "crash", SearchScope::CurrentRelease), key("1.0", "tool.exe", 12));
  EXPECT_EQ(search(SearchField::Summary, "slow", SearchScope::CurrentRelease), std::nullopt);
}

}  // namespace
