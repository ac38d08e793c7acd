/*
 * Unit tests for the pure rule functions behind the main window: enabled controls, status-bar
 * texts, splitter geometry, key handling, timer periods, release-selector buttons, popup entries
 * and row colours. Each test builds a ViewRuleInputs through the Inputs helper, whose hasRight
 * closure answers from a fixed set of right positions. It then checks the functions in the rules
 * namespace, or the free functions, against expected values. No test shares state with another.
 * Tables of cases are looped with context streamed into each check, so a failing row can be told
 * apart from the others.
 */
#include "mainwin/main_view_rules.h"

#include "security/user_rights.h"

#include <gtest/gtest.h>

#include <Qt>

#include <set>

namespace {

// The defaults give the program view with no mail services, no by-release listing and no marked
// rows, so each test names only what it varies. The rights set is captured by value into the
// hasRight closure, so the returned inputs stay usable after the caller's set is gone. A position
// counts as held only if it is in that set.
ViewRuleInputs Inputs(std::set<int> rights, bool mapi = false, bool byRelease = false,
                      MainViewMode mode = MainViewMode::Programs, int markedRows = 0) {
  ViewRuleInputs in;
  in.mode = mode;
  in.markedRows = markedRows;
  in.mapiEnabled = mapi;
  in.showByRelease = byRelease;
  in.hasRight = [rights](int position) { return rights.count(position) > 0; };
  return in;
}

// Same as Inputs but in the defect view; the rights parameter is moved on because it is not used
// again here.
ViewRuleInputs DefectView(std::set<int> rights, bool mapi = false, bool byRelease = false) {
  return Inputs(std::move(rights), mapi, byRelease, MainViewMode::Defects);
}

// Starts the program view from an empty rights set, where every editing action stays off until the
// matching program right is given.
TEST(MainViewRules, ProgramViewEnablesProgramWorkByProgramRights) {
  using namespace rules;
  const ViewRuleInputs none = Inputs({});
  const ViewControlStates shown = ViewStates(none);
  EXPECT_EQ(shown.viewLevelText, "Viewing Programs");
  EXPECT_FALSE(InDefectView(none));  // "&Programs"
  EXPECT_TRUE(InProgramView(none));  // "&Defects"
  EXPECT_FALSE(shown.programLabelVisible);
  EXPECT_TRUE(shown.programBoxEnabled);
  EXPECT_FALSE(NewItem(none) || DeleteItem(none) || MoveItem(none));
  EXPECT_FALSE(MailDefect(none) || AddToGroup(none) || InDefectView(none) || RemoteSubmit(none) ||
               EmailNotifications(none));
  // The hints are compared as an ordered list of (control name, tooltip) pairs, so the order New,
  // Info, Delete is part of what is checked.
  const QList<std::pair<QString, QString>> hints = {
      {"NewBtn", "New Program"}, {"InfoBtn", "Edit Program Information"}, {"DeleteBtn", "Delete Program"}};
  EXPECT_EQ(shown.hints, hints);

  // Defect rights do nothing in the program view; program rights each open one action.
  const ViewRuleInputs defectRights =
      Inputs({Right::DefectCreate, Right::DefectDelete, Right::DefectMove, Right::DefectGroups});
  EXPECT_FALSE(NewItem(defectRights) || DeleteItem(defectRights) || MoveItem(defectRights) ||
               AddToGroup(defectRights));
  EXPECT_TRUE(NewItem(Inputs({Right::ProgramCreate})));
  EXPECT_TRUE(DeleteItem(Inputs({Right::ProgramDelete})));
  EXPECT_TRUE(MoveItem(Inputs({Right::ProgramMove})));
  // Notifications follow mail services; mail itself stays off in the program view.
  const ViewRuleInputs mapi = Inputs({}, true);
  EXPECT_TRUE(EmailNotifications(mapi));
  EXPECT_FALSE(MailDefect(mapi) || RemoteSubmit(mapi));
}

TEST(MainViewRules, DefectViewEnablesDefectWorkByDefectRights) {
  using namespace rules;
  const ViewRuleInputs none = DefectView({});
  const ViewControlStates shown = ViewStates(none);
  EXPECT_EQ(shown.viewLevelText, "Viewing Defects");
  EXPECT_TRUE(InDefectView(none));    // "&Programs"
  EXPECT_FALSE(InProgramView(none));  // "&Defects"
  EXPECT_TRUE(shown.programLabelVisible);
  EXPECT_TRUE(shown.programBoxEnabled);
  EXPECT_TRUE(InDefectView(none));  // the selection items and "Defect Detail"
  EXPECT_FALSE(EmailNotifications(none) || MailDefect(none) || RemoteSubmit(none));
  EXPECT_FALSE(NewItem(none) || DeleteItem(none) || MoveItem(none) || AddToGroup(none));
  const QList<std::pair<QString, QString>> hints = {
      {"NewBtn", "New Defect"}, {"InfoBtn", "Edit Defect Information"}, {"DeleteBtn", "Delete Defect"}};
  EXPECT_EQ(shown.hints, hints);

  const ViewRuleInputs programRights = DefectView({Right::ProgramCreate, Right::ProgramDelete, Right::ProgramMove});
  EXPECT_FALSE(NewItem(programRights) || DeleteItem(programRights) || MoveItem(programRights));
  EXPECT_TRUE(NewItem(DefectView({Right::DefectCreate})));
  EXPECT_TRUE(DeleteItem(DefectView({Right::DefectDelete})));
  EXPECT_TRUE(MoveItem(DefectView({Right::DefectMove})));
  EXPECT_TRUE(AddToGroup(DefectView({Right::DefectGroups})));
  // Copying defects makes defects below a program: the program create right, as for programs.
  EXPECT_FALSE(CopyItem(DefectView({Right::DefectCreate})));
  EXPECT_TRUE(CopyItem(DefectView({Right::ProgramCreate})));

  // With mail services on and no rights, mailing and remote submission open in the defect view
  // while notifications close, the reverse of the program view.
  const ViewRuleInputs mapi = DefectView({}, true);
  EXPECT_TRUE(MailDefect(mapi) && RemoteSubmit(mapi));
  EXPECT_FALSE(EmailNotifications(mapi));

  // By release the defect list is not one program's: no program label, no program box.
  const ViewControlStates byRelease = ViewStates(DefectView({}, false, true));
  EXPECT_FALSE(byRelease.programLabelVisible);
  EXPECT_FALSE(byRelease.programBoxEnabled);
}

TEST(MainViewRules, ColorViewTextFollowsTheListShown) {
  struct Case {
    MainViewMode mode;
    bool programOpen, defectOpen;
    int programScheme, defectScheme;
    std::optional<QString> expected;
  };
  // Each row gives the view, whether each list is open and both colour schemes. Scheme 0 yields an
  // empty text, and in the defect list 1, 2 and 3 give status, nature and severity. While the
  // program view's program list is open it alone decides, so defect scheme 3 in the first row is
  // ignored. std::nullopt, distinct from an empty QString, is expected when the defect view's
  // defect list is closed.
  const Case cases[] = {
      {MainViewMode::Programs, true, true, 0, 3, QString()},
      {MainViewMode::Programs, true, false, 1, 0, QStringLiteral("Color by Status")},
      {MainViewMode::Programs, true, false, 2, 0, QString()},  // the program list has no nature colours
      {MainViewMode::Defects, true, true, 1, 1, QStringLiteral("Color by Status")},
      {MainViewMode::Defects, true, true, 1, 2, QStringLiteral("Color by Nature")},
      {MainViewMode::Defects, true, true, 0, 3, QStringLiteral("Color by Severity")},
      {MainViewMode::Defects, true, true, 1, 0, QString()},
      // A closed program list in the program view falls back to the defect list.
      {MainViewMode::Programs, false, true, 1, 2, QStringLiteral("Color by Nature")},
      {MainViewMode::Defects, true, false, 1, 1, std::nullopt},
  };
  // The five values streamed after the check identify the failing row.
  for (const Case &c : cases)
    EXPECT_EQ(ColorViewStatusText(c.mode, c.programOpen, c.defectOpen, c.programScheme, c.defectScheme),
              c.expected)
        << int(c.mode) << c.programOpen << c.defectOpen << c.programScheme << c.defectScheme;
}

TEST(MainViewRules, ItemCountAndPanelHints) {
  // The program count comes first and the defect count second, and only the one for the current
  // view is used: 12 and 3 give "3 defects listed." in the defect view.
  EXPECT_EQ(ItemCountStatusText(MainViewMode::Programs, 12, 3), "12 programs listed.");
  EXPECT_EQ(ItemCountStatusText(MainViewMode::Defects, 12, 3), "3 defects listed.");
  EXPECT_EQ(ItemCountStatusText(MainViewMode::Defects, 12, 0), "0 defects listed.");

  const QList<int> widths{150, 150, 150, 150};
  const QStringList hints = StatusPanelHints();
  ASSERT_EQ(hints.size(), StatusPanelCount);
  EXPECT_EQ(hints[0], "Shows current view level: Programs or Defects.");
  EXPECT_EQ(hints[3], "Shows number of Programs or defects listed.");
  // StatusPanelAt adds the widths left to right: x from 0 to 149 is panel 0, 150 starts panel 1
  // and 450 starts panel 3. An x past the total of 600 is clamped to the last panel.
  EXPECT_EQ(StatusPanelAt(0, widths), 0);
  EXPECT_EQ(StatusPanelAt(149, widths), 0);
  EXPECT_EQ(StatusPanelAt(150, widths), 1);
  EXPECT_EQ(StatusPanelAt(450, widths), 3);
  EXPECT_EQ(StatusPanelAt(2000, widths), 3);  // beyond the last panel: the last one's hint
}

TEST(MainViewRules, SplitGeometryAndDrag) {
  // The split stays where it is while it fits, and the defect grid takes the rest.
  SplitGeometry g = SplitGridGeometry(400, 150);
  EXPECT_EQ(g.splitPos, 150);
  EXPECT_EQ(g.programHeight, 150);
  EXPECT_EQ(g.defectTop, 156);
  EXPECT_EQ(g.defectHeight, 400 - 150 - 6);
  // An area grown shorter than the split puts it at three quarters.
  g = SplitGridGeometry(201, 300);
  EXPECT_EQ(g.splitPos, 151);
  EXPECT_EQ(g.defectHeight, 201 - 151 - 6);
  EXPECT_EQ(InitialSplitPos(301), 151);

  // Over the program grid: the pointer, but not above a quarter of the area.
  EXPECT_EQ(DraggedSplitPos(40, 206, 400), 100);
  EXPECT_EQ(DraggedSplitPos(180, 206, 400), 180);
  // Over the defect grid: the pointer, but not below three quarters.
  EXPECT_EQ(DraggedSplitPos(250, 206, 400), 250);
  EXPECT_EQ(DraggedSplitPos(390, 206, 400), 300);
}

TEST(MainViewRules, KeysTheWindowTakes) {
  struct Case {
    int key;
    MainViewMode mode;
    const char *command;
    bool consumed;
  };
  // Backspace is taken in both views but opens the summary only from the defect view; in the
  // program view it is swallowed with no command. Keys that are not handled, such as Down or A,
  // come back with an empty command and consumed false.
  const Case cases[] = {
      {Qt::Key_Backspace, MainViewMode::Programs, "", true},
      {Qt::Key_Escape, MainViewMode::Defects, "SummaryBtn", true},
      {Qt::Key_Backspace, MainViewMode::Defects, "SummaryBtn", true},
      {Qt::Key_Return, MainViewMode::Programs, "DetailBtn", true},
      {Qt::Key_Enter, MainViewMode::Defects, "InfoBtn", true},
      {Qt::Key_Insert, MainViewMode::Programs, "NewBtn", true},
      {Qt::Key_Delete, MainViewMode::Defects, "DeleteBtn", true},
      {Qt::Key_Down, MainViewMode::Programs, "", false},
      {Qt::Key_A, MainViewMode::Defects, "", false},
  };
  for (const Case &c : cases) {
    const MainKey k = MainKeyFor(c.key, c.mode);
    // QString::fromLatin1 turns the empty C string into an empty QString, so the rows without a
    // command expect an empty command.
    EXPECT_EQ(k.command, QString::fromLatin1(c.command)) << c.key;
    EXPECT_EQ(k.consumed, c.consumed) << c.key;
  }
}

TEST(MainViewRules, RefreshTimerKeepsMarks) {
  // Both leading flags must be true for a refresh. The program view refreshes whatever is marked,
  // while in the defect view two marked rows hold off the refresh and one does not.
  EXPECT_TRUE(RefreshTimerShouldRefresh(true, true, MainViewMode::Programs, 5));
  EXPECT_TRUE(RefreshTimerShouldRefresh(true, true, MainViewMode::Defects, 1));
  EXPECT_FALSE(RefreshTimerShouldRefresh(true, true, MainViewMode::Defects, 2));
  EXPECT_FALSE(RefreshTimerShouldRefresh(false, true, MainViewMode::Programs, 0));
  EXPECT_FALSE(RefreshTimerShouldRefresh(true, false, MainViewMode::Programs, 0));
}

TEST(MainViewRules, TimerIntervals) {
  // The message and refresh periods are taken as seconds and the receive and post periods as
  // minutes: 3 s gives 3000 ms, 60 s gives 60000 ms and 60 min gives 3600000 ms.
  const TimerIntervals t = TimerIntervalsFor(3, 60, 60, 60);
  EXPECT_EQ(t.messageMs, 3000);
  EXPECT_EQ(t.receiveMs, 3600000);
  EXPECT_EQ(t.refreshMs, 60000);
  EXPECT_EQ(t.postMs, 3600000);
  // A period that is not positive stops its timer; a huge one is capped, not wrapped.
  const TimerIntervals odd = TimerIntervalsFor(0, -5, 1, 100000000);
  EXPECT_EQ(odd.messageMs, 0);
  EXPECT_EQ(odd.receiveMs, 0);
  EXPECT_EQ(odd.refreshMs, 1000);
  // 100000000 minutes in milliseconds lies far beyond an int's range, so only a positive result is
  // required.
  EXPECT_GT(odd.postMs, 0);
}

TEST(MainViewRules, SelectorButtonsFollowTheNodeAccessAndRights) {
  const std::set<int> all = {Right::ReleaseCreate, Right::ReleaseModify, Right::ReleaseDelete};
  // A product node, or none: only New, by its right; the popup may open.
  for (bool access : {false, true}) {
    // The first field of the braced argument is false here and true in the table below; the second
    // is the access flag and the third whether anything can be selected. With all release rights
    // this node enables only New and the popup, whatever the access flag.
    const SelectorButtonStates product = SelectorButtonStatesFor({false, access, true}, Inputs(all, true));
    EXPECT_TRUE(product.newRelease && product.popup);
    EXPECT_FALSE(product.select || product.edit || product.deleteRelease || product.notify || product.required ||
                 product.copy);
  }
  // New still needs ReleaseCreate here.
  EXPECT_FALSE(SelectorButtonStatesFor({false, true, true}, Inputs({})).newRelease);

  struct Case {
    std::set<int> rights;
    bool access, allowSelect, mapi;
    SelectorButtonStates expected;  // select, new, edit, delete, notify, required, copy, popup
  };
  // Modify alone opens edit, required and copy, and also notify once mail services are on. Create
  // opens only New, and Delete opens only delete. Select follows the third flag. Without access
  // every button turns off, the popup included.
  const Case cases[] = {
      {all, true, true, true, {true, true, true, true, true, true, true, true}},
      {{}, true, true, true, {true, false, false, false, false, false, false, true}},
      {{Right::ReleaseCreate}, true, true, false, {true, true, false, false, false, false, false, true}},
      {{Right::ReleaseModify}, true, true, false, {true, false, true, false, false, true, true, true}},
      {{Right::ReleaseModify}, true, true, true, {true, false, true, false, true, true, true, true}},
      {{Right::ReleaseDelete}, true, true, false, {true, false, false, true, false, false, false, true}},
      // An empty release table leaves nothing to select.
      {all, true, false, true, {false, true, true, true, true, true, true, true}},
      // A product the user may not open: no right counts there, no popup either.
      {all, false, true, true, {false, false, false, false, false, false, false, false}},
  };
  for (const Case &c : cases) {
    const SelectorButtonStates s = SelectorButtonStatesFor({true, c.access, c.allowSelect}, Inputs(c.rights, c.mapi));
    const SelectorButtonStates &e = c.expected;
    // The context reports only the size of the rights set, so rows with equal sizes are told apart
    // by the other flags.
    const std::string context = "rights " + std::to_string(c.rights.size()) + " access " + std::to_string(c.access) +
                                " select " + std::to_string(c.allowSelect) + " mapi " + std::to_string(c.mapi);
    EXPECT_EQ(s.select, e.select) << context;
    EXPECT_EQ(s.newRelease, e.newRelease) << context;
    EXPECT_EQ(s.edit, e.edit) << context;
    EXPECT_EQ(s.deleteRelease, e.deleteRelease) << context;
    EXPECT_EQ(s.notify, e.notify) << context;
    EXPECT_EQ(s.required, e.required) << context;
    EXPECT_EQ(s.copy, e.copy) << context;
    EXPECT_EQ(s.popup, e.popup) << context;
  }
}

TEST(MainViewRules, DropMenuFollowsTheViewAndItsRights) {
  struct Case {
    MainViewMode mode;
    std::set<int> rights;
    bool move, copy;
  };
  const Case cases[] = {
      {MainViewMode::Programs, {}, false, false},
      {MainViewMode::Programs, {Right::ProgramMove}, true, false},
      {MainViewMode::Programs, {Right::DefectMove}, false, false},
      {MainViewMode::Defects, {Right::DefectMove}, true, false},
      {MainViewMode::Defects, {Right::ProgramMove}, false, false},
      // Copying makes programs or defects below a program: the program create right, in both views.
      {MainViewMode::Programs, {Right::ProgramCreate}, false, true},
      {MainViewMode::Defects, {Right::ProgramCreate}, false, true},
      {MainViewMode::Defects, {Right::DefectCreate}, false, false},
  };
  // Mail and by-release stay off, so only the view and the rights vary; move needs the current
  // view's own move right.
  for (const Case &c : cases) {
    const ViewRuleInputs in = Inputs(c.rights, false, false, c.mode);
    EXPECT_EQ(rules::MoveItem(in), c.move) << int(c.mode) << " " << c.rights.size();
    EXPECT_EQ(rules::CopyItem(in), c.copy) << int(c.mode) << " " << c.rights.size();
  }
}

TEST(MainViewRules, MarkedRowsLimitEditAndNewRightsDecideThePopup) {
  const std::set<int> all = {Right::DefectCreate, Right::DefectDelete, Right::DefectMove, Right::DefectGroups};
  const struct {
    int marked;
    std::set<int> rights;
    bool mapi;
    bool edit, create, remove, mail, move, group;
  } cases[] = {
      {0, all, true, true, true, true, true, true, true},
      {1, all, false, true, true, true, false, true, true},
      {2, all, true, false, false, true, true, true, true},     // several marked: no edit, no new
      {1, {}, false, true, false, false, false, false, false},  // no rights: edit only
      {5000, {Right::DefectCreate}, false, false, false, false, false, false, false},
  };
  for (const auto &c : cases) {
    using namespace rules;
    const ViewRuleInputs in = Inputs(c.rights, c.mapi, false, MainViewMode::Defects, c.marked);
    // Each popup entry that has a toolbar counterpart is checked against it, so the two must
    // change together.
    EXPECT_EQ(PopupEditDefect(in), c.edit) << c.marked;
    EXPECT_EQ(EditItem(in), c.edit) << c.marked;
    EXPECT_EQ(PopupInsertDefect(in), c.create) << c.marked;
    EXPECT_EQ(NewItem(in), c.create) << c.marked;
    EXPECT_EQ(PopupDeleteDefect(in), c.remove) << c.marked;
    EXPECT_EQ(PopupMailDefect(in), c.mail) << c.marked;
    EXPECT_EQ(MailDefect(in), c.mail) << c.marked;
    EXPECT_EQ(PopupMoveDefect(in), c.move) << c.marked;
    EXPECT_EQ(PopupGroupDefect(in), c.group) << c.marked;
  }

  // The program popup: program rights, not defect rights.
  using namespace rules;
  // Holding every defect right still gives no program popup entry.
  const ViewRuleInputs none = Inputs(all);
  EXPECT_FALSE(PopupDeleteProgram(none) || PopupCreateProgram(none) || PopupMoveProgram(none));
  const ViewRuleInputs create = Inputs({Right::ProgramCreate});
  EXPECT_TRUE(PopupCreateProgram(create));  // "&Insert" and "&Copy"
  EXPECT_FALSE(PopupDeleteProgram(create) || PopupMoveProgram(create));
  EXPECT_TRUE(PopupDeleteProgram(Inputs({Right::ProgramDelete})));
  EXPECT_TRUE(PopupMoveProgram(Inputs({Right::ProgramMove})));
}

TEST(MainViewRules, RowColourComesFromTheSchemesList) {
  // Each colour list runs parallel to its name list and holds colour indices as text.
  ReleaseLists lists;
  lists.programStatus = {"Pending", "Approved"};
  lists.programColor = {"2", "12"};
  lists.defectStatus = {"Open", "Closed"};
  lists.statusColor = {"9", "17"};
  lists.nature = {"Bug", "Enhancement"};
  lists.natureColor = {"4", "5"};
  lists.severity = {"Critical", "Minor"};
  lists.severityColor = {"1", "x"};

  // Scheme 0 gives colour 0. Scheme 1 finds the status's position in programStatus and returns the
  // number at the same position in programColor, so Approved gives 12.
  EXPECT_EQ(ProgramRowColorIndex(0, "Approved", lists), 0);
  EXPECT_EQ(ProgramRowColorIndex(1, "Approved", lists), 12);
  EXPECT_EQ(ProgramRowColorIndex(1, "Retired", lists), 0);  // not in the list
  const struct {
    int scheme;
    int expected;
  } cases[] = {{0, 0}, {1, 17}, {2, 5}, {3, 1}, {4, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(DefectRowColorIndex(c.scheme, "Closed", "Enhancement", "Critical", lists), c.expected) << c.scheme;
  EXPECT_EQ(DefectRowColorIndex(3, "Closed", "Bug", "Minor", lists), 0);  // a colour line that is no number
  // A status absent from defectStatus also gives 0 rather than failing.
  EXPECT_EQ(DefectRowColorIndex(1, "Reopened", "Bug", "Minor", lists), 0);
}

}  // namespace
