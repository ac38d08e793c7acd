/*
 * Builds the shared test data and the gtest fixture that the listing report tests derive from.
 * FillReportFixture writes every record through InsertRecord into the temporary directory's
 * database. The ReportFixture constructor fills that database, then points its ReportRun at the
 * same database with the default selections and gives the printer a fixed clock, so each test
 * starts from identical data. TextOf and ReportText both print through the one printer into out's
 * "report.txt" and read that file back, and Golden supplies the text they are compared with.
 */
#pragma once
// One small data directory every listing report is checked on: product "Acme's Tools" with
// release "1.0" (three programs, eight defects with their pages, history, a customer and a
// group) and an empty release "2.0", a fixed clock and fixed date and time formats.

#include "data/dates.h"
#include "reports/listing_printer.h"
#include "reports/listing_reports.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"
#include "tests/support/temp_data_directory.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report_fixture {

// The apostrophe means any SQL built from this name must double it, as the query in SetCurrentView
// does with 'Acme''s Tools'.
inline const QString Product = QStringLiteral("Acme's Tools");
inline const QString Release = QStringLiteral("1.0");
// This release gets only a Release record; no program, defect, customer link or group is written
// for it.
inline const QString EmptyRelease = QStringLiteral("2.0");

// The printer reads the time through this function instead of the system clock, so printed dates
// and times match the golden files on every run.
inline QDateTime FixedClock() { return QDateTime(QDate(2026, 3, 4), QTime(14, 5)); }

// Each line gets a trailing CRLF, the last one included; {"Bug", "Feature"} gives
// "Bug\r\nFeature\r\n", and an empty list gives an empty string.
inline QString Lines(std::initializer_list<const char *> lines) {
  QString memo;
  for (const char *line : lines) memo += QString::fromUtf8(line) + QStringLiteral("\r\n");
  return memo;
}

// Both releases get the same notes, dates, responsibles and value lists; only the release name,
// the description and ProdStatus differ.
inline void InsertRelease(const std::shared_ptr<db::Database> &database, const QString &release,
                          const char *description, const char *status) {
  InsertRecord(database, "Release",
               {{"Product", Product},
                {"Release", release},
                {"Description", description},
                {"Notes", "Ships to every customer"},
                {"ProdStatus", status},
                {"StartDate", QDate(2026, 1, 5)},
                {"DeliveryDate", QDate(2026, 6, 30)},
                {"Responsible1", "Ann Lee"},
                {"Responsible2", "Bob Ray"},
                {"ProductList", Lines({"Planned", "Released"})},
                {"StatusList", Lines({"Open", "Assigned", "Fixed", "Closed"})},
                {"SeverityList", Lines({"Critical", "Major", "Minor"})},
                {"NatureList", Lines({"Bug", "Feature"})},
                {"ProgStatusList", Lines({"Active", "Retired"})}});
}

// One row of Defects; FillReportFixture turns each row into a Defect record, an Origin record and,
// when estProg is not negative, a Correct record.
struct FixtureDefect {
  const char *program;
  qint64 number;
  const char *status;
  const char *severity;
  const char *nature;
  int priority;
  const char *error;
  const char *summary;
  const char *assignedTo;
  // Only estProg is tested, so the other three hours are ignored when it is negative; those rows
  // hold 0 there.
  double estProg, actProg, estTest, actTest;  // negative: no correction record
};

// The numbers 1 to 8 are unique across programs. Defect 2's summary is long enough to be cut
// short, defect 3's holds a line break, and defect 4's holds markup and an ampersand. Defects 7
// and 8 belong to the Retired program.
inline const FixtureDefect Defects[] = {
    {"Editor", 1, "Open", "Critical", "Bug", 1, "E100", "Crash when saving a file named O'Brien.txt", "Ann Lee", 8, 2, 4, 1},
    {"Editor", 2, "Fixed", "Major", "Bug", 3, "E200",
     "Undo loses the last word typed after a paste from another window, and the cursor jumps to the start of the "
     "document so the user has to scroll back by hand",
     "Bob Ray", 2, 5, 1, 1},
    {"Editor", 3, "Closed", "Minor", "Feature", 5, "", "Line one of the summary\nLine two after a break", "Ann Lee", -1, 0, 0, 0},
    {"Loader", 4, "Open", "Major", "Bug", 2, "L1", "Loader hangs on <script>alert('x')</script> & more", "Cy Dunn", 10, 4, 6, 0},
    {"Loader", 5, "Assigned", "Critical", "Bug", 1, "L2", "Loader fails on empty input", "Cy Dunn", -1, 0, 0, 0},
    {"Loader", 6, "Fixed", "Minor", "Feature", 7, "L3", "Add a progress bar", "Bob Ray", 3, 3, 2, 2},
    {"Sam's Util", 7, "Open", "Minor", "Bug", 4, "S1", "Retired program's defect", "Ann Lee", -1, 0, 0, 0},
    {"Sam's Util", 8, "Closed", "Major", "Bug", 9, "S2", "Old defect kept for the record", "Bob Ray", -1, 0, 0, 0},
};

// Fills the directory: release "1.0" with its programs, defects, pages, customer, group and
// history; release "2.0" with no programs.
inline void FillReportFixture(const std::shared_ptr<db::Database> &database) {
  InsertRelease(database, Release, "First release", "Released");
  InsertRelease(database, EmptyRelease, "Second release", "Planned");
  // Sam's Util is the only Retired program, so choosing the program status "Active" leaves Editor
  // and Loader.
  const std::tuple<const char *, const char *, const char *, int> programs[] = {
      {"Editor", "Text editor", "Active", 120400},
      {"Loader", "Data loader", "Active", 88000},
      {"Sam's Util", "Sam's utilities", "Retired", 1024},
  };
  for (const auto &[name, description, status, size] : programs)
    InsertRecord(database, "Program",
                 {{"Product", Product},
                  {"Release", Release},
                  {"Program", name},
                  {"Description", description},
                  {"Status", status},
                  {"EXE Date", QDate(2026, 2, 1)},
                  {"EXE Time", QTime(9, 30)},
                  {"EXE Size", size}});
  // Every record below is keyed by Product, Release, Program and Defect, so each defect's rows
  // line up across the tables.
  for (const FixtureDefect &d : Defects) {
    InsertRecord(database, "Defect",
                 {{"Product", Product},
                  {"Release", Release},
                  {"Program", d.program},
                  {"Defect", d.number},
                  {"Status", d.status},
                  {"Severity", d.severity},
                  {"Nature", d.nature},
                  {"Priority", d.priority},
                  {"Error", d.error},
                  {"Summary", QString::fromUtf8(d.summary)},
                  {"AssignedTo", d.assignedTo},
                  {"AssignedDate", QDate(2026, 2, 10)},
                  {"EstCompDate", QDate(2026, 3, 1)},
                  {"EXE Date", QDate(2026, 2, 1)},
                  {"EXE Time", QTime(9, 30)},
                  {"EXE Size", 4096}});
    // Original Release is "1.0" for defects 1 to 6 and "0.9" for 7 and 8. The notes name their
    // defect; for example, defect 3 gets "Seen by the customer on defect 3."
    InsertRecord(database, "Origin",
                 {{"Product", Product},
                  {"Release", Release},
                  {"Program", d.program},
                  {"Defect", d.number},
                  {"Original Release", d.number <= 6 ? "1.0" : "0.9"},
                  {"Technician", "Tess Hill"},
                  {"Report Date", QDate(2026, 2, 2)},
                  {"Hardware", "PC"},
                  {"Operating System", "Linux"},
                  {"Network", true},
                  {"Network Type", "Ethernet"},
                  {"Notes", QStringLiteral("Seen by the customer on defect %1.").arg(d.number)},
                  {"Environment Notes", "Office network"}});
    // Defects 1, 2, 4 and 6 get a Correct record; 3, 5, 7 and 8 carry -1 and get none.
    if (d.estProg >= 0)
      InsertRecord(database, "Correct",
                   {{"Product", Product},
                    {"Release", Release},
                    {"Program", d.program},
                    {"Defect", d.number},
                    {"Programmer", "Pat Kim"},
                    {"Tester", "Tess Hill"},
                    {"Testing Date", QDate(2026, 3, 2)},
                    {"Programmer Notes", "Fixed the cause."},
                    {"Tester Notes", "Checked."},
                    {"EstProgHrs", d.estProg},
                    {"ActProgHrs", d.actProg},
                    {"EstTestHrs", d.estTest},
                    {"ActTestHrs", d.actTest}});
  }
  // Editor defect 1 is the only defect with a workaround.
  InsertRecord(database, "Workarnd",
               {{"Product", Product}, {"Release", Release}, {"Program", "Editor"}, {"Defect", qint64(1)},
                {"Technician", "Tess Hill"}, {"Notes", "Save under another name."}});
  // The single customer here is linked to Editor 1 and Loader 4 below; tests that need more
  // customers insert their own.
  InsertRecord(database, "Customer",
               {{"Customer", "Zed's Diner"}, {"Contact", "Zed Moe"}, {"Phone", "555-0101"}});
  for (const auto &[program, defect] : {std::pair{"Editor", 1}, std::pair{"Loader", 4}})
    InsertRecord(database, "CustDef",
                 {{"Product", Product}, {"Release", Release}, {"Program", program}, {"Defect", qint64(defect)},
                  {"Customer", "Zed's Diner"}});
  // The group "Crash fixes" holds Editor 1 and Loader 5.
  InsertRecord(database, "GroupHdr", {{"Product", Product}, {"Release", Release}, {"GroupName", "Crash fixes"}});
  for (const auto &[program, defect] : {std::pair{"Editor", 1}, std::pair{"Loader", 5}})
    InsertRecord(database, "Groups",
                 {{"Product", Product}, {"Release", Release}, {"Program", program}, {"Defect", qint64(defect)},
                  {"GroupName", "Crash fixes"}});
  // Defect 1: created, then one save that changed three fields.
  struct Change {
    const char *transaction;
    QDateTime time;
    const char *field, *type, *from, *to;
  };
  // The three T2 rows share one transaction id and time, which is what marks them as one save; the
  // creation row leaves field, from and to empty.
  const Change changes[] = {
      {"T1", QDateTime(QDate(2026, 2, 2), QTime(10, 0)), "", "created", "", ""},
      {"T2", QDateTime(QDate(2026, 2, 10), QTime(11, 15)), "Status", "changed", "New", "Open"},
      {"T2", QDateTime(QDate(2026, 2, 10), QTime(11, 15)), "AssignedTo", "changed", "", "Ann Lee"},
      {"T2", QDateTime(QDate(2026, 2, 10), QTime(11, 15)), "Priority", "changed", "3", "1"},
  };
  // Each row is written for Editor defect 1 under the same user.
  for (const Change &c : changes)
    InsertRecord(database, "DefChgs",
                 {{"Product", Product}, {"Release", Release}, {"Program", "Editor"}, {"Defect", qint64(1)},
                  {"TransactionID", c.transaction}, {"UpdateTime", c.time}, {"FieldChanged", c.field},
                  {"ChangeType", c.type}, {"OriginalValue", c.from}, {"CurrentValue", c.to},
                  {"UserID", "Ann Lee"}});
}

// The expected text of report `code` over the fixture: golden/<code>.txt (or .htm).
inline std::string Golden(int code, const char *extension = "txt") {
  // The name is built from the code and the extension: code 14 reads "14.txt" under
  // REPORT_GOLDEN_DIR, and Golden(14, "htm") reads "14.htm". A missing file is a non-fatal
  // failure, so the test goes on to the comparison.
  QFile file(QStringLiteral(REPORT_GOLDEN_DIR "/%1.%2").arg(code).arg(QLatin1String(extension)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return file.readAll().toStdString();
}

// A filled directory, the run over release "1.0" with everything chosen, and a printer on
// the fixed clock.
class ReportFixture : public ::testing::Test {
protected:
  // Members are built before the body runs, so formats_ already holds these formats when the data
  // is filled and any report is printed.
  ReportFixture() : formats_(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm AP")) {
    // The database is filled before run is given it and before SetReportDefaultSelections is
    // called with it, so the defaults are computed over the filled data.
    FillReportFixture(data.database());
    run.database = data.database();
    run.product = Product;
    run.release = Release;
    run.program = QStringLiteral("Editor");
    // The default defect list is Editor 1; the listing test resets it per report and replaces it
    // for the codes that need marked defects.
    run.defects = {{QStringLiteral("Editor"), 1}};
    run.selections = SetReportDefaultSelections(run.database, Product, Release);
    printer.SetClock(FixedClock);
  }

  // Runs `draw` as report `code` into a text file (HTML when asked) and returns the file.
  template <typename Draw>
  std::string TextOf(int code, Draw draw, bool html = false) {
    // TextOf and ReportText share this file, so a second call in one test overwrites the first
    // call's output.
    const QString path = out.filePath(QStringLiteral("report.txt"));
    // HTML mode is set on every call, so a call without html after one with it writes plain text
    // again.
    printer.SetHtmlMode(html);
    EXPECT_TRUE(printer.PrinterFileOpen(path));
    // Only the report's opening comes from its catalogue entry; the body is whatever `draw`
    // prints, unlike ReportText, which hands the whole report to RunListingReport.
    OpenListingReport(*FindBuiltInReport(code), printer);
    draw();
    // Closing is checked with the printer's error text, so a failed write names its cause in the
    // test output.
    EXPECT_TRUE(printer.PrinterFileClose()) << printer.ErrorText().toStdString();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }

  // The open defects of release 1.0 in the columns Defect, Status, a hidden Severity and
  // Summary, as the defect list would hand them over.
  void SetCurrentView() {
    // This picks defects 1, 4 and 7, the only Open ones among Defects, in number order.
    run.defectListSql = QStringLiteral("Select * From Defect Where Product = 'Acme''s Tools' and Release = '1.0' "
                                       "and Status = 'Open' Order By Defect");
    // Severity is the column given 0, the hidden one.
    run.viewColumns = {{"Defect", "Defect", 150}, {"Status", "Status", 300}, {"Severity", "Severity", 0},
                       {"Summary", "Summary", 600}};
  }

  // Runs report `code` by its code, as the menu and the tool do, into a text file.
  std::string ReportText(int code, bool html = false) {
    // The same file and HTML handling as TextOf, but the run's selections, defects and view decide
    // what is printed.
    const QString path = out.filePath(QStringLiteral("report.txt"));
    printer.SetHtmlMode(html);
    EXPECT_TRUE(printer.PrinterFileOpen(path));
    RunListingReport(*FindBuiltInReport(code), run, printer);
    EXPECT_TRUE(printer.PrinterFileClose()) << printer.ErrorText().toStdString();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }

  // data owns the database that run and the fixture's records use; out is a separate temporary
  // directory that holds only printed files.
  TempDataDirectory data;
  ReportRun run;
  TListingPrinter printer;
  QTemporaryDir out;

private:
  FixedUserFormats formats_;
};

}  // namespace report_fixture
