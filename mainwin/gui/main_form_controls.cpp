// Building the main window: its panels, menus, toolbars, status bar and timers.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "mainwin/grid_columns.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/gui/main_icons.h"
#include "mainwin/query_table_model.h"
#include "reports/report_catalogue.h"
#include "security/user_rights.h"

#include <QAction>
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

QAction *TMainForm::NewAction(const QString &caption, bool available, const QKeySequence &shortcut) {
  TRACE_ROUTINE("bugmain", "TMainForm.NewAction");
  auto *action = new QAction(caption, this);
  if (!shortcut.isEmpty())
    action->setShortcut(shortcut);
  if (!available) {
    unavailable_.insert(action);
    action->setEnabled(false);
  }
  return action;
}

void TMainForm::SetActionEnabled(QAction *action, bool enabled) {
  action->setEnabled(enabled && !unavailable_.contains(action));
}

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
  layout->addWidget(gridPanel_, 1);
  setCentralWidget(central);

  programModel_ = new QueryTableModel(ProgramGridColumns(), this);
  defectModel_ = new QueryTableModel(DefectGridColumns(), this);
  programGrid()->setModel(programModel_);
  defectGrid()->setModel(defectModel_);
  for (QTableView *grid : {programGrid(), defectGrid()})
    grid->installEventFilter(this);
  CreateGridControls();
  connect(programGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { ProgramRowChanged(current.row()); });
  connect(defectGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { DefectRowChanged(current.row()); });
  connect(programGrid(), &QTableView::doubleClicked, this, [this] { DetailBtnClick(); });
  connect(defectGrid(), &QTableView::doubleClicked, this, [this] { infoBtn_->trigger(); });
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
  SetUpReleaseTree();
  addDockWidget(Qt::LeftDockWidgetArea, toolWinReleaseSel_);
  resizeDocks({toolWinReleaseSel_}, {200}, Qt::Horizontal);
  connect(toolWinReleaseSel_, &QDockWidget::visibilityChanged, this, [this] { ResizeGrids(); });
}

void TMainForm::CreateGridControls() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateGridControls");
  TDataGrid *programs = gridPanel_->programGrid();
  TDataGrid *defects = gridPanel_->defectGrid();
  defectModel_->setRowFields(DefectStyleFields);
  defects->setMarkColumn(DefectMarkColumn);
  programs->setRowStyle([this](int row) { return ProgramRowStyle(row); });
  defects->setRowStyle([this](int row) { return DefectRowStyle(row); });
  for (TDataGrid *grid : {programs, defects}) {
    const auto *model = static_cast<QueryTableModel *>(grid->model());
    for (int i = 0; i < model->columns().size(); ++i) {
      const int width = model->columns()[i].width;
      grid->horizontalHeader()->resizeSection(i, width < 0 ? DefaultGridColumnWidth(grid, i) : width);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  // The mark columns keep the widths the marking gives them.
  defects->horizontalHeader()->setSectionResizeMode(DefectMarkColumn, QHeaderView::Fixed);
  defects->horizontalHeader()->setSectionResizeMode(DefectSpacerColumn, QHeaderView::Fixed);
  connect(programs, &TDataGrid::titleClicked, this, &TMainForm::ProgramGridTitleClick);
  connect(defects, &TDataGrid::titleClicked, this, &TMainForm::DefectGridTitleClick);
  connect(defects, &TDataGrid::marksChanged, this, &TMainForm::CheckMultiRow);
  connect(programs, &QWidget::customContextMenuRequested, this,
          [this, programs](const QPoint &at) { programPopup_->exec(programs->viewport()->mapToGlobal(at)); });
  connect(defects, &QWidget::customContextMenuRequested, this,
          [this, defects](const QPoint &at) { defectPopup_->exec(defects->viewport()->mapToGlobal(at)); });
}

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
    connect(item, &QAction::triggered, this, [this, &columns, field](bool on) { ToggleGridColumns(columns, field, on); });
    columns.items.append(item);
  }
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Restore All")), &QAction::triggered, this, [this, &columns] {
    ToggleGridColumns(columns, {}, true);
    SetColumnMenu(columns);
  });
}

void TMainForm::CreateGridPopups() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateGridPopups");
  programPopup_ = new QMenu(this);
  programPopup_->setObjectName(QStringLiteral("ProgramPopup"));
  popViewDefects_ = NewAction(QStringLiteral("&View Defects"), Available);
  popProgEdit_ = NewAction(QStringLiteral("&Edit"), Available);
  popProgInsert_ = NewAction(QStringLiteral("&Insert"), Available);
  popProgDelete_ = NewAction(QStringLiteral("&Delete"), Available);
  popProgNotify_ = NewAction(QStringLiteral("&Notify..."), NotYet);
  popProgMove_ = NewAction(QStringLiteral("&Move"), Available);
  popProgCopy_ = NewAction(QStringLiteral("&Copy"), Available);
  popProgCopy_->setObjectName(QStringLiteral("PopProgCopy"));
  programPopup_->addActions({popViewDefects_, popProgEdit_, popProgInsert_, popProgDelete_});
  programPopup_->addSeparator();
  programPopup_->addActions({popProgNotify_, popProgMove_, popProgCopy_});
  programPopup_->addSeparator();
  programPopup_->setDefaultAction(popViewDefects_);
  programColumns_ = {gridPanel_->programGrid(), ProgramFirstHideableColumn, ProgramFirstToggledColumn, {}};
  CreateColumnMenu(programColumns_, programPopup_, QStringLiteral("PopProg"));
  connect(popViewDefects_, &QAction::triggered, this, &TMainForm::DetailBtnClick);
  connect(popProgEdit_, &QAction::triggered, this, &TMainForm::InfoBtnClick);
  connect(popProgInsert_, &QAction::triggered, this, &TMainForm::NewBtnClick);
  connect(popProgDelete_, &QAction::triggered, this, [this] {
    if (UserHasRights(Right::ProgramDelete))
      DeleteCurrentProgram();
    FocusGrid();
  });
  connect(popProgMove_, &QAction::triggered, this, &TMainForm::PopMoveClick);
  connect(programPopup_, &QMenu::aboutToShow, this, &TMainForm::CheckProgramPopup);

  defectPopup_ = new QMenu(this);
  defectPopup_->setObjectName(QStringLiteral("DefectPopup"));
  popDefEdit_ = NewAction(QStringLiteral("&Edit"), Available);
  popDefInsert_ = NewAction(QStringLiteral("&Insert"), Available);
  popDefDelete_ = NewAction(QStringLiteral("&Delete"), Available);
  popDefMail_ = NewAction(QStringLiteral("&Mail"), NotYet);
  popDefMailCustomers_ = NewAction(QStringLiteral("Mail to C&ustomers"), NotYet);
  popDefPrint_ = NewAction(QStringLiteral("&Print"), Available);
  popDefMove_ = NewAction(QStringLiteral("Mo&ve"), Available);
  popDefCopy_ = NewAction(QStringLiteral("&Copy"), Available);
  popDefCopy_->setObjectName(QStringLiteral("PopDefCopy"));
  popDefGroup_ = NewAction(QStringLiteral("&Group"), Available);
  defectPopup_->addActions({popDefEdit_, popDefInsert_, popDefDelete_});
  defectPopup_->addSeparator();
  defectPopup_->addActions({popDefMail_, popDefMailCustomers_, popDefPrint_});
  defectPopup_->addSeparator();
  defectPopup_->addActions({popDefMove_, popDefCopy_, popDefGroup_});
  defectPopup_->addSeparator();
  defectPopup_->setDefaultAction(popDefEdit_);
  defectColumns_ = {gridPanel_->defectGrid(), DefectFirstHideableColumn, DefectFirstToggledColumn, {}};
  CreateColumnMenu(defectColumns_, defectPopup_, QStringLiteral("PopDef"));
  connect(popDefEdit_, &QAction::triggered, this, &TMainForm::InfoBtnClick);
  connect(popDefInsert_, &QAction::triggered, this, &TMainForm::NewBtnClick);
  connect(popDefGroup_, &QAction::triggered, this, &TMainForm::AddGroupBtnClick);
  connect(popDefDelete_, &QAction::triggered, this, [this] {
    if (UserHasRights(Right::DefectDelete))
      DeleteMarkedDefects();
    FocusGrid();
  });
  connect(popDefMove_, &QAction::triggered, this, &TMainForm::PopDefMoveClick);
  connect(popProgCopy_, &QAction::triggered, this, &TMainForm::PopCopyClick);
  connect(popDefCopy_, &QAction::triggered, this, &TMainForm::PopDefCopyClick);
  connect(popDefPrint_, &QAction::triggered, this, [this] { PrintReportClick(14); });
  connect(defectPopup_, &QMenu::aboutToShow, this, &TMainForm::CheckMultiRow);
}

void TMainForm::CreateActions() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateActions");
  helpBtn_ = NewAction(QStringLiteral("&Contents"), Available);
  helpIndexItem_ = NewAction(QStringLiteral("Help &Index"), Available);
  selectBtn_ = NewAction(QStringLiteral("Products && &Releases"), Available, QKeySequence(Qt::CTRL | Qt::Key_R));
  customersBtn_ = NewAction(QStringLiteral("Manage C&ustomers"), Available);
  groupsBtn_ = NewAction(QStringLiteral("Manage &Groups"), Available, QKeySequence(Qt::CTRL | Qt::Key_G));
  userAccessBtn_ = NewAction(QStringLiteral("&User Access"), Available);
  splitBtn_ = NewAction(QStringLiteral("Split Screen"), Available);
  splitBtn_->setCheckable(true);
  filtersBtn_ = NewAction(QStringLiteral("Manage &Views"), Available, QKeySequence(Qt::CTRL | Qt::Key_V));
  colorBtn_ = NewAction(QStringLiteral("C&olor View"), Available);
  notifyBtn_ = NewAction(QStringLiteral("Email Notifications"), NotYet);
  remoteSubmitBtn_ = NewAction(QStringLiteral("&Remote Submit"), NotYet);
  mailBtn_ = NewAction(QStringLiteral("&Mail Defect"), NotYet);
  mailCustomersItem_ = NewAction(QStringLiteral("Mail Defect to C&ustomers"), NotYet);
  addToGroupBtn_ = NewAction(QStringLiteral("Add Defect to &Group"), Available);
  chartsBtn_ = NewAction(QStringLiteral("&Charts"), Available);
  printBtn_ = NewAction(QStringLiteral("&Print Reports"), NotYet, QKeySequence(Qt::CTRL | Qt::Key_P));
  findBtn_ = NewAction(QStringLiteral("&Find Defect..."), Available, QKeySequence(Qt::CTRL | Qt::Key_F));
  findNextItem_ = NewAction(QStringLiteral("Find Ne&xt"), Available, QKeySequence(Qt::Key_F3));
  infoBtn_ = NewAction(QStringLiteral("&Edit Current Item"), Available);
  detailBtn_ = NewAction(QStringLiteral("View Defects"), Available);
  summaryBtn_ = NewAction(QStringLiteral("View Programs"), Available);
  deleteBtn_ = NewAction(QStringLiteral("&Delete Current Item"), Available, QKeySequence(Qt::Key_Delete));
  newBtn_ = NewAction(QStringLiteral("&New Item"), Available, QKeySequence(Qt::Key_Insert));
  refreshItem_ = NewAction(QStringLiteral("&Refresh"), Available);
  moveItem_ = NewAction(QStringLiteral("Mo&ve Item"), Available);
  viewProgramsItem_ = NewAction(QStringLiteral("&Programs"), Available);
  viewDefectsItem_ = NewAction(QStringLiteral("&Defects"), Available);

  // The toolbar's hints; the view decides those of New, Edit and Delete.
  const std::pair<QAction *, const char *> hints[] = {
      {helpBtn_, "Help"},
      {selectBtn_, "Products and Releases"},
      {customersBtn_, "Manage Customers"},
      {groupsBtn_, "Manage Groups"},
      {userAccessBtn_, "User Access"},
      {splitBtn_, "Split Browser"},
      {filtersBtn_, "View Filters"},
      {colorBtn_, "Color Mode"},
      {notifyBtn_, "Email Notifications"},
      {remoteSubmitBtn_, "Remote Submit"},
      {mailBtn_, "Mail Defect"},
      {addToGroupBtn_, "Add to Group"},
      {chartsBtn_, "Charts"},
      {printBtn_, "Print"},
      {findBtn_, "Find Item"},
      {infoBtn_, "Edit Item"},
      {detailBtn_, "View Defects"},
      {summaryBtn_, "View Programs"},
      {deleteBtn_, "Delete Item"},
      {newBtn_, "New Item"},
  };
  for (const auto &[action, hint] : hints)
    action->setToolTip(QString::fromLatin1(hint));

  const std::pair<QAction *, MainIcon> icons[] = {
      {helpBtn_, MainIcon::Help},
      {selectBtn_, MainIcon::ProductsAndReleases},
      {customersBtn_, MainIcon::Customers},
      {groupsBtn_, MainIcon::Groups},
      {userAccessBtn_, MainIcon::UserAccess},
      {splitBtn_, MainIcon::SplitBrowser},
      {filtersBtn_, MainIcon::ViewFilters},
      {colorBtn_, MainIcon::ColorMode},
      {notifyBtn_, MainIcon::EmailNotifications},
      {remoteSubmitBtn_, MainIcon::RemoteSubmit},
      {mailBtn_, MainIcon::MailDefect},
      {addToGroupBtn_, MainIcon::AddToGroup},
      {chartsBtn_, MainIcon::Charts},
      {printBtn_, MainIcon::Print},
      {findBtn_, MainIcon::Find},
      {infoBtn_, MainIcon::Edit},
      {detailBtn_, MainIcon::ViewDefects},
      {summaryBtn_, MainIcon::ViewPrograms},
      {deleteBtn_, MainIcon::Delete},
      {newBtn_, MainIcon::New},
  };
  for (const auto &[action, icon] : icons)
    action->setIcon(MainIconFor(icon));

  // "View Defects" and "View Programs" are one radio group.
  summaryBtn_->setCheckable(true);
  detailBtn_->setCheckable(true);
  viewGroup_ = new QActionGroup(this);
  viewGroup_->addAction(summaryBtn_);
  viewGroup_->addAction(detailBtn_);
  summaryBtn_->setChecked(true);

  connect(summaryBtn_, &QAction::triggered, this, &TMainForm::SummaryBtnClick);
  connect(detailBtn_, &QAction::triggered, this, &TMainForm::DetailBtnClick);
  connect(viewProgramsItem_, &QAction::triggered, this, &TMainForm::SummaryBtnClick);
  connect(viewDefectsItem_, &QAction::triggered, this, &TMainForm::DetailBtnClick);
  connect(splitBtn_, &QAction::triggered, this, &TMainForm::SplitBtnClick);
  connect(refreshItem_, &QAction::triggered, this, &TMainForm::RefreshCurrentDisplay);
  connect(selectBtn_, &QAction::triggered, this, &TMainForm::ProductsAndReleasesClick);
  connect(helpBtn_, &QAction::triggered, this, &TMainForm::HelpContentsClick);
  connect(helpIndexItem_, &QAction::triggered, this, &TMainForm::HelpIndexClick);
  connect(findBtn_, &QAction::triggered, this, &TMainForm::FindBtnClick);
  connect(findNextItem_, &QAction::triggered, this, &TMainForm::FindNextClick);
  connect(colorBtn_, &QAction::triggered, this, &TMainForm::ColorBtnClick);
  connect(chartsBtn_, &QAction::triggered, this, &TMainForm::ChartsBtnClick);
  connect(filtersBtn_, &QAction::triggered, this, &TMainForm::FiltersBtnClick);
  connect(newBtn_, &QAction::triggered, this, &TMainForm::NewBtnClick);
  connect(infoBtn_, &QAction::triggered, this, &TMainForm::InfoBtnClick);
  connect(deleteBtn_, &QAction::triggered, this, &TMainForm::DeleteBtnClick);
  connect(moveItem_, &QAction::triggered, this, &TMainForm::MoveItemClick);
  connect(userAccessBtn_, &QAction::triggered, this, &TMainForm::UserAccessMenuClick);
  connect(customersBtn_, &QAction::triggered, this, &TMainForm::CustomersClick);
  connect(groupsBtn_, &QAction::triggered, this, &TMainForm::GroupsMenuClick);
  connect(addToGroupBtn_, &QAction::triggered, this, &TMainForm::AddGroupBtnClick);
}

void TMainForm::CreateMenus() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateMenus");
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  QMenu *view = bar->addMenu(QStringLiteral("&View"));
  view->addAction(selectBtn_);
  view->addSeparator();
  view->addAction(viewProgramsItem_);
  view->addAction(viewDefectsItem_);
  view->addSeparator();
  view->addAction(chartsBtn_);
  view->addAction(colorBtn_);
  view->addAction(filtersBtn_);
  view->addAction(NewAction(QStringLiteral("Instant &Messaging"), NotYet, QKeySequence(Qt::CTRL | Qt::Key_M)));
  view->addAction(groupsBtn_);
  view->addAction(customersBtn_);
  QAction *resourcesItem = NewAction(QStringLiteral("Manage Resources"), Available);
  connect(resourcesItem, &QAction::triggered, this, &TMainForm::ResourceMenuClick);
  view->addAction(resourcesItem);
  view->addSeparator();
  view->addAction(refreshItem_);
  CreateRecentReleaseItems(view);
  view->addSeparator();
  QAction *exitItem = NewAction(QStringLiteral("E&xit"), Available);
  connect(exitItem, &QAction::triggered, this, &QWidget::close);
  view->addAction(exitItem);

  QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->addAction(newBtn_);
  edit->addAction(infoBtn_);
  edit->addAction(deleteBtn_);
  edit->addSeparator();
  edit->addAction(moveItem_);
  copyItem_ = NewAction(QStringLiteral("&Copy Item"), Available);
  copyItem_->setObjectName(QStringLiteral("CopyItem"));
  connect(copyItem_, &QAction::triggered, this, &TMainForm::CopyDefectMenuClick);
  edit->addAction(copyItem_);
  edit->addSeparator();
  QAction *toggleSelection = NewAction(QStringLiteral("Toggle Item &Selection"), Available);
  QAction *selectAll = NewAction(QStringLiteral("Select &All Items"), Available, QKeySequence(Qt::CTRL | Qt::Key_A));
  selectAll->setObjectName(QStringLiteral("SelectAllItems"));
  QAction *deselectAll = NewAction(QStringLiteral("Deselect A&ll"), Available, QKeySequence(Qt::CTRL | Qt::Key_D));
  deselectAll->setObjectName(QStringLiteral("DeselectAllItems"));
  QAction *toggleAll = NewAction(QStringLiteral("&Toggle All Selections"), Available, QKeySequence(Qt::CTRL | Qt::Key_T));
  selectionItems_ = {toggleSelection, selectAll, deselectAll, toggleAll};
  edit->addActions(selectionItems_);
  connect(toggleSelection, &QAction::triggered, this, &TMainForm::ToggleSelectionClick);
  for (QAction *item : {selectAll, deselectAll})
    connect(item, &QAction::triggered, this, [this, item] { SelectAllClick(item); });
  connect(toggleAll, &QAction::triggered, this, &TMainForm::ToggleAllSelectionsClick);
  edit->addSeparator();
  edit->addAction(addToGroupBtn_);
  edit->addAction(mailBtn_);
  edit->addAction(mailCustomersItem_);
  edit->addAction(remoteSubmitBtn_);
  edit->addSeparator();
  edit->addAction(findBtn_);
  edit->addAction(findNextItem_);

  QMenu *print = bar->addMenu(QStringLiteral("&Print"));
  for (const BuiltInReport &report : BuiltInReports()) {
    QAction *item = print->addAction(report.menuItem);
    const int code = report.code;
    connect(item, &QAction::triggered, this, [this, code] { PrintReportClick(code); });
    if (code == 14)
      defectDetailItem_ = item;
  }
  print->addSeparator();
  print->addAction(printBtn_);
  QAction *printerSetup = print->addAction(QStringLiteral("Printer &Setup..."));
  connect(printerSetup, &QAction::triggered, this, &TMainForm::PrinterSetupClick);

  QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
  tools->addAction(NewAction(QStringLiteral("&Report Designer"), NotYet));
  tools->addSeparator();
  tools->addAction(NewAction(QStringLiteral("&Export Defects"), NotYet));
  tools->addAction(NewAction(QStringLiteral("&Import Defects"), NotYet));
  tools->addSeparator();
  tools->addAction(clearMRUItem_);
  tools->addSeparator();
  // The favourite tools follow this item once they are kept.
  tools->addAction(NewAction(QStringLiteral("&Favorite Tools..."), NotYet));

  QMenu *remote = bar->addMenu(QStringLiteral("&Remote"));
  remote->addAction(NewAction(QStringLiteral("&Import Remote Defects"), NotYet));
  remote->addSeparator();
  remote->addAction(NewAction(QStringLiteral("Post Defects - All &Products and Releases"), NotYet));
  remote->addAction(NewAction(QStringLiteral("&Post Defects - Current Product / All Releases"), NotYet));
  remote->addAction(NewAction(QStringLiteral("Post Defects - &Current Product and Release"), NotYet));
  remote->addAction(NewAction(QStringLiteral("Post &Browser Submit Release Info"), NotYet));
  remote->addSeparator();
  remote->addAction(NewAction(QStringLiteral("&Retrieve Defect Database"), NotYet));

  QMenu *setup = bar->addMenu(QStringLiteral("&Setup"));
  setup->addAction(userAccessBtn_);
  QAction *changePasswordItem = NewAction(QStringLiteral("Change &Password"), Available);
  changePasswordItem->setObjectName(QStringLiteral("ChangePasswordItem"));
  connect(changePasswordItem, &QAction::triggered, this, &TMainForm::ChangePasswordMenuClick);
  setup->addAction(changePasswordItem);
  setup->addSeparator();
  QAction *copyProgramsItem = NewAction(QStringLiteral("Copy Pr&ograms"), Available);
  copyProgramsItem->setObjectName(QStringLiteral("CopyProgramsItem"));
  connect(copyProgramsItem, &QAction::triggered, this, &TMainForm::DupRelMenuClick);
  setup->addAction(copyProgramsItem);
  const std::tuple<const char *, const char *, void (TMainForm::*)()> releaseCopies[] = {
      {"Copy &Reports", "CopyReportsItem", &TMainForm::CopyReptMenuClick},
      {"Copy &Views", "CopyViewsItem", &TMainForm::CopyViewsMenuClick},
      {"Copy &Groups", "CopyGroupsItem", &TMainForm::CopyGroupsMenuClick},
  };
  for (const auto &[caption, name, handler] : releaseCopies) {
    QAction *copyItem = NewAction(QLatin1String(caption), Available);
    copyItem->setObjectName(QLatin1String(name));
    connect(copyItem, &QAction::triggered, this, handler);
    setup->addAction(copyItem);
  }
  setup->addSeparator();
  QMenu *bars = setup->addMenu(QStringLiteral("&Toolbars"));
  barMainItem_ = bars->addAction(QStringLiteral("&Main"));
  barProgramsItem_ = bars->addAction(QStringLiteral("&Programs"));
  barFiltersItem_ = bars->addAction(QStringLiteral("&View Filters"));
  barReleasesItem_ = bars->addAction(QStringLiteral("&Releases"));
  bars->addSeparator();
  QAction *restoreAll = bars->addAction(QStringLiteral("Restore &All"));
  setup->addSeparator();
  setup->addAction(NewAction(QStringLiteral("&Preferences..."), NotYet));

  QMenu *help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(helpBtn_);
  help->addAction(helpIndexItem_);
  help->addSeparator();
  QAction *about = help->addAction(QStringLiteral("&About Faultbook..."));
  connect(about, &QAction::triggered, this, &TMainForm::AboutClick);

  topMenus_ = {view, edit, print, tools, remote, setup, help};
  CreateGridPopups();

  // The bars' popup: on docks, toolbars and the release tree.
  popMainItem_ = new QAction(QStringLiteral("&Main"), this);
  popReleasesItem_ = new QAction(QStringLiteral("&Releases"), this);
  popProgramsItem_ = new QAction(QStringLiteral("&Programs"), this);
  popFiltersItem_ = new QAction(QStringLiteral("&View Filters"), this);
  popRefreshItem_ = NewAction(QStringLiteral("R&efresh"), Available);
  popRestoreAllItem_ = new QAction(QStringLiteral("&Restore All"), this);

  for (QAction *item : {barMainItem_, barProgramsItem_, barFiltersItem_, barReleasesItem_, popMainItem_,
                        popReleasesItem_, popProgramsItem_, popFiltersItem_})
    item->setCheckable(true);
  connect(bars, &QMenu::aboutToShow, this, [this, bars] { UpdateToolbarItems(bars); });
  connect(restoreAll, &QAction::triggered, this, &TMainForm::RestoreAllToolbars);
  connect(popRefreshItem_, &QAction::triggered, this, &TMainForm::RebuildReleaseTree);
  connect(popRestoreAllItem_, &QAction::triggered, this, &TMainForm::RestoreAllToolbars);
  for (QAction *item : {barMainItem_, popMainItem_})
    connect(item, &QAction::triggered, this, [this](bool on) { toolbarMain_->setVisible(on); });
  for (QAction *item : {barProgramsItem_, popProgramsItem_})
    connect(item, &QAction::triggered, this, [this](bool on) { toolbarSelProg_->setVisible(on); });
  for (QAction *item : {barFiltersItem_, popFiltersItem_})
    connect(item, &QAction::triggered, this, [this](bool on) { toolbarSelFilter_->setVisible(on); });
  for (QAction *item : {barReleasesItem_, popReleasesItem_})
    connect(item, &QAction::triggered, this, [this](bool on) { ShowReleasesPanel(on); });
  connect(releaseTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    QMenu *menu = BuildToolbarPopup(true);
    menu->exec(releaseTree_->viewport()->mapToGlobal(at));
    delete menu;
  });
}

QMenu *TMainForm::BuildToolbarPopup(bool onReleaseTree) {
  TRACE_ROUTINE("bugmain", "TMainForm.BuildToolbarPopup");
  auto *menu = new QMenu(this);
  menu->addActions({popMainItem_, popReleasesItem_, popProgramsItem_, popFiltersItem_, popRefreshItem_});
  menu->addSeparator();
  menu->addAction(popRestoreAllItem_);
  // Refresh rebuilds the release tree, so it is offered only there.
  popRefreshItem_->setVisible(onReleaseTree);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateToolbarItems(menu); });
  return menu;
}

void TMainForm::CreateToolbars() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateToolbars");
  toolbarMain_ = addToolBar(QStringLiteral("Standard"));
  toolbarMain_->setObjectName(QStringLiteral("ToolbarMain"));
  toolbarMain_->setIconSize(QSize(24, 24));
  const QList<QList<QAction *>> groups = {
      {newBtn_, deleteBtn_},
      {summaryBtn_, detailBtn_, infoBtn_},
      {findBtn_, printBtn_, chartsBtn_},
      {addToGroupBtn_, mailBtn_, remoteSubmitBtn_, notifyBtn_},
      {colorBtn_, filtersBtn_, splitBtn_},
      {userAccessBtn_, groupsBtn_, customersBtn_, selectBtn_},
      {helpBtn_},
  };
  for (const QList<QAction *> &group : groups) {
    if (!toolbarMain_->actions().isEmpty())
      toolbarMain_->addSeparator();
    toolbarMain_->addActions(group);
  }

  // The two boxes share the row below the buttons.
  addToolBarBreak();
  toolbarSelProg_ = addToolBar(QStringLiteral("Programs"));
  toolbarSelProg_->setObjectName(QStringLiteral("ToolbarSelProg"));
  toolbarSelProg_->addWidget(new QLabel(QStringLiteral(" Program "), toolbarSelProg_));
  programList_ = new QComboBox(toolbarSelProg_);
  programList_->setObjectName(QStringLiteral("ProgramList"));
  programList_->setEditable(false);
  programList_->setMinimumContentsLength(18);
  programList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  toolbarSelProg_->addWidget(programList_);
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
  connect(filterList_, &QComboBox::activated, this, &TMainForm::FilterListClick);
}

void TMainForm::CreateStatusBar() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateStatusBar");
  QStatusBar *bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(true);
  bar->setMouseTracking(true);
  bar->installEventFilter(this);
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
}

void TMainForm::CreateTimers() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateTimers");
  // Each timer fires once SetDefaults has given it its period. The message, receive and
  // post timers act on their ticks once messages between users, remote submissions and
  // posting are part of the program; until then nothing is connected to them.
  msgTimer_ = new QTimer(this);
  msgTimer_->setObjectName(QStringLiteral("MsgTimer"));
  rcvTimer_ = new QTimer(this);
  rcvTimer_->setObjectName(QStringLiteral("RcvTimer"));
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
  postTimer_ = new QTimer(this);
  postTimer_->setObjectName(QStringLiteral("PostTimer"));
  connect(refreshTimer_, &QTimer::timeout, this, &TMainForm::RefreshTimerTimer);
}
