#pragma once
// The change history of defects (DefChgs): what one save of the defect editor changed,
// field by field and in the customer and group lists, under one transaction
// identifier; and the rows the history viewer shows.

#include "data/defect_key.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
class DataSet;
class Table;
}  // namespace db

// A new transaction identifier: a UUID in upper case with braces, 38 characters.
QString GetUniqueID();

// The text of every field of the data set's current record, in field order, as the
// data layer renders it (dates and times in the user's short formats, True/False,
// memos whole, null as empty).
QStringList SaveFieldValues(const db::DataSet &record);

// "defect.db" -> "Defect", "workarnd" -> "Workarnd": the name FieldChanged carries.
QString HistoryTableName(const QString &tableFile);

// What every record of one save shares. `defChgs` is an open DefChgs table.
struct HistoryWrite {
  db::Table &defChgs;
  DefectKey key;
  QString transactionId;
  QString userId;
};

// One "Created" record.
void WriteNewDefectLog(const HistoryWrite &write);
// One "Modified" record for each field of the record whose text differs (exactly) from
// the saved one at its position. `tableFile` names the record's table.
void WriteDefectFieldChanges(const HistoryWrite &write, const QString &tableFile, const db::DataSet &record,
                             const QStringList &saved);
// "Removed" for each saved entry no longer listed, then "Added" for each new entry;
// entries compare without regard to letter case.
void WriteDefectFieldListChanges(const HistoryWrite &write, const QStringList &current, const QStringList &saved,
                                 const QString &listName);

// A row of the history viewer: a save (its time and user) or one change of it.
struct DefectHistoryRow {
  bool transaction = false;
  QString updated;  // transaction rows
  QString userId;   // transaction rows
  QString field;
  QString action;
  QString oldValue;
  QString newValue;
  bool operator==(const DefectHistoryRow &) const = default;
};

// The history of one defect, newest save first, each save's row followed by its changes.
QList<DefectHistoryRow> ReadDefectHistory(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// The statement the viewer reads.
QString DefectHistorySQL(const DefectKey &key);
