#pragma once
// The value lists a release carries in its record: release statuses, program statuses,
// defect statuses, natures and severities, one entry per line of a memo field, and the
// parallel colour lists. They are the only values its programs and defects may take.

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
class DataSet;
class Table;
}  // namespace db

// A memo's lines: "a\r\nb\r\n" gives {"a", "b"}; any of \r\n, \n, \r ends a line.
QStringList MemoLines(const QString &memo);
// Lines as a memo holds them, each ended by \r\n.
QString MemoText(const QStringList &lines);

struct ReleaseLists {
  QStringList productStatus;   // ProductList
  QStringList programStatus;   // ProgStatusList
  QStringList defectStatus;    // StatusList
  QStringList nature;          // NatureList
  QStringList severity;        // SeverityList, in rank order
  QStringList productColor;    // ProdColor
  QStringList programColor;    // ProgColor
  QStringList statusColor;     // StatusColor
  QStringList natureColor;     // NatureColor
  QStringList severityColor;   // SeverityColor
  bool operator==(const ReleaseLists &) const = default;
};

// The lists of the data set's current Release record.
ReleaseLists ReadReleaseLists(const db::DataSet &release);
// Writes every list, colours included, as a memo into the table's record being edited
// or inserted.
void WriteReleaseLists(db::Table &release, const ReleaseLists &lists);
// The lists of release (product, release); empty lists when there is no such release.
ReleaseLists ReadReleaseLists(const std::shared_ptr<db::Database> &database, const QString &product,
                              const QString &release);

// Replaces the release's SevOrder rows by one row per severity, numbered from 1 in
// list order.
void PopulateSevOrderTable(const std::shared_ptr<db::Database> &database, const QString &product,
                           const QString &release, const QStringList &severities);
