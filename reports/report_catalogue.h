#pragma once
// The built-in listing reports: their catalogue entries in each release, and how each is
// laid out (menu item, busy text, orientation, fonts, title, column headings).

#include <QString>

#include <memory>
#include <vector>

namespace db {
class Database;
}

struct BuiltInReport {
  int code = 0;                 // 10 to 27
  QString entryName;            // "*Release Summary"
  QString menuItem;             // "Release Summary"
  QString busyText;             // "Printing Release Summary"
  int orientation = 0;          // 0 portrait, 1 landscape
  int bodySize = 10;
  int headingSize = 12;
  QString title;                // "RELEASE SUMMARY"
  QString columnHeadings;       // empty: none
  QString previewDesc;          // preview caption and document title
  bool detailOnly = false;      // needs a current defect
  bool needsProgram = false;    // prints the current program
  bool fromDefectList = false;  // prints the marked defects or the defect list as shown
  QString description;          // shown in the catalogue
};

// The eighteen reports in the order of the Print menu.
const std::vector<BuiltInReport> &BuiltInReports();
// Null for a code that is not a built-in report.
const BuiltInReport *FindBuiltInReport(int code);

// Codes 10 to 14, 21, 25, 27 and -1 (custom designed reports) may be customised.
bool ReportIsCustomizable(int code);

// Adds the built-in entry (product, release, name) with everything of the release chosen,
// unless an entry of that name exists.
void AddReport(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
               const BuiltInReport &report);
// Adds every missing built-in entry of the release, in one transaction.
void CreateReports(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release);

// Rewrites the description of every entry of a built-in report (codes 10 to 27, entries
// saved under other names included) with the standard one.
void UpdateReportDescriptions(const std::shared_ptr<db::Database> &database);
