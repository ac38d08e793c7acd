#pragma once
// A data directory with the release "Tracker" "2.0" (statuses Open and Fixed, nature
// Bug, severities High and Low), the program App.exe with its file information, two
// resources, and a user "ann" holding every right; scripted answers for every message,
// month-first dates and a fixed today.

#include "base/clock.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "defects/defect_edit.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QTime>

#include <gtest/gtest.h>

#include <set>

class DefectFixture : public ::testing::Test {
protected:
  void SetUp() override {
    insert("Release", {{"Product", "Tracker"},
                       {"Release", "2.0"},
                       {"StatusList", MemoText({"Open", "Fixed"})},
                       {"NatureList", MemoText({"Bug"})},
                       {"SeverityList", MemoText({"High", "Low"})}});
    insert("Program", {{"Product", "Tracker"},
                       {"Release", "2.0"},
                       {"Program", "App.exe"},
                       {"EXE Date", QDate(2001, 3, 4)},
                       {"EXE Time", QTime(10, 30, 15)},
                       {"EXE Size", 4096}});
    for (const char *name : {"ann", "bob"})
      insert("Resource", {{"ResourceName", name}});
  }

  // A stored record of the table with the fields given.
  void insert(const QString &table, std::initializer_list<std::pair<const char *, QVariant>> fields) {
    InsertRecord(database, table, fields);
  }

  // A defect of App.exe with its four records, as the editor saves one.
  void addDefect(qint64 number, const QString &status = "Open") {
    const QVariant n = number;
    insert("Defect", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", n},
                      {"Status", status}, {"Priority", 1}, {"Summary", "Crash"}, {"Submitted", false}});
    for (const char *table : {"Origin", "Workarnd", "Correct"})
      insert(table, {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", n}});
  }

  DefectKey key(qint64 number) const { return {"Tracker", "2.0", "App.exe", number}; }

  DefectEditInputs inputs(const std::set<int> &withoutRights = {}) const {
    DefectEditInputs in;
    in.hasRight = [withoutRights](int right) { return !withoutRights.count(right); };
    in.userId = "ann";
    in.logChanges = true;
    return in;
  }

  // The stored field's text, "(none)" without the record.
  QString stored(const QString &table, const DefectKey &k, const QString &field) {
    db::Table t(database, table);
    t.open();
    return t.findKey({k.product, k.release, k.program, k.defect}) ? t.asString(field) : QStringLiteral("(none)");
  }

  int count(const QString &sql) {
    db::Query query(database, sql);
    query.open();
    return static_cast<int>(query.value(0).toLongLong());
  }

  // "Field|Action|Old|New" of every history row of the defect, in write order.
  QStringList history(const DefectKey &k) {
    db::Query rows(database, QStringLiteral("Select FieldChanged, ChangeType, OriginalValue, CurrentValue, "
                                            "TransactionID From DefChgs where Defect = %1 Order By UniqueID")
                                 .arg(k.defect));
    rows.open();
    QStringList found;
    for (; !rows.eof(); rows.next())
      found << rows.asString("FieldChanged") + "|" + rows.asString("ChangeType") + "|" +
                   rows.asString("OriginalValue") + "|" + rows.asString("CurrentValue");
    return found;
  }

  static EnteredDefectKey entered(const DefectKey &k) {
    return {k.product, k.release, k.program, QString::number(k.defect)};
  }

  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  FixedUserFormats formats{"M/d/yyyy", "h:mm AP"};
  FixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};
