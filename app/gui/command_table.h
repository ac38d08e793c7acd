#pragma once
// The main window's commands as rows of one table. Each subsystem's window library adds
// the rows of its own commands (its Add...Commands routine); the main window makes one
// item of each row, lays its menus, toolbar and pop-ups out from the rows' places, and
// enables each item by its row's rule. A row without a handler is a command not built
// yet: shown, greyed.
//
// A place's position orders the items of one menu, pop-up or the toolbar; items whose
// positions differ in the hundreds are parted by a separator (110 120 | 210).

#include "app/gui/main_icons.h"
#include "data/defect_key.h"
#include "mainwin/main_view_rules.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CommandContext;

// Whether a command may run now; an empty rule always allows it.
using CommandRule = std::function<bool(const ViewRuleInputs &)>;
using CommandHandler = std::function<void(CommandContext &)>;

struct Command {
  QString id;       // the item's object name, by which tests and keys reach it: "MailBtn"
  QString caption;  // "&Mail Defect"
  QKeySequence shortcut = {};
  QString hint = {};  // the toolbar's hint
  std::optional<MainIcon> icon = {};
  QString menu = {};  // a menu path, "&Edit" or "&Setup/&Toolbars"; empty: in no menu
  int menuPosition = 0;
  int toolbarPosition = 0;  // 0: not on the toolbar
  QString popup = {};       // "ProgramPopup", "DefectPopup", "DropMenu", "BarsPopup"
  int popupPosition = 0;
  bool popupDefault = false;  // the pop-up's default item, drawn bold
  bool checkable = false;
  CommandRule enabled = {};
  CommandHandler run = {};  // empty: not built yet
  // An item whose caption changes: its caption now, or none to hide the item.
  std::function<std::optional<QString>()> label = {};
};

// A menu of the menu bar ("&View") or a submenu ("&Setup/&Toolbars"), at its place
// among the items of its parent.
struct CommandMenu {
  QString path;
  int position = 0;
};

class CommandTable {
public:
  // Ids are unique; a second row of one id is a fault of the program.
  void add(Command row);
  void addMenu(CommandMenu menu);
  const QList<Command> &rows() const { return rows_; }
  const QList<CommandMenu> &menus() const { return menus_; }
  const Command *find(const QString &id) const;

private:
  QList<Command> rows_;
  QList<CommandMenu> menus_;
};

// True when the rows of one place (a menu path, a pop-up, or the toolbar for an empty
// name) change group between these two positions.
inline bool NewCommandGroup(int previousPosition, int position) {
  return previousPosition / 100 != position / 100;
}

struct MainDataSets;
struct ReportViewColumn;
class QWidget;
class WorkingContext;

// The colours the two lists are drawn in: a scheme of each list (0 none, 1 by status,
// 2 by nature, 3 by severity) and overdue defects in bold.
struct ListColors {
  int programScheme = 0;
  int defectScheme = 0;
  bool overdueBold = false;
};

// What a command acts on and how it shows what it changed: the one interface the main
// window gives its commands and the windows they open.
class CommandContext {
public:
  virtual ~CommandContext() = default;

  // The window the command's dialogs belong to.
  virtual QWidget *parentWindow() = 0;
  // The current product, release, program, defect and view.
  virtual const WorkingContext &context() const = 0;
  // The session's open tables and its database; the session, not the window, owns them.
  virtual MainDataSets &dataSets() const = 0;
  virtual MainViewMode mode() const = 0;
  // The defect list is on the screen: the defect view, or both lists in split mode.
  virtual bool DefectListShown() const = 0;
  // The defects a command acts on: the marked ones in list order, else the current
  // defect; none when the defect list has no current row.
  virtual QList<DefectKey> MarkedDefects() const = 0;
  virtual int MarkedDefectRows() const = 0;
  virtual void ClearMarks() = 0;
  // The release grid rows were dropped on, while its menu is open.
  virtual std::optional<ReleaseKey> DropTarget() const = 0;

  // The main window's operations other windows call.
  virtual void SummaryBtnClick() = 0;
  virtual void DetailBtnClick() = 0;
  virtual void FocusGrid() = 0;
  virtual void RefreshCurrentDisplay() = 0;
  virtual void ApplyFilter(const QString &name) = 0;
  virtual void ClearGridColumnSort() = 0;
  virtual void UpdateStatusBar() = 0;
  // Fills the view box again from the release's views.
  virtual void UpdateFilterBox() = 0;
  // Fills the program box again and selects the current program in it.
  virtual void UpdateProgramBox() = 0;
  // Makes the release current; false when it no longer exists.
  virtual bool ChangeRelease(const QString &product, const QString &release) = 0;

  // The program list reread, standing on this program (after the program editor saved).
  virtual void ShowProgram(const QString &product, const QString &release, const QString &program) = 0;
  // The defect list as the defect editor walks it: the defect `step` rows from the
  // current one (nullopt when the list is empty), and a saved defect shown as current.
  virtual std::optional<DefectKey> StepDefect(int step) = 0;
  virtual void ShowSavedDefect(const DefectKey &saved) = 0;

  // Every item enabled, captioned and shown again as its row says now.
  virtual void UpdateCommandStates() = 0;
  // Shows the lists as the preferences just read ask: the marking style, the release's
  // defects in one list, the colour schemes a change of preference chose.
  virtual void ApplyPreferences() = 0;

  virtual ListColors listColors() const = 0;
  // Draws the lists in these colours.
  virtual void SetListColors(const ListColors &colors) = 0;
  // The defect list's statement and its columns after the mark columns, in the order
  // and as wide as they are on the screen.
  virtual QString DefectListSql() const = 0;
  virtual QList<ReportViewColumn> DefectListColumns() const = 0;
};
