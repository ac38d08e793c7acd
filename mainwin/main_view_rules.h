#pragma once
// The rules of the main window that need no window: what each view enables and says,
// the status-bar texts, the split arithmetic, the keys the window takes for itself and
// when the timers act. The window applies these; tests call them directly.

#include "data/release_lists.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class MainViewMode { Programs, Defects };

// What the rules depend on.
struct ViewRuleInputs {
  MainViewMode mode = MainViewMode::Programs;
  int markedRows = 0;          // marked rows of the defect list
  bool mapiEnabled = false;    // "MAPI Services"
  bool showByRelease = false;  // "Show By Release"
  std::function<bool(int)> hasRight;  // UserHasRights, positions of security/user_rights.h
};
// The inputs of this run: its preferences and the signed-in user's rights, in this
// view with this many marked rows.
ViewRuleInputs CurrentViewRuleInputs(MainViewMode mode = MainViewMode::Programs, int markedRows = 0);

// What the view decides besides its commands: the info panel, the program box, the
// hints of the commands that name the view's items (by command id) and status panel 0.
struct ViewControlStates {
  MainViewMode mode = MainViewMode::Programs;
  bool programLabelVisible = false;  // ProgramDescLbl
  bool programBoxEnabled = false;    // ProgramList
  QList<std::pair<QString, QString>> hints;
  QString viewLevelText;  // status panel 0
};
ViewControlStates ViewStates(const ViewRuleInputs &inputs);

// The rules that enable the commands, each named for what it allows. In the program
// view New, Edit, Delete, Move and Copy act on programs, in the defect view on the
// marked defects; editing and creating a defect need no more than one marked row.
namespace rules {
bool InProgramView(const ViewRuleInputs &in);
bool InDefectView(const ViewRuleInputs &in);
bool NewItem(const ViewRuleInputs &in);     // "New Item" button, "&New Item"
bool EditItem(const ViewRuleInputs &in);    // "Edit Item" button, "&Edit Current Item"
bool DeleteItem(const ViewRuleInputs &in);  // "Delete Item" button, "&Delete Current Item"
bool MoveItem(const ViewRuleInputs &in);    // "Mo&ve Item", and "&Move Item" of rows dropped on a release
bool CopyItem(const ViewRuleInputs &in);    // "&Copy Item", of the Edit menu and of a drop
bool MailDefect(const ViewRuleInputs &in);  // "Mail Defect" button, "&Mail Defect", "Mail Defect to C&ustomers"
bool AddToGroup(const ViewRuleInputs &in);  // "Add to Group" button, "Add Defect to &Group"
bool RemoteSubmit(const ViewRuleInputs &in);        // "&Remote Submit" item and button
bool EmailNotifications(const ViewRuleInputs &in);  // "Email Notifications" button, program popup "&Notify..."
bool SplitScreen(const ViewRuleInputs &in);         // one list a release keeps split mode off
// The defect popup, whichever view is shown.
bool PopupEditDefect(const ViewRuleInputs &in);    // "&Edit"
bool PopupInsertDefect(const ViewRuleInputs &in);  // "&Insert"
bool PopupDeleteDefect(const ViewRuleInputs &in);  // "&Delete"
bool PopupMailDefect(const ViewRuleInputs &in);    // "&Mail", "Mail to C&ustomers"
bool PopupMoveDefect(const ViewRuleInputs &in);    // "Mo&ve"
bool PopupGroupDefect(const ViewRuleInputs &in);   // "&Group"
// The program popup: program rights, not defect rights.
bool PopupDeleteProgram(const ViewRuleInputs &in);  // "&Delete"
bool PopupCreateProgram(const ViewRuleInputs &in);  // "&Insert", "&Copy"; the defect popup's "&Copy" too
bool PopupMoveProgram(const ViewRuleInputs &in);    // "&Move"
}  // namespace rules

// The colour index of a row of the program list: scheme 0 none, 1 by status.
int ProgramRowColorIndex(int scheme, const QString &status, const ReleaseLists &lists);
// The colour index of a row of the defect list: scheme 0 none, 1 by status, 2 by nature,
// 3 by severity.
int DefectRowColorIndex(int scheme, const QString &status, const QString &nature, const QString &severity,
                        const ReleaseLists &lists);

// Status bar.
inline constexpr int StatusPanelCount = 4;
inline constexpr int StatusPanelWidth = 150;
QStringList StatusPanelHints();
// The panel under x, measured by the panels' widths; beyond the last, the last one.
int StatusPanelAt(int x, const QList<int> &panelWidths);
// Panel 1: the colour view of the list shown; nothing (the panel keeps its text) when
// neither the shown program list nor the defect list is open.
std::optional<QString> ColorViewStatusText(MainViewMode mode, bool programQueryOpen, bool defectQueryOpen,
                            int programColorScheme, int defectColorScheme);
// Panel 2 when no view is applied.
inline constexpr const char *NoViewAppliedText = "No View Applied";
// Panel 3: "12 programs listed." / "3 defects listed.".
QString ItemCountStatusText(MainViewMode mode, int programCount, int defectCount);

// Split mode. Positions are pixels from the top of the grid area.
inline constexpr int SplitGap = 6;
struct SplitGeometry {
  int splitPos = 0;  // possibly moved back into the area
  int programHeight = 0;
  int defectTop = 0;
  int defectHeight = 0;
};
SplitGeometry SplitGridGeometry(int clientHeight, int splitPos);
int InitialSplitPos(int clientHeight);
// Where a drag puts the split: over the program grid the pointer, not above a quarter
// of the area; over the defect grid the pointer, not below three quarters.
int DraggedSplitPos(int pointerY, int defectTop, int clientHeight);

// Keys the main window sees before its controls.
struct MainKey {
  QString command;        // the id of the command the key runs; empty: none
  bool consumed = false;  // the key does not reach the control, even with no command
};
// key is a Qt::Key value.
MainKey MainKeyFor(int key, MainViewMode mode);

// The refresh timer acts only on an active window with auto refresh on, and in defect
// view only while at most one row is marked (so marks are not lost).
bool RefreshTimerShouldRefresh(bool windowActive, bool autoRefresh, MainViewMode mode, int markedRows);

// Timer periods in milliseconds, from the preference values. A period that is not
// positive leaves its timer stopped (0); periods beyond the timer's range are capped.
struct TimerIntervals {
  int messageMs = 0;
  int receiveMs = 0;
  int refreshMs = 0;
  int postMs = 0;
};
TimerIntervals TimerIntervalsFor(int messageDelaySeconds, int receiveDelayMinutes, int refreshDelaySeconds,
                                 int publishDelayMinutes);

// The product/release selector's buttons (each popup item follows its button) for the
// node selected in its tree.
struct SelectorNode {
  bool isRelease = false;      // false: a product node, or no node at all
  bool productAccess = false;  // UserCanAccessProduct of the node's product
  bool allowSelect = false;    // the release table holds a release
};
struct SelectorButtonStates {
  bool select = false;  // "&Select"
  bool newRelease = false;
  bool edit = false;
  bool deleteRelease = false;
  bool notify = false;
  bool required = false;  // "Req'd"
  bool copy = false;
  bool popup = false;  // the tree's popup opens here
};
SelectorButtonStates SelectorButtonStatesFor(const SelectorNode &node, const ViewRuleInputs &inputs);
