// Deleting and moving one defect with everything below it: every table's rows, the
// questions of a move, the record locks of another station, a failure half way, and the
// stored attachment files that go with the rows.

#include "structure/defect_cascade.h"
#include "tests/structure/defect_rows_fixture.h"
#include "tests/support/test_station.h"

#include <functional>
#include <optional>

namespace {

// What DeleteDetail leaves of a seeded defect.
const RowCounts OnlyCalls{{"Defect", 0}, {"Origin", 0}, {"Workarnd", 0}, {"Correct", 0}, {"Attach", 0},
                          {"Groups", 0}, {"CustDef", 0}, {"DefChgs", 0}, {"CallHdr", 1}};

const DefectKey Source{"Tracker", "2.0", "App.exe", 1};
const DefectKey Existing{"Tracker", "3.0", "App.exe", 1};  // a defect of the target release
const DefectKey Free{"Tracker", "3.0", "App.exe", 5};      // a number the target release does not use

class DefectCascadeTest : public DefectRowsFixture {
protected:
  void SetUp() override {
    DefectRowsFixture::SetUp();
    ASSERT_TRUE(elsewhere.isValid());
    attachDir = Prefs().attachmentLocation;
    ASSERT_TRUE(QDir().mkpath(attachDir));
    for (const char *program : {"('Tracker', '2.0', 'App.exe')", "('Tracker', '3.0', 'App.exe')"})
      database->execute(QStringLiteral("INSERT INTO Program (Product, Release, Program) VALUES ") + program);
  }

  // Locks held on the defect's record tables by every process.
  RowCounts recordLocks() {
    RowCounts counts;
    for (const char *table : {"Defect", "Origin", "Workarnd", "Correct"})
      counts[table] = database->recordLockCount(table);
    return counts;
  }

  QTemporaryDir elsewhere;  // a folder outside the data directory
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
  // Its group is one of the release it went to as well.
  const QString group = first("Select GroupName from Groups" + where(Free)).toString();
  EXPECT_EQ(column("Select Release from GroupHdr where GroupName = '" + group + "'"), QStringList({"3.0"}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DefectCascadeTest, ADefectWithoutOriginOrCorrectMovesAndDeletes) {
  seedDefect(Source, {.origin = false, .correct = false});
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

// A source another station deleted while the overwrite question was up: the target
// stays as it was.
TEST_F(DefectCascadeTest, ASourceGoneWhileTheQuestionWasUpLeavesTheTargetWhole) {
  seedDefect(Source);
  seedDefect(Existing, {.summary = "Already there"});
  ui.whileNextAsked([&] { database->execute("DELETE FROM Defect" + where(Source)); });
  ui.queueAnswer(AskYes);

  EXPECT_FALSE(MoveDefect(database, Source, Existing));
  EXPECT_EQ(rows(Existing), Full);
  EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
  RowCounts rest = Full;  // what the other station's delete left: nothing of it moved
  rest["Defect"] = 0;
  EXPECT_EQ(rows(Source), rest);
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].text, "Defect #1 was deleted by another user.");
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
