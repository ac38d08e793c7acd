/*
 * Prints built-in reports 14 and 24 for each defect a report run lists. Report 14 prints the
 * selected pages of one defect, and report 24 prints its history of changes. The pages read their
 * records through KeyedRecord, keyed by product, release, program and defect number, so a missing
 * record prints its labels with empty values. DefectPages reads the Defect record once per defect
 * and hands it to every page; the other records are read again by each page that needs them.
 */
#include "reports/defect_reports.h"

#include "base/call_trace.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/statements.h"
#include "reports/listing_printer.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"

#include <stdexcept>

namespace {

// This is the right edge of memo text on the defect pages; the history report's memos use 2200
// instead.
constexpr int kMemoRight = 2100;

// One record of a table keyed by the release and below, read-only; empty values when the
// record does not exist, so a page of a defect without that record still prints its labels.
class KeyedRecord {
public:
  // Each KeyedRecord opens its own read-only copy of the table and looks up the key, which is
  // given in the order product, release, program, defect (or fewer fields for Program). So two
  // pages that read Origin open it twice.
  KeyedRecord(const ReportRun &run, const char *table, const QVariantList &key)
      : table_(run.database, QLatin1String(table)) {
    table_.setReadOnly(true);
    table_.open();
    found_ = table_.findKey(key);
  }
  bool found() const { return found_; }
  // Every field is read as a string. A missing record gives an empty text for any field name.
  QString operator[](const char *field) const {
    return found_ ? table_.asString(QLatin1String(field)) : QString();
  }

private:
  db::Table table_;
  bool found_ = false;
};

// The defect whose pages are printed, with its Defect record read once for every page.
struct DefectPages {
  const ReportRun &run;
  QString program;
  qint64 number;
  KeyedRecord defect;

  // The Defect record is looked up here, before any page; PrintDefect prints nothing for the
  // defect when it is not found. The run is held by reference, so a DefectPages must not outlive
  // it.
  DefectPages(const ReportRun &run, const QString &program, qint64 number)
      : run(run), program(program), number(number),
        defect(run, "Defect", {run.product, run.release, program, number}) {}

  // Each call opens and searches the table anew; nothing is cached between pages.
  KeyedRecord record(const char *table) const { return KeyedRecord(run, table, {run.product, run.release, program, number}); }
  // "... where Product in ('P') and Release in ('R') and Program in ('G') and Defect in (D)"
  QString rowsOf(const char *table) const {
    return QStringLiteral("Select all * from ") + QLatin1String(table) +
           DefectCondition({run.product, run.release, program, number});
  }
};

// The title is bold, size 10, at 25, and ends its own line.
void PrintTitle(TListingPrinter &printer, const char *title) {
  printer.PrintText(25, TListingPrinter::Bold, 10, QLatin1String(title));
  printer.PrinterNewLine();
}

// Neither helper ends the line for the pair, so a left pair at 50 and a right one at 1400 can
// share a line, as on the information page.
void PrintPair(TListingPrinter &printer, int labelX, const char *label, int valueX, const QString &value) {
  printer.PrintText(labelX, QLatin1String(label));
  printer.PrintFollowing(valueX, value);
}

// Label and value on a line of their own.
void PrintLine(TListingPrinter &printer, int labelX, const char *label, int valueX, const QString &value) {
  PrintPair(printer, labelX, label, valueX, value);
  printer.PrinterNewLine();
}

void PrintNotes(TListingPrinter &printer, const QString &notes) {
  printer.PrintText(50, QStringLiteral("Notes:"));
  printer.PrinterNewLine();
  printer.PrintMemo(100, kMemoRight, notes);
}

// False, printing nothing, when the defect's program does not exist.
bool PrintDefectInfoPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectInfoPage");
  const KeyedRecord program(d.run, "Program", {d.run.product, d.run.release, d.program});
  if (!program.found()) return false;
  const KeyedRecord &defect = d.defect;
  PrintTitle(printer, "DEFECT INFORMATION");
  PrintPair(printer, 50, "Product:", 300, defect["Product"]);
  PrintLine(printer, 1400, "Status:", 1650, defect["Status"]);
  PrintPair(printer, 50, "Release:", 300, defect["Release"]);
  PrintLine(printer, 1400, "Nature:", 1650, defect["Nature"]);
  PrintPair(printer, 50, "Program:", 300, defect["Program"]);
  // The program's description goes on the same line as the program, at 600, before the severity
  // pair ends that line.
  printer.PrintText(600, program["Description"]);
  PrintLine(printer, 1400, "Severity:", 1650, defect["Severity"]);
  PrintLine(printer, 50, "Defect:", 300, defect["Defect"]);
  printer.PrinterNewLine();
  PrintLine(printer, 50, "Priority:", 300, defect["Priority"]);
  PrintLine(printer, 50, "Error:", 300, defect["Error"]);
  printer.PrintText(50, QStringLiteral("Summary:"));
  printer.PrintMemo(300, kMemoRight, defect["Summary"]);
  printer.PrinterNewLine();
  printer.PrintText(50, QStringLiteral("File Information:"));
  printer.PrinterNewLine();
  PrintPair(printer, 75, "Date:", 225, defect["EXE Date"]);
  PrintLine(printer, 1400, "Assigned To:", 1850, defect["AssignedTo"]);
  PrintPair(printer, 75, "Time:", 225, defect["EXE Time"]);
  PrintLine(printer, 1400, "Assigned Date:", 1850, defect["AssignedDate"]);
  PrintPair(printer, 75, "Size:", 225, defect["EXE Size"]);
  PrintLine(printer, 1400, "Est. Completion Date:", 1850, defect["EstCompDate"]);
  db::Query groups(d.run.database, d.rowsOf("Groups"));
  groups.open();
  // The Groups heading prints only when the defect has at least one group row; each group name
  // takes a line of its own.
  if (!groups.isEmpty()) {
    printer.PrintText(50, QStringLiteral("Groups:"));
    printer.PrinterNewLine();
    for (groups.first(); !groups.eof(); groups.next()) {
      printer.PrintText(75, groups.asString(QStringLiteral("GroupName")));
      printer.PrinterNewLine();
    }
  }
  return true;
}

// The file date, time and size a page's record holds, then a blank line.
void PrintFileInformation(TListingPrinter &printer, const KeyedRecord &record) {
  PrintLine(printer, 50, "File Date:", 400, record["EXE Date"]);
  PrintLine(printer, 50, "File Time:", 400, record["EXE Time"]);
  PrintLine(printer, 50, "File Size:", 400, record["EXE Size"]);
  printer.PrinterNewLine();
}

bool PrintDefectOriginPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectOriginPage");
  PrintTitle(printer, "DEFECT ORIGIN");
  // The CustDef rows name the customers who reported the defect. The Customer table is opened once
  // for all of them and searched per name.
  db::Query customers(d.run.database, d.rowsOf("CustDef"));
  customers.open();
  if (!customers.isEmpty()) {
    printer.PrintText(50, QStringLiteral("Reported By:"));
    printer.PrinterNewLine();
    db::Table customer(d.run.database, QStringLiteral("Customer"));
    customer.setReadOnly(true);
    customer.open();
    for (customers.first(); !customers.eof(); customers.next()) {
      const QString name = customers.asString(QStringLiteral("Customer"));
      const bool found = customer.findKey({name});
      printer.PrintText(75, name);
      // The found flag is checked because a failed findKey must not print the contact and phone of
      // the record left current by an earlier search; an unknown customer prints its name with
      // blanks.
      printer.PrintText(900, found ? customer.asString(QStringLiteral("Contact")) : QString());
      printer.PrintText(1400, found ? customer.asString(QStringLiteral("Phone")) : QString());
      printer.PrinterNewLine();
    }
  }
  const KeyedRecord origin = d.record("Origin");
  PrintLine(printer, 50, "Release:", 400, origin["Original Release"]);
  PrintLine(printer, 50, "Report Date:", 400, origin["Report Date"]);
  PrintLine(printer, 50, "Technician:", 400, origin["Technician"]);
  PrintFileInformation(printer, origin);
  PrintNotes(printer, origin["Notes"]);
  return true;
}

bool PrintDefectEnvironmentPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectEnvironmentPage");
  PrintTitle(printer, "DEFECT ENVIRONMENT");
  // This page and the origin page each read the defect's Origin record on their own.
  const KeyedRecord origin = d.record("Origin");
  PrintLine(printer, 50, "Hardware:", 450, origin["Hardware"]);
  PrintLine(printer, 50, "Operating System:", 450, origin["Operating System"]);
  PrintLine(printer, 50, "Network Attached:", 450, origin["Network"]);
  PrintLine(printer, 50, "Network Type:", 450, origin["Network Type"]);
  PrintNotes(printer, origin["Environment Notes"]);
  return true;
}

bool PrintDefectWorkaroundPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectWorkaroundPage");
  PrintTitle(printer, "DEFECT WORKAROUND");
  const KeyedRecord workaround = d.record("Workarnd");
  PrintLine(printer, 50, "Technician:", 300, workaround["Technician"]);
  printer.PrinterNewLine();
  PrintNotes(printer, workaround["Notes"]);
  return true;
}

bool PrintDefectCorrectionPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectCorrectionPage");
  PrintTitle(printer, "DEFECT CORRECTION");
  const KeyedRecord correct = d.record("Correct");
  PrintLine(printer, 50, "Programmer:", 400, correct["Programmer"]);
  // The fix dates come from the Defect record shared by every page, while the programmer and hours
  // come from Correct.
  PrintLine(printer, 50, "Estimated Fix Date:", 400, d.defect["EstCompDate"]);
  PrintLine(printer, 50, "Actual Fix Date:", 400, d.defect["ActCompDate"]);
  PrintLine(printer, 50, "Estimated Hours:", 400, correct["EstProgHrs"]);
  PrintLine(printer, 50, "Actual Hours:", 400, correct["ActProgHrs"]);
  printer.PrinterNewLine();
  PrintFileInformation(printer, correct);
  PrintNotes(printer, correct["Programmer Notes"]);
  return true;
}

bool PrintDefectVerificationPage(const DefectPages &d, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectVerificationPage");
  PrintTitle(printer, "DEFECT VERIFICATION");
  // The same Correct record feeds the verification page, through its tester fields.
  const KeyedRecord correct = d.record("Correct");
  PrintLine(printer, 50, "Tester:", 400, correct["Tester"]);
  PrintLine(printer, 50, "Date Tested:", 400, correct["Testing Date"]);
  PrintLine(printer, 50, "Estimated Hours:", 400, correct["EstTestHrs"]);
  PrintLine(printer, 50, "Actual Hours:", 400, correct["ActTestHrs"]);
  printer.PrinterNewLine();
  PrintFileInformation(printer, correct);
  PrintNotes(printer, correct["Tester Notes"]);
  return true;
}

}  // namespace

void PrintDefect(const ReportRun &run, TListingPrinter &printer, const QString &program, qint64 defect) {
  TRACE_ROUTINE("printrpt", "PrintDefect");
  const DefectPages pages(run, program, defect);
  // A defect with no Defect record prints nothing at all, not even the closing line.
  if (!pages.defect.found()) return;
  using PageRoutine = bool (*)(const DefectPages &, TListingPrinter &);
  const std::pair<ReportSelections::Page, PageRoutine> routines[] = {
      {ReportSelections::Information, PrintDefectInfoPage},
      {ReportSelections::Origin, PrintDefectOriginPage},
      {ReportSelections::Environment, PrintDefectEnvironmentPage},
      {ReportSelections::Workaround, PrintDefectWorkaroundPage},
      {ReportSelections::Correction, PrintDefectCorrectionPage},
      {ReportSelections::Verification, PrintDefectVerificationPage},
  };
  // The pages always print in this array's order, and only the ones whose selection is set. Every
  // routine but the information page returns true.
  for (const auto &[page, routine] : routines) {
    if (!run.selections.pages[page]) continue;
    // The information page ends in a list of its own; a blank line sets it off.
    if (routine(pages, printer) && page == ReportSelections::Information) printer.PrinterNewLine();
  }
  // The closing line separates defects only in HTML output with its file open.
  if (printer.HtmlMode() && printer.FileOpen()) printer.PrintHorizLine(25, printer.RightLimit());
}

void PrintDefectHistory(const ReportRun &run, TListingPrinter &printer, const QString &program, qint64 defect) {
  TRACE_ROUTINE("printrpt", "PrintDefectHistory");
  const KeyedRecord programRecord(run, "Program", {run.product, run.release, program});
  // The key lines print bold labels at 50 and their values at 300. They take their values from the
  // run and the arguments, not from the Defect record, so they print even when that record is
  // missing.
  const auto keyLine = [&](const char *label, const QString &value) {
    printer.PrintText(50, TListingPrinter::Bold, 10, QLatin1String(label));
    printer.PrintFollowing(300, value);
  };
  keyLine("Product:", run.product);
  printer.PrinterNewLine();
  keyLine("Release:", run.release);
  printer.PrinterNewLine();
  keyLine("Program:", program);
  printer.PrintText(600, programRecord["Description"]);
  printer.PrinterNewLine();
  keyLine("Defect:", QString::number(defect));
  printer.PrinterNewLine();

  // Changes saved together share their time; the transaction and the order they were written
  // in keep one save's entries together under one separator.
  db::Query changes(run.database, QStringLiteral("SELECT All * FROM DefChgs") +
                                      DefectCondition({run.product, run.release, program, defect}) +
                                      QStringLiteral(" Order By UpdateTime DESC, TransactionID, UniqueID"));
  changes.open();
  // With no change rows, the report prints a single sentence and returns.
  if (changes.isEmpty()) {
    printer.PrintText(50, QStringLiteral("There are no recorded changes for this defect entry."));
    return;
  }
  QString transaction;
  for (changes.first(); !changes.eof(); changes.next()) {
    const QString id = changes.asString(QStringLiteral("TransactionID"));
    // A separator and heading print at the first row and whenever the transaction differs from the
    // previous row's. E.g. rows of transactions A, A, B print two headings. Only neighbouring rows
    // are compared.
    if (changes.recordNumber() == 0 || id != transaction) {
      transaction = id;
      const QDateTime time = changes.asDateTime(QStringLiteral("UpdateTime"));
      printer.PrintHorizLine(50, 2200);
      // The heading shows the change's date and time in the short formats, then the user at 600.
      printer.PrintText(50, time.date().toString(ShortDateFormat()) + QStringLiteral("    ") +
                                time.time().toString(ShortTimeFormat()));
      printer.PrintText(600, changes.asString(QStringLiteral("UserID")));
      printer.PrinterNewLine();
    }
    printer.PrinterNewLine();
    const QString type = changes.asString(QStringLiteral("ChangeType"));
    // "created" is matched in any letter case, and a creation row prints a single line with no
    // values.
    if (type.toLower() == QLatin1String("created")) {
      printer.PrintText(200, QStringLiteral("Entry was created."));
      printer.PrinterNewLine();
      continue;
    }
    // The change type completes the sentence. E.g. field "Status" with type "changed" prints:
    // Field: "Status" was changed.
    printer.PrintText(200, QStringLiteral("Field: \"%1\" was %2").arg(changes.asString(QStringLiteral("FieldChanged")), type));
    printer.PrinterNewLine();
    printer.PrintText(400, QStringLiteral("Original Value:"));
    printer.PrintMemo(700, 2200, changes.asString(QStringLiteral("OriginalValue")));
    printer.PrintText(400, QStringLiteral("Current Value:"));
    printer.PrintMemo(700, 2200, changes.asString(QStringLiteral("CurrentValue")));
  }
}

void PrintDefectReports(const ReportRun &run, TListingPrinter &printer, int code) {
  TRACE_ROUTINE("printrpt", "PrintDefectReports");
  // Any other code throws before anything is printed.
  if (code != 14 && code != 24) throw std::invalid_argument("PrintDefectReports prints reports 14 and 24 only");
  const BuiltInReport &report = *FindBuiltInReport(code);
  bool first = true;
  for (const auto &[program, defect] : run.defects) {
    // A page break comes before each defect but the first, so no empty page is left at the end.
    // The font, title, preview description and heading are set again on every defect's page.
    if (!first) printer.PrinterNewPage();
    first = false;
    printer.PrinterFont(QStringLiteral("Arial"), report.bodySize, report.headingSize);
    printer.PrinterTitle(report.title, report.columnHeadings);
    printer.PrinterPreviewDesc(report.previewDesc);
    printer.PrintHeading();
    if (code == 24)
      PrintDefectHistory(run, printer, program, defect);
    else
      PrintDefect(run, printer, program, defect);
  }
}
