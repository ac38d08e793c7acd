#pragma once
// TMainForm, the one main window: the release panel, the program and defect lists, the
// menus, the three toolbars, the status bar and the four timers. It owns the main
// tables and queries and is the working context every other window reads. The rules
// it follows live in main_view_rules.h; this class puts them on the screen.

#include "data/main_data_sets.h"
#include "data/release_lists.h"
#include "data/working_context.h"
#include "mainwin/defect_search.h"
#include "mainwin/grid_columns.h"
#include "mainwin/grid_marks.h"
#include "mainwin/main_view_rules.h"
#include "reports/report_options.h"

#include <QMainWindow>
#include <QMap>
#include <QPersistentModelIndex>
#include <QSet>

#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
struct ReportRun;
class QueryTableModel;
class TCopyRelForm;
struct ReleaseKey;
class TDataGrid;
class TReleaseForm;
class TGridPanel;
struct GridRowStyle;
struct DisplayState;
struct RegistryEntries;

class TMainForm : public QMainWindow, public WorkingContext {
  Q_OBJECT
public:
  // Builds the window and runs the start-up of the main window on the data directory
  // found by the program block: engine settings, registry and preferences, the tables,
  // the sign-in. A fatal step sets StartupFailed and the window ends the run when it
  // is next shown or activated.
  explicit TMainForm(const QString &dataDirectory, QWidget *parent = nullptr);
  ~TMainForm() override;

  // Restores the last product, release and view, the split and the timers.
  void SetDefaults();

  // Operations other windows call.
  void SetSummaryMode();
  void SetDetailMode();
  void SummaryBtnClick();
  void DetailBtnClick();
  void ApplyFilter(const QString &name);
  void UpdateStatusBar();
  void UpdateStatusBarItemCount();
  void ResizeGrids();
  void SplitBtnClick();
  void FocusGrid();
  void ActivateMenuBar(bool enabled);
  // The product/release selector; false while there is none to show.
  bool SelectBtnClick();
  // Makes (product, release) the working context; false when it does not exist.
  bool ChangeRelease(const QString &product, const QString &release, const QString &oldProduct,
                     const QString &oldRelease);
  void ChangeRelDesc(const QString &product, const QString &release, const QString &description);
  void ShowReleasesPanel(bool show);
  // Re-reads the lists shown for the working context.
  void RefreshCurrentDisplay();
  void ClearGridColumnSort();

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

  // What the window shows, for the program's other windows and for tests.
  MainViewMode mode() const { return mode_; }
  bool splitMode() const;
  int splitPos() const;
  QString statusPanelText(int panel) const;
  MainDataSets &dataSets() { return sets_; }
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

  // Building the window.
  void CreateControls();
  void CreateActions();
  void CreateMenus();
  void CreateToolbars();
  void CreateStatusBar();
  void CreateTimers();
  QAction *NewAction(const QString &caption, bool available, const QKeySequence &shortcut = {});
  void SetActionEnabled(QAction *action, bool enabled);
  void ApplyViewStates(const ViewControlStates &states);
  void SetInfoPanel(const ViewControlStates &states);

  // Lists.
  void ReloadLists(bool program, bool defect);
  void ProgramRowChanged(int row);
  void DefectRowChanged(int row);
  void OpenDefectList();
  void SelectProgramInBox(const QString &program);
  void UpdateProgramBox();
  void UpdateFilterBox();
  void ProgramListClick(int index);
  void FilterListClick(int index);
  void FitGridWidth(QTableView *grid);
  void ApplyColumnWidths(QTableView *grid, const QMap<int, int> &widths);
  QList<int> ColumnWidths(QTableView *grid) const;
  int MarkedDefectRows() const;

  // Grids: columns, sorting, marks and painting.
public:
  // The defects a command acts on: the marked ones in list order, else the current
  // defect; none when the defect list has no current row.
  QList<DefectKey> MarkedDefects() const;
  // Gives the defect list the marking of "MultiSelect Style" (0 check boxes in the "X"
  // column, else Ctrl and Shift) and its mark columns their widths.
  void SetDefectGridColumnWidths();
  // Draws both lists again: after their colour schemes or the bold flag changed.
  void RepaintGrids();
  // Puts the sort marks of the stored column sorts in the titles.
  void SetGridColumnSorting();
  // Enables what the number of marked defects allows.
  void CheckMultiRow();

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
  void CheckProgramPopup();
  void ToggleSelectionClick();
  void SelectAllClick(QAction *item);
  void ToggleAllSelectionsClick();
  void ReadGridReleaseLists();
  GridRowStyle ProgramRowStyle(int row) const;
  GridRowStyle DefectRowStyle(int row) const;

  // The value and colour lists of the current release, for the rows' colours.
  ReleaseLists gridLists_;
  QMenu *programPopup_ = nullptr;
  QMenu *defectPopup_ = nullptr;
  ColumnMenu programColumns_;
  ColumnMenu defectColumns_;
  // The program popup's items.
  QAction *popViewDefects_ = nullptr;
  QAction *popProgEdit_ = nullptr;
  QAction *popProgInsert_ = nullptr;
  QAction *popProgDelete_ = nullptr;
  QAction *popProgNotify_ = nullptr;
  QAction *popProgMove_ = nullptr;
  QAction *popProgCopy_ = nullptr;
  // The defect popup's items.
  QAction *popDefEdit_ = nullptr;
  QAction *popDefInsert_ = nullptr;
  QAction *popDefDelete_ = nullptr;
  QAction *popDefMail_ = nullptr;
  QAction *popDefMailCustomers_ = nullptr;
  QAction *popDefPrint_ = nullptr;
  QAction *popDefMove_ = nullptr;
  QAction *popDefCopy_ = nullptr;
  QAction *popDefGroup_ = nullptr;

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
  void CreateRecentReleaseItems(QMenu *viewMenu);
  void UpdateMRUMenu();
  void ClearMRUMenu();
  void MRUReleaseClick(int slot);
  // The tree's selection before a drag marked a drop target; invalid when none is marked.
  QPersistentModelIndex dropPrevious_;
  bool dropMarked_ = false;
  TReleaseForm *releaseForm_ = nullptr;
  TCopyRelForm *copyRelForm_ = nullptr;
  QAction *dropMoveItem_ = nullptr;  // "&Move Item" of the drop menu
  QAction *dropCopyItem_ = nullptr;  // "&Copy Item"
  QAction *mruSep_ = nullptr;
  QList<QAction *> mruItems_;  // MRURel0..MRURel4
  QAction *clearMRUItem_ = nullptr;  // "&Clear MRU List"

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
  void ColorBtnClick();
  void ChartsBtnClick();
  // The Print menu's listing report of that code, with its saved options.
  void PrintReportClick(int code);
  void PrinterSetupClick();
  // The report selections from the current release (every value chosen).
  void SetReportDefaults();
  // The current product, release, program, marked defects and defect list, for a report.
  ReportRun CurrentReportRun() const;
  void FiltersBtnClick();
  SearchState lastSearch_;  // reset for each run: no text, the current release, "Summary"
  QString rememberedProduct_, rememberedRelease_;
  QAction *findNextItem_ = nullptr;  // "Find Ne&xt"

  // Handlers.
  void KeyAction(MainKeyAction action);
  // New and Edit work on programs in the program view and on defects in the defect view.
  void NewBtnClick();
  void InfoBtnClick();
  void EditProgram();
  void NewDefect();
  void EditCurrentDefect();
  void EditDefect(const DefectKey &key, std::optional<DefectKey> reservation);
  void ResourceMenuClick();
  void CustomersClick();
  void ChangePasswordMenuClick();
  void UserAccessMenuClick();
  void GroupsMenuClick();
  // Adds the marked defects (or the current one) to a group the user picks.
  void AddGroupBtnClick();
  // Delete Item: the current program in the program view, else the marked defects (or
  // the current one), each after its question.
  void DeleteBtnClick();
  void DeleteCurrentProgram();
  void DeleteMarkedDefects();
  // Mo&ve Item: the program command in the program view, the defect command otherwise.
  // Each picks the target release in the chooser; rows dropped on a release go to it.
  void MoveItemClick();
  void PopMoveClick();
  void PopDefMoveClick();
  // The "Move Defects" box: true when OK was pressed.
  bool ConfirmMoveDefect();
  void MoveProgramTo(const QString &product, const QString &release);
  void MoveDefectsTo(const QString &product, const QString &release);
  // Copies: "&Copy Item" runs the program copy in the program view and the defect copy
  // in the defect view; each picks its target in the copy dialog.
  void CopyDefectMenuClick();
  void PopCopyClick();
  void PopDefCopyClick();
  // Rows dropped on a release with "&Copy Item": the same commands without the dialog.
  void DropCopyClick(const QString &product, const QString &release);
  // The confirmation and the duplicate question of a program copy: whether the defects
  // go too; nullopt when the user cancelled.
  std::optional<bool> ConfirmCopyProgram();
  void CopyProgramInto(const QString &product, const QString &release, bool withDefects);
  void CopyDefectsInto(const QString &product, const QString &release);
  // Setup menu "Copy Pr&ograms": every program of a release picked in the copy dialog
  // into the current release, with progress and Cancel between defects.
  void DupRelMenuClick();
  // Setup menu "Copy &Reports", "Copy &Views" and "Copy &Groups" into the current release.
  void CopyReptMenuClick();
  void CopyViewsMenuClick();
  void CopyGroupsMenuClick();
  // The source release of a Setup menu copy: the box, then the copy dialog; nullopt when
  // the user cancelled or the release was refused.
  std::optional<ReleaseKey> ChooseCopySource(const QString &text, const QString &caption);
  void RefreshTimerTimer();
  QMenu *BuildToolbarPopup(bool onReleaseTree);
  void UpdateToolbarItems(QMenu *menu);
  void RestoreAllToolbars();
  void HelpContentsClick();
  void HelpIndexClick();
  void AboutClick();
  db::Table *ContextReleaseTable() const;

  QString dataDirectory_;
  MainDataSets sets_;
  WorkingContext *previousContext_ = nullptr;
  MainViewMode mode_ = MainViewMode::Programs;
  bool split_ = false;
  int programColorScheme_ = 0;
  int defectColorScheme_ = 0;
  bool overdueBold_ = false;  // overdue defects in bold; "View Colors" changes it for the run
  int scrollBarAllowance_ = 0;  // a vertical scroll bar's width + 4
  int releaseSelectorWidth_ = 0;
  bool formShown_ = false;
  bool tablesOpen_ = false;
  bool syncingRows_ = false;
  ColumnSort programSort_;
  ColumnSort defectSort_;
  // From the registry at start: the working context of the last run.
  QString lastProduct_, lastRelease_, lastProgram_, lastFilter_;
  // Actions whose feature is not part of the program yet: they stay disabled.
  QSet<QAction *> unavailable_;

  // Controls.
  QWidget *infoPnl_ = nullptr;
  QLabel *infoIcon_ = nullptr;
  QLabel *releaseDescLbl_ = nullptr;
  QLabel *programDescLbl_ = nullptr;
  TGridPanel *gridPanel_ = nullptr;
  QueryTableModel *programModel_ = nullptr;
  QueryTableModel *defectModel_ = nullptr;
  QLabel *statusPanels_[StatusPanelCount] = {};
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

  // Toolbar buttons and the menu items that share their state.
  QAction *helpBtn_ = nullptr;          // "Help", "&Contents"
  QAction *helpIndexItem_ = nullptr;
  QAction *selectBtn_ = nullptr;        // "Products and Releases"
  QAction *customersBtn_ = nullptr;     // "Manage Customers"
  QAction *groupsBtn_ = nullptr;        // "Manage Groups"
  QAction *userAccessBtn_ = nullptr;    // "User Access"
  QAction *splitBtn_ = nullptr;         // "Split Screen"
  QAction *filtersBtn_ = nullptr;       // "View Filters"
  QAction *colorBtn_ = nullptr;         // "Color Mode"
  QAction *notifyBtn_ = nullptr;        // "Email Notifications"
  QAction *remoteSubmitBtn_ = nullptr;  // "Remote Submit", "&Remote Submit"
  QAction *mailBtn_ = nullptr;          // "Mail Defect", "&Mail Defect"
  QAction *mailCustomersItem_ = nullptr;
  QAction *addToGroupBtn_ = nullptr;    // "Add to Group", "Add Defect to &Group"
  QAction *chartsBtn_ = nullptr;        // "Charts"
  QAction *printBtn_ = nullptr;         // "Print", "&Print Reports"
  QAction *findBtn_ = nullptr;          // "Find Item", "&Find Defect..."
  QAction *infoBtn_ = nullptr;          // "Edit Item", "&Edit Current Item"
  QAction *detailBtn_ = nullptr;        // "View Defects"
  QAction *summaryBtn_ = nullptr;       // "View Programs"
  QAction *deleteBtn_ = nullptr;        // "Delete Item", "&Delete Current Item"
  QAction *newBtn_ = nullptr;           // "New Item", "&New Item"
  QAction *refreshItem_ = nullptr;      // "&Refresh"
  QActionGroup *viewGroup_ = nullptr;

  QAction *viewProgramsItem_ = nullptr;  // "&Programs"
  QAction *viewDefectsItem_ = nullptr;   // "&Defects"
  QAction *moveItem_ = nullptr;          // "Mo&ve Item"
  QAction *copyItem_ = nullptr;          // "&Copy Item"
  QAction *defectDetailItem_ = nullptr;  // "Defect Detail" of the Print menu
  // What the listing reports print: set from the release, overwritten by each report run.
  ReportSelections reportSelections_;
  QList<QAction *> selectionItems_;      // the four selection items
  QList<QMenu *> topMenus_;

  // The bars' items of the Setup menu and of the bars' popup.
  QAction *barMainItem_ = nullptr;
  QAction *barProgramsItem_ = nullptr;
  QAction *barFiltersItem_ = nullptr;
  QAction *barReleasesItem_ = nullptr;
  QAction *popMainItem_ = nullptr;
  QAction *popReleasesItem_ = nullptr;
  QAction *popProgramsItem_ = nullptr;
  QAction *popFiltersItem_ = nullptr;
  QAction *popRefreshItem_ = nullptr;
  QAction *popRestoreAllItem_ = nullptr;
};
