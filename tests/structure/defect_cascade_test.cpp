// Deleting and moving one defect with everything below it: every table's rows, the
// questions of a move, the record locks of another station, a failure half way, and the
// stored attachment files that go with the rows.

#include "app/settings.h"
#include "data/engine.h"
#include "structure/defect_cascade.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

using RowCounts = std::map<std::string, int>;

// A defect as seedDefect stores it, and what DeleteDetail leaves of it.
const RowCounts Full{{"Defect", 1}, {"Origin", 1}, {"Workarnd", 1}, {"Correct", 1}, {"Attach", 1},
                     {"Groups", 1}, {"CustDef", 1}, {"DefChgs", 2},  {"CallHdr", 1}};
const RowCounts OnlyCalls{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}, {"Attach", 0},
                          {"Groups", 0}, {"CustDef", 0}, {"DefChgs", 0}, {"CallHdr", 1}};
const RowCounts None{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}, {"Attach", 0},
                     {"Groups", 0}, {"CustDef", 0}, {"DefChgs", 0}, {"CallHdr", 0}};

const DefectKey Source{"Tracker", "2.0", "App.exe", 1};
const DefectKey Existing{"Tracker", "3.0", "App.exe", 1};  // a defect of the target release
const DefectKey Free{"Tracker", "3.0", "App.exe", 5};      // a number the target release does not use

// What seedDefect stores besides the key.
struct Seed {
  QString summary = "Crashes on start";
  QString group = "Beta";
  QString fileName = "/home/pat/crash.log";
  QString storageFile = {};  // none: the row names no stored copy
  bool originAndCorrect = true;
};

class DefectCascadeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(settingsFolder.isValid());
    ASSERT_TRUE(elsewhere.isValid());
    SetDataDirectory(data.path());
    LoadPreferences();
    attachDir = Prefs().attachmentLocation;
    ASSERT_TRUE(QDir().mkpath(attachDir));
    for (const char *program : {"('Tracker', '2.0', 'App.exe')", "('Tracker', '3.0', 'App.exe')"})
      database->execute(QStringLiteral("INSERT INTO Program (Product, Release, Program) VALUES ") + program);
  }

  static QString values(const DefectKey &key) {
    return QStringLiteral("'%1', '%2', '%3', %4").arg(key.product, key.release, key.program).arg(key.defect);
  }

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
    if (seed.originAndCorrect)
      sql << "INSERT INTO Origin (" + keyFields + ", Technician) VALUES (" + v + ", 'Kim')"
          << "INSERT INTO Correct (" + keyFields + ", Programmer) VALUES (" + v + ", 'Ada')";
    for (const QString &statement : sql)
      database->execute(statement);
  }

  QString fileIn(const QString &folder, const QString &name) {
    const QString path = folder + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stored copy");
    return path;
  }

  QVariant first(const QString &sql) {
    db::Query query(database, sql);
    query.open();
    return query.value(0);
  }

  int count(const QString &sql) { return static_cast<int>(first(sql).toLongLong()); }

  RowCounts rows(const DefectKey &key) {
    RowCounts counts;
    for (const auto &entry : Full)
      counts[entry.first] = count("Select Count(*) from " + QString::fromStdString(entry.first) + where(key));
    return counts;
  }

  QStringList column(const QString &sql) {
    db::Query query(database, sql);
    query.open();
    QStringList values;
    for (; !query.eof(); query.next())
      values << query.value(0).toString();
    return values;
  }

  // Locks held on the defect's record tables by every process.
  RowCounts recordLocks() {
    RowCounts counts;
    for (const char *table : {"Defect", "Origin", "Workarnd", "Correct"})
      counts[table] = database->recordLockCount(table);
    return counts;
  }

  QTemporaryDir settingsFolder;
  PrivateSettingsStores stores{settingsFolder.path()};
  QTemporaryDir elsewhere;  // a folder outside the data directory
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
  QString attachDir;
};

// Each neighbour shares all but one key value with the defect deleted.
TEST_F(DefectCascadeTest, DeleteRemovesEveryRowOfTheDefectAndLeavesItsNeighboursAndCalls) {
  const DefectKey neighbours[] = {{"Tracker", "2.0", "App.exe", 2},
                                  {"Tracker", "3.0", "App.exe", 1},
                                  {"Tracker", "2.0", "Tool.exe", 1},
                                  {"Other", "2.0", "App.exe", 1}};
  seedDefect(Source);
  for (const DefectKey &neighbour : neighbours)
    seedDefect(neighbour);

  EXPECT_TRUE(DeleteDetail(database, Source));
  EXPECT_EQ(rows(Source), OnlyCalls);
  for (const DefectKey &neighbour : neighbours)
    EXPECT_EQ(rows(neighbour), Full) << neighbour.product.toStdString() << " " << neighbour.release.toStdString()
                                     << " " << neighbour.program.toStdString() << " " << neighbour.defect;
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DefectCascadeTest, MoveRekeysEveryRowCallsAndHistoryIncluded) {
  const QString stored = fileIn(attachDir, "crash-1.log");
  seedDefect(Source, {.storageFile = stored});
  const QStringList historyIds = column("Select UniqueID from DefChgs" + where(Source));
  const QStringList callIds = column("Select CallID from CallHdr" + where(Source));

  EXPECT_TRUE(MoveDefect(database, Source, Free));
  EXPECT_EQ(rows(Source), None);
  EXPECT_EQ(rows(Free), Full);
  EXPECT_EQ(first("Select Summary from Defect" + where(Free)), "Crashes on start");
  EXPECT_EQ(first("Select Programmer from Correct" + where(Free)), "Ada");
  EXPECT_EQ(column("Select UniqueID from DefChgs" + where(Free)), historyIds);
  EXPECT_EQ(column("Select CallID from CallHdr" + where(Free)), callIds);
  // The moved attachment still has its stored copy.
  EXPECT_EQ(first("Select StorageFile from Attach" + where(Free)), stored);
  EXPECT_TRUE(QFile::exists(stored));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DefectCascadeTest, ADefectWithoutOriginOrCorrectMovesAndDeletes) {
  seedDefect(Source, {.originAndCorrect = false});
  RowCounts withoutThem = Full;
  withoutThem["Origin"] = withoutThem["Correct"] = 0;

  EXPECT_TRUE(MoveDefect(database, Source, Free));
  EXPECT_EQ(rows(Free), withoutThem);
  EXPECT_TRUE(DeleteDetail(database, Free));
  EXPECT_EQ(rows(Free), OnlyCalls);
  EXPECT_TRUE(ui.messages().empty());
}

// A move that is refused by name asks what the case needs and changes nothing.
TEST_F(DefectCascadeTest, AMoveRefusedChangesNothing) {
  seedDefect(Source);
  seedDefect(Existing, {.summary = "Already there"});
  const struct {
    const char *name;
    DefectKey to;
    std::optional<int> answer;
    bool moved;
    std::optional<ShownMessage> shown;
  } cases[] = {
      {"program missing",
       {"Tracker", "3.0", "Gone.exe", 1},
       std::nullopt,
       false,
       ShownMessage{MessageKind::Information,
                    "Product \"Tracker\", Release \"3.0\", Program \"Gone.exe\" does not exist.  Defects cannot be "
                    "moved until a Program entry exists.",
                    AskOk}},
      {"overwrite declined",
       Existing,
       AskNo,
       false,
       ShownMessage{MessageKind::Warning,
                    "Defect #1 already exists for Product \"Tracker\", Release \"3.0\", Program \"App.exe\".  Do you "
                    "want to overwrite it?",
                    AskYes | AskNo}},
      // Onto its own key, an overwrite would delete the defect itself.
      {"its own key", Source, std::nullopt, true, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    if (c.answer)
      ui.queueAnswer(*c.answer);
    EXPECT_EQ(MoveDefect(database, Source, c.to), c.moved);
    ASSERT_EQ(ui.messages().size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(ui.messages()[0].kind, c.shown->kind);
      EXPECT_EQ(ui.messages()[0].text, c.shown->text);
      EXPECT_EQ(ui.messages()[0].buttons, c.shown->buttons);
    }
    EXPECT_EQ(rows(Source), Full);
    EXPECT_EQ(rows(Existing), Full);
    EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
  }
}

TEST_F(DefectCascadeTest, OverwriteYesReplacesTheTargetWhole) {
  const QString sourceCopy = fileIn(attachDir, "source.log");
  const QString targetCopy = fileIn(attachDir, "target.log");
  seedDefect(Source, {.storageFile = sourceCopy});
  seedDefect(Existing, {.summary = "Already there", .group = "Old", .fileName = "/home/kim/old.log",
                        .storageFile = targetCopy});
  ui.queueAnswer(AskYes);

  EXPECT_TRUE(MoveDefect(database, Source, Existing));
  EXPECT_EQ(rows(Source), None);
  RowCounts replaced = Full;
  replaced["CallHdr"] = 2;  // the target's own calls stay, the source's join them
  EXPECT_EQ(rows(Existing), replaced);
  EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Crashes on start");
  EXPECT_EQ(column("Select GroupName from Groups" + where(Existing)), QStringList({"Beta"}));
  EXPECT_EQ(column("Select FileName from Attach" + where(Existing)), QStringList({"/home/pat/crash.log"}));
  EXPECT_FALSE(QFile::exists(targetCopy));
  EXPECT_TRUE(QFile::exists(sourceCopy));
}

// Two calls that share a CallID (as an import can leave them) make the re-key of
// CallHdr fail after the target defect was deleted: everything comes back.
TEST_F(DefectCascadeTest, AnEngineErrorHalfWayUndoesTheWholeMove) {
  const QString targetCopy = fileIn(attachDir, "target.log");
  seedDefect(Source);
  seedDefect(Existing, {.summary = "Already there", .storageFile = targetCopy});
  database->execute("UPDATE CallHdr SET CallID = " + first("Select CallID from CallHdr" + where(Source)).toString() +
                    where(Existing));
  ui.queueAnswer(AskYes);

  EXPECT_FALSE(MoveDefect(database, Source, Existing));
  ASSERT_EQ(ui.messages().size(), 2u);  // the question, then the engine's message
  EXPECT_EQ(ui.messages()[1].kind, MessageKind::Error);
  EXPECT_EQ(rows(Source), Full);
  EXPECT_EQ(rows(Existing), Full);
  EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
  EXPECT_TRUE(QFile::exists(targetCopy));
  EXPECT_EQ(recordLocks(), (RowCounts{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}}));
}

// Any one of the records needed, held by another station, stops the whole command
// before it writes, and the locks taken so far are let go.
TEST_F(DefectCascadeTest, ARecordHeldByAnotherStationChangesNothing) {
  const QString sourceCopy = fileIn(attachDir, "source.log");
  const QString targetCopy = fileIn(attachDir, "target.log");
  seedDefect(Source, {.storageFile = sourceCopy});
  seedDefect(Existing, {.summary = "Already there", .storageFile = targetCopy});
  TestStation other(data.path());
  const struct {
    const char *name;
    const char *table;
    DefectKey held;
    std::function<bool()> run;
  } cases[] = {
      {"delete, its Origin held", "Origin", Source, [&] { return DeleteDetail(database, Source); }},
      {"move, its Correct held", "Correct", Source, [&] { return MoveDefect(database, Source, Free); }},
      {"overwrite, the target's Workarnd held", "Workarnd", Existing, [&] {
         ui.queueAnswer(AskYes);
         return MoveDefect(database, Source, Existing);
       }},
      {"overwrite, the source's Origin held", "Origin", Source, [&] {
         ui.queueAnswer(AskYes);
         return MoveDefect(database, Source, Existing);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    ASSERT_EQ(other.run({"edit", c.table, c.held.product, c.held.release, c.held.program,
                         QString::number(c.held.defect)}),
              "ok");
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
    EXPECT_EQ(rows(Source), Full);
    EXPECT_EQ(rows(Existing), Full);
    EXPECT_EQ(rows(Free), None);
    EXPECT_TRUE(QFile::exists(sourceCopy));
    EXPECT_TRUE(QFile::exists(targetCopy));
    RowCounts onlyTheOther{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}};
    onlyTheOther[c.table] = 1;
    EXPECT_EQ(recordLocks(), onlyTheOther);
    ASSERT_EQ(other.run({"cancel", c.table}), "ok");
  }
  // Let go, the same defect deletes.
  EXPECT_TRUE(DeleteDetail(database, Source));
  EXPECT_FALSE(QFile::exists(sourceCopy));
}

TEST_F(DefectCascadeTest, AStoredFileGoesOnlyWhenItIsOursAndNoRowNamesIt) {
  const QString shared = fileIn(attachDir, "shared.log");
  seedDefect({"Tracker", "2.0", "App.exe", 99}, {.storageFile = shared});  // another defect's row names it
  const QString outside = fileIn(elsewhere.path(), "outside.log");
  const QString linked = fileIn(elsewhere.path(), "linked.log");
  const QString link = attachDir + "/link.log";
  ASSERT_TRUE(QFile::link(linked, link));
  const QString own = fileIn(attachDir, "own.log");

  const struct {
    const char *name;
    QString fileName;
    QString storageFile;
    QString checked;  // the file that must go or stay
    bool removed;
  } cases[] = {
      {"a copy of ours", "/home/pat/a.log", fileIn(attachDir, "copy.log"), attachDir + "/copy.log", true},
      {"shared with another defect", "/home/pat/b.log", shared, shared, false},
      {"the attached file itself", own, own, own, false},
      {"outside the attachment directory", "/home/pat/c.log", outside, outside, false},
      {"out of it through ..", "/home/pat/d.log", attachDir + "/../../" + QDir(elsewhere.path()).dirName() + "/outside.log",
       outside, false},
      {"a link inside to a file outside", "/home/pat/e.log", link, linked, false},
  };
  qint64 defect = 10;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const DefectKey key{"Tracker", "2.0", "App.exe", ++defect};
    seedDefect(key, {.fileName = c.fileName, .storageFile = c.storageFile});
    ASSERT_TRUE(QFile::exists(c.checked));
    EXPECT_TRUE(DeleteDetail(database, key));
    EXPECT_EQ(rows(key), OnlyCalls);
    EXPECT_EQ(QFile::exists(c.checked), !c.removed);
  }
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
