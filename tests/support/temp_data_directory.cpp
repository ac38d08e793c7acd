/*
 * Test helpers over a fresh database created in a temporary folder that lives as long as the
 * fixture. InsertRecord opens the table, inserts, sets each field given and posts. QueryColumn
 * runs a statement and collects its first column as text. WriteTestFile writes bytes to a path and
 * fails the test when it cannot open the file.
 */
#include "tests/support/temp_data_directory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

TempDataDirectory::TempDataDirectory() {
  if (!folder_.isValid())
    throw std::runtime_error("no temporary folder for a data directory");
  database_ = db::Database::create(folder_.path());
}

void InsertRecord(const std::shared_ptr<db::Database> &database, const QString &table,
                  std::initializer_list<std::pair<const char *, QVariant>> fields) {
  db::Table record(database, table);
  record.open();
  record.insert();
  for (const auto &[field, value] : fields)
    record.setValue(QString::fromLatin1(field), value);
  record.post();
}

QString WriteTestFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
  return path;
}

QStringList QueryColumn(const std::shared_ptr<db::Database> &database, const QString &sql) {
  db::Query query(database, sql);
  query.open();
  QStringList values;
  // The first field name is read for each row; with no rows the loop never runs and the list is
  // empty.
  for (; !query.eof(); query.next())
    values << query.asString(query.fieldNames().first());
  return values;
}
