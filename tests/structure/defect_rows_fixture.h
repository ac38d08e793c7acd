/*
 * Sets up a base for tests on a defect's stored rows. Each test gets a private settings folder,
 * its own data directory and the scripted UI. SetUp points the program at that directory and loads
 * preferences before the test body runs. seedDefect writes a defect with rows in the tables that
 * hang off it, and rows() counts those rows back for one key, so results compare directly with
 * Full or None.
 */
#pragma once
// A data directory of its own with private settings and scripted answers, defects
// seeded into it with a row in every table below them, and those rows counted back.

#include "app/settings.h"
#include "data/engine.h"
#include "data/defect_key.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using RowCounts = std::map<std::string, int>;

// A defect as seedDefect stores it.
inline const RowCounts Full{{"Defect", 1}, {"Origin", 1}, {"Workarnd", 1}, {"Correct", 1}, {"Attach", 1},
                            {"Groups", 1}, {"CustDef", 1}, {"DefChgs", 2},  {"CallHdr", 1}};
// Every table at zero, for a defect whose rows are all gone. It has the same keys as Full, and
// rows() builds its map from Full's keys, so the maps compare directly.
inline const RowCounts None{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}, {"Attach", 0},
                            {"Groups", 0}, {"CustDef", 0}, {"DefChgs", 0}, {"CallHdr", 0}};

// What seedDefect stores besides the key.
struct Seed {
  QString summary = "Crashes on start";
  QString group = "Beta";
  QString fileName = "/home/pat/crash.log";
  QString storageFile = {};  // none: the row names no stored copy
  // When false, seedDefect writes no Origin row, so rows() reports 0 there instead of Full's 1.
  // Correct below works the same way.
  bool origin = true;
  bool correct = true;
};

class DefectRowsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Stops the test before any setting is written if the temporary folder could not be made.
    ASSERT_TRUE(settingsFolder.isValid());
    SetDataDirectory(data.path());
    LoadPreferences();
  }

  // Builds the key as SQL values, e.g. 'Tracker', '2.0', 'App.exe', 1. The number is not quoted,
  // and the three texts are filled by one arg call before the number.
  static QString values(const DefectKey &key) {
    return QStringLiteral("'%1', '%2', '%3', %4").arg(key.product, key.release, key.program).arg(key.defect);
  }

  // Starts with a blank so it can be appended directly after "from Table".
  static QString where(const DefectKey &key) {
    return QStringLiteral(" where Product = '%1' and Release = '%2' and Program = '%3' and Defect = %4")
        .arg(key.product, key.release, key.program)
        .arg(key.defect);
  }

  // The four records (Origin and Correct when asked), an attachment, a group, a
  // customer, two history entries and a call.
  void seedDefect(const DefectKey &key, const Seed &seed = {}) {
    const QString v = values(key);
    const QString keyFields = "Product, Release, Program, Defect";
    QStringList sql{
        "INSERT INTO Defect (" + keyFields + ", Summary) VALUES (" + v + ", '" + seed.summary + "')",
        "INSERT INTO Workarnd (" + keyFields + ", Technician) VALUES (" + v + ", 'Lee')",
        "INSERT INTO Attach (" + keyFields + ", FileName, StorageFile) VALUES (" + v + ", '" + seed.fileName +
            "', '" + seed.storageFile + "')",
        "INSERT INTO Groups (" + keyFields + ", GroupName) VALUES (" + v + ", '" + seed.group + "')",
        "INSERT INTO CustDef (" + keyFields + ", Customer) VALUES (" + v + ", 'Acme')",
        "INSERT INTO DefChgs (" + keyFields + ", TransactionID, FieldChanged) VALUES (" + v + ", 'T1', 'Status')",
        "INSERT INTO DefChgs (" + keyFields + ", TransactionID, FieldChanged) VALUES (" + v + ", 'T2', 'Summary')",
        "INSERT INTO CallHdr (" + keyFields + ", Caller) VALUES (" + v + ", 'Pat')",
    };
    if (seed.origin)
      sql << "INSERT INTO Origin (" + keyFields + ", Technician) VALUES (" + v + ", 'Kim')";
    if (seed.correct)
      sql << "INSERT INTO Correct (" + keyFields + ", Programmer) VALUES (" + v + ", 'Ada')";
    // Runs the statements in list order, so the Defect row is written first and Origin and Correct
    // last when asked.
    for (const QString &statement : sql)
      database->execute(statement);
  }

  // A file standing for a stored attachment copy.
  QString fileIn(const QString &folder, const QString &name, const QByteArray &bytes = "stored copy") {
    const QString path = folder + "/" + name;
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value. The file closes when it goes out of scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // The first column of the first row, so count expects a query such as Select Count(*).
  QVariant first(const QString &sql) {
    db::Query query(database, sql);
    query.open();
    return query.value(0);
  }

  int count(const QString &sql) { return static_cast<int>(first(sql).toLongLong()); }

  // The first column of every row, as text, in the order the query returns them.
  QStringList column(const QString &sql) {
    db::Query query(database, sql);
    query.open();
    QStringList values;
    for (; !query.eof(); query.next())
      values << query.value(0).toString();
    return values;
  }

  // One Count(*) per table named in Full, each limited to the key by where().
  RowCounts rows(const DefectKey &key) {
    RowCounts counts;
    for (const auto &entry : Full)
      counts[entry.first] = count("Select Count(*) from " + QString::fromStdString(entry.first) + where(key));
    return counts;
  }

  // Declared before stores, which are built from its path, and fields are built in declaration
  // order.
  QTemporaryDir settingsFolder;
  PrivateSettingsStores stores{settingsFolder.path()};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
};
