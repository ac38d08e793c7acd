/*
 * Drives DefectEdit without a window against the data directory that DefectFixture sets up. Each
 * test opens an edit on a key, sets control texts as a user would, and calls save() with the key
 * boxes' texts. It then reads back stored rows, the DefChgs history and the messages that `ui`
 * recorded. The tests cover new defects made from a reservation, cancels that remove what a
 * reserved number collected, saves that write and log only changed fields under one transaction,
 * locks held by another station run through TestStation, required fields per status, rights, and
 * checks on a changed key.
 */
#include "defects/defect_edit.h"

#include "defect_fixture.h"
#include "defects/defect_numbering.h"
#include "security/user_rights.h"
#include "tests/support/test_station.h"

class DefectEditTest : public DefectFixture {};

// A new defect takes its defaults and its EXE date and size from the program. Saving writes the
// defect's rows, removes the reservation and logs a single "Created" entry. The transaction id is
// 38 characters long.
TEST_F(DefectEditTest, ANewDefectIsSavedWithItsDefaultsUnderItsOwnKeyAndItsReservationGoes) {
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  const DefectKey k = key(reserved.defect);
  DefectEdit edit(database, k, reserved, inputs());
  ASSERT_TRUE(edit.newDefect());
  EXPECT_EQ(edit.text("Defect", "Status"), "Open");
  EXPECT_EQ(edit.text("Defect", "Severity"), "High");
  EXPECT_EQ(edit.text("Defect", "EXE Date"), "3/4/2001");
  EXPECT_EQ(edit.text("Origin", "EXE Size"), "4096");
  EXPECT_EQ(edit.text("Origin", "Report Date"), "5/10/2024");
  EXPECT_EQ(edit.text("Origin", "Technician"), "ann");
  EXPECT_EQ(edit.text("Correct", "ActTestHrs"), "0");
  EXPECT_FALSE(edit.correctionChanged());
  EXPECT_FALSE(edit.controlEnabled("MoveBtn"));
  edit.setControlText("Summary", "Crash on start");

  const DefectSaveResult result = edit.save(entered(k));
  ASSERT_TRUE(result.saved);
  EXPECT_FALSE(result.moveTo);
  EXPECT_EQ(stored("Defect", k, "Summary"), "Crash on start");
  EXPECT_EQ(stored("Defect", k, "Priority"), "1");
  EXPECT_EQ(stored("Defect", k, "Submitted"), "False");
  EXPECT_EQ(stored("Defect", k, "EXE Time"), "10:30 AM");
  EXPECT_EQ(stored("Origin", k, "Report Date"), "5/10/2024");
  EXPECT_EQ(stored("Workarnd", k, "Defect"), QString::number(k.defect));
  EXPECT_EQ(stored("Correct", k, "EstProgHrs"), "0");
  EXPECT_FALSE(DefectExists(database, reserved));
  EXPECT_EQ(history(k), QStringList({"|Created||"}));
  EXPECT_EQ(result.transactionId.size(), 38);
}

// After defect 1 exists, reserving gives 2. Typing 1 in the number box is refused, and discard()
// removes only reservation 2, so defect 1 and all its rows stay.
TEST_F(DefectEditTest, CancelRemovesExactlyTheReservationEvenAfterAnExistingNumberWasTyped) {
  addDefect(1);
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe");
  ASSERT_EQ(reserved.defect, 2);
  {
    DefectEdit edit(database, key(2), reserved, inputs());
    // The number box names defect 1: the save is refused, and Cancel must not touch 1.
    EXPECT_FALSE(edit.save({"Tracker", "2.0", "App.exe", "1"}).saved);
    EXPECT_EQ(ui.texts().back(),
              "Defect #1 already exists for Product \"Tracker\", Release \"2.0\", Program \"App.exe\".  ");
    edit.discard();
  }
  EXPECT_EQ(stored("Defect", key(1), "Summary"), "Crash");
  EXPECT_EQ(stored("Origin", key(1), "Defect"), "1");
  EXPECT_EQ(count("Select Count(*) from Defect"), 1);
  // The number is free again.
  EXPECT_EQ(ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe").key.defect, 2);
}

// Group and customer rows written for defect 2 while it is open go with discard(), while defect
// 1's group row stays.
TEST_F(DefectEditTest, CancelTakesTheGroupsAndCustomersGivenToANewDefectWithIt) {
  addDefect(1);
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe");
  ASSERT_EQ(reserved.defect, 2);
  {
    DefectEdit edit(database, key(2), reserved, inputs());
    // What the editor's add buttons write while the new defect is open.
    for (qint64 number : {1, 2})
      insert("Groups", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", number},
                        {"GroupName", "Beta"}});
    insert("CustDef",
           {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 2}, {"Customer", "Acme"}});
    edit.discard();
  }
  EXPECT_EQ(count("Select Count(*) from Groups where Defect = 1"), 1);
  EXPECT_EQ(count("Select Count(*) from Groups where Defect = 2"), 0);
  EXPECT_EQ(count("Select Count(*) from CustDef"), 0);
  // The number, handed out again, comes without them.
  EXPECT_EQ(ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe").key.defect, 2);
}

// Three changes give three history rows with one TransactionID. The 603-character programmer notes
// are logged whole.
TEST_F(DefectEditTest, HistoryLogsEachChangedFieldAndListEntryUnderOneTransaction) {
  addDefect(5);
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                     {"Customer", "Acme"}});
  insert("Groups", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                    {"GroupName", "Beta"}});
  const QString longNotes = QString(600, u'n') + "end";
  {
    DefectEdit edit(database, key(5), inputs());
    edit.setControlText("Status", "Fixed");
    edit.setControlText("PNotes", longNotes);
    edit.removeCustomer("Acme");
    ASSERT_TRUE(edit.save(entered(key(5))).saved);
  }
  EXPECT_EQ(history(key(5)), QStringList({"Defect: Status|Modified|Open|Fixed",
                                          "Correct: Programmer Notes|Modified||" + longNotes,
                                          "Customers|Removed|Acme|"}));
  EXPECT_EQ(count("Select Count(Distinct TransactionID) from DefChgs"), 1);

  // A save without changes logs nothing; a group renamed only in letter case neither.
  db::Table groups(database, "Groups");
  groups.open();
  ASSERT_TRUE(groups.findKey({"Tracker", "2.0", "App.exe", 5, "Beta"}));
  {
    DefectEdit edit(database, key(5), inputs());
    groups.edit();
    groups.setValue("GroupName", "BETA");
    groups.post();
    ASSERT_TRUE(edit.save(entered(key(5))).saved);
  }
  EXPECT_EQ(count("Select Count(*) from DefChgs"), 3);
}

// The stored time carries seconds that the control's "8:15 AM" drops. The time is not rewritten
// because its text did not change, so 8:15:42 survives and only Summary is logged.
TEST_F(DefectEditTest, AFieldIsWrittenOnlyWhenItsTextChanged) {
  addDefect(5);
  db::Table defects(database, "Defect");
  defects.open();
  ASSERT_TRUE(defects.findKey({"Tracker", "2.0", "App.exe", 5}));
  defects.edit();
  defects.setValue("EXE Time", QTime(8, 15, 42));
  defects.post();
  DefectEdit edit(database, key(5), inputs());
  EXPECT_EQ(edit.controlText("EXETime"), "8:15 AM");
  edit.setControlText("Summary", "Changed");
  ASSERT_TRUE(edit.save(entered(key(5))).saved);
  ASSERT_TRUE(defects.findKey({"Tracker", "2.0", "App.exe", 5}));
  EXPECT_EQ(defects.asTime("EXE Time"), QTime(8, 15, 42));  // seconds kept
  EXPECT_EQ(history(key(5)), QStringList({"Defect: Summary|Modified|Crash|Changed"}));
}

// The other station holds Correct, so the edit opens read-only with the locked-record text and
// takes no lock of its own. Once the other station lets go, a new edit holds the defect, and the
// other station's edit of Origin fails.
TEST_F(DefectEditTest, ADefectHeldByAnotherStationOpensReadOnly) {
  addDefect(5);
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "Correct", "Tracker", "2.0", "App.exe", "5"}), "ok");
  {
    DefectEdit edit(database, key(5), inputs());
    EXPECT_TRUE(edit.readOnly());
    EXPECT_EQ(edit.lockMessage(), db::EngineErrorText(db::ErrRecordLocked));
    EXPECT_FALSE(edit.saveAllowed());
    EXPECT_FALSE(edit.controlEnabled("Summary"));
    EXPECT_FALSE(edit.save(entered(key(5))).saved);
    // It took no lock of its own: the other station can still take the defect.
    EXPECT_EQ(other.run({"cancel", "Correct"}), "ok");
    EXPECT_EQ(other.run({"edit", "Defect", "Tracker", "2.0", "App.exe", "5"}), "ok");
    EXPECT_EQ(other.run({"cancel", "Defect"}), "ok");
  }
  DefectEdit edit(database, key(5), inputs());
  EXPECT_FALSE(edit.readOnly());
  EXPECT_TRUE(other.run({"edit", "Origin", "Tracker", "2.0", "App.exe", "5"}).startsWith("error 10241"));
}

// The 41-character programmer makes the Correct post throw. Defect, Workarnd and DefChgs are left
// unchanged, so the save is all or nothing. The edit keeps its lock, and after the fix the save
// logs status, workaround notes and programmer.
TEST_F(DefectEditTest, AFailureWhilePostingTheCorrectionLeavesNoHistoryAndNoHalfSavedDefect) {
  addDefect(5);
  TestStation other(data.path());
  DefectEdit edit(database, key(5), inputs());
  edit.setControlText("Status", "Fixed");
  edit.setControlText("WNotes", "Restart it");
  edit.setControlText("Programmer", QString(41, u'p'));  // one wider than the field: Correct's post fails
  EXPECT_THROW(edit.save(entered(key(5))), db::EngineError);
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Open");
  EXPECT_EQ(stored("Workarnd", key(5), "Notes"), "");
  EXPECT_EQ(count("Select Count(*) from DefChgs"), 0);
  // The edit is still open and holds the defect; mended, it saves.
  EXPECT_TRUE(other.run({"edit", "Defect", "Tracker", "2.0", "App.exe", "5"}).startsWith("error 10241"));
  edit.setControlText("Programmer", "bob");
  ASSERT_TRUE(edit.save(entered(key(5))).saved);
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Fixed");
  EXPECT_EQ(stored("Correct", key(5), "Programmer"), "bob");
  EXPECT_EQ(count("Select Count(*) from DefChgs"), 3);
}

// Only "Fixed" has required fields. The first refusal names Correction Notes, not the list's first
// entry. Filling PNotes answers it, then Hardware, then TNotes, and Priority is never named.
TEST_F(DefectEditTest, RequiredFieldsOfTheStatusNowShownRefuseTheSaveNamingTheFirstMissing) {
  addDefect(5);
  insert("ReqdFlds", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Status", "Fixed"},
                      {"ReqdFields", MemoText({"Testing Notes", "Hardware Type", "Correction Notes", "Priority"})}});
  DefectEdit edit(database, key(5), inputs());
  ASSERT_TRUE(edit.save(entered(key(5))).saved) << "Open requires nothing";

  DefectEdit again(database, key(5), inputs());
  again.setControlText("Status", "Fixed");
  const struct {
    const char *control;
    const char *missing;  // the name the next refusal shows, empty: saved
  } steps[] = {{"PNotes", "Hardware Type"}, {"Hardware", "Testing Notes"}, {"TNotes", ""}};
  EXPECT_FALSE(again.save(entered(key(5))).saved);
  EXPECT_EQ(ui.texts().back(), "You must enter a value for \"Correction Notes\".");
  for (const auto &step : steps) {
    again.setControlText(step.control, "filled");
    const bool saved = again.save(entered(key(5))).saved;
    EXPECT_EQ(saved, QString(step.missing).isEmpty()) << step.control;
    if (!saved) {
      EXPECT_EQ(ui.texts().back(), QStringLiteral("You must enter a value for \"%1\".").arg(step.missing));
    }
  }
  EXPECT_EQ(stored("Origin", key(5), "Hardware"), "filled");
}

// Each case sets the ask and no-ask flags and, where a question is expected, the queued answer.
// Yes or no-ask copies the EXE date to Defect and Program, No saves only Correct, and Cancel
// refuses the whole save.
TEST_F(DefectEditTest, ACorrectionChangeMayUpdateTheDefectAndProgramFileInformation) {
  const struct {
    bool ask, noAsk;
    int answer;  // AskNone: no question expected
    bool saved, programUpdated;
  } cases[] = {
      {false, false, AskNone, true, false},
      {true, false, AskYes, true, true},
      {true, false, AskNo, true, false},
      {true, false, AskCancel, false, false},
      {false, true, AskNone, true, true},
  };
  qint64 number = 1;
  for (const auto &c : cases) {
    addDefect(number);
    DefectEditInputs in = inputs();
    in.askUpdateProgram = c.ask;
    in.noAskUpdateProgram = c.noAsk;
    if (c.answer != AskNone)
      ui.queueAnswer(c.answer);
    DefectEdit edit(database, key(number), in);
    edit.setControlText("TEXEDate", "6/7/2024");
    EXPECT_EQ(edit.controlText("PEXEDate"), "6/7/2024");  // one field on both pages
    EXPECT_EQ(edit.save(entered(key(number))).saved, c.saved) << number;
    EXPECT_EQ(stored("Correct", key(number), "EXE Date"), c.saved ? "6/7/2024" : "");
    EXPECT_EQ(stored("Defect", key(number), "EXE Date"), c.programUpdated ? "6/7/2024" : "");
    db::Table program(database, "Program");
    program.open();
    ASSERT_TRUE(program.findKey({"Tracker", "2.0", "App.exe"}));
    EXPECT_EQ(program.asString("EXE Date"), c.programUpdated ? "6/7/2024" : "3/4/2001") << number;
    // The program's date is set back so the next case starts from 3/4/2001.
    if (c.programUpdated) {  // back for the next case
      program.edit();
      program.setValue("EXE Date", QDate(2001, 3, 4));
      program.post();
    }
    ++number;
  }
}

// A blank program, a number that is not a number, and an existing defect are each refused. A free
// number 9 saves the changes under 5 and returns 9 in moveTo; the move itself is left to the
// caller.
TEST_F(DefectEditTest, AChangedKeyIsCheckedThenLeftToTheMoveAfterTheSave) {
  addDefect(5);
  addDefect(6);
  DefectEdit edit(database, key(5), inputs());
  EXPECT_TRUE(edit.controlEnabled("MoveBtn"));
  EXPECT_FALSE(edit.save({"Tracker", "2.0", " ", "5"}).saved);
  EXPECT_EQ(ui.texts().back(), "You must enter a Product, Release, Program, and Defect Number.");
  EXPECT_FALSE(edit.save({"Tracker", "2.0", "App.exe", "5x"}).saved);
  EXPECT_FALSE(edit.save({"Tracker", "2.0", "App.exe", "6"}).saved);
  edit.setControlText("Summary", "Moved");
  const DefectSaveResult result = edit.save({"Tracker", "2.0", "App.exe", "9"});
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(result.moveTo, key(9));
  EXPECT_EQ(stored("Defect", key(5), "Summary"), "Moved");  // saved where it was opened
}

// With DefectSummary and DefectMove, saving is allowed and Status is editable, but Summary,
// ProgName and MoveBtn are not. With DefectModify alone, nothing is editable and save() is
// refused.
TEST_F(DefectEditTest, RightsEnableTheControlsAndTheSave) {
  addDefect(5);
  DefectEdit modify(database, key(5), inputs({Right::DefectSummary, Right::DefectMove}));
  EXPECT_TRUE(modify.saveAllowed());
  EXPECT_FALSE(modify.controlEnabled("Summary"));
  EXPECT_TRUE(modify.controlEnabled("Status"));
  EXPECT_FALSE(modify.controlEnabled("ProgName"));
  EXPECT_FALSE(modify.controlEnabled("MoveBtn"));
  modify.discard();

  DefectEdit readOnly(database, key(5), inputs({Right::DefectModify}));
  EXPECT_FALSE(readOnly.saveAllowed());
  EXPECT_FALSE(readOnly.controlEnabled("Status"));
  EXPECT_FALSE(readOnly.save(entered(key(5))).saved);
}

// Leaving the origin notes fills an empty summary: each carriage return, line feed and tab becomes
// a space, and the text is cut to 80 characters. For example, 8 + 2 + 5 characters precede 65 x's.
// Leaving the summary copies it into empty notes only. On an existing defect, neither fills the
// other.
TEST_F(DefectEditTest, ANewDefectsSummaryAndOriginNotesFillEachOther) {
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  DefectEdit edit(database, key(reserved.defect), reserved, inputs());
  edit.setControlText("ONotes", "Line one\r\n\tand " + QString(90, u'x'));
  edit.OriginNotesExit();
  EXPECT_EQ(edit.controlText("Summary"), "Line one  " + QString(" and ") + QString(65, u'x'));
  edit.setControlText("ONotes", "");
  edit.SummaryExit();
  EXPECT_EQ(edit.controlText("ONotes"), edit.controlText("Summary"));
  edit.setControlText("Summary", "Other");
  edit.SummaryExit();  // notes no longer empty: kept
  EXPECT_NE(edit.controlText("ONotes"), "Other");
  edit.discard();

  addDefect(50);
  DefectEdit existing(database, key(50), inputs());
  existing.setControlText("Summary", "");
  existing.OriginNotesExit();
  existing.SummaryExit();
  EXPECT_EQ(existing.controlText("Summary"), "");
  EXPECT_EQ(existing.controlText("ONotes"), "");
}

// With the program held elsewhere, the program update fails with a warning only. The defect and
// the correction still take 777, and Program keeps 4096.
TEST_F(DefectEditTest, AProgramAnotherStationHoldsIsAWarningAndTheDefectIsSaved) {
  addDefect(5);
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "Program", "Tracker", "2.0", "App.exe"}), "ok");
  DefectEditInputs in = inputs();
  in.noAskUpdateProgram = true;
  DefectEdit edit(database, key(5), in);
  edit.setControlText("PEXESize", "777");
  ASSERT_TRUE(edit.save(entered(key(5))).saved);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_EQ(ui.messages()[0].text, db::EngineErrorText(db::ErrRecordLocked));
  EXPECT_EQ(stored("Correct", key(5), "EXE Size"), "777");
  EXPECT_EQ(stored("Defect", key(5), "EXE Size"), "777");
  db::Table program(database, "Program");
  program.open();
  ASSERT_TRUE(program.findKey({"Tracker", "2.0", "App.exe"}));
  EXPECT_EQ(program.asString("EXE Size"), "4096");
}

// The defect has no Origin, Workarnd or Correct rows. The failed first save leaves none behind, so
// the retry inserts exactly one of each, with the texts entered before the failure.
TEST_F(DefectEditTest, ASaveRetriedAfterAFailureWritesEachMissingRecordOnce) {
  // A defect whose companion records were never made: the save inserts them.
  insert("Defect", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 7},
                    {"Priority", 1}, {"Submitted", false}});
  DefectEdit edit(database, key(7), inputs());
  edit.setControlText("ONotes", "Seen at start");
  edit.setControlText("Programmer", QString(41, u'p'));
  EXPECT_THROW(edit.save(entered(key(7))), db::EngineError);
  EXPECT_EQ(count("Select Count(*) from Origin"), 0);
  edit.setControlText("Programmer", "bob");
  ASSERT_TRUE(edit.save(entered(key(7))).saved);
  for (const char *table : {"Origin", "Workarnd", "Correct"})
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from %1 where Defect = 7").arg(table)), 1) << table;
  EXPECT_EQ(stored("Origin", key(7), "Notes"), "Seen at start");
  EXPECT_EQ(stored("Correct", key(7), "Programmer"), "bob");
}
