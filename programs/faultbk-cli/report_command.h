#pragma once
// faultbk-cli report: a built-in listing report with its saved options, written to a PDF,
// HTML or text file for build scripts.

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
}

struct ReportCommandRequest {
  QString code;  // the catalogue code, 10 to 27
  QString product;
  QString release;
  QString program;  // the current program of the program reports
  QString format;   // "pdf", "html" or "text"; empty: "pdf"
  QString output;
};

// Writes the report; returns the line that says where. CommandRefused for a code that is no
// built-in report, a report that needs the defect list, or a file that cannot be written.
QStringList ReportCommand(const std::shared_ptr<db::Database> &database, const ReportCommandRequest &request);
