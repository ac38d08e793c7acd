// Defect groups without windows: names as typed (quotes, letter case, blanks, width),
// defects added under their own keys, and deletes and additions that meet what another
// station did since the lists were read.

#include "data/engine.h"
#include "data/working_context.h"
#include "structure/defect_groups.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Three release 2.0 keys. App1 and App2 share a program and differ only in number, and Tool3 has
// another program, so the tests can show that each defect is stored under its own program.
const DefectKey App1{"Tracker", "2.0", "App.exe", 1};
const DefectKey App2{"Tracker", "2.0", "App.exe", 2};
const DefectKey Tool3{"Tracker", "2.0", "Tool.exe", 3};

// Each test gets its own temporary data directory, seeded in SetUp, and a scripted UI that answers
// prompts from queues and records every prompt and message.
class DefectGroupsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Besides the three keys, App.exe defect 1 of release 1.0 is seeded with the same program and
    // number, so work on release 2.0 can be checked to leave the other release alone.
    for (const DefectKey &k : {App1, App2, Tool3, DefectKey{"Tracker", "1.0", "App.exe", 1}})
      database->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES ('%1', '%2', "
                                       "'%3', %4)")
                            .arg(k.product, k.release, k.program)
                            .arg(k.defect));
  }

  // Writes the group header straight through the table, so a test's starting groups do not pass
  // through NewGroup's checks.
  void group(const QString &release, const QString &name) {
    db::Table t(database, "GroupHdr");
    t.open();
    t.insert();
    t.setValue("Product", "Tracker");
    t.setValue("Release", release);
    t.setValue("GroupName", name);
    t.post();
  }

  // Writes a Groups row directly, for memberships that exist before the call under test runs.
  void member(const DefectKey &k, const QString &name) {
    db::Table t(database, "Groups");
    t.open();
    t.insert();
    t.setValue("Product", k.product);
    t.setValue("Release", k.release);
    t.setValue("Program", k.program);
    t.setValue("Defect", k.defect);
    t.setValue("GroupName", name);
    t.post();
  }

  // Every stored group as "release name", and every membership as
  // "release program defect name", in key order.
  QStringList storedGroups() {
    QStringList rows;
    db::Table t(database, "GroupHdr");
    t.open();
    for (t.first(); !t.eof(); t.next())
      rows << t.asString("Release") + " " + t.asString("GroupName");
    return rows;
  }
  QStringList storedMembers() {
    QStringList rows;
    db::Table t(database, "Groups");
    t.open();
    for (t.first(); !t.eof(); t.next())
      rows << QStringList{t.asString("Release"), t.asString("Program"), t.asString("Defect"), t.asString("GroupName")}
                  .join(' ');
    return rows;
  }

  // The installer takes ui at construction, and fields are built in declaration order, so ui must
  // stay declared above it.
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  // Taken from data after data is built, which again relies on the declaration order.
  std::shared_ptr<db::Database> database = data.database();
};

// Each case types one name, or cancels, and checks the returned name, the prompt's caption and
// wording, and at most one message. The stored groups are checked once, after all cases.
TEST_F(DefectGroupsTest, NewGroupStoresTheTrimmedNameOrSaysWhyNot) {
  group("2.0", "Beta");
  // The widest accepted name, GroupNameLength characters. One more character, longest + "y", draws
  // the length warning.
  const QString longest(GroupNameLength, QLatin1Char('x'));
  // The name is trimmed before the duplicate and blank checks. So "  Beta " collides with Beta, "
  // " trims to nothing and counts as blank, and cancelling gives no name and no message.
  const struct {
    std::optional<QString> typed;  // nothing: Cancel
    std::optional<QString> created;
    std::optional<MessageKind> kind;
    QString message;  // its beginning
  } cases[] = {
      {"O'Brien's fixes", "O'Brien's fixes", {}, {}},
      {"  Padded  ", "Padded", {}, {}},
      {"beta", "beta", {}, {}},  // another group: names compare exactly
      {longest, longest, {}, {}},
      {"Beta", {}, MessageKind::Information, "That group already exists."},
      {"  Beta ", {}, MessageKind::Information, "That group already exists."},
      {longest + "y", {}, MessageKind::Warning, "The Group Name cannot be longer than 25 characters"},
      {"   ", {}, MessageKind::Warning, "The Group Name cannot be blank."},
      {std::nullopt, {}, {}, {}},
  };
  for (const auto &c : cases) {
    // The cases have no names, so a failure is labelled with the typed text, or "(cancelled)" for
    // the cancel case.
    SCOPED_TRACE(c.typed.value_or("(cancelled)").toStdString());
    // Clears the recorded prompts and messages, so each case's checks see only its own call.
    ui.clearRecord();
    ui.queueText(c.typed);
    EXPECT_EQ(NewGroup(database, "Tracker", "2.0"), c.created);
    // A refused name is not asked for again: every call, failed or not, shows exactly one prompt.
    ASSERT_EQ(ui.inputs().size(), 1u);
    EXPECT_EQ(ui.inputs()[0].caption, "Create New Group");
    EXPECT_EQ(ui.inputs()[0].prompt, "New Group Name:");
    if (c.kind) {
      ASSERT_EQ(ui.messages().size(), 1u);
      EXPECT_EQ(ui.messages()[0].kind, *c.kind);
      EXPECT_TRUE(ui.messages()[0].text.startsWith(c.message)) << ui.messages()[0].text.toStdString();
    } else {
      // On failure, every recorded text is printed, to show which message appeared unexpectedly.
      EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
    }
  }
  // Five groups: Beta from the start plus the four accepted names. Cancelled and refused cases add
  // none. In stored order, capitals sort before lower-case names and the x-name comes last.
  EXPECT_EQ(storedGroups(), QStringList({"2.0 Beta", "2.0 O'Brien's fixes", "2.0 Padded", "2.0 beta",
                                         "2.0 " + longest}));
  // Read as the user reads them: letter case aside first.
  EXPECT_EQ(ReadGroupNames(database, "Tracker", "2.0"),
            QStringList({"Beta", "beta", "O'Brien's fixes", "Padded", longest}));
}

// Apostrophes sit inside the name, and a second group is named as the text before the first quote.
// Reads, additions and the delete must each reach only the quoted group.
TEST_F(DefectGroupsTest, ANameWithAQuoteIsFoundByEveryStatement) {
  const QString name = "Pat's 'urgent' set";
  group("2.0", name);
  group("2.0", "Pat");
  // App1 is both the current defect and marked, and is added once, so the count is 2: App1 and
  // Tool3.
  EXPECT_EQ(AddDefectsToGroup(database, "Tracker", "2.0", name, {App1, {App1, Tool3}}), 2);
  // A member of the other group, which the delete below must leave in place.
  member(App2, "Pat");
  // Members come back as program and number, without App2, which belongs to the other group.
  EXPECT_EQ(ReadGroupMembers(database, "Tracker", "2.0", name),
            QList<GroupMember>({{"App.exe", 1}, {"Tool.exe", 3}}));
  // The answer to the delete confirmation.
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(DeleteGroup(database, "Tracker", "2.0", name));
  EXPECT_EQ(storedGroups(), QStringList({"2.0 Pat"}));
  // Only the other group and its own member remain.
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 2 Pat"}));
}

TEST_F(DefectGroupsTest, MarkedDefectsJoinUnderTheirOwnProgramsAndMembersAreLeftOut) {
  // The working context names one program; each defect keeps its own.
  FixedWorkingContext context({"Tracker", "2.0", "App.exe", "1"});
  group("2.0", "Beta");
  member(App2, "Beta");
  // Two are added, App1 and Tool3. App2 is left out as already a member, and because something was
  // added there is no message.
  EXPECT_EQ(AddDefectsToGroup(database, "Tracker", "2.0", "Beta", {App1, {App1, App2, Tool3}}), 2);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 1 Beta", "2.0 App.exe 2 Beta", "2.0 Tool.exe 3 Beta"}));
}

TEST_F(DefectGroupsTest, TheEditorsNewDefectJoinsBeforeItsFirstSave) {
  group("2.0", "Beta");
  const DefectKey unsaved{"Tracker", "2.0", "App.exe", 7};  // reserved, not stored under its key yet
  // Defect 7 has no Defect row, yet it joins. Compare defect 9 below, which draws a warning
  // because it is not flagged as the editor's new defect.
  EXPECT_EQ(AddDefectsToGroup(database, "Tracker", "2.0", "Beta", {unsaved, {}, true}), 1);
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 7 Beta"}));
}

// Each case adds nothing, returns 0 and shows exactly one message whose full text is compared. The
// members stay as they were set up.
TEST_F(DefectGroupsTest, WhenNothingIsAddedTheUserIsToldWhy) {
  group("2.0", "Beta");
  member(App1, "Beta");
  member(App2, "Beta");
  const DefectKey gone{"Tracker", "2.0", "App.exe", 9};
  // When marked defects are given, only they are tried. In the second case the current Tool3 is
  // not a member, yet nothing is added because both marked defects already belong.
  const struct {
    const char *name;
    QString group;
    GroupAddition addition;
    MessageKind kind;
    QString message;
  } cases[] = {
      {"the one defect is a member", "Beta", {App1}, MessageKind::Information,
       "The defect is already part of the selected group."},
      {"every marked defect is a member", "Beta", {Tool3, {App1, App2}}, MessageKind::Information,
       "The defect is already part of the selected group."},
      // The current defect decides before any marked one is added.
      {"the current defect is a member", "Beta", {App2, {Tool3, App2}}, MessageKind::Information,
       "The defect is already part of the selected group."},
      {"the defect was deleted", "Beta", {gone}, MessageKind::Warning, "Defect \"9\" could not be found."},
      {"the group was deleted", "Gone", {Tool3}, MessageKind::Warning,
       "Group \"Gone\" no longer exists: another user has deleted it. Choose another group."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    EXPECT_EQ(AddDefectsToGroup(database, "Tracker", "2.0", c.group, c.addition), 0);
    ASSERT_EQ(ui.messages().size(), 1u) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(ui.messages()[0].kind, c.kind);
    EXPECT_EQ(ui.messages()[0].text, c.message);
  }
  // Tool3 was never added, not even in the case whose group had been deleted.
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 1 Beta", "2.0 App.exe 2 Beta"}));
}

// Beta exists in both releases. Its release 1.0 header and member must survive the 2.0 delete.
TEST_F(DefectGroupsTest, DeleteTakesEveryMemberOfTheReleaseIncludingOnesAddedSinceTheListWasRead) {
  group("1.0", "Beta");
  group("2.0", "Beta");
  member({"Tracker", "1.0", "App.exe", 1}, "Beta");
  member(App1, "Beta");
  member(Tool3, "Beta");
  // The list read now holds two members. Then a second station on the same data directory adds
  // App2.
  ASSERT_EQ(ReadGroupMembers(database, "Tracker", "2.0", "Beta").size(), 2);
  TestStation other(data.path());
  ASSERT_EQ(other.run({"insert", "Groups", "Product=Tracker", "Release=2.0", "Program=App.exe", "Defect=2",
                       "GroupName=Beta"}),
            "ok");

  // Answering No deletes nothing: all four memberships remain, both releases counted.
  ui.queueAnswer(AskNo);
  EXPECT_FALSE(DeleteGroup(database, "Tracker", "2.0", "Beta"));
  EXPECT_EQ(storedMembers().size(), 4);
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(DeleteGroup(database, "Tracker", "2.0", "Beta"));
  // Both calls ask the same question once each.
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete this group?",
                                     "Are you sure you want to delete this group?"}));
  EXPECT_EQ(storedGroups(), QStringList({"1.0 Beta"}));
  // All three 2.0 members went, App2 included, though it was added after the list was read.
  EXPECT_EQ(storedMembers(), QStringList({"1.0 App.exe 1 Beta"}));

  // Nothing selected, or a group no longer stored: a warning and no question.
  for (const QString &name : {QString(), QStringLiteral("Beta")}) {
    ui.clearRecord();
    EXPECT_FALSE(DeleteGroup(database, "Tracker", "2.0", name));
    EXPECT_EQ(ui.texts(), QStringList({"A group has not been selected."}));
  }
  EXPECT_EQ(storedGroups(), QStringList({"1.0 Beta"}));
}

TEST_F(DefectGroupsTest, RemoveDeletesTheSelectedMemberOnly) {
  group("2.0", "Beta");
  member(App1, "Beta");
  member(App2, "Beta");
  // Only App1's row goes; App2 stays in the group.
  EXPECT_TRUE(RemoveGroupMember(database, "Tracker", "2.0", "Beta", GroupMember{"App.exe", 1}));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 2 Beta"}));
  // Gone meanwhile, none selected, no group: the warning, and nothing else goes.
  const struct {
    QString group;
    std::optional<GroupMember> member;
  } refused[] = {{"Beta", GroupMember{"App.exe", 1}}, {"Beta", std::nullopt}, {"", GroupMember{"App.exe", 2}}};
  for (const auto &c : refused) {
    ui.clearRecord();
    EXPECT_FALSE(RemoveGroupMember(database, "Tracker", "2.0", c.group, c.member));
    EXPECT_EQ(ui.texts(), QStringList({"A defect has not been selected."}));
  }
  EXPECT_EQ(storedMembers(), QStringList({"2.0 App.exe 2 Beta"}));
}

}  // namespace
