// The list statements and data-access routines on a real data directory.

#include "base/clock.h"
#include "base/debug_log.h"
#include "data/conversion_errors.h"
#include "data/data_access.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/main_data_sets.h"
#include "data/notification_rules.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "data/view_filter.h"
#include "data/working_context.h"
#include "tests/support/temp_data_directory.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One product with two releases; release 2.0 has the programs bugs.exe and util.exe
// and the severities Critical, Minor, Cosmetic in that rank (not alphabetical).
class DataAccessTest : public ::testing::Test {
protected:
  // Release 1.0 is hidden, and the product Other reuses the program name bugs.exe and defect 1, so
  // every list must also filter on product and release. Zoe is inserted before Adam so that
  // sorting of the resource list shows.
  void SetUp() override {
    for (const char *sql : {
             "INSERT INTO Release (Product, Release, Hidden) VALUES ('Faultbook', '2.0', False)",
             "INSERT INTO Release (Product, Release, Hidden) VALUES ('Faultbook', '1.0', True)",
             "INSERT INTO Release (Product, Release, Hidden) VALUES ('Faultbook', '1.5', False)",
             "INSERT INTO Release (Product, Release, Hidden) VALUES ('Other', '9.0', False)",
             "INSERT INTO Program (Product, Release, Program, Description, Status) "
             "VALUES ('Faultbook', '2.0', 'bugs.exe', 'The tracker', 'Active')",
             "INSERT INTO Program (Product, Release, Program, Status) VALUES ('Faultbook', '2.0', 'util.exe', 'Retired')",
             "INSERT INTO Program (Product, Release, Program, Status) VALUES ('Other', '9.0', 'bugs.exe', 'Active')",
             "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Faultbook', '2.0', 'Critical', 1)",
             "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Faultbook', '2.0', 'Minor', 2)",
             "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Faultbook', '2.0', 'Cosmetic', 3)",
             "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Other', '9.0', 'Critical', 1)",
             "INSERT INTO Resource (ResourceName) VALUES ('Zoe')",
             "INSERT INTO Resource (ResourceName) VALUES ('Adam')",
         })
      database()->execute(sql);
    // Defect number, program, severity, and which partner rows it has.
    addDefect(1, "bugs.exe", "Minor", true, true);
    addDefect(2, "bugs.exe", "Critical", false, true);  // no Origin
    addDefect(3, "bugs.exe", "Unranked", true, true);   // severity not in SevOrder
    addDefect(4, "bugs.exe", "Cosmetic", true, true);
    // Defects 5 and 7 are both Critical, so they tie under a severity sort.
    addDefect(5, "bugs.exe", "Critical", true, true);
    addDefect(6, "bugs.exe", "Minor", true, false);     // no Correct
    addDefect(7, "util.exe", "Critical", true, true);
    // Other's defect 1 has both partner rows, so only the product and release conditions keep it
    // out of Faultbook's lists.
    database()->execute("INSERT INTO Defect (Product, Release, Program, Defect, Severity) "
                        "VALUES ('Other', '9.0', 'bugs.exe', 1, 'Critical')");
    database()->execute("INSERT INTO Origin (Product, Release, Program, Defect) VALUES ('Other', '9.0', 'bugs.exe', 1)");
    database()->execute("INSERT INTO Correct (Product, Release, Program, Defect) VALUES ('Other', '9.0', 'bugs.exe', 1)");
  }

  // For defect 4 of bugs.exe the key text is "'Faultbook', '2.0', 'bugs.exe', 4", reused as the
  // leading values of every insert. Each defect is Open, with summary "Defect N" and priority 5,
  // which lies inside the 1..999 range the statement checks. The Origin row names Zoe and the
  // Correct row names Adam.
  void addDefect(int defect, const QString &program, const QString &severity, bool origin, bool correct) {
    const QString key = QStringLiteral("'Faultbook', '2.0', '%1', %2").arg(program).arg(defect);
    database()->execute("INSERT INTO Defect (Product, Release, Program, Defect, Severity, Status, Summary, Priority) "
                        "VALUES (" + key + ", '" + severity + "', 'Open', 'Defect " + QString::number(defect) + "', 5)");
    if (origin)
      database()->execute("INSERT INTO Origin (Product, Release, Program, Defect, Technician) VALUES (" + key + ", 'Zoe')");
    if (correct)
      database()->execute("INSERT INTO Correct (Product, Release, Program, Defect, Programmer) VALUES (" + key +
                          ", 'Adam')");
  }

  // Writes one filters row: the product and release key and the view's name, then the filter's own
  // fields, then post.
  void addView(const QString &release, const QString &name, const ViewFilter &filter) {
    db::Table filters(database(), "filters.DB");
    filters.open();
    filters.insert();
    filters.setValue("Product", "Faultbook");
    filters.setValue("Release", release);
    filters.setValue("Filter Name", name);
    WriteViewFilter(filters, filter);
    filters.post();
  }

  // Shorthand for a view that sets only a group and a customer; "(any group)" and "(any customer)"
  // leave that side unrestricted.
  void addView(const QString &release, const QString &name, const QString &group, const QString &customer) {
    ViewFilter filter;
    filter.groupName = group;
    filter.customerName = customer;
    addView(release, name, filter);
  }

  // The defect list of the whole release through `filter`, applied as the active view.
  QList<qint64> listedThrough(const ViewFilter &filter) {
    // Deleting first means each call replaces the earlier view of this name rather than adding a
    // second row.
    database()->execute("DELETE FROM Filters WHERE \"Filter Name\" = 'Under test'");
    addView("2.0", "Under test", filter);
    // MakeSQL reads the working context, so naming the view here makes the next statement apply
    // it.
    context_.values.viewFilter = "Under test";
    return listed(defectStatement(""));
  }

  std::shared_ptr<db::Database> database() const { return directory_.database(); }

  // The defect numbers the statement lists, in order.
  QList<qint64> listed(const QString &statement) const {
    // The query opens at the first row; walking to eof collects every row in the statement's
    // order.
    db::Query query(database(), statement);
    query.open();
    QList<qint64> defects;
    for (query.first(); !query.eof(); query.next())
      defects << query.asInteger("Defect");
    return defects;
  }

  // An empty program lists the whole release; the last argument, when given as "4", narrows the
  // list to that one defect.
  QString defectStatement(const QString &program = "bugs.exe") const {
    return MakeSQL(database(), ListKind::Defect, "Faultbook", "2.0", program, "");
  }

  TempDataDirectory directory_;
  // Sets product Faultbook and release 2.0 as the working context; tests change its other values
  // to steer the statements.
  FixedWorkingContext context_{{.product = "Faultbook", .release = "2.0"}};
};

// Defect 2 lacks Origin, 6 lacks Correct, and 7 belongs to util.exe, so bugs.exe lists 1, 3, 4 and
// 5.
TEST_F(DataAccessTest, DefectListHoldsOnlyDefectsWithAllTheirPartners) {
  // 3's severity is not in the release's list: it is listed all the same.
  EXPECT_EQ(listed(defectStatement()), (QList<qint64>{1, 3, 4, 5}));
  EXPECT_EQ(listed(defectStatement("")), (QList<qint64>{1, 3, 4, 5, 7}));
  EXPECT_EQ(listed(MakeSQL(database(), ListKind::Defect, "Faultbook", "2.0", "bugs.exe", "4")), (QList<qint64>{4}));
  // With ascending cleared, the default order by defect number is reversed.
  context_.values.defectSort.ascending = false;
  EXPECT_EQ(listed(defectStatement("")), (QList<qint64>{7, 5, 4, 3, 1}));
}

// The first row, defect 1, carries Origin's technician, Correct's programmer and SevSort 2, the
// rank of Minor.
TEST_F(DataAccessTest, DefectListRowsCarryTheirPartnersFields) {
  db::Query query(database(), defectStatement());
  query.open();
  ASSERT_FALSE(query.isEmpty());
  EXPECT_EQ(query.value("Defect"), QVariant(qlonglong(1)));
  EXPECT_EQ(query.asString("Technician"), "Zoe");
  EXPECT_EQ(query.asString("Programmer"), "Adam");
  EXPECT_EQ(query.asInteger("SevSort"), 2);
}

TEST_F(DataAccessTest, SeveritySortFollowsTheRankNotTheAlphabet) {
  // Critical (5 and 7) ranks 1, Minor (1) 2, Cosmetic (4) 3; Unranked (3), not in the
  // release's list, comes after the known severities either way.
  context_.values.defectSort = {R"(Defect."Severity")", true};
  const QList<qint64> ascending = listed(defectStatement(""));
  ASSERT_EQ(ascending.size(), 5);
  // 5 and 7 share rank 1, so their order is not fixed and they are compared as a set.
  EXPECT_EQ(QSet<qint64>(ascending.begin(), ascending.begin() + 2), (QSet<qint64>{5, 7}));
  EXPECT_EQ(ascending.mid(2), (QList<qint64>{1, 4, 3}));
  context_.values.defectSort.ascending = false;
  const QList<qint64> descending = listed(defectStatement(""));
  ASSERT_EQ(descending.size(), 5);
  // Descending puts Cosmetic (4, rank 3) before Minor (1, rank 2); Unranked 3 still comes last
  // because its null rank is sorted apart from the ranked rows.
  EXPECT_EQ(descending.mid(0, 2), (QList<qint64>{4, 1}));
  EXPECT_EQ(descending.last(), 3);
}

// Defect 4 is in two groups and defect 2 only in Later. The group-name condition keeps just one
// joined row of 4, so it is listed once.
TEST_F(DataAccessTest, AViewByGroupJoinsTheGroupRows) {
  addView("2.0", "Blockers", "Release Blockers", "(any customer)");
  for (const char *sql : {"INSERT INTO Groups (Product, Release, Program, Defect, GroupName) "
                          "VALUES ('Faultbook', '2.0', 'bugs.exe', 4, 'Release Blockers')",
                          "INSERT INTO Groups (Product, Release, Program, Defect, GroupName) "
                          "VALUES ('Faultbook', '2.0', 'bugs.exe', 4, 'Later')",
                          "INSERT INTO Groups (Product, Release, Program, Defect, GroupName) "
                          "VALUES ('Faultbook', '2.0', 'bugs.exe', 2, 'Later')"})
    database()->execute(sql);
  context_.values.viewFilter = "Blockers";
  const QString sql = defectStatement();
  // Groups is appended to both the select list and the from list, after the left join on SevOrder.
  EXPECT_TRUE(sql.startsWith(
      R"(Select Defect.*, Origin."Report Date", Origin.Technician, Correct.Programmer, Correct.Tester, )"
      R"(Correct."Testing Date", Program.Status, SevOrder.SevSort , Groups.GroupName From Defect, Origin, )"
      R"(Correct, Program Left Join SevOrder On ((Defect.Product = SevOrder.Product) and (Defect.Release = )"
      R"(SevOrder.Release) and (Defect.Severity = SevOrder.Severity)) , Groups Where  (Product = 'Faultbook'))"))
      << sql.toStdString();
  // The join matches all four key fields, then the priority range, then the view's group name,
  // just before the order clause.
  EXPECT_TRUE(sql.endsWith(R"((Defect.Program = Program.Program)  And (Defect.Product = Groups.Product) and )"
                           R"((Defect.Release = Groups.Release) and (Defect.Program = Groups.Program) and )"
                           R"((Defect.Defect = Groups.Defect)  and (Priority >= 1) and (Priority <= 999) and )"
                           R"((Groups.GroupName = 'Release Blockers') Order By Defect)"))
      << sql.toStdString();
  // Only the defects in the view's group.
  EXPECT_EQ(listed(sql), (QList<qint64>{4}));
}

// Mirrors the group case, with CustDef joined and matched on the customer name instead.
TEST_F(DataAccessTest, AViewByCustomerJoinsTheCustomerRows) {
  addView("2.0", "Acme", "(any group)", "Acme Ltd");
  database()->execute("INSERT INTO CustDef (Product, Release, Program, Defect, Customer) "
                      "VALUES ('Faultbook', '2.0', 'bugs.exe', 5, 'Acme Ltd')");
  context_.values.viewFilter = "Acme";
  const QString sql = defectStatement();
  EXPECT_TRUE(sql.contains(R"(SevOrder.SevSort , CustDef.Customer From Defect, Origin, Correct, Program Left Join )"
                           R"(SevOrder On )"))
      << sql.toStdString();
  EXPECT_TRUE(sql.contains(R"((Defect.Severity = SevOrder.Severity)) , CustDef Where  (Product)")) << sql.toStdString();
  EXPECT_TRUE(sql.endsWith(R"((Defect.Program = Program.Program)  And (Defect.Product = CustDef.Product) and )"
                           R"((Defect.Release = CustDef.Release) and (Defect.Program = CustDef.Program) and )"
                           R"((Defect.Defect = CustDef.Defect)  and (Priority >= 1) and (Priority <= 999) and )"
                           R"((CustDef.Customer = 'Acme Ltd') Order By Defect)"))
      << sql.toStdString();
  EXPECT_EQ(listed(sql), (QList<qint64>{5}));
}

// A view saved under another release, or a name with no row, leaves the statement exactly as it
// was with no view.
TEST_F(DataAccessTest, AViewIsSoughtInTheCurrentRelease) {
  const QString plain = defectStatement();
  addView("1.5", "Elsewhere", "Release Blockers", "Acme Ltd");
  addView("2.0", "Anything", "(any group)", "(any customer)");
  for (const char *view : {"Elsewhere", "Missing"}) {
    context_.values.viewFilter = view;
    EXPECT_EQ(defectStatement(), plain) << view;
  }
  context_.values.viewFilter = "Anything";
  // A view that restricts nothing still adds the priority range before the order clause.
  EXPECT_TRUE(defectStatement().endsWith(" and (Priority >= 1) and (Priority <= 999) Order By Defect"))
      << defectStatement().toStdString();
}

// Defects 1, 4 and 5 of bugs.exe (Active) and 7 of util.exe (Retired): who has them,
// their state, and their dates.
class ViewCriteriaTest : public DataAccessTest {
protected:
  // Removes defect 3, leaving 1, 4, 5 and 7. Assignments become Adam, null, empty text and Zoe.
  // Submitted becomes False, True and True, with 7 never set. Only 4 is Closed, with an actual
  // completion date of 5 February. Report dates are 10 January for 1 and 10 June for the rest.
  void SetUp() override {
    DataAccessTest::SetUp();
    for (const char *sql : {
             "DELETE FROM Defect WHERE Defect = 3",
             "UPDATE Defect SET AssignedTo = 'Adam', Submitted = False, EstCompDate = '3/1/2024' WHERE Defect = 1",
             "UPDATE Defect SET Status = 'Closed', Submitted = True, EstCompDate = '2/1/2024', "
             "ActCompDate = '2/5/2024' WHERE Defect = 4",
             "UPDATE Defect SET AssignedTo = '', Submitted = True, EstCompDate = '3/20/2024' WHERE Defect = 5",
             "UPDATE Defect SET AssignedTo = 'Zoe', EstCompDate = '1/1/2024' WHERE Defect = 7",
             "UPDATE Origin SET \"Report Date\" = '1/10/2024' WHERE Defect = 1",
             "UPDATE Origin SET \"Report Date\" = '6/10/2024' WHERE Defect IN (4, 5, 7)",
         })
      database()->execute(sql);
  }
};

TEST_F(ViewCriteriaTest, ViewsNarrowTheDefectList) {
  // Pins today to 4 March 2024 for the overdue case.
  const FixedClock clock(QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
  const QList<qint64> all{1, 4, 5, 7};
  // Each case starts from a default ViewFilter and changes one thing. The status pairs show that
  // Open with Closed left over lists 1, 5 and 7. Open with nothing left over lists all four,
  // Closed 4 included. Priority minimum 6 excludes every defect, since each has priority 5. The
  // padded lower-case summary still finds "Defect 4".
  const struct {
    const char *name;
    std::function<void(ViewFilter &)> change;
    QList<qint64> expected;
  } cases[] = {
      {"a new view", [](ViewFilter &) {}, all},
      // A blank assignment, whether stored as null or cleared to empty text, is no one.
      {"assigned to no one", [](ViewFilter &f) { f.assignedTo = view::NoOne; }, {4, 5}},
      {"assigned to Zoe", [](ViewFilter &f) { f.assignedTo = "Zoe"; }, {7}},
      {"all four people no one", [](ViewFilter &f) { f.assignedTo = f.reportedBy = f.fixedBy = f.testedBy = view::NoOne; },
       {}},
      {"one status of two", [](ViewFilter &f) { f.defectStatus = {{"Open"}, {"Closed"}}; }, {1, 5, 7}},
      {"every status chosen", [](ViewFilter &f) { f.defectStatus = {{"Open"}, {}}; }, all},
      {"program status", [](ViewFilter &f) { f.programStatus = {{"Active"}, {"Retired"}}; }, {1, 4, 5}},
      {"priority range", [](ViewFilter &f) { f.minPriority = 6; }, {}},
      {"report dates", [](ViewFilter &f) { f.reported = {QDate(2024, 1, 1), QDate(2024, 1, 31)}; }, {1}},
      {"report date from only", [](ViewFilter &f) { f.reported = {QDate(2024, 1, 1), QDate()}; }, all},
      {"fix dates", [](ViewFilter &f) { f.fixed = {QDate(2024, 2, 1), QDate(2024, 2, 28)}; }, {4}},
      {"show submitted", [](ViewFilter &f) { f.submitted = SubmittedChoice::ShowAll; }, all},
      // A defect that never had the flag set is not submitted.
      {"hide submitted", [](ViewFilter &f) { f.submitted = SubmittedChoice::Hide; }, {1, 7}},
      {"only submitted", [](ViewFilter &f) { f.submitted = SubmittedChoice::OnlySubmitted; }, {4, 5}},
      {"hide submitted from the minimum on", [](ViewFilter &f) { f.submitted = SubmittedChoice::HideAboveMinimum; },
       {1, 4, 7}},
      {"summary", [](ViewFilter &f) { f.summaryText = " defect 4 "; }, {4}},
      // Today is 4 March: 1 (due 1 March) and 7 are late, 4 is fixed, 5 is due on the 20th.
      {"overdue", [](ViewFilter &f) { f.onlyOverDue = true; }, {1, 7}},
  };
  // With minimum 5, the submitted defect 5 is hidden and the submitted defect 4, below the
  // minimum, stays. "hide submitted from the minimum on" therefore lists 1, 4 and 7.
  context_.values.minimumNewDefectNumber = 5;
  for (const auto &c : cases) {
    ViewFilter filter;
    c.change(filter);
    EXPECT_EQ(listedThrough(filter), c.expected) << c.name;
  }
}

TEST_F(ViewCriteriaTest, OverdueIsTheSameUnderADayFirstLocale) {
  // Written as the short date, 4 March would read as 3 April and make defect 5 late.
  const FixedClock clock(QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
  // A day-first short date format is in force while the statement is built.
  const FixedUserFormats dayFirst("dd/MM/yyyy");
  ViewFilter filter;
  filter.onlyOverDue = true;
  EXPECT_EQ(listedThrough(filter), (QList<qint64>{1, 7}));
  // The date in the statement stays month-first, 3/4/2024, whatever the user's format.
  EXPECT_TRUE(defectStatement("").contains(" and (EstCompDate < '3/4/2024') ")) << defectStatement("").toStdString();
}

// Defect 4 gets priority 9. The view's sort then yields 4, followed by the priority-5 defects as
// 7, 5, 1, so true here orders from high to low. The Summary entry is skipped.
TEST_F(ViewCriteriaTest, TheViewsSortOrdersTheListUntilAColumnSort) {
  database()->execute("UPDATE Defect SET Priority = 9 WHERE Defect = 4");
  ViewFilter filter;
  filter.sort[0] = {"Priority", true};
  filter.sort[1] = {"Summary", false};  // no sort name of the editor's: ignored
  filter.sort[2] = {"Defect Number", true};
  EXPECT_EQ(listedThrough(filter), (QList<qint64>{4, 7, 5, 1}));
  // A column sort in the context replaces the view's sort entirely, giving plain ascending defect
  // numbers.
  context_.values.defectSort = {"Defect.Defect", true};
  EXPECT_EQ(listed(defectStatement("")), (QList<qint64>{1, 4, 5, 7}));
}

// The defect status pair would leave only non-Open defects, yet util.exe is still listed: the
// program list applies only Retired chosen with Active left over.
TEST_F(ViewCriteriaTest, TheProgramListTakesOnlyTheProgramStatus) {
  ViewFilter filter;
  filter.programStatus = {{"Retired"}, {"Active"}};
  filter.defectStatus = {{"Nothing"}, {"Open"}};
  addView("2.0", "Retired", filter);
  context_.values.viewFilter = "Retired";
  QStringList programs;
  db::Query query(database());
  OpenQry(query, MakeSQL(database(), ListKind::Program, "Faultbook", "2.0", "", ""));
  GetRecordsStringList(query, "Program", programs);
  EXPECT_EQ(programs, QStringList{"util.exe"});
}

// Faultbook 2.0 has two programs.
TEST_F(DataAccessTest, ProgramListAndProgramInQuery) {
  db::Query programs(database());
  OpenQry(programs, MakeSQL(database(), ListKind::Program, "Faultbook", "2.0", "", ""));
  EXPECT_EQ(programs.recordCount(), 2);
  // A found program leaves the cursor on its row.
  EXPECT_TRUE(ProgramInQuery(programs, "Faultbook", "2.0", "util.exe"));
  EXPECT_EQ(programs.asString("Program"), "util.exe");
  // The name match is case-sensitive, and product Other's row is not in this query.
  EXPECT_FALSE(ProgramInQuery(programs, "Faultbook", "2.0", "BUGS.EXE"));
  EXPECT_FALSE(ProgramInQuery(programs, "Other", "9.0", "bugs.exe"));
  // A product with no programs gives an empty query, where nothing is found.
  OpenQry(programs, MakeSQL(database(), ListKind::Program, "Nobody", "", "", ""));
  EXPECT_FALSE(ProgramInQuery(programs, "Faultbook", "2.0", "bugs.exe"));
}

TEST_F(DataAccessTest, ColumnTitleSortReplacesTheViewsSort) {
  db::Query defects(database());
  // A view that sorts by nothing orders by defect number.
  OpenQry(defects, MakeSQL(database(), ListKind::Defect, "Faultbook", "2.0", "", "").section(" Order By", 0, 0) +
                       " Order By Defect");
  // The column sort replaces the order clause with a nulls-last order on the severity rank.
  SortByColumnTitle(defects, R"(Defect."Severity")", true);
  EXPECT_TRUE(defects.sql().endsWith(" Order By SevOrder.SevSort Is Null, SevOrder.SevSort ASC "))
      << defects.sql().toStdString();
  QStringList programs;
  GetRecordsStringList(defects, "Defect", programs);
  // After the tied 5 and 7 come Minor 1, Cosmetic 4 and Unranked 3.
  EXPECT_EQ(programs.mid(2), (QStringList{"1", "4", "3"}));
}

// Only a table-qualified column known to that list kind is accepted. Origin's Report Date passes
// under Defect's name, Defect fields are refused for the program list, and trailing statement text
// or a bare name is refused.
TEST_F(DataAccessTest, AStaleColumnSortIsLeftOutAndTheListStillOpens) {
  const struct {
    ListKind kind;
    const char *field;
    bool known;
  } cases[] = {
      {ListKind::Defect, R"(Defect."Summary")", true},
      {ListKind::Defect, R"(Defect."Report Date")", true},  // the grid names Origin's fields after Defect
      {ListKind::Defect, "Defect.Defect", true},
      {ListKind::Defect, "SevOrder.SevSort", true},
      {ListKind::Program, R"(Program."Status")", true},
      {ListKind::Defect, R"(Defect."Gone Field")", false},
      {ListKind::Program, R"(Defect."Summary")", false},
      {ListKind::Defect, R"(Defect."Summary"; DROP TABLE Defect)", false},
      {ListKind::Defect, "Summary", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsListSortField(database(), c.kind, c.field), c.known) << c.field;
  // A stale sort field is dropped, and the list opens in plain defect order.
  context_.values.defectSort = {R"(Defect."Gone Field")", true};
  EXPECT_EQ(listed(defectStatement("")), (QList<qint64>{1, 3, 4, 5, 7}));
}

// The cursor is moved to the second row before the call.
TEST_F(DataAccessTest, GetRecordsStringListReturnsToTheRow) {
  db::Query programs(database(), "Select * from Program Order By Program");
  programs.open();
  programs.next();
  QStringList list{"stale"};
  GetRecordsStringList(programs, "Program", list);
  // The earlier content is replaced, and rows from both products are collected, duplicates
  // included.
  EXPECT_EQ(list, (QStringList{"bugs.exe", "bugs.exe", "util.exe"}));
  // The cursor is back on the row it held before the call.
  EXPECT_EQ(programs.recordNumber(), 1);
}

TEST_F(DataAccessTest, PickLists) {
  QStringList list;
  // Hidden 1.0 appears only when the last argument is true, and releases come in ascending order.
  UpdateReleaseList(database(), "Faultbook", list, false);
  EXPECT_EQ(list, (QStringList{"1.5", "2.0"}));
  UpdateReleaseList(database(), "Faultbook", list, true);
  EXPECT_EQ(list, (QStringList{"1.0", "1.5", "2.0"}));
  // The program order is not fixed, so the test sorts the list before comparing.
  UpdateProgramList(database(), "Faultbook", "2.0", list);
  list.sort();
  EXPECT_EQ(list, (QStringList{"bugs.exe", "util.exe"}));
  // Resources come back alphabetical even though Zoe was inserted first.
  UpdateResourceList(database(), list);
  EXPECT_EQ(list, (QStringList{"Adam", "Zoe"}));

  addView("2.0", "Mine", "(any group)", "(any customer)");
  addView("1.5", "Old", "(any group)", "(any customer)");
  // The release is not passed, so the view list is the working context's release: "(none)" at
  // index 0, then Mine at 1. Old, from 1.5, is missing and gives -1.
  EXPECT_EQ(UpdateFilterList(database(), list, "Mine"), 1);
  EXPECT_EQ(list, (QStringList{"(none)", "Mine"}));
  EXPECT_EQ(UpdateFilterList(database(), list, "(none)"), 0);
  EXPECT_EQ(UpdateFilterList(database(), list, "Old"), -1);
}

// In the statement text each apostrophe is doubled, while the routines take the plain names and
// must reach the same rows.
TEST_F(DataAccessTest, NamesWithApostrophesReachTheirRows) {
  database()->execute("INSERT INTO Release (Product, Release, Hidden) VALUES ('O''Neil''s', '2''0', False)");
  database()->execute("INSERT INTO Program (Product, Release, Program) VALUES ('O''Neil''s', '2''0', 'it''s.exe')");
  QStringList list;
  UpdateReleaseList(database(), "O'Neil's", list, false);
  EXPECT_EQ(list, QStringList{"2'0"});
  UpdateProgramList(database(), "O'Neil's", "2'0", list);
  EXPECT_EQ(list, QStringList{"it's.exe"});
  db::Query programs(database(), MakeSQL(database(), ListKind::Program, "O'Neil's", "2'0", "it's.exe", ""));
  programs.open();
  EXPECT_EQ(programs.recordCount(), 1);
}

TEST_F(DataAccessTest, ProgramDescription) {
  db::Table programs(database(), "program.db");
  programs.open();
  // A program with a null description, or with no row at all, gives empty text.
  EXPECT_EQ(ProgramDescription(programs, "Faultbook", "2.0", "bugs.exe"), "The tracker");
  EXPECT_EQ(ProgramDescription(programs, "Faultbook", "2.0", "util.exe"), "");
  EXPECT_EQ(ProgramDescription(programs, "Faultbook", "2.0", "none.exe"), "");
}

TEST_F(DataAccessTest, ReleaseExistsOnTheExactKey) {
  // The product must match exactly, including case.
  EXPECT_TRUE(ReleaseExists(database(), "Faultbook", "1.0"));  // hidden releases exist too
  EXPECT_FALSE(ReleaseExists(database(), "Faultbook", "9.0"));
  EXPECT_FALSE(ReleaseExists(database(), "faultbook", "2.0"));
  EXPECT_TRUE(AnyReleasesExist(database()));
  // With no Release rows left, the check reports none.
  database()->execute("DELETE FROM Release");
  EXPECT_FALSE(AnyReleasesExist(database()));
}

TEST_F(DataAccessTest, ReleaseListsAreTheLinesOfTheRecordsMemos) {
  // StatusList ends with a line break and StatusColor uses a bare newline. Both split into lines
  // without a trailing empty entry, while an empty line in the middle is kept.
  database()->execute("UPDATE Release SET StatusList = 'Open\r\nClosed\r\n', StatusColor = '9\n12' "
                      "WHERE Product = 'Faultbook' AND Release = '2.0'");
  const ReleaseLists lists = ReadReleaseLists(database(), "Faultbook", "2.0");
  EXPECT_EQ(lists.defectStatus, QStringList({"Open", "Closed"}));
  EXPECT_EQ(lists.statusColor, QStringList({"9", "12"}));
  EXPECT_TRUE(lists.severity.isEmpty());
  // An unknown release gives empty lists.
  EXPECT_TRUE(ReadReleaseLists(database(), "Faultbook", "9.9").defectStatus.isEmpty());
  EXPECT_EQ(MemoLines(MemoText({"a", "", "b"})), QStringList({"a", "", "b"}));

  // Each list goes back into its own field.
  ReleaseLists written;
  // Each list gets different content, so two fields written into each other's place would fail the
  // comparison.
  QStringList *each[] = {&written.productStatus, &written.programStatus, &written.defectStatus,
                         &written.nature,        &written.severity,      &written.productColor,
                         &written.programColor,  &written.statusColor,   &written.natureColor,
                         &written.severityColor};
  for (int i = 0; i < int(std::size(each)); ++i)
    *each[i] = {QString::number(i), "x"};
  db::Table releases(database(), "release.db");
  releases.open();
  ASSERT_TRUE(releases.findKey({"Faultbook", "2.0"}));
  releases.edit();
  WriteReleaseLists(releases, written);
  releases.post();
  EXPECT_EQ(ReadReleaseLists(database(), "Faultbook", "2.0"), written);
}

TEST_F(DataAccessTest, DefaultNotificationsAddTheMissingRuleOfEachStatus) {
  // The third status holds an apostrophe.
  database()->execute("UPDATE Release SET StatusList = 'Open\r\nClosed\r\nO''Neil' "
                      "WHERE Product = 'Faultbook' AND Release = '2.0'");
  // bugs.exe already has an inactive Closed rule, with Tester set.
  database()->execute("INSERT INTO Notify (Product, Release, Program, Status, Active, Tester) "
                      "VALUES ('Faultbook', '2.0', 'bugs.exe', 'Closed', False, True)");
  // Each call adds one rule per status of the release for its program, with an empty program
  // meaning the whole release. New rules are Active, not Tester, with empty recipients.
  CreateDefaultNotifications(database(), "Faultbook", "2.0", "bugs.exe");
  CreateDefaultNotifications(database(), "Faultbook", "2.0", "");
  CreateDefaultNotifications(database(), "Faultbook", "7.7", "");  // no such release: no rules

  db::Query rules(database(), "Select * From Notify Order By Program, Status");
  rules.open();
  QStringList seen;
  for (rules.first(); !rules.eof(); rules.next())
    seen << rules.asString("Program") + "/" + rules.asString("Status") + "/" + rules.asString("Active") + "/" +
                rules.asString("Tester") + "/" + rules.asString("Recipients");
  EXPECT_EQ(seen, QStringList({"/Closed/True/False/", "/O'Neil/True/False/", "/Open/True/False/",
                               "bugs.exe/Closed/False/True/",  // an existing rule is left alone
                               "bugs.exe/O'Neil/True/False/", "bugs.exe/Open/True/False/"}));
}

TEST_F(DataAccessTest, SetDateFieldStoresTheTypedDateOrClearsIt) {
  // With today pinned to 2024, the two-digit year 50 is read as 2050.
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats monthFirst("M/d/yy");
  db::Table releases(database(), "release.db");
  releases.open();
  ASSERT_TRUE(releases.findKey({"Faultbook", "2.0"}));
  releases.edit();
  SetDateField(releases, "StartDate", "3/4/50");
  releases.post();
  EXPECT_EQ(releases.asDate("StartDate"), QDate(2050, 3, 4));
  releases.edit();
  // Blank text clears the field to null instead of failing.
  SetDateField(releases, "StartDate", "  ");
  releases.post();
  EXPECT_TRUE(releases.isNull("StartDate"));
  releases.edit();
  // An impossible day throws ConversionError; cancel then drops the edit.
  EXPECT_THROW(SetDateField(releases, "StartDate", "3/44/50"), ConversionError);
  releases.cancel();
}

TEST_F(DataAccessTest, ADateInAStatementComparesAsADate) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats dashes("M-d-yyyy");
  // MakeSQLDate reads text in the user's dash format and returns the form statements use.
  database()->execute("UPDATE Origin SET \"Report Date\" = '" + MakeSQLDate("12-1-2001") + "' WHERE Defect = 1");
  database()->execute("UPDATE Origin SET \"Report Date\" = '" + MakeSQLDate("3-4-2001") + "' WHERE Defect = 4");
  // December 1 is on or after April 1 and March 4 is not, so only defect 1 passes.
  const QString since = defectStatement().section(" Order By", 0, 0) + " and (Origin.\"Report Date\" >= '" +
                        MakeSQLDate("4-1-2001") + "') Order By Defect.Defect";
  EXPECT_EQ(listed(since), (QList<qint64>{1}));
}

TEST_F(DataAccessTest, OpenAndCloseAllTables) {
  // The debug log goes to a temporary folder so its lines can be checked after closing.
  QTemporaryDir logFolder;
  ASSERT_TRUE(OpenDebugLogFile(logFolder.path()));
  MainDataSets sets;
  OpenAllTables(sets, database());
  // The queries open on an empty product and so hold no rows; the resource query holds both
  // resources.
  EXPECT_EQ(sets.ProgramQry->sql(), "Select all * from Program where Product = ''");
  EXPECT_EQ(sets.DefectQry->sql(), "Select all * from Defect where Product=''");
  EXPECT_TRUE(sets.ProgramQry->isEmpty());
  EXPECT_EQ(sets.ResourceQry->recordCount(), 2);
  EXPECT_EQ(sets.AttachTbl->tableName(), "Attach");
  EXPECT_EQ(sets.FilterTbl->tableName(), "Filters");
  const std::vector<db::DataSet *> all{
      sets.ProgramQry.get(), sets.DefectQry.get(), sets.ReleaseQry.get(), sets.ResourceQry.get(),
      sets.ProgramTbl.get(), sets.DefectTbl.get(), sets.OriginTbl.get(), sets.WorkaroundTbl.get(),
      sets.CorrectionTbl.get(), sets.GroupTbl.get(), sets.GroupHdrTbl.get(), sets.CustDefTbl.get(),
      sets.CustomerTbl.get(), sets.CustProdTbl.get(), sets.AttachTbl.get(), sets.ResourceTbl.get(),
      sets.SecurityTbl.get(), sets.UserLockTbl.get(), sets.ReportTbl.get(), sets.NotifyTbl.get(),
      sets.ReleaseTbl.get(), sets.FilterTbl.get(), sets.MessageTbl.get()};
  for (db::DataSet *dataSet : all)
    EXPECT_TRUE(dataSet->isOpen());
  CloseAllTables(sets);
  for (db::DataSet *dataSet : all)
    EXPECT_FALSE(dataSet->isOpen());
  CloseDebugLogFile();
  QFile log(logFolder.filePath(DebugLogFileName));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Exactly three lines are logged, each ending with its message after a bracketed prefix.
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith("] Open Faultbook database files.")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("] Finished opening all tables.")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith("] Close Faultbook database files.")) << lines[2].toStdString();
}

TEST_F(DataAccessTest, EngineErrorsOfAStatementReachTheCaller) {
  db::Query query(database());
  // The engine's error reaches the caller, and the query is left closed.
  EXPECT_THROW(OpenQry(query, "Select Nothing from Nowhere"), db::EngineError);
  EXPECT_FALSE(query.isOpen());
}

TEST_F(DataAccessTest, RefreshCurrentDisplayRebuildsAndReturnsToTheCurrentRows) {
  MainDataSets sets;
  OpenAllTables(sets, database());
  context_.values.program = "bugs.exe";
  context_.values.defect = "4";
  std::vector<bool> freezes;
  // The callback records the freeze flag, so the test can check that the lists are frozen and then
  // released.
  DisplayedLists shown{true, true, [&](bool frozen) { freezes.push_back(frozen); }};

  addDefect(8, "bugs.exe", "Minor", true, true);  // written by another station meanwhile
  // The refresh reopens the lists, picks up defect 8, and returns to program bugs.exe and defect
  // 4.
  RefreshCurrentDisplay(sets, shown);
  EXPECT_EQ(freezes, (std::vector<bool>{true, false}));
  EXPECT_EQ(sets.ProgramQry->recordCount(), 2);
  EXPECT_EQ(sets.ProgramQry->asString("Program"), "bugs.exe");
  // bugs.exe now lists 1, 3, 4, 5 and 8.
  EXPECT_EQ(sets.DefectQry->recordCount(), 5);
  EXPECT_EQ(sets.DefectQry->asInteger("Defect"), 4);

  context_.values.showByRelease = true;
  // Listing by release adds util.exe's defect 7, giving six rows; this call passes an empty
  // callback.
  RefreshCurrentDisplay(sets, {false, true, {}});
  EXPECT_EQ(sets.DefectQry->recordCount(), 6);
  EXPECT_EQ(sets.DefectQry->asInteger("Defect"), 4);
  CloseAllTables(sets);
}

TEST_F(DataAccessTest, ActiveUsersAreTheLocksOnUserLock) {
  database()->execute("INSERT INTO UserLock (UserID) VALUES ('alice')");
  // A row alone is not counted; only a row held in edit counts.
  EXPECT_EQ(GetActiveUserCount(*database()), 0);
  db::Table userLock(database(), "userlock.db");
  userLock.open();
  userLock.edit();
  EXPECT_EQ(GetActiveUserCount(*database()), 1);
  // Cancelling the edit releases the row, and the count returns to 0.
  userLock.cancel();
  EXPECT_EQ(GetActiveUserCount(*database()), 0);
}

}  // namespace
