#pragma once
// A new data directory with every table, in a temporary folder that goes with the
// fixture.

#include "data/engine.h"

#include <QTemporaryDir>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

class TempDataDirectory {
public:
  TempDataDirectory();
  QString path() const { return folder_.path(); }
  // The directory's database, opened by this process.
  std::shared_ptr<db::Database> database() const { return database_; }

private:
  QTemporaryDir folder_;
  std::shared_ptr<db::Database> database_;
};

// Stores a record of the table with the fields given, the others left empty.
void InsertRecord(const std::shared_ptr<db::Database> &database, const QString &table,
                  std::initializer_list<std::pair<const char *, QVariant>> fields);

// The first field of every row the statement gives, as text.
QStringList QueryColumn(const std::shared_ptr<db::Database> &database, const QString &sql);

// Writes a file with the bytes given (failing the test when it cannot) and returns its path.
QString WriteTestFile(const QString &path, const QByteArray &bytes);
