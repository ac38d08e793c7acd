#pragma once
// Writing defect exchange files. A file is written beside its target under a name of its
// own and takes the target's name only when it is whole: a failure leaves any older file
// as it was. A release's block is its RELEASE record, its five lists, and for each defect
// of a defect statement (in the statement's order) the PROGRAM record whenever the
// program changes, then the DEFECT record with its groups and customers.

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
class Table;
}  // namespace db

// The fields of each record type after the type, as (table, field) of the stored records.
struct ExchangeField {
  const char *table;  // "Release", "Program", "Defect", "Origin", "Workarnd", "Correct"
  const char *field;
};
const QList<ExchangeField> &ReleaseRecordFields();   // 9
const QList<ExchangeField> &ProgramRecordFields();   // 8
const QList<ExchangeField> &DefectRecordFields();    // 43

class ExchangeWriter {
public:
  // A new file for `path` (the header first), or, with `append` and a file already there,
  // a copy of it that the blocks are added to.
  ExchangeWriter(std::shared_ptr<db::Database> database, const QString &path, bool append = false);
  ~ExchangeWriter();

  // The release's block, with the defects `defectSql` lists (its rows need Product,
  // Release, Program and Defect). `progress` hears the number of defects written and of
  // defects in all after each defect.
  void writeRelease(const QString &product, const QString &release, const QString &defectSql,
                    const std::function<void(int done, int total)> &progress = {});

  // Puts the file in place of the target; false, with the reason, when it could not be
  // written whole (the target is then as it was).
  bool commit(QString *error = nullptr);

private:
  void writeLine(const QString &line);
  void writeRecord(const QString &type, const QStringList &fields);
  void writeProgram(const QString &product, const QString &release, const QString &program);
  void writeDefect(const QString &product, const QString &release, const QString &program, qint64 defect);

  std::shared_ptr<db::Database> database_;
  std::vector<std::unique_ptr<db::Table>> defectTables_;  // Defect, Origin, Workarnd, Correct
  QSaveFile file_;
  QString error_;
};
