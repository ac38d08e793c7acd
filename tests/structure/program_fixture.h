#pragma once
// A data directory with one release, "Tracker" "2.0", whose program statuses are
// Pending and Approved and defect statuses Open and Closed, holding the program
// App.exe with two defects; the program table open as the main window keeps it, and
// scripted answers for every message.

#include "data/engine.h"
#include "data/release_lists.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QTime>

#include <gtest/gtest.h>

class ProgramFixture : public ::testing::Test {
protected:
  void SetUp() override {
    db::Table releases(data.database(), "release.db");
    releases.open();
    releases.insert();
    releases.setValue("Product", "Tracker");
    releases.setValue("Release", "2.0");
    releases.setValue("ProgStatusList", MemoText({"Pending", "Approved"}));
    releases.setValue("StatusList", MemoText({"Open", "Closed"}));
    releases.post();

    programs.open();
    programs.insert();
    for (const auto &[field, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"Product", "Tracker"},
             {"Release", "2.0"},
             {"Program", "App.exe"},
             {"Description", "The application"},
             {"Status", "Approved"},
             {"EXE Date", QDate(2001, 3, 4)},
             {"EXE Time", QTime(10, 30, 15)},
             {"EXE Size", 4096}})
      programs.setValue(field, value);
    programs.post();
    for (int defect : {1, 2})
      data.database()->execute(
          QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES ('Tracker', '2.0', 'App.exe', %1)")
              .arg(defect));
  }

  // The table as New leaves it: a record of the release in insert.
  void insertProgram(const QString &release = "2.0") {
    programs.insert();
    programs.setValue("Product", "Tracker");
    programs.setValue("Release", release);
  }

  // The table as Edit leaves it: on the program.
  void seekProgram(const QString &program) { ASSERT_TRUE(programs.findKey({"Tracker", "2.0", program})); }

  // The stored record, read through a handle of its own.
  QVariant stored(const QString &program, const QString &field) {
    db::Table look(data.database(), "program.db");
    look.open();
    return look.findKey({"Tracker", "2.0", program}) ? look.value(field) : QVariant();
  }

  int count(const QString &sql) {
    db::Query query(data.database(), sql);
    query.open();
    return static_cast<int>(query.value(0).toLongLong());
  }

  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  db::Table programs{data.database(), "program.db"};
};
