/*
 * Writes a defect's change history to DefChgs and reads it back. SaveFieldValues takes each
 * record's texts when editing begins. A save then writes, under one transaction ID, a Created row
 * or one row per changed field and per added or removed list entry. ReadDefectHistory reads the
 * rows newest first and groups them under one header row per transaction.
 */
#include "defects/defect_history.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "data/data_model.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"

#include <QUuid>

namespace {

// Inserts and posts one row. If any step throws, the pending insert is cancelled before the error
// passes on, so the table is not left mid-insert. UpdateTime is taken for each row, not once per
// save.
void WriteHistoryRecord(const HistoryWrite &write, const QString &field, const QString &change,
                        const QString &original, const QString &current) {
  TRACE_ROUTINE("bugdef", "WriteHistoryRecord");
  db::Table &t = write.defChgs;
  t.insert();
  try {
    SetDefectKey(t, write.key);
    t.setValue(QStringLiteral("TransactionID"), write.transactionId);
    t.setValue(QStringLiteral("UpdateTime"), CurrentDateTime());
    t.setValue(QStringLiteral("FieldChanged"), field);
    t.setValue(QStringLiteral("ChangeType"), change);
    t.setValue(QStringLiteral("OriginalValue"), original);
    t.setValue(QStringLiteral("CurrentValue"), current);
    t.setValue(QStringLiteral("UserID"), write.userId);
    t.post();
  } catch (...) {
    t.cancel();
    throw;
  }
}

}  // namespace

// A fresh random UUID as upper-case text with its braces.
QString GetUniqueID() {
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QStringList SaveFieldValues(const db::DataSet &record) {
  TRACE_ROUTINE("bugdef", "SaveFieldValues");
  QStringList values;
  for (const QString &field : record.fieldNames())
    values << record.asString(field);
  return values;
}

// Strips the file's extension, then capitalises the first letter and lowers the rest, so a
// stripped name WORKARND becomes "Workarnd".
QString HistoryTableName(const QString &tableFile) {
  const QString name = db::StripTableFileExtension(tableFile);
  return name.left(1).toUpper() + name.mid(1).toLower();
}

void WriteNewDefectLog(const HistoryWrite &write) {
  TRACE_ROUTINE("bugdef", "WriteNewDefectLog");
  WriteHistoryRecord(write, QString(), QStringLiteral("Created"), QString(), QString());
}

// Compares by position, so saved must come from SaveFieldValues on a record with the same fields
// in the same order. The test is exact, so a change of letter case alone is logged. Each change is
// named as table and field, such as "Origin: Notes".
void WriteDefectFieldChanges(const HistoryWrite &write, const QString &tableFile, const db::DataSet &record,
                             const QStringList &saved) {
  TRACE_ROUTINE("bugdef", "WriteDefectFieldChanges");
  const QString table = HistoryTableName(tableFile);
  const QStringList fields = record.fieldNames();
  Q_ASSERT(fields.size() == saved.size());
  for (int i = 0; i < fields.size(); ++i) {
    const QString now = record.asString(fields[i]);
    if (now != saved.value(i))
      WriteHistoryRecord(write, table + QStringLiteral(": ") + fields[i], QStringLiteral("Modified"), saved.value(i),
                         now);
  }
}

// Entries are compared without regard to case, so changing "north" to "North" writes nothing. All
// Removed rows are written before any Added row.
void WriteDefectFieldListChanges(const HistoryWrite &write, const QStringList &current, const QStringList &saved,
                                 const QString &listName) {
  TRACE_ROUTINE("bugdef", "WriteDefectFieldListChanges");
  for (const QString &entry : saved)
    if (!current.contains(entry, Qt::CaseInsensitive))
      WriteHistoryRecord(write, listName, QStringLiteral("Removed"), entry, QString());
  for (const QString &entry : current)
    if (!saved.contains(entry, Qt::CaseInsensitive))
      WriteHistoryRecord(write, listName, QStringLiteral("Added"), QString(), entry);
}

QString DefectHistorySQL(const DefectKey &key) {
  // UniqueID breaks ties between saves stamped in the same moment: the later one first.
  return QStringLiteral("SELECT All * From DefChgs WHERE  (Product = '") + FixQuote(key.product) +
         QStringLiteral("') and (Release = '") + FixQuote(key.release) + QStringLiteral("') and (Program = '") +
         FixQuote(key.program) + QStringLiteral("') and (Defect = ") + QString::number(key.defect) +
         QStringLiteral(")  Order By UpdateTime DESC, UniqueID DESC");
}

// A header row opens whenever the TransactionID differs from the previous row's, and it takes that
// newest row's time and user. saveRow starts at -1 so the first row always opens a header, even
// when its ID is empty. For a save that wrote A, B and C, the query yields C, B, A, and inserting
// each at saveRow + 1 leaves header, A, B, C.
QList<DefectHistoryRow> ReadDefectHistory(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugdef", "ReadDefectHistory");
  db::Query history(database, DefectHistorySQL(key));
  history.open();
  QList<DefectHistoryRow> rows;
  QString previousTransaction;
  int saveRow = -1;
  for (history.first(); !history.eof(); history.next()) {
    const QString transaction = history.asString(QStringLiteral("TransactionID"));
    if (saveRow < 0 || transaction != previousTransaction) {
      DefectHistoryRow save;
      save.transaction = true;
      save.updated = history.asString(QStringLiteral("UpdateTime"));
      save.userId = history.asString(QStringLiteral("UserID"));
      saveRow = rows.size();
      rows << save;
      previousTransaction = transaction;
    }
    DefectHistoryRow change;
    change.field = history.asString(QStringLiteral("FieldChanged"));
    change.action = history.asString(QStringLiteral("ChangeType"));
    change.oldValue = history.asString(QStringLiteral("OriginalValue"));
    change.newValue = history.asString(QStringLiteral("CurrentValue"));
    // Newest first reads a save's own changes backwards: each goes in front of the
    // ones read before it, so they show in the order they were written.
    rows.insert(saveRow + 1, change);
  }
  return rows;
}
