#pragma once
// TMainForm, the one main window: the release panel, the program and defect lists, the
// menus, the three toolbars, the status bar and the four timers. It shows the session
// start-up made (mainwin/session.h), is the working context every other window reads,
// and is the context its commands act in. Its menus, toolbar and popups are laid out
// from the command table (app/gui/command_table.h), whose rows the subsystems' window
// libraries give; it knows no command of theirs. The rules it follows live in
// main_view_rules.h; this class puts them on the screen.

#include "app/gui/command_table.h"
#include "data/main_data_sets.h"
#include "data/release_lists.h"
#include "data/working_context.h"
#include "mainwin/defect_search.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPersistentModelIndex>

#include <optional>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QueryTableModel;
class Session;
class TCopyRelForm;
class TDataGrid;
class TReleaseForm;
class TGridPanel;
struct GridRowStyle;
struct DisplayState;
struct RegistryEntries;

class TMainForm : public QMainWindow, public WorkingContext, public CommandContext {
  Q_OBJECT
public:
  // Builds the window over a session that start-up made and that outlives it. A session
  // whose start failed (StartupFailed) gives a window that ends the run when it is next
  // shown or activated.
  explicit TMainForm(Session &session, QWidget *parent = nullptr);
  ~TMainForm() override;

  // Restores the last product, release and view, the split and the timers.
  void SetDefaults();

  // Operations other windows call.
  void SetSummaryMode();
  void SetDetailMode();
  void SummaryBtnClick() override;
  void DetailBtnClick() override;
  void ApplyFilter(const QString &name) override;
  void UpdateStatusBar() override;
  void UpdateStatusBarItemCount();
  void ResizeGrids();
  void SplitBtnClick();
  void FocusGrid() override;
  void ActivateMenuBar(bool enabled);
  // The product/release selector; false while there is none to show.
  bool SelectBtnClick();
  // Makes (product, release) the working context; false when it does not exist.
  bool ChangeRelease(const QString &product, const QString &release, const QString &oldProduct,
                     const QString &oldRelease);
  bool ChangeRelease(const QString &product, const QString &release) override;
  void ChangeRelDesc(const QString &product, const QString &release, const QString &description);
  void ShowReleasesPanel(bool show);
  // Re-reads the lists shown for the working context.
  void RefreshCurrentDisplay() override;
  void ClearGridColumnSort() override;
  void UpdateFilterBox() override;
  void UpdateProgramBox() override;

  // Runs the command of that id when its rule enables it now; what the keys, the
  // double-clicks and the items do.
  void RunCommand(const QString &id);
  // The item of a command, for tests and the window's own parts.
  QAction *commandItem(const QString &id) const { return items_.value(id); }

  // WorkingContext
  QString curProduct() const override;
  QString curRelease() const override;
  QString curProgram() const override;
  QString curDefect() const override;
  QString curViewFilter() const override;
  ColumnSort defectSort() const override { return defectSort_; }
  ColumnSort programSort() const override { return programSort_; }
  bool showByRelease() const override;
  qint64 minimumNewDefectNumber() const override;

  // CommandContext
  QWidget *parentWindow() override { return this; }
  const WorkingContext &context() const override { return *this; }
  MainDataSets &dataSets() const override;
  MainViewMode mode() const override { return mode_; }
  bool DefectListShown() const override { return mode_ == MainViewMode::Defects || split_; }
  QList<DefectKey> MarkedDefects() const override;
  int MarkedDefectRows() const override;
  void ClearMarks() override;
  std::optional<ReleaseKey> DropTarget() const override { return dropTarget_; }
  void ShowProgram(const QString &product, const QString &release, const QString &program) override;
  std::optional<DefectKey> StepDefect(int step) override;
  void ShowSavedDefect(const DefectKey &saved) override;
  void ApplyPreferences() override;
  ListColors listColors() const override { return colors_; }
  void SetListColors(const ListColors &colors) override;
  QString DefectListSql() const override;
  QList<ReportViewColumn> DefectListColumns() const override;

  // What the window shows, for the program's other windows and for tests.
  bool splitMode() const;
  int splitPos() const;
  QString statusPanelText(int panel) const;
  TGridPanel *gridPanel() const { return gridPanel_; }
  QTableView *programGrid() const;
  QTableView *defectGrid() const;
  QueryTableModel *programModel() const { return programModel_; }
  QueryTableModel *defectModel() const { return defectModel_; }
  QComboBox *programList() const { return programList_; }
  QComboBox *filterList() const { return filterList_; }
  QDockWidget *releasePanel() const { return toolWinReleaseSel_; }
  QTimer *refreshTimer() const { return refreshTimer_; }

protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  QMenu *createPopupMenu() override;

private:
  // Start-up and shutdown.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose();
  void ApplyRegistryEntries(const RegistryEntries &entries);
  void RestoreToolbarLayout();
  DisplayState CurrentDisplayState() const;

  // Building the window: the controls, then the items of the command table laid out in
  // the menus, the toolbars and the popups.
  void CreateControls();
  void CreateCommandItems();
  void CreateMenus();
  void CreateToolbars();
  void CreateStatusBar();
  void ShowWaitingNotices(int count);
  void CreateTimers();
  // A menu or popup filled with the rows placed there, in their order.
  void FillMenu(QMenu *menu, const QString &path);
  QMenu *BuildPopup(const QString &name);
  // The window's own commands: the two views, split mode, finding, marking, the
  // recent releases, the bars, help and leaving.
  static void AddMainWindowCommands(CommandTable &table);
  // The window's own rows and those of every subsystem.
  static CommandTable MainCommandTable();
  // Enables each command by its rule for the view and the marks as they are now: at
  // each change of view, of the marks, and as a popup opens.
  void UpdateCommandStates() override;
  ViewRuleInputs RuleInputs() const;
  void ApplyViewStates(const ViewControlStates &states);
  void SetInfoPanel(const ViewControlStates &states);

  // Lists.
  void ReloadLists(bool program, bool defect);
  void ProgramRowChanged(int row);
  void DefectRowChanged(int row);
  void OpenDefectList();
  void SelectProgramInBox(const QString &program);
  void ProgramListClick(int index);
  void FilterListClick(int index);
  void FitGridWidth(QTableView *grid);
  void ApplyColumnWidths(QTableView *grid, const QMap<int, int> &widths);
  QList<int> ColumnWidths(QTableView *grid) const;

  // Grids: columns, sorting, marks and painting.
public:
  // Gives the defect list the marking of "MultiSelect Style" (0 check boxes in the "X"
  // column, else Ctrl and Shift) and its mark columns their widths.
  void SetDefectGridColumnWidths();
  // Draws both lists again: after their colour schemes or the bold flag changed.
  void RepaintGrids();
  // Puts the sort marks of the stored column sorts in the titles.
  void SetGridColumnSorting();

private:
  // A list's "C&olumns..." submenu: a ticked item for each column the user may hide,
  // then "Restore All".
  struct ColumnMenu {
    TDataGrid *grid = nullptr;
    int firstHideable = 0;  // the first column with an item
    int firstToggled = 0;   // the first column "Restore All" gives its default width
    QList<QAction *> items;
  };
  void CreateGridControls();
  void CreateGridPopups();
  // Adds the submenu to the list's popup; its items are named `itemPrefix` + the field
  // without blanks.
  void CreateColumnMenu(ColumnMenu &columns, QMenu *popup, const QString &itemPrefix);
  void ProgramGridTitleClick(int column);
  void DefectGridTitleClick(int column);
  void ToggleGridColumns(const ColumnMenu &columns, const QString &field, bool show);
  // Ticks each item of the menu whose column is shown.
  void SetColumnMenu(const ColumnMenu &columns);
  void SetDefectColumnMenu();
  void SetProgramColumnMenu();
  int DefaultGridColumnWidth(TDataGrid *grid, int column) const;
  void ToggleSelectionClick();
  void SetAllMarks(bool marked);
  void ToggleAllMarks();
  void ReadGridReleaseLists();
  GridRowStyle ProgramRowStyle(int row) const;
  GridRowStyle DefectRowStyle(int row) const;

  // The value and colour lists of the current release, for the rows' colours.
  ReleaseLists gridLists_;
  QMenu *programPopup_ = nullptr;
  QMenu *defectPopup_ = nullptr;
  ColumnMenu programColumns_;
  ColumnMenu defectColumns_;

  // Release tree, selector and drops onto a release.
public:
  QTreeWidget *releaseTree() const { return releaseTree_; }
  // The release editor and the product/release chooser, made once the tables are open
  // and kept for the whole run.
  TReleaseForm *releaseForm() const { return releaseForm_; }
  TCopyRelForm *copyRelForm() const { return copyRelForm_; }
  // Rebuilds the Releases panel's tree (never with hidden releases); a hidden panel
  // holds none.
  void RebuildReleaseTree();
  // Puts the working context's release at the top of the recent releases, shown by the
  // release label's text, and rebuilds their View menu items.
  void PushCurrentRelease();
  // Grid rows dragged over the Releases panel's tree, at a point of its viewport: true
  // when they may be dropped there (a release node, dragged from the program or defect
  // grid). Hovering opens a product; the release is marked as the drop target.
  bool ReleaseTreeDragOver(QObject *source, const QPoint &at);
  // Grid rows dropped on the tree at a point of its viewport: the move/copy menu.
  void ReleaseTreeDragDrop(const QPoint &at);

private:
  void SetUpReleaseTree();
  void ReleaseTreeChange(QTreeWidgetItem *current);
  void ProductsAndReleasesClick();
  void RestoreDropSelection();
  // The recent releases follow "&Refresh" in the View menu.
  void CreateRecentReleaseItems();
  void UpdateMRUMenu();
  void ClearMRUMenu();
  void MRUReleaseClick(int slot);
  // The tree's selection before a drag marked a drop target; invalid when none is marked.
  QPersistentModelIndex dropPrevious_;
  bool dropMarked_ = false;
  // The release rows were dropped on, while its menu is open.
  std::optional<ReleaseKey> dropTarget_;
  TReleaseForm *releaseForm_ = nullptr;
  TCopyRelForm *copyRelForm_ = nullptr;
  QAction *mruSep_ = nullptr;
  QList<QAction *> mruItems_;  // MRURel0..MRURel4

  // Search and recent releases.
public:
  // Looks for the next defect whose field holds the text (defect_search.h), from the
  // first row or, for "Find Next", from the current program or after the current
  // defect, and makes the defect it finds current; tells the user when there is none.
  void SearchForDefect(SearchField field, const QString &text, SearchScope scope, bool fromStart);
  // Shows the defect in the defect view of its program, as the current row.
  void SeekToDefect(const QString &product, const QString &release, const QString &program, qint64 defect);
  // The release last chosen in the selector or by a search.
  void SetRememberedRelease(const QString &product, const QString &release);
  QString rememberedProduct() const { return rememberedProduct_; }
  QString rememberedRelease() const { return rememberedRelease_; }
  const SearchState &lastSearch() const { return lastSearch_; }

private:
  void FindBtnClick();
  void FindNextClick();
  SearchState lastSearch_;  // reset for each run: no text, the current release, "Summary"
  QString rememberedProduct_, rememberedRelease_;

  // The toolbars and the Releases panel, each shown or hidden by the item of that id.
  QList<std::pair<QString, QWidget *>> Bars() const;
  void ToggleBar(const QString &itemId);
  void UpdateToolbarItems();
  void RestoreAllToolbars();
  void RefreshTimerTimer();
  void HelpContentsClick();
  void HelpIndexClick();
  void AboutClick();
  db::Table *ContextReleaseTable() const;

  Session &session_;
  CommandTable commands_;
  QHash<QString, QAction *> items_;  // by command id
  MainViewMode mode_ = MainViewMode::Programs;
  bool split_ = false;
  ListColors colors_;
  // The colour schemes as the preferences last gave them, to tell a changed preference
  // from the colours the user picked for this run.
  ListColors preferredColors_;
  // Once the release's defects were shown in one list, the split button stays off until
  // the next start.
  bool showByReleaseSeen_ = false;
  int scrollBarAllowance_ = 0;  // a vertical scroll bar's width + 4
  int releaseSelectorWidth_ = 0;
  bool formShown_ = false;
  bool syncingRows_ = false;
  ColumnSort programSort_;
  ColumnSort defectSort_;
  WorkingContext *previousContext_ = nullptr;
  // From the registry at start: the working context of the last run.
  QString lastProduct_, lastRelease_, lastProgram_, lastFilter_;
  bool showReleasesPanel_ = true;

  // Controls.
  QWidget *infoPnl_ = nullptr;
  QLabel *infoIcon_ = nullptr;
  QLabel *releaseDescLbl_ = nullptr;
  QLabel *programDescLbl_ = nullptr;
  TGridPanel *gridPanel_ = nullptr;
  QueryTableModel *programModel_ = nullptr;
  QueryTableModel *defectModel_ = nullptr;
  QLabel *statusPanels_[StatusPanelCount] = {};
  QLabel *outboxPanel_ = nullptr;
  QToolBar *toolbarMain_ = nullptr;
  QToolBar *toolbarSelProg_ = nullptr;
  QToolBar *toolbarSelFilter_ = nullptr;
  QComboBox *programList_ = nullptr;
  QComboBox *filterList_ = nullptr;
  QDockWidget *toolWinReleaseSel_ = nullptr;
  QTreeWidget *releaseTree_ = nullptr;
  QTimer *msgTimer_ = nullptr;
  QTimer *rcvTimer_ = nullptr;
  QTimer *refreshTimer_ = nullptr;
  QTimer *postTimer_ = nullptr;
};
