// Building the main window: its panels, the items of its commands laid out in menus,
// toolbars and popups, its status bar and timers; and enabling the commands by their rules.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "app/startup.h"
#include "base/invariant.h"
#include "mainwin/grid_columns.h"
#include "mainwin/gui/grid_panel.h"
#include "mail/gui/message_form.h"
#include "mainwin/query_table_model.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QStyle>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The fields a defect row is drawn by that the list does not show.
const QStringList DefectStyleFields = {QStringLiteral("EstCompDate"), QStringLiteral("ActCompDate")};

}  // namespace

// Builds the central area: an info panel at the top (an icon, the release description in bold and
// the program description) over the grid panel. It makes the two list models, puts them on the
// grids and wires row changes, double-clicks and resizes. It also docks the Releases panel.
void TMainForm::CreateControls() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateControls");
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  infoPnl_ = new QWidget(central);
  infoPnl_->setObjectName(QStringLiteral("InfoPnl"));
  infoPnl_->setAutoFillBackground(true);
  auto *info = new QHBoxLayout(infoPnl_);
  info->setContentsMargins(6, 2, 6, 2);
  info->setSpacing(8);
  infoIcon_ = new QLabel(infoPnl_);
  info->addWidget(infoIcon_, 0, Qt::AlignVCenter);
  auto *labels = new QVBoxLayout;
  labels->setContentsMargins(0, 0, 0, 0);
  labels->setSpacing(2);
  releaseDescLbl_ = new QLabel(infoPnl_);
  releaseDescLbl_->setObjectName(QStringLiteral("ReleaseDescLbl"));
  QFont bold = releaseDescLbl_->font();
  bold.setBold(true);
  releaseDescLbl_->setFont(bold);
  programDescLbl_ = new QLabel(infoPnl_);
  programDescLbl_->setObjectName(QStringLiteral("ProgramDescLbl"));
  labels->addWidget(releaseDescLbl_);
  labels->addWidget(programDescLbl_);
  info->addLayout(labels, 1);
  layout->addWidget(infoPnl_);

  gridPanel_ = new TGridPanel(central);
  // Stretch 1 gives the grid panel all the spare height; the info panel keeps its own height.
  layout->addWidget(gridPanel_, 1);
  setCentralWidget(central);

  programModel_ = new QueryTableModel(ProgramGridColumns(), this);
  defectModel_ = new QueryTableModel(DefectGridColumns(), this);
  // setModel gives a view a new selection model, so the row-change connections below must come
  // after it or they would watch a selection model the grid no longer uses.
  programGrid()->setModel(programModel_);
  defectGrid()->setModel(defectModel_);
  // The grids' events go through this window's eventFilter.
  for (QTableView *grid : {programGrid(), defectGrid()})
    grid->installEventFilter(this);
  // This must follow setModel: the grid controls read each grid's model for its columns.
  CreateGridControls();
  connect(programGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { ProgramRowChanged(current.row()); });
  connect(defectGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { DefectRowChanged(current.row()); });
  // A double-click on a program opens its defects; on a defect it goes through RunCommand, so the
  // "InfoBtn" rule and the start-up state still decide whether anything runs.
  connect(programGrid(), &QTableView::doubleClicked, this, [this] { DetailBtnClick(); });
  connect(defectGrid(), &QTableView::doubleClicked, this, [this] { RunCommand(QStringLiteral("InfoBtn")); });
  // The grids are refitted both when the panel is resized and when the split between the two lists
  // moves.
  connect(gridPanel_, &TGridPanel::resized, this, &TMainForm::ResizeGrids);
  connect(gridPanel_, &TGridPanel::splitMoved, this, &TMainForm::ResizeGrids);

  toolWinReleaseSel_ = new QDockWidget(QStringLiteral("Releases"), this);
  toolWinReleaseSel_->setObjectName(QStringLiteral("ToolWinReleaseSel"));
  toolWinReleaseSel_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  toolWinReleaseSel_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                  QDockWidget::DockWidgetFloatable);
  releaseTree_ = new QTreeWidget(toolWinReleaseSel_);
  releaseTree_->setObjectName(QStringLiteral("ReleaseTree"));
  releaseTree_->setHeaderHidden(true);
  releaseTree_->setContextMenuPolicy(Qt::CustomContextMenu);
  toolWinReleaseSel_->setWidget(releaseTree_);
  // The tree is set up before it is docked.
  SetUpReleaseTree();
  addDockWidget(Qt::LeftDockWidgetArea, toolWinReleaseSel_);
  // The panel starts 200 pixels wide.
  resizeDocks({toolWinReleaseSel_}, {200}, Qt::Horizontal);
  // Showing or hiding the panel changes the width left for the grids, so they are refitted.
  connect(toolWinReleaseSel_, &QDockWidget::visibilityChanged, this, [this] { ResizeGrids(); });
}

// Sets how rows are drawn, which column holds the marks, each column's starting width and the
// right-click popups. The row style callbacks read the current release's lists at paint time.
void TMainForm::CreateGridControls() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateGridControls");
  TDataGrid *programs = gridPanel_->programGrid();
  TDataGrid *defects = gridPanel_->defectGrid();
  // The model fetches these fields for each row even though no column shows them, so
  // DefectRowStyle can read them.
  defectModel_->setRowFields(DefectStyleFields);
  defects->setMarkColumn(DefectMarkColumn);
  programs->setRowStyle([this](int row) { return ProgramRowStyle(row); });
  defects->setRowStyle([this](int row) { return DefectRowStyle(row); });
  for (TDataGrid *grid : {programs, defects}) {
    const auto *model = static_cast<QueryTableModel *>(grid->model());
    for (int i = 0; i < model->columns().size(); ++i) {
      const int width = model->columns()[i].width;
      // A negative width in a column's spec means "use the default": a spec of -1 gets
      // DefaultGridColumnWidth, while a spec of 80 gets 80 pixels.
      grid->horizontalHeader()->resizeSection(i, width < 0 ? DefaultGridColumnWidth(grid, i) : width);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  // The mark columns keep the widths the marking gives them.
  defects->horizontalHeader()->setSectionResizeMode(DefectMarkColumn, QHeaderView::Fixed);
  defects->horizontalHeader()->setSectionResizeMode(DefectSpacerColumn, QHeaderView::Fixed);
  connect(programs, &TDataGrid::titleClicked, this, &TMainForm::ProgramGridTitleClick);
  connect(defects, &TDataGrid::titleClicked, this, &TMainForm::DefectGridTitleClick);
  // The command rules take the count of marked rows, so every change of marks re-evaluates them.
  connect(defects, &TDataGrid::marksChanged, this, &TMainForm::UpdateCommandStates);
  // The lambda reads programPopup_ when the click comes, not now; the popups are built later, in
  // CreateMenus.
  connect(programs, &QWidget::customContextMenuRequested, this,
          [this, programs](const QPoint &at) { programPopup_->exec(programs->viewport()->mapToGlobal(at)); });
  connect(defects, &QWidget::customContextMenuRequested, this,
          [this, defects](const QPoint &at) { defectPopup_->exec(defects->viewport()->mapToGlobal(at)); });
}

// Adds a "C&olumns..." submenu to the popup, with one ticked item for each column from
// firstHideable on. Each item carries the field it toggles, for example the field "Est Date" with
// the prefix "PopDef" gives the item name "PopDefEstDate". "Restore All" follows a separator.
void TMainForm::CreateColumnMenu(ColumnMenu &columns, QMenu *popup, const QString &itemPrefix) {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateColumnMenu");
  QMenu *menu = popup->addMenu(QStringLiteral("C&olumns..."));
  const auto *model = static_cast<const QueryTableModel *>(columns.grid->model());
  for (int i = columns.firstHideable; i < model->columns().size(); ++i) {
    const QString field = model->columns()[i].field;
    QAction *item = menu->addAction(model->columns()[i].title);
    item->setObjectName(itemPrefix + QString(field).remove(QLatin1Char(' ')));
    item->setCheckable(true);
    item->setChecked(true);
    item->setStatusTip(field);
    item->setData(field);
    // The lambda holds a reference to the ColumnMenu, so the struct must stay at the same address
    // for as long as the menu lives. programColumns_ and defectColumns_ are window members, so
    // they do.
    connect(item, &QAction::triggered, this, [this, &columns, field](bool on) { ToggleGridColumns(columns, field, on); });
    columns.items.append(item);
  }
  menu->addSeparator();
  // An empty field with show = true restores all the columns; SetColumnMenu then ticks the items
  // again to match.
  connect(menu->addAction(QStringLiteral("Restore All")), &QAction::triggered, this, [this, &columns] {
    ToggleGridColumns(columns, {}, true);
    SetColumnMenu(columns);
  });
}

// Each popup takes the command rows placed under its name, then a separator, then its Columns
// submenu. The ColumnMenu is filled before CreateColumnMenu, which reads its grid and first
// column.
void TMainForm::CreateGridPopups() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateGridPopups");
  programPopup_ = BuildPopup(QStringLiteral("ProgramPopup"));
  programPopup_->addSeparator();
  programColumns_ = {gridPanel_->programGrid(), ProgramFirstHideableColumn, ProgramFirstToggledColumn, {}};
  CreateColumnMenu(programColumns_, programPopup_, QStringLiteral("PopProg"));
  // The rules are re-evaluated as the popup opens, so its items show the state of that moment.
  connect(programPopup_, &QMenu::aboutToShow, this, &TMainForm::UpdateCommandStates);

  defectPopup_ = BuildPopup(QStringLiteral("DefectPopup"));
  defectPopup_->addSeparator();
  defectColumns_ = {gridPanel_->defectGrid(), DefectFirstHideableColumn, DefectFirstToggledColumn, {}};
  CreateColumnMenu(defectColumns_, defectPopup_, QStringLiteral("PopDef"));
  connect(defectPopup_, &QMenu::aboutToShow, this, &TMainForm::UpdateCommandStates);
}

// Makes one item for each command row, named by its id, and keeps it in items_. Triggering an item
// always goes through RunCommand, so the id's rule is checked again at run time.
void TMainForm::CreateCommandItems() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateActions");
  for (const Command &row : commands_.rows()) {
    auto *item = new QAction(row.caption, this);
    item->setObjectName(row.id);
    if (!row.shortcut.isEmpty())
      item->setShortcut(row.shortcut);
    if (!row.hint.isEmpty())
      item->setToolTip(row.hint);
    if (row.icon)
      item->setIcon(MainIconFor(*row.icon));
    item->setCheckable(row.checkable);
    // A command not built yet stays greyed, whatever its rule says.
    item->setEnabled(bool(row.run));
    connect(item, &QAction::triggered, this, [this, id = row.id] { RunCommand(id); });
    items_.insert(row.id, item);
  }
  // The group is exclusive, so ticking one of the two view items unticks the other; Summary starts
  // ticked.
  auto *views = new QActionGroup(this);
  views->addAction(commandItem(QStringLiteral("SummaryBtn")));
  views->addAction(commandItem(QStringLiteral("DetailBtn")));
  commandItem(QStringLiteral("SummaryBtn"))->setChecked(true);
}

// Collects the rows whose menu or popup is `path` and the submenus directly under it, then sorts
// them all by position. A submenu's parent is its path without the last part: "A/B" goes into menu
// "A", titled "B", and is filled recursively. The stable sort keeps table order where positions
// are equal.
void TMainForm::FillMenu(QMenu *menu, const QString &path) {
  // The rows placed in this menu or popup and the submenus in it, in order of position.
  struct Entry {
    int position;
    QAction *item;
    QString submenu;
  };
  QList<Entry> entries;
  for (const Command &row : commands_.rows()) {
    // A row whose menu and popup are both `path` is added once, at its menu position.
    if (row.menu == path)
      entries.append({row.menuPosition, commandItem(row.id), {}});
    else if (row.popup == path)
      entries.append({row.popupPosition, commandItem(row.id), {}});
  }
  for (const CommandMenu &sub : commands_.menus())
    if (sub.path.section(QLatin1Char('/'), 0, -2) == path && sub.path.contains(QLatin1Char('/')))
      entries.append({sub.position, nullptr, sub.path});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry &a, const Entry &b) { return a.position < b.position; });
  for (int i = 0; i < entries.size(); ++i) {
    // A separator goes between two neighbours when NewCommandGroup says their positions fall in
    // different groups.
    if (i > 0 && NewCommandGroup(entries[i - 1].position, entries[i].position))
      menu->addSeparator();
    if (entries[i].item)
      menu->addAction(entries[i].item);
    else
      FillMenu(menu->addMenu(entries[i].submenu.section(QLatin1Char('/'), -1)), entries[i].submenu);
  }
  // If several rows are marked as the popup's default, the last in table order wins, since each
  // call replaces the one before.
  for (const Command &row : commands_.rows())
    if (row.popupDefault && row.popup == path)
      menu->setDefaultAction(commandItem(row.id));
}

// The menu is a child of the window; its name is both its object name and the place that rows
// name.
QMenu *TMainForm::BuildPopup(const QString &name) {
  auto *menu = new QMenu(this);
  menu->setObjectName(name);
  FillMenu(menu, name);
  return menu;
}

// Asserts that every row names a menu the table has or one of the four popups the window builds.
// It then fills the menu bar with the top-level menus in position order, and builds the
// recent-release items and the grid popups. It needs CreateCommandItems, CreateControls and
// CreateToolbars to have run, since it looks up items and bars and builds on the grids and the
// tree.
void TMainForm::CreateMenus() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateMenus");
  // Every row sits in a menu of the table or in a popup the window builds, so none is
  // lost by a misspelt place.
  const QStringList popups = {QStringLiteral("ProgramPopup"), QStringLiteral("DefectPopup"),
                              QStringLiteral("DropMenu"), QStringLiteral("BarsPopup")};
  for (const Command &row : commands_.rows()) {
    FB_ASSERT(row.menu.isEmpty() || std::any_of(commands_.menus().begin(), commands_.menus().end(),
                                                [&row](const CommandMenu &menu) { return menu.path == row.menu; }));
    FB_ASSERT(row.popup.isEmpty() || popups.contains(row.popup));
  }
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));
  QList<CommandMenu> top;
  for (const CommandMenu &menu : commands_.menus())
    if (!menu.path.contains(QLatin1Char('/')))
      top.append(menu);
  std::stable_sort(top.begin(), top.end(),
                   [](const CommandMenu &a, const CommandMenu &b) { return a.position < b.position; });
  for (const CommandMenu &menu : top)
    FillMenu(bar->addMenu(menu.path), menu.path);
  // A bar's item is ticked while the bar is shown.
  for (QObject *holder : commandItem(Bars().constFirst().first)->associatedObjects())
    if (auto *menu = qobject_cast<QMenu *>(holder))
      connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateToolbarItems);
  CreateRecentReleaseItems();
  CreateGridPopups();
  connect(releaseTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    QMenu *menu = createPopupMenu();
    // createPopupMenu has just hidden Refresh; only this tree popup shows it again.
    commandItem(QStringLiteral("PopRefreshItem"))->setVisible(true);
    menu->exec(releaseTree_->viewport()->mapToGlobal(at));
    // The menu is a child of the window, so without this delete every right-click would leave
    // another menu behind.
    delete menu;
  });
}

// Qt calls this for a right-click on the toolbars or the dock titles. It builds the BarsPopup rows
// and ticks the bar items by what is shown now.
QMenu *TMainForm::createPopupMenu() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreatePopupMenu");
  // The window frees the menu after use; its items are the window's.
  QMenu *menu = BuildPopup(QStringLiteral("BarsPopup"));
  // Refresh rebuilds the release tree, so it is offered only there.
  commandItem(QStringLiteral("PopRefreshItem"))->setVisible(false);
  UpdateToolbarItems();
  return menu;
}

// One toolbar gets a button for each row with a toolbarPosition above 0, in position order, with
// separators between groups. Two more toolbars, on the row below, each hold a label and a
// fixed-choice combo box.
void TMainForm::CreateToolbars() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateToolbars");
  toolbarMain_ = addToolBar(QStringLiteral("Standard"));
  toolbarMain_->setObjectName(QStringLiteral("ToolbarMain"));
  toolbarMain_->setIconSize(QSize(24, 24));
  QList<const Command *> buttons;
  for (const Command &row : commands_.rows())
    if (row.toolbarPosition > 0)
      buttons.append(&row);
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const Command *a, const Command *b) { return a->toolbarPosition < b->toolbarPosition; });
  for (int i = 0; i < buttons.size(); ++i) {
    if (i > 0 && NewCommandGroup(buttons[i - 1]->toolbarPosition, buttons[i]->toolbarPosition))
      toolbarMain_->addSeparator();
    toolbarMain_->addAction(commandItem(buttons[i]->id));
  }

  // The two boxes share the row below the buttons.
  addToolBarBreak();
  toolbarSelProg_ = addToolBar(QStringLiteral("Programs"));
  toolbarSelProg_->setObjectName(QStringLiteral("ToolbarSelProg"));
  toolbarSelProg_->addWidget(new QLabel(QStringLiteral(" Program "), toolbarSelProg_));
  programList_ = new QComboBox(toolbarSelProg_);
  programList_->setObjectName(QStringLiteral("ProgramList"));
  programList_->setEditable(false);
  // Both boxes keep room for at least 18 characters whatever their contents.
  programList_->setMinimumContentsLength(18);
  programList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  toolbarSelProg_->addWidget(programList_);
  // activated fires only for the user's choice, so filling or setting the box from code does not
  // call ProgramListClick.
  connect(programList_, &QComboBox::activated, this, &TMainForm::ProgramListClick);

  toolbarSelFilter_ = addToolBar(QStringLiteral("Filters"));
  toolbarSelFilter_->setObjectName(QStringLiteral("ToolbarSelFilter"));
  toolbarSelFilter_->addWidget(new QLabel(QStringLiteral(" View Filter "), toolbarSelFilter_));
  filterList_ = new QComboBox(toolbarSelFilter_);
  filterList_->setObjectName(QStringLiteral("FilterList"));
  filterList_->setEditable(false);
  filterList_->setMinimumContentsLength(18);
  filterList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  toolbarSelFilter_->addWidget(filterList_);
  // The same holds for the filter box: only the user's choice calls FilterListClick.
  connect(filterList_, &QComboBox::activated, this, &TMainForm::FilterListClick);
}

// The rules see showByRelease as true once it has been true at any point this run: if the current
// inputs say false but showByReleaseSeen_ is set, the rules still get true.
ViewRuleInputs TMainForm::RuleInputs() const {
  ViewRuleInputs inputs = CurrentViewRuleInputs(mode_, MarkedDefectRows());
  inputs.showByRelease = inputs.showByRelease || showByReleaseSeen_;
  return inputs;
}

// An item is enabled when its command has a run function and either no rule or a rule that passes.
// A row with a label function is shown only while that function gives a caption, and that caption
// becomes the item's text.
void TMainForm::UpdateCommandStates() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateCommandStates");
  const ViewRuleInputs inputs = RuleInputs();
  for (const Command &row : commands_.rows()) {
    QAction *item = commandItem(row.id);
    item->setEnabled(row.run && (!row.enabled || row.enabled(inputs)));
    if (row.label) {
      const std::optional<QString> caption = row.label();
      item->setVisible(caption.has_value());
      if (caption)
        item->setText(*caption);
    }
  }
}

// The row and its item must both exist. Nothing runs after a failed start-up or while the item is
// greyed. The rule is then checked again with fresh inputs, since the marks or the view may have
// changed since the item's state was last set.
void TMainForm::RunCommand(const QString &id) {
  TRACE_ROUTINE("bugmain", "TMainForm.RunCommand");
  const Command *row = commands_.find(id);
  FB_ASSERT(row && commandItem(id));
  if (StartupFailed() || !commandItem(id)->isEnabled())
    return;
  // The item's state follows the rule; a command runs only when its rule allows it now.
  if (!FB_CHECK(row->run && (!row->enabled || row->enabled(RuleInputs()))))
    return;
  // The command gets this window as its context.
  row->run(*this);
}

// Adds StatusPanelCount sunken panels of fixed width, then an outbox notice kept at the right end.
void TMainForm::CreateStatusBar() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateStatusBar");
  QStatusBar *bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(true);
  // The panels let mouse events through, so with tracking on, the bar's own event filter sees
  // every move and can tell which panel is under the pointer.
  bar->setMouseTracking(true);
  bar->installEventFilter(this);
  // A reference to each array slot, so the loop fills statusPanels_ itself.
  for (QLabel *&panel : statusPanels_) {
    panel = new QLabel(bar);
    panel->setFixedWidth(StatusPanelWidth);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setContentsMargins(3, 0, 3, 0);
    // The bar itself tells which panel the pointer is over.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->addWidget(panel);
  }
  statusPanels_[2]->setText(QString::fromLatin1(NoViewAppliedText));
  // Change notices the mail server has not taken yet; hidden while none waits.
  outboxPanel_ = new QLabel(bar);
  outboxPanel_->setObjectName(QStringLiteral("OutboxPanel"));
  outboxPanel_->setContentsMargins(3, 0, 3, 0);
  outboxPanel_->hide();
  bar->addPermanentWidget(outboxPanel_);
}

// One notice gives "1 notice waiting to be mailed" and three give "3 notices waiting to be
// mailed". At zero the text is still set but the panel is hidden.
void TMainForm::ShowWaitingNotices(int count) {
  outboxPanel_->setText(count == 1 ? QStringLiteral("1 notice waiting to be mailed")
                                   : QStringLiteral("%1 notices waiting to be mailed").arg(count));
  outboxPanel_->setVisible(count > 0);
}

// Makes the four timers as children of the window; all stay stopped here. Only the refresh and
// message timers have handlers connected.
void TMainForm::CreateTimers() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateTimers");
  // Each timer fires once SetDefaults has given it its period. The receive and post
  // timers act on their ticks once remote submissions and posting are part of the
  // program; until then nothing is connected to them.
  msgTimer_ = new QTimer(this);
  msgTimer_->setObjectName(QStringLiteral("MsgTimer"));
  rcvTimer_ = new QTimer(this);
  rcvTimer_->setObjectName(QStringLiteral("RcvTimer"));
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
  postTimer_ = new QTimer(this);
  postTimer_->setObjectName(QStringLiteral("PostTimer"));
  connect(refreshTimer_, &QTimer::timeout, this, &TMainForm::RefreshTimerTimer);
  // A tick while a window is up waits: the messages come once the user is back here.
  connect(msgTimer_, &QTimer::timeout, this, [this] {
    // A tick that comes while a modal window is open is skipped; a later tick shows the messages
    // instead.
    if (!QApplication::activeModalWidget())
      ShowWaitingMessages(*dataSets().MessageTbl, CurrentUserId(), this);
  });
}
