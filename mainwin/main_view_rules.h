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

// Features of other parts of the program are marked as not yet there until they are
// built: their items and buttons are shown disabled whatever else would enable them.
inline constexpr bool Available = true;
inline constexpr bool NotYet = false;

// What a view's rules depend on.
struct ViewRuleInputs {
  bool mapiEnabled = false;    // "MAPI Services"
  bool showByRelease = false;  // "Show By Release"
  std::function<bool(int)> hasRight;  // UserHasRights, positions of security/user_rights.h
};
// The inputs of this run: its preferences and the signed-in user's rights.
ViewRuleInputs CurrentViewRuleInputs();

// The state of every control that the view decides.
struct ViewControlStates {
  MainViewMode mode = MainViewMode::Programs;
  bool programsItemEnabled = false;  // "&Programs" of the View menu
  bool defectsItemEnabled = false;   // "&Defects"
  bool programLabelVisible = false;  // ProgramDescLbl
  bool programBoxEnabled = false;    // ProgramList
  bool mailDefect = false;           // "Mail Defect" button, "&Mail Defect", "Mail Defect to C&ustomers"
  bool defectDetailReport = false;   // "Defect Detail" of the Print menu
  bool addToGroup = false;           // "Add to Group" button, "Add Defect to &Group"
  bool selectionItems = false;       // the four selection items of the Edit menu
  bool remoteSubmit = false;         // "&Remote Submit" item and button
  bool emailNotifications = false;   // "Email Notifications" button, program popup "&Notify..."
  bool newItem = false;              // "New Item" button, "&New Item"
  bool deleteItem = false;           // "Delete Item" button, "&Delete Current Item"
  bool moveItem = false;             // "Mo&ve Item"
  bool copyItem = false;             // "&Copy Item"
  QString newHint;
  QString editHint;
  QString deleteHint;
  QString viewLevelText;  // status panel 0
};

ViewControlStates ProgramViewStates(const ViewRuleInputs &inputs);
ViewControlStates DefectViewStates(const ViewRuleInputs &inputs);

// What the number of marked defects decides (CheckMultiRow): editing and creating need
// no more than one marked row; the rest follows the rights and mail services.
struct MultiRowStates {
  bool editItem = false;       // defect popup "&Edit", "&Edit Current Item", the Edit button
  bool newItem = false;        // "New Item" button, "&New Item"
  bool popupDelete = false;    // defect popup "&Delete"
  bool popupMail = false;      // defect popup "&Mail", "Mail to C&ustomers"
  bool popupPrint = false;     // defect popup "&Print"
  bool popupMove = false;      // defect popup "Mo&ve"
  bool popupGroup = false;     // defect popup "&Group"
  bool mailButton = false;     // "Mail Defect" button, "&Mail Defect"
};
MultiRowStates CheckMultiRowStates(int markedRows, const ViewRuleInputs &inputs);

// The program popup's items as it opens.
struct ProgramPopupStates {
  bool deleteItem = false;  // "&Delete"
  bool insertItem = false;  // "&Insert"
  bool moveItem = false;    // "&Move"
  bool copyItem = false;    // "&Copy"
};
ProgramPopupStates ProgramPopupStatesFor(const ViewRuleInputs &inputs);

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
enum class MainKeyAction { None, ProgramView, DefectView, EditDefect, NewItem, DeleteItem };
struct MainKey {
  MainKeyAction action = MainKeyAction::None;
  bool consumed = false;  // the key does not reach the control, even with no action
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

// The items of the menu that opens when grid rows are dropped on a release.
struct DropMenuStates {
  bool move = false;  // "&Move Item"
  bool copy = false;  // "&Copy Item"
};
DropMenuStates DropMenuStatesFor(MainViewMode mode, const ViewRuleInputs &inputs);
