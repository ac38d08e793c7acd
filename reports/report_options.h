#pragma once
// What a listing report lets through and how it orders it: the chosen statuses, natures,
// severities and program statuses, the priority range, the pages of a defect and the
// columns of a summary, and the sort. Taken from the release (every value chosen), from a
// saved catalogue entry, or from the report customiser; turned into statements here.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace db {
class Database;
class DataSet;
class Table;
}  // namespace db

struct ReleaseLists;

struct ReportSelections {
  enum Page { Information, Origin, Environment, Workaround, Correction, Verification, PageCount };
  enum Column { Status, Nature, Severity, Error, Priority, Summary, Customers, Groups, ColumnCount };

  QStringList statuses;
  QStringList natures;
  QStringList severities;
  QStringList programStatuses;
  std::array<bool, PageCount> pages{true, true, true, true, true, true};
  std::array<bool, ColumnCount> columns{true, true, true, true, true, true, true, true};
  int minPriority = 1;
  int maxPriority = 999;
  QString sortBy = QStringLiteral("Defect");

  bool operator==(const ReportSelections &) const = default;
};

// The six fields a summary may be sorted by, "Defect" first.
const QStringList &ReportSortFields();

// Everything the release offers chosen, every page and column shown, priorities 1 to 999,
// sorted by defect.
ReportSelections DefaultReportSelections(const ReleaseLists &lists);
ReportSelections SetReportDefaultSelections(const std::shared_ptr<db::Database> &database, const QString &product,
                                            const QString &release);

// The selections stored in a catalogue record (the data set's current "Reports" record).
// Unreadable priorities give 1 and 999; a sort outside the six fields gives "Defect".
ReportSelections ReadReportOptions(const db::DataSet &entry);
// The selections saved under catalogue entry (product, release, name); the release's
// defaults when there is no such entry.
ReportSelections LoadReportOptions(const std::shared_ptr<db::Database> &database, const QString &product,
                                   const QString &release, const QString &entryName);
// Writes the chosen lists, page and column flags, priorities and sort into the record being
// edited or inserted.
void WriteReportOptions(db::Table &entry, const ReportSelections &selections);

// "Select T.* From T Where  Product in ('P')" narrowed to the release, program and defect
// when given (defect 0: any), and by the chosen lists: program statuses for "Program";
// statuses, natures, severities, the priority range (unless it is the whole 1 to 999) and the
// sort for "Defect".
QString MakeReportSQL(const QString &table, const QString &product, const QString &release, qint64 defect,
                      const QString &program, const ReportSelections &selections);

// An empty chosen list lets every value through.
bool ProgramMatchCriteria(const ReportSelections &selections, const QString &programStatus);
bool SeveritySelected(const ReportSelections &selections, const QString &severity);
