// The texts of the list statements, character for character.

#include "data/conversion_errors.h"
#include "data/statements.h"
#include "data/view_filter.h"
#include "data/working_context.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The defect statement up to its order, for product P, release R and program G.
const QString DefectStatementBody = QStringLiteral(
    R"(Select Defect.*, Origin."Report Date", Origin.Technician, Correct.Programmer, Correct.Tester, )"
    R"(Correct."Testing Date", Program.Status, SevOrder.SevSort From Defect, Origin, Correct, Program Left Join )"
    R"(SevOrder On ((Defect.Product = SevOrder.Product) and (Defect.Release = SevOrder.Release) and )"
    R"((Defect.Severity = SevOrder.Severity)) )"
    R"(Where  (Product = 'P') and (Release = 'R') and (Program = 'G') And )"
    R"((Defect.Product = Origin.Product) and (Defect.Release = Origin.Release) and )"
    R"((Defect.Program = Origin.Program) and (Defect.Defect = Origin.Defect) and )"
    R"((Defect.Product = Correct.Product) and (Defect.Release = Correct.Release) and )"
    R"((Defect.Program = Correct.Program) and (Defect.Defect = Correct.Defect) and )"
    R"((Defect.Product = Program.Product) and (Defect.Release = Program.Release) and )"
    R"((Defect.Program = Program.Program))");

// An empty release leaves out its clause, so the program list narrows only as far as it is given
// values. Each clause follows "Where" and two spaces, and these expected texts keep those spaces
// exactly.
TEST(MakeSQL, ProgramListOfARelease) {
  FixedWorkingContext context;
  // The first argument is passed as nullptr throughout. With release "R" the statement gets a
  // release clause; the second call, with an empty release, keeps only the product clause.
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Program, "P", "R", "", ""),
            "Select all * from Program Where  (Product = 'P') and (Release = 'R')");
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Program, "P", "", "", ""), "Select all * from Program Where  (Product = 'P')");
}

// Without a column sort, the defect list ends in an order by defect number. Its direction still
// comes from defectSort.ascending, even though no sort field is set.
TEST(MakeSQL, DefectListIsOrderedByDefectNumberWithoutAColumnSort) {
  FixedWorkingContext context;
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", ""), DefectStatementBody + " Order By Defect.Defect ASC ");
  // Only the direction changes here: the same default number order turns from ASC to DESC.
  context.values.defectSort.ascending = false;
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", ""), DefectStatementBody + " Order By Defect.Defect DESC ");
}

// A defect number goes into the statement as a bare integer, for example (Defect = 42), with no
// quotes. For the program list, the defect clause is appended after the program clause and keeps a
// trailing space.
TEST(MakeSQL, OneDefectStandsWithoutQuotes) {
  FixedWorkingContext context;
  const QString sql = MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", "42");
  EXPECT_TRUE(sql.contains("and (Program = 'G') and (Defect = 42)  And (Defect.Product = Origin.Product)")) << sql.toStdString();
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Program, "P", "R", "G", "7"),
            "Select all * from Program Where  (Product = 'P') and (Release = 'R') and (Program = 'G') and (Defect = 7) ");
}

// Each input is rejected because it is not a plain number: a clause with extra words, a decimal, a
// negative and a letter. MakeSQL throws ConversionError instead of returning a statement. If it
// returns at all, ADD_FAILURE reports the input that was let through.
TEST(MakeSQL, ADefectNumberThatIsNoNumberIsRefused) {
  FixedWorkingContext context;
  for (const char *defect : {"1 or 1=1", "9.5", "-3", "x"}) {
    try {
      MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", defect);
      ADD_FAILURE() << defect;
    } catch (const ConversionError &error) {
      EXPECT_EQ(error.text(), QStringLiteral("\"%1\" is not a valid defect number.").arg(defect));
    }
  }
}

// A column sort replaces the default number order. Its field text is used as given, followed by
// ASC or DESC.
TEST(MakeSQL, ColumnSortOrdersTheList) {
  FixedWorkingContext context;
  context.values.defectSort = {R"(Defect."Summary")", false};
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", ""), DefectStatementBody + R"( Order By Defect."Summary" DESC )");
  // The severity column orders by the severity's position in the release's list.
  context.values.defectSort = {R"(Defect."Severity")", true};
  // A severity the list lacks comes after the known ones.
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Defect, "P", "R", "G", ""),
            DefectStatementBody + " Order By SevOrder.SevSort Is Null, SevOrder.SevSort ASC ");
  // The program list has an order only with a program column sort.
  context.values.programSort = {R"(Program."Status")", true};
  // programSort only affects the program list. Before it was set here, the same call would have
  // ended with no Order By.
  EXPECT_EQ(MakeSQL(nullptr, ListKind::Program, "P", "R", "", ""),
            R"(Select all * from Program Where  (Product = 'P') and (Release = 'R') Order By Program."Status" ASC )");
}

TEST(MakeSQL, ApostrophesAreDoubledInEveryStatement) {
  FixedWorkingContext context({.product = "O'Neil's", .release = "2'0"});
  const QString product = "O'Neil's", release = "2'0";
  const struct {
    const char *name;
    QString sql;
    QString expected;
  } cases[] = {
      {"program list", MakeSQL(nullptr, ListKind::Program, product, release, "it's", ""),
       "(Product = 'O''Neil''s') and (Release = '2''0') and (Program = 'it''s')"},
      {"defect list", MakeSQL(nullptr, ListKind::Defect, product, release, "it's", ""),
       "(Product = 'O''Neil''s') and (Release = '2''0') and (Program = 'it''s')"},
      {"releases", ReleaseListSQL(product, true), "Product = 'O''Neil''s'"},
      {"programs", ProgramListSQL(product, release), "Product in ('O''Neil''s') and Release in ('2''0')"},
      {"views", FilterListSQL(), "Product in ('O''Neil''s') and Release in ('2''0')"},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(c.sql.contains(c.expected)) << c.name << ": " << c.sql.toStdString();
    // Every delimiter and every doubled apostrophe adds quotes in pairs, so the count must be
    // even. For example, 'O''Neil''s' holds 1+2+2+1 = 6 quotes. A single quote left undoubled
    // would make the count odd.
    EXPECT_EQ(c.sql.count('\'') % 2, 0) << c.name;
  }
}

// Each single quote becomes two, including quotes that are already doubled: '' becomes ''''.
// Double quotes pass through unchanged, and an empty string stays empty.
TEST(FixQuote, DoublesEverySingleQuote) {
  EXPECT_EQ(FixQuote("it's ''here''"), "it''s ''''here''''");
  EXPECT_EQ(FixQuote("plain \"double\""), "plain \"double\"");
  EXPECT_EQ(FixQuote(""), "");
}

// Any existing Order By is removed, whatever its case, spacing or number of fields, and one "Order
// By field ASC|DESC " is appended. Surrounding whitespace is trimmed first. For example, "  Select
// * from Program  " becomes "Select * from Program Order By …". The double space before ORDER BY
// in the second case also collapses to one.
TEST(UpdateOrderByClause, ReplacesTheOrderThatIsThere) {
  const struct {
    QString statement, field;
    bool ascending;
    QString expected;
  } cases[] = {
      // A view's own sort gives way to a column sort.
      {"Select all * from Defect where x = 1 Order By Defect", R"(Defect."Status")", true,
       R"(Select all * from Defect where x = 1 Order By Defect."Status" ASC )"},
      {"Select * from Defect  ORDER BY  Priority  Desc , Status", "Defect.Defect", false,
       "Select * from Defect Order By Defect.Defect DESC "},
      {"  Select * from Program  ", R"(Program."Status")", true, R"(Select * from Program Order By Program."Status" ASC )"},
      {"Select * from Defect Order By x", R"(Defect."Severity")", false,
       "Select * from Defect Order By SevOrder.SevSort Is Null, SevOrder.SevSort DESC "},
      // Words inside quotes are no order.
      {"Select * from Program where Release = 'Order By Phone' and Product = 'It''s order by'", "Program.Program", true,
       "Select * from Program where Release = 'Order By Phone' and Product = 'It''s order by' Order By Program.Program ASC "},
      {R"(Select "order by" from T Order By A)", "B", true, R"(Select "order by" from T Order By B ASC )"},
  };
  // The "Severity" field is rewritten to the SevOrder null-last pair, as in MakeSQL. Text inside
  // single or double quotes is never taken as an existing order.
  for (const auto &c : cases)
    EXPECT_EQ(UpdateOrderByClause(c.statement, c.field, c.ascending), c.expected) << c.statement.toStdString();
}

// The release's text includes the words "Order By". It must stay inside its quoted clause, and the
// real order must still follow the last join condition.
TEST(MakeSQL, AReleaseNamedLikeAnOrderKeepsItsName) {
  FixedWorkingContext context;
  const QString sql = MakeSQL(nullptr, ListKind::Defect, "P", "Order By Mail", "", "");
  EXPECT_TRUE(sql.contains("(Release = 'Order By Mail')"));
  EXPECT_TRUE(sql.endsWith("(Defect.Program = Program.Program) Order By Defect.Defect ASC ")) << sql.toStdString();
}

// Each known name maps to a fragment ending in a comma, and the descending form adds " Desc"
// before it. "Program" and "Defect Number" have no leading space, while the others do. Unknown or
// empty names give an empty string, so no stray comma is added.
TEST(AddSortFieldSQL, MapsTheViewEditorsSortNames) {
  const struct {
    const char *name;
    const char *ascending;
    const char *descending;
  } cases[] = {
      {"(none)", "", ""},
      {"Program", "Program  ,", "Program  Desc ,"},
      {"Defect Number", "Defect  ,", "Defect  Desc ,"},
      {"Status", " Status  ,", " Status  Desc ,"},
      {"Nature", " Nature  ,", " Nature  Desc ,"},
      {"Severity", " SevOrder.SevSort Is Null, SevOrder.SevSort  ,", " SevOrder.SevSort Is Null, SevOrder.SevSort  Desc ,"},
      {"Priority", " Priority  ,", " Priority  Desc ,"},
      {"Assigned To", " AssignedTo  ,", " AssignedTo  Desc ,"},
      {"Programmer", " Correct.Programmer  ,", " Correct.Programmer  Desc ,"},
      {"Tester", " Correct.Tester  ,", " Correct.Tester  Desc ,"},
      {"Date Reported", R"( Origin."Report Date"  ,)", R"( Origin."Report Date"  Desc ,)"},
      {"Fixed Date", R"( Defect."ActCompDate"  ,)", R"( Defect."ActCompDate"  Desc ,)"},
      {"Tested Date", R"( Correct."Testing Date"  ,)", R"( Correct."Testing Date"  Desc ,)"},
      // A stored name no editor offers (an empty field) adds nothing rather than a lone comma.
      {"", "", ""},
      {"Summary", "", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(AddSortFieldSQL(c.name, false), c.ascending) << c.name;
    EXPECT_EQ(AddSortFieldSQL(c.name, true), c.descending) << c.name;
  }
}

// The criteria a view adds, character for character. The defaults of a new record add
// only the priority range.
TEST(ViewCriteriaSQL, EachCriterionAddsItsClause) {
  // These are the default priority bounds. Every defect-list case includes them unless it changes
  // the range itself.
  const QString priorities = " and (Priority >= 1) and (Priority <= 999)";
  // The date feeds the overdue clause as '3/4/2024', and 500 is the defect-number limit used by
  // HideAboveMinimum, as in (Defect < 500).
  const ViewClauseInputs inputs{QDate(2024, 3, 4), 500};
  const struct {
    const char *name;
    std::function<void(ViewFilter &)> change;
    QString defectClauses;
    QString programClauses;
  } cases[] = {
      {"defaults", [](ViewFilter &) {}, priorities, ""},
      {"program statuses",
       [](ViewFilter &f) { f.programStatus = {{"Active", "Beta's"}, {"Retired"}}; },
       " and Program.Status  in ('Active','Beta''s')" + priorities, " and Program.Status  in ('Active','Beta''s')"},
      {"every program status chosen", [](ViewFilter &f) { f.programStatus = {{"Active", "Retired"}, {}}; },
       priorities, ""},
      {"statuses, natures, severities",
       [](ViewFilter &f) {
         // In each pair, a clause lists the first set only when the second set is non-empty. The
         // program-status case with an empty second set adds nothing.
         f.defectStatus = {{"Open"}, {"Closed"}};
         f.nature = {{"Bug", "Crash"}, {"Wish"}};
         f.severity = {{"Critical"}, {"Minor"}};
       },
       " and Defect.Status  in ('Open') and Nature  in ('Bug','Crash') and Severity  in ('Critical')" + priorities,
       ""},
      {"priority range", [](ViewFilter &f) { f.minPriority = 3, f.maxPriority = 40; },
       " and (Priority >= 3) and (Priority <= 40)", ""},
      {"people",
       [](ViewFilter &f) {
         // "(no one)" becomes IS NULL and "(anyone)" adds no clause. Names are quoted with
         // apostrophes doubled, as in 'O''Hara'.
         f.assignedTo = "(no one)";
         f.reportedBy = "O'Hara";
         f.fixedBy = "(anyone)";
         f.testedBy = "(no one)";
       },
       priorities + " and (AssignedTo IS NULL) and (Origin.Technician = 'O''Hara') and (Correct.Tester IS NULL)", ""},
      {"group and customer",
       [](ViewFilter &f) {
         // The group and customer names are quoted the same way, with their apostrophes doubled.
         f.groupName = "Ship's list";
         f.customerName = "Acme";
       },
       priorities + " and (Groups.GroupName = 'Ship''s list') and (CustDef.Customer = 'Acme')", ""},
      {"date ranges, one of them one-ended",
       [](ViewFilter &f) {
         // Dates are written as month/day/year without zero padding. A range with an invalid QDate
         // at either end adds no clause at all, so fixed and tested add nothing here.
         f.reported = {QDate(2001, 3, 4), QDate(2001, 12, 31)};
         f.fixed = {QDate(2002, 1, 1), QDate()};
         f.tested = {QDate(), QDate(2003, 5, 6)};
       },
       priorities + R"( and (Origin."Report Date" >= '3/4/2001') and (Origin."Report Date" <= '12/31/2001'))", ""},
      {"fix and test dates",
       [](ViewFilter &f) {
         // When both ends are valid, each range adds a >= clause and a <= clause. A single-day
         // range, as for tested here, still gives both.
         f.fixed = {QDate(2002, 1, 1), QDate(2002, 2, 1)};
         f.tested = {QDate(2003, 5, 6), QDate(2003, 5, 6)};
       },
       priorities + R"( and (Defect."ActCompDate" >= '1/1/2002') and (Defect."ActCompDate" <= '2/1/2002'))" +
           R"( and (Correct."Testing Date" >= '5/6/2003') and (Correct."Testing Date" <= '5/6/2003'))",
       ""},
      {"overdue", [](ViewFilter &f) { f.onlyOverDue = true; },
       priorities + " and (EstCompDate < '3/4/2024')  and (ActCompDate IS NULL) ", ""},
      {"summary", [](ViewFilter &f) { f.summaryText = "  can't print "; },
       priorities + " and (UPPER(Summary) Like '%CAN''T PRINT%') ", ""},
      {"hide submitted", [](ViewFilter &f) { f.submitted = SubmittedChoice::Hide; },
       priorities + " and (Submitted = False) ", ""},
      {"only submitted", [](ViewFilter &f) { f.submitted = SubmittedChoice::OnlySubmitted; },
       priorities + " and (Submitted = True) ", ""},
      {"hide submitted above the minimum", [](ViewFilter &f) { f.submitted = SubmittedChoice::HideAboveMinimum; },
       priorities + " and ((Submitted = False) or ((Submitted = True) and (Defect < 500))) ", ""},
  };
  // Each case starts from a default ViewFilter. The program list only gets program-status clauses;
  // the priority range and the defect criteria apply to the defect list alone.
  for (const auto &c : cases) {
    ViewFilter filter;
    c.change(filter);
    EXPECT_EQ(ViewCriteriaSQL(filter, ListKind::Defect, inputs), c.defectClauses) << c.name;
    EXPECT_EQ(ViewCriteriaSQL(filter, ListKind::Program, inputs), c.programClauses) << c.name;
  }
}

// The AddSortFieldSQL fragments are joined and the final comma is dropped. For example, "Program
// ," and "Defect  Desc ," give " Order By Program  ,Defect  Desc ". With no usable field, the
// order falls back to " Order By Defect".
TEST(ViewSortSQL, OrdersByTheViewsFields) {
  const struct {
    std::array<ViewSortField, 3> sort;
    QString expected;
  } cases[] = {
      {{}, " Order By Defect"},
      {{{{"Severity", true}, {"(none)", false}, {"Date Reported", false}}},
       R"( Order By  SevOrder.SevSort Is Null, SevOrder.SevSort  Desc , Origin."Report Date"  )"},
      {{{{"(none)", false}, {"Program", false}, {"Defect Number", true}}}, " Order By Program  ,Defect  Desc "},
      // Names no editor offers are ignored; with nothing left the list is in number order.
      {{{{"Summary", false}, {"", true}, {"(none)", false}}}, " Order By Defect"},
      {{{{"Summary", false}, {"Priority", false}, {"(none)", false}}}, " Order By  Priority  "},
  };
  for (const auto &c : cases) {
    ViewFilter filter;
    filter.sort = c.sort;
    EXPECT_EQ(ViewSortSQL(filter), c.expected) << c.expected.toStdString();
  }
}

// The second argument of ReleaseListSQL decides whether hidden releases are included: false adds
// "Hidden = FALSE" and true leaves it out.
TEST(PickListStatements, AreTheFixedTexts) {
  // FilterListSQL reads product and release from this context, not from arguments.
  FixedWorkingContext context({.product = "P", .release = "R"});
  EXPECT_EQ(ReleaseListSQL("P", false), "Select Release from Release where Product = 'P' And Hidden = FALSE  Order By Release");
  EXPECT_EQ(ReleaseListSQL("P", true), "Select Release from Release where Product = 'P' Order By Release");
  EXPECT_EQ(ProgramListSQL("P", "R"), "Select Program from Program where Product in ('P') and Release in ('R')");
  EXPECT_EQ(FilterListSQL(), R"(Select Filters."Filter Name" from Filters where Product in ('P') and Release in ('R'))");
  EXPECT_EQ(ResourceListSQL(), "Select ResourceName from Resource Order By ResourceName");
}

}  // namespace
