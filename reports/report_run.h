#pragma once
// What a listing report runs over, the frame every report opens with, and the release block
// many of them start with.

#include "reports/report_options.h"

#include <QList>
#include <QString>

#include <memory>

namespace db {
class Database;
}

class TListingPrinter;
struct BuiltInReport;

// A column of the main window's defect list as the Current Defect View prints it.
struct ReportViewColumn {
  QString field;   // as the list's statement names it
  QString title;
  int width = 0;   // in 1/300 inch; 0 leaves the column out
};

// What one report runs over.
struct ReportRun {
  std::shared_ptr<db::Database> database;
  QString product;
  QString release;
  QString program;
  // Defect reports: the defects marked in the list in the order they were marked, or the
  // current one alone. Each is (program, defect).
  QList<std::pair<QString, qint64>> defects;
  ReportSelections selections;
  // Current Defect View: the defect list's statement and its columns after the first two.
  QString defectListSql;
  QList<ReportViewColumn> viewColumns;
};

// Sets the report's orientation, opens the page output (a text file that is open stays the
// target) and sets its fonts, title, column headings and preview description.
void OpenListingReport(const BuiltInReport &report, TListingPrinter &printer);

// The release block: product, release, description, comments, status, dates and the two
// responsible people of (run.product, run.release), bold, labels at 25 and values at 500,
// then two new lines. A release that is not found prints empty values.
void PrintReleaseInfo(const ReportRun &run, TListingPrinter &printer);
