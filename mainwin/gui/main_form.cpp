/*
 * Runs the main window of a defect tracker over a Session's data sets: a program grid and a defect
 * grid, each a QueryTableModel over one of the session's queries, shown one at a time or together
 * in split mode, with boxes for the current program and view filter, a release panel, a status bar
 * and timers. The constructor builds the controls and calls FormCreate to restore the last run's
 * layout. SetDefaults then moves to a product and release, and the first showEvent picks the
 * program or defect view. mode_ and split_ decide which lists are reloaded and focused. closeEvent
 * saves the display state and closes the session.
 */
#include "mainwin/gui/main_form.h"

#include "app/gui/error_report_form.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "mail/gui/compose_form.h"
#include "mail/gui/outbox_sender.h"
#include "mail/mail_session.h"
#include "base/ui_services.h"
#include "app/display_state.h"
#include "app/gui/main_icons.h"
#include "app/gui/help_pages.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "data/engine_errors.h"
#include "data/statements.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/session.h"
#include "mainwin/query_table_model.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"
#include "security/user_lock.h"
#include "security/user_rights.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/gui/release_form.h"
#include "structure/gui/release_tree.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#ifndef FAULTBK_VERSION
#define FAULTBK_VERSION ""
#endif

namespace {

// The value under Toolbars that keeps the bars' places.
const QString ToolbarLayoutValue = QStringLiteral("Layout");

// A field of the current record, empty when the data set has none.
QString CurrentText(const db::DataSet *dataSet, const QString &field) {
  // Each guard returns an empty string instead of reading a field: no data set, a closed one, no
  // rows, no current record (a negative record number) or no such field. Callers such as
  // curProduct read empty as nothing selected.
  if (!dataSet || !dataSet->isOpen() || dataSet->isEmpty() || dataSet->recordNumber() < 0 ||
      !dataSet->hasField(field))
    return {};
  return dataSet->asString(field);
}

int RowCount(const db::DataSet *dataSet) {
  // A null or closed data set counts as zero rows, so the status bar can ask before any query is
  // open.
  return dataSet && dataSet->isOpen() ? dataSet->recordCount() : 0;
}

// Keeps both lists still while the context changes under them.
class FrozenGrids {
public:
  // Painting is turned off here and back on when the object leaves scope, so a return or an
  // exception in between still re-enables both grids. Copying is deleted so that each grid is
  // re-enabled by one object only.
  FrozenGrids(QTableView *a, QTableView *b) : a_(a), b_(b) {
    a_->setUpdatesEnabled(false);
    b_->setUpdatesEnabled(false);
  }
  ~FrozenGrids() {
    a_->setUpdatesEnabled(true);
    b_->setUpdatesEnabled(true);
  }
  FrozenGrids(const FrozenGrids &) = delete;
  FrozenGrids &operator=(const FrozenGrids &) = delete;

private:
  QTableView *a_;
  QTableView *b_;
};

}  // namespace

TMainForm::TMainForm(Session &session, QWidget *parent)
    : QMainWindow(parent), session_(session), commands_(MainCommandTable()) {
  TRACE_ROUTINE("bugmain", "TMainForm.Create");
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Faultbook"));
  setWindowIcon(MainIconFor(MainIcon::ViewDefects));
  resize(960, 640);  // the designed size, until the last run's is restored
  CreateCommandItems();
  // FormCreate runs last because it reads the grid panel, models, release panel and status panels
  // created by the calls before it.
  CreateControls();
  CreateMenus();
  CreateToolbars();
  CreateStatusBar();
  CreateTimers();
  // The context that was installed before is kept so the destructor can put it back.
  previousContext_ = InstallWorkingContext(this);
  // Filtering on the application, not only on this window, lets eventFilter see the key presses,
  // focus changes and status-bar mouse moves of child widgets. eventFilter itself limits the keys
  // it handles to widgets in this window.
  qApp->installEventFilter(this);
  FormCreate();
}

TMainForm::~TMainForm() {
  TRACE_ROUTINE("bugmain", "TMainForm.FormDestroy");
  // The constructor's filter and context are undone in reverse order, and the error-report mailer
  // that SetDefaults installs is cleared.
  qApp->removeEventFilter(this);
  InstallWorkingContext(previousContext_);
  SetErrorReportMailer({});
}

MainDataSets &TMainForm::dataSets() const {
  return session_.dataSets();
}

// ---------------------------------------------------------------------------------
// Start-up

// The window over the session: the last run's place and lists, the session's tables
// in the grids.
void TMainForm::FormCreate() {
  TRACE_ROUTINE("bugmain", "TMainForm.FormCreate");
  // split_ starts off and may be switched on by the registry entries read next.
  split_ = false;
  gridPanel_->setSplitPos(-1);  // half of the grid area, once the area has its size
  // The width a vertical scroll bar takes plus a 4-pixel margin, for FitGridWidth. For example, a
  // 17-pixel scroll bar gives 21.
  scrollBarAllowance_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  ApplyRegistryEntries(session_.lastRun());
  programSort_ = session_.programSort();
  defectSort_ = session_.defectSort();
  // The colours in use and the preferred colours start equal, both taken from the preferences.
  colors_ = preferredColors_ = {Prefs().programColor, Prefs().defectColor, Prefs().overdueBold};
  showByReleaseSeen_ = Prefs().showByRelease;
  // The defect list is the release's: one list at a time, and no way back to two.
  if (Prefs().showByRelease)
    split_ = false;
  UpdateCommandStates();
  // After a failed start no query is attached to the grids and no release form is made. The window
  // only remains to be closed by FormActivate or showEvent.
  if (StartupFailed())
    return;

  // The models read rows straight from the session's queries, so a query that is reopened later
  // shows in its grid after ReloadLists.
  programModel_->setQuery(dataSets().ProgramQry.get());
  defectModel_->setQuery(dataSets().DefectQry.get());
  copyRelForm_ = &TCopyRelForm::ForWindow(*this, dataSets().database);
  // The release form gets the copy form and a callback that reapplies the current view filter
  // through ApplyFilter, which refreshes the lists.
  releaseForm_ = new TReleaseForm(*dataSets().ReleaseTbl, *copyRelForm_, [this] { ApplyFilter(CurViewFilter()); }, this);

  DebugLog(QStringLiteral("Show main form."));
  setMinimumSize(570, 230);
  // Column widths and sorting are set before the saved toolbar layout is restored. The release
  // panel is shown or hidden last, as the registry entries said.
  SetDefectGridColumnWidths();
  SetGridColumnSorting();
  RestoreToolbarLayout();
  ShowReleasesPanel(showReleasesPanel_);
}

void TMainForm::ApplyRegistryEntries(const RegistryEntries &entries) {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyRegistryEntries");
  // The last product, release, program and filter are only remembered here. SetDefaults and
  // FormShow act on them.
  lastProduct_ = entries.lastProduct;
  lastRelease_ = entries.lastRelease;
  lastProgram_ = entries.lastProgram;
  lastFilter_ = entries.lastFilter;
  // Each optional entry is applied only when the registry had it, so a first run keeps the
  // designed size, the position and the split settings.
  if (entries.position)
    move(*entries.position);
  if (entries.size)
    resize(*entries.size);
  if (entries.windowState)
    setWindowState(*entries.windowState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
  if (entries.splitMode)
    split_ = *entries.splitMode;
  if (entries.splitPos)
    gridPanel_->setSplitPos(*entries.splitPos);
  // When the entry is missing, the release panel is shown.
  showReleasesPanel_ = entries.showReleaseSelector.value_or(true);
  // Mail starts as the preference says; the log-on after the release is chosen may
  // turn it off for the run.
  SetMAPIEnabled(entries.mapiServices.value_or(false));
  if (entries.releaseSelectorWidth)
    releaseSelectorWidth_ = *entries.releaseSelectorWidth;
  // Saved widths are applied by column index. ApplyColumnWidths skips indexes outside the header
  // and hides columns saved with a width of zero or less.
  ApplyColumnWidths(programGrid(), entries.programColumnWidths);
  ApplyColumnWidths(defectGrid(), entries.defectColumnWidths);
}

void TMainForm::SetDefaults() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetDefaults");
  DebugLog(QStringLiteral("Setting defaults."));
  if (StartupFailed())
    return;
  // The last release is reopened only when both a product and a release were saved and the user
  // may still use that product. Otherwise the user picks one in the selector.
  if (!lastProduct_.isEmpty() && !lastRelease_.isEmpty() && UserCanAccessProduct(lastProduct_)) {
    DebugLog(QStringLiteral("Changing to previous product/release."));
    ChangeRelease(lastProduct_, lastRelease_, {}, {});
    DebugLog(QStringLiteral("Applying previous filter, if any."));
    if (lastFilter_.isEmpty()) {
      ApplyFilter({});
    } else if (dataSets().FilterTbl->findKey({CurProduct(), CurRelease(), lastFilter_})) {
      ApplyFilter(lastFilter_);
    } else {
      Ui().inform(QStringLiteral("The last view you selected no longer exists.  No view will be applied."));
      ApplyFilter({});
    }
  } else {
    DebugLog(QStringLiteral("No previous product/release selected or user does not have rights."));
    // The warning is given only when a product was saved but is no longer allowed. A first run
    // goes straight to the selector without a message.
    if (!lastProduct_.isEmpty() && !UserCanAccessProduct(lastProduct_))
      Ui().warn(QStringLiteral("You do not have access rights to the product \"") + lastProduct_ +
                QStringLiteral("\".  You must now select a new product to work in."));
    // The menus are disabled while the selector is up and are enabled again afterwards, whatever
    // the user chose.
    ActivateMenuBar(false);
    const bool selectorShown = SelectBtnClick();
    ActivateMenuBar(true);
    // If the selector came up and the release table is still empty, the start fails without a
    // message. A chosen product the user may not use fails with a warning.
    if (selectorShown && dataSets().ReleaseTbl->isEmpty()) {
      SetStartupFailed();
      return;
    }
    if (!UserCanAccessProduct(CurProduct())) {
      Ui().warn(QStringLiteral("You have not selected a valid product.  Faultbook will now exit."));
      SetStartupFailed();
      return;
    }
  }

  // The report designer and favourite tools are prepared here for the current release once
  // they are part of the program.
  DebugLog(QStringLiteral("Creating missing reports for this product/release."));
  try {
    CreateReports(dataSets().database, CurProduct(), CurRelease());
  } catch (const db::EngineError &error) {
    // A busy catalogue is filled at the next start; the reports print with the defaults meanwhile.
    ShowEngineError(error);
  }
  UpdateMRUMenu();
  ConnectMAPI();
  // Notices an earlier run left go out now; new ones as they are queued.
  auto *sender = new OutboxSender(this);
  connect(sender, &OutboxSender::waitingChanged, this, &TMainForm::ShowWaitingNotices);
  // An error report leaves through the compose window, to the support address.
  SetErrorReportMailer([database = std::weak_ptr<db::Database>(dataSets().database)](
                           const QString &subject, const QString &body, const QString &attachment, QWidget *parent) {
    if (const auto open = database.lock())
      SendMail(open, ReadSetting(reg::SupportAddress), subject, body, attachment, parent);
  });

  // SplitBtnClick toggles the flag it is given.
  if (Prefs().showByRelease)
    split_ = false;
  // Example: a split_ of true from the registry, with showByRelease off, becomes false here.
  // SplitBtnClick then turns it back to true and also sets the button, the palettes and the grid
  // layout to match.
  split_ = !split_;
  SplitBtnClick();
  RebuildReleaseTree();

  // The intervals come from the four preferred delays. A timer whose interval is zero or less is
  // never started, so that polling stays off for the run.
  const TimerIntervals intervals = TimerIntervalsFor(Prefs().messagePollingDelay, Prefs().remoteReceivePollingDelay,
                                                     Prefs().refreshDisplayDelay, Prefs().hostPublishPollingDelay);
  const std::pair<QTimer *, int> timers[] = {{msgTimer_, intervals.messageMs},
                                             {rcvTimer_, intervals.receiveMs},
                                             {refreshTimer_, intervals.refreshMs},
                                             {postTimer_, intervals.postMs}};
  for (const auto &[timer, interval] : timers)
    if (interval > 0)
      timer->start(interval);
  DebugLog(QStringLiteral("Completed setting defaults."));
}

void TMainForm::FormShow() {
  TRACE_ROUTINE("bugmain", "TMainForm.FormShow");
  if (StartupFailed())
    return;
  // The defect view opens at start only when the preference asks for it and the last program,
  // which must not be blank after trimming, is still in the program list. Otherwise the program
  // summary shows.
  if (Prefs().defectsOnStartup && !lastProgram_.trimmed().isEmpty() &&
      ProgramInQuery(*dataSets().ProgramQry, CurProduct(), CurRelease(), lastProgram_)) {
    ReloadLists(true, false);
    DetailBtnClick();
  } else {
    SummaryBtnClick();
  }
}

void TMainForm::FormActivate() {
  TRACE_ROUTINE("bugmain", "TMainForm.FormActivate");
  // A failed start quits as soon as the window becomes active.
  if (StartupFailed())
    QCoreApplication::quit();
}

void TMainForm::showEvent(QShowEvent *event) {
  TRACE_ROUTINE("bugmain", "TMainForm.Show");
  QMainWindow::showEvent(event);
  // formShown_ makes FormShow run on the first show only, not each time the window is shown again.
  if (formShown_)
    return;
  formShown_ = true;
  FormShow();
  // A desktop without a window manager may never activate the window, so a failed
  // start also ends here, once the window has come up.
  if (StartupFailed())
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMainForm::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // Only activation calls FormActivate; deactivation does not.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    FormActivate();
}

// ---------------------------------------------------------------------------------
// Shutdown

void TMainForm::closeEvent(QCloseEvent *event) {
  TRACE_ROUTINE("bugmain", "TMainForm.FormClose");
  // The close is always accepted. The saving in FormClose is skipped when the start failed or the
  // session's tables are not open.
  event->accept();
  if (StartupFailed() || !session_.tablesOpen())
    return;
  FormClose();
}

void TMainForm::FormClose() {
  TRACE_ROUTINE("bugmain", "TMainForm.FormCloseRun");
  ScopedBusyCursor busy;
  // Taken while the window is still up: the bars' and panels' visibility reads as the
  // user left it.
  const DisplayState state = CurrentDisplayState();
  const QByteArray toolbarLayout = saveState();
  hide();
  // The timers stop before the user lock is released and the session closes, because their
  // handlers read the session's data sets.
  for (QTimer *timer : {msgTimer_, rcvTimer_, postTimer_, refreshTimer_})
    timer->stop();
  ReleaseUserLock(*dataSets().UserLockTbl);
  SaveDisplayState(state);
  // The layout is stored as Base64 text under the product's Toolbars key, which is opened for
  // writing. If the key cannot be opened, the layout is not saved.
  if (std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Toolbars), true))
    key->writeString(ToolbarLayoutValue, QString::fromLatin1(toolbarLayout.toBase64()));
  // The session closes only after everything read from it has been saved. The debug log closes
  // last, so every step before it is still logged.
  session_.Close();
  DebugLog(QStringLiteral("Closing diagnostic logging file."));
  CloseDebugLogFile();
}

DisplayState TMainForm::CurrentDisplayState() const {
  TRACE_ROUTINE("bugmain", "TMainForm.CurrentDisplayState");
  DisplayState s;
  s.lastProduct = curProduct();
  s.lastRelease = curRelease();
  s.lastProgram = curProgram();
  // Minimized is checked before maximized, so a window that is both saves as minimized.
  s.windowState = isMinimized()   ? WindowShowState::Minimized
                  : isMaximized() ? WindowShowState::Maximized
                                  : WindowShowState::Normal;
  s.position = pos();
  s.size = size();
  s.splitMode = split_;
  s.splitPos = gridPanel_->splitPos();
  // The release panel counts as shown unless it was hidden explicitly, and its width is saved
  // either way.
  s.showReleaseSelector = !toolWinReleaseSel_->isHidden();
  s.releaseSelectorWidth = toolWinReleaseSel_->width();
  s.defectSort = defectSort_;
  s.programSort = programSort_;
  s.programColumnWidths = ColumnWidths(programGrid());
  s.defectColumnWidths = ColumnWidths(defectGrid());
  return s;
}

void TMainForm::RestoreToolbarLayout() {
  TRACE_ROUTINE("bugmain", "TMainForm.RestoreToolbarLayout");
  // The key is opened without write access. A missing key or value leaves the layout Qt built;
  // otherwise the text is decoded from Base64 back into the bytes that saveState produced.
  if (std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Toolbars), false))
    if (key->valueExists(ToolbarLayoutValue))
      restoreState(QByteArray::fromBase64(key->readString(ToolbarLayoutValue).toLatin1()));
  // A saved width of zero or less leaves the panel at its current width. The resize comes after
  // restoreState, so it overrides the width stored in the layout.
  if (releaseSelectorWidth_ > 0)
    resizeDocks({toolWinReleaseSel_}, {releaseSelectorWidth_}, Qt::Horizontal);
}

// ---------------------------------------------------------------------------------
// The two views

void TMainForm::ApplyViewStates(const ViewControlStates &s) {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyViewStates");
  // Applies states already computed by ViewStates: whether the programs box is enabled, a tooltip
  // for each command id, the view-level text in status panel 0 and the info panel. The enabled
  // commands are recomputed last.
  programList_->setEnabled(s.programBoxEnabled);
  for (const auto &[id, hint] : s.hints)
    commandItem(id)->setToolTip(hint);
  statusPanels_[0]->setText(s.viewLevelText);
  SetInfoPanel(s);
  UpdateCommandStates();
}

void TMainForm::SetInfoPanel(const ViewControlStates &s) {
  TRACE_ROUTINE("bugmain", "TMainForm.SetInfoPanel");
  const bool programLabel = s.programLabelVisible;
  programDescLbl_->setVisible(programLabel);
  const int releaseHeight = releaseDescLbl_->sizeHint().height();
  // Example: with labels 16 pixels high, showing the program line gives 16 + 16 + 12 = 44 and an
  // icon of min(40, 32) = 32. Without that line the panel is 16 + 8 = 24 high, with a 20-pixel
  // icon.
  const int height = programLabel ? releaseHeight + programDescLbl_->sizeHint().height() + 12 : releaseHeight + 8;
  infoPnl_->setFixedHeight(height);
  const int iconSize = qMin(height - 4, 32);
  infoIcon_->setPixmap(MainIconFor(s.mode == MainViewMode::Programs ? MainIcon::ViewPrograms : MainIcon::ViewDefects)
                           .pixmap(iconSize, iconSize));
}

void TMainForm::SetSummaryMode() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetSummaryMode");
  if (StartupFailed())
    return;
  // mode_ changes first, so that bringToFront and the view states computed next work from the new
  // view. Focus moves only when the window is visible.
  mode_ = MainViewMode::Programs;
  commandItem(QStringLiteral("SummaryBtn"))->setChecked(true);
  gridPanel_->bringToFront(mode_);
  ApplyViewStates(ViewStates(RuleInputs()));
  SetProgramColumnMenu();
  UpdateStatusBar();
  if (isVisible())
    programGrid()->setFocus();
}

void TMainForm::SetDetailMode() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetDetailMode");
  if (StartupFailed())
    return;
  // The program whose defects are shown, before the view change moves anything.
  const QString program = CurProgram();
  mode_ = MainViewMode::Defects;
  commandItem(QStringLiteral("DetailBtn"))->setChecked(true);
  gridPanel_->bringToFront(mode_);
  ApplyViewStates(ViewStates(RuleInputs()));
  // The program line ("program - description") is set only when defects are listed per program.
  if (!Prefs().showByRelease)
    programDescLbl_->setText(program + QStringLiteral(" - ") +
                             ProgramDescription(*dataSets().ProgramTbl, CurProduct(), CurRelease(), program));
  SetDefectColumnMenu();
  SetDefectGridColumnWidths();
  // The programs box follows the program captured before the view changed.
  SelectProgramInBox(program);
  UpdateStatusBar();
  if (isVisible())
    defectGrid()->setFocus();
}

void TMainForm::SummaryBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.SummaryBtnClick");
  if (StartupFailed())
    return;
  // The view changes first and the lists are refreshed for it. RefreshCurrentDisplay then reloads
  // the program list, plus the defect list only in split mode.
  SetSummaryMode();
  RefreshCurrentDisplay();
  UpdateStatusBar();
  FocusGrid();
}

void TMainForm::DetailBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.DetailBtnClick");
  if (StartupFailed())
    return;
  // The program comes from the program query's current row. The defect view opens only if that
  // program is in the program table for the current product and release.
  const QString program = CurrentText(dataSets().ProgramQry.get(), QStringLiteral("Program"));
  if (!dataSets().ProgramTbl->findKey({CurProduct(), CurRelease(), program})) {
    Ui().inform(QStringLiteral("A program has not been selected."));
    // The view did not change, so both buttons are set back to match mode_. This undoes any check
    // the click put on the Detail button.
    commandItem(QStringLiteral("SummaryBtn"))->setChecked(mode_ == MainViewMode::Programs);
    commandItem(QStringLiteral("DetailBtn"))->setChecked(mode_ == MainViewMode::Defects);
    return;
  }
  SetDetailMode();
  OpenDefectList();
  UpdateStatusBar();
}

void TMainForm::OpenDefectList() {
  TRACE_ROUTINE("bugmain", "TMainForm.OpenDefectList");
  // In show-by-release mode an empty program is passed to MakeSQL instead of the current one.
  const QString program =
      Prefs().showByRelease ? QString() : CurrentText(dataSets().ProgramQry.get(), QStringLiteral("Program"));
  // The query is closed so that OpenQry reopens it with the new SQL. Only the defect grid is
  // reloaded afterwards.
  dataSets().DefectQry->close();
  OpenQry(*dataSets().DefectQry, MakeSQL(dataSets().database, ListKind::Defect, CurProduct(), CurRelease(), program, {}));
  ReloadLists(false, true);
}

void TMainForm::RefreshCurrentDisplay() {
  TRACE_ROUTINE("bugmain", "TMainForm.RefreshCurrentDisplay");
  // Does nothing before the session's tables are open or after a failed start.
  if (!session_.tablesOpen() || StartupFailed())
    return;
  DisplayedLists shown;
  shown.programList = mode_ == MainViewMode::Programs;
  // The program list is refreshed only in the program view. The defect list is refreshed in the
  // defect view or whenever split mode is on.
  shown.defectList = mode_ == MainViewMode::Defects || split_;
  // The free function gets a callback with which it can stop and restart painting of the program
  // grid while it works on the queries.
  shown.freezeProgramGrid = [this](bool frozen) { programGrid()->setUpdatesEnabled(!frozen); };
  ::RefreshCurrentDisplay(dataSets(), shown);
  ReloadLists(shown.programList, shown.defectList);
}

// After a list's query was reopened: the grid shows its rows again, on the query's
// current row.
void TMainForm::ReloadLists(bool program, bool defect) {
  TRACE_ROUTINE("bugmain", "TMainForm.ReloadLists");
  ReadGridReleaseLists();
  // syncingRows_ stays raised while the grids' selections are set. ProgramRowChanged and
  // DefectRowChanged therefore ignore the row changes these selections cause, and the queries are
  // not moved nor the defect list reopened midway.
  syncingRows_ = true;
  const std::pair<QueryTableModel *, QTableView *> lists[] = {{programModel_, programGrid()},
                                                              {defectModel_, defectGrid()}};
  for (int i = 0; i < 2; ++i) {
    if (!(i == 0 ? program : defect))
      continue;
    auto [model, grid] = lists[i];
    model->reload();
    // The grid follows the query's record number. A closed query or a row outside the model's
    // rows, such as -1 on an empty list, leaves the selection as reload left it.
    const int row = model->query() && model->query()->isOpen() ? model->query()->recordNumber() : -1;
    if (row >= 0 && row < model->rowCount()) {
      const QModelIndex index = model->index(row, 0);
      grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      grid->scrollTo(index);
    }
  }
  syncingRows_ = false;
  // Once the flag is down, the programs box follows the program query, and the item count and grid
  // widths are updated.
  if (program)
    SelectProgramInBox(CurrentText(dataSets().ProgramQry.get(), QStringLiteral("Program")));
  UpdateStatusBarItemCount();
  ResizeGrids();
}

void TMainForm::ProgramRowChanged(int row) {
  TRACE_ROUTINE("bugmain", "TMainForm.ProgramRowChanged");
  // Rows set by ReloadLists, negative rows and a missing or closed query are ignored.
  if (syncingRows_ || row < 0 || !dataSets().ProgramQry || !dataSets().ProgramQry->isOpen())
    return;
  // The query moves to the grid's row, then the programs box follows. In split mode a new program
  // reopens the defect list, but only once the window is visible.
  dataSets().ProgramQry->moveTo(row);
  SelectProgramInBox(CurrentText(dataSets().ProgramQry.get(), QStringLiteral("Program")));
  if (split_ && isVisible())
    OpenDefectList();
}

void TMainForm::DefectRowChanged(int row) {
  TRACE_ROUTINE("bugmain", "TMainForm.DefectRowChanged");
  if (syncingRows_ || row < 0 || !dataSets().DefectQry || !dataSets().DefectQry->isOpen())
    return;
  dataSets().DefectQry->moveTo(row);
  // In show-by-release mode the defect rows span programs, so the programs box shows the program
  // of the chosen defect.
  if (Prefs().showByRelease)
    SelectProgramInBox(CurrentText(dataSets().DefectQry.get(), QStringLiteral("Program")));
}

// ---------------------------------------------------------------------------------
// Status bar

void TMainForm::UpdateStatusBar() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateStatusBar");
  const bool programOpen = dataSets().ProgramQry && dataSets().ProgramQry->isOpen();
  const bool defectOpen = dataSets().DefectQry && dataSets().DefectQry->isOpen();
  // Panel 1 changes only when ColorViewStatusText returns text; otherwise it keeps what it had.
  if (const std::optional<QString> text =
          ColorViewStatusText(mode_, programOpen, defectOpen, colors_.programScheme, colors_.defectScheme))
    statusPanels_[1]->setText(*text);
  UpdateStatusBarItemCount();
}

void TMainForm::UpdateStatusBarItemCount() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateStatusBarItemCount");
  // Panel 3 gets a count built from both queries, with missing or closed queries counting as zero.
  statusPanels_[3]->setText(ItemCountStatusText(mode_, RowCount(dataSets().ProgramQry.get()), RowCount(dataSets().DefectQry.get())));
}

QString TMainForm::statusPanelText(int panel) const {
  // A panel number outside 0 to StatusPanelCount - 1 gives an empty string instead of reading a
  // panel.
  return panel >= 0 && panel < StatusPanelCount ? statusPanels_[panel]->text() : QString();
}

// ---------------------------------------------------------------------------------
// Views and programs boxes

void TMainForm::ApplyFilter(const QString &name) {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyFilter");
  ScopedBusyCursor busy;
  // Panel 2 shows the name as given. Only a name found in the filter table for this product and
  // release is selected in the box and saved as the last filter.
  statusPanels_[2]->setText(name);
  if (!name.isEmpty()) {
    if (dataSets().FilterTbl->findKey({CurProduct(), CurRelease(), name})) {
      filterList_->setCurrentIndex(filterList_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
      WriteLastFilter(name);
    }
  } else {
    // An empty name saves no last filter, puts the no-view text in panel 2 and selects the box's
    // first entry, which UpdateFilterBox keeps as "(none)". An empty box gets no selection.
    WriteLastFilter({});
    statusPanels_[2]->setText(QString::fromLatin1(NoViewAppliedText));
    filterList_->setCurrentIndex(filterList_->count() > 0 ? 0 : -1);
  }
  // In every case the lists are refreshed, under the busy cursor.
  RefreshCurrentDisplay();
}

void TMainForm::FilterListClick(int index) {
  TRACE_ROUTINE("bugmain", "TMainForm.FilterListClick");
  if (StartupFailed())
    return;
  const QString name = filterList_->itemText(index);
  // An index with no item, such as -1, gives an empty name and is ignored.
  if (name.isEmpty())
    return;
  if (name == QStringLiteral("(none)")) {
    // Any column sort on the grids is cleared before a view is applied. A name missing from the
    // filter table only warns, leaving the view and the sort as they were.
    ClearGridColumnSort();
    ApplyFilter({});
  } else if (dataSets().FilterTbl->findKey({CurProduct(), CurRelease(), name})) {
    ClearGridColumnSort();
    ApplyFilter(name);
  } else {
    Ui().warn(QStringLiteral("The filter \"") + name + QStringLiteral("\" was not found."));
  }
}

void TMainForm::ProgramListClick(int index) {
  TRACE_ROUTINE("bugmain", "TMainForm.ProgramListClick");
  if (StartupFailed())
    return;
  const QString name = programList_->itemText(index);
  // A program found in the program query reloads the program grid and opens its defects through
  // DetailBtnClick, which checks the program again against the program table.
  if (ProgramInQuery(*dataSets().ProgramQry, CurProduct(), CurRelease(), name)) {
    ReloadLists(true, false);
    DetailBtnClick();
  } else {
    Ui().warn(QStringLiteral("The program \"") + name + QStringLiteral("\" was not found."));
  }
}

void TMainForm::SelectProgramInBox(const QString &program) {
  // The match is exact and case-sensitive. A program not in the box gives index -1, which clears
  // the box's selection.
  programList_->setCurrentIndex(programList_->findText(program, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TMainForm::UpdateProgramBox() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateProgramBox");
  QStringList programs;
  UpdateProgramList(dataSets().database, CurProduct(), CurRelease(), programs);
  // Sorting ignores case, so "beta" comes before "Gamma". After the refill the current program is
  // selected again.
  programs.sort(Qt::CaseInsensitive);
  programList_->clear();
  programList_->addItems(programs);
  SelectProgramInBox(CurProgram());
}

void TMainForm::UpdateFilterBox() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateFilterBox");
  // The view shown before the refill is remembered and passed to UpdateFilterList, then selected
  // again by exact name.
  const QString shown = filterList_->currentText();
  QStringList views;
  UpdateFilterList(dataSets().database, views, shown);
  // "(none)" stays first; the views follow in order.
  if (views.size() > 1) {
    QStringList named = views.mid(1);
    named.sort(Qt::CaseInsensitive);
    views = QStringList{views.first()} + named;
  }
  filterList_->clear();
  filterList_->addItems(views);
  // With no view shown the box says so: "(none)".
  filterList_->setCurrentIndex(
      shown.isEmpty() ? 0 : filterList_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// ---------------------------------------------------------------------------------
// What the commands show

void TMainForm::ShowProgram(const QString &product, const QString &release, const QString &program) {
  TRACE_ROUTINE("bugmain", "TMainForm.ShowProgram");
  // The program query is reopened with its own SQL, so rows that changed are read again.
  // ProgramInQuery then looks for the program. The grid is reloaded whether or not it was found,
  // and in split mode the defect list follows.
  OpenQry(*dataSets().ProgramQry, dataSets().ProgramQry->sql());
  ProgramInQuery(*dataSets().ProgramQry, product, release, program);
  ReloadLists(true, false);
  if (split_)
    OpenDefectList();
}

std::optional<DefectKey> TMainForm::StepDefect(int step) {
  TRACE_ROUTINE("bugmain", "TMainForm.StepDefect");
  db::Query &list = *dataSets().DefectQry;
  // Returns nothing for a closed or empty defect list.
  const int rows = list.isOpen() ? list.recordCount() : 0;
  if (rows == 0)
    return std::nullopt;
  ClearMarks();
  // The step is clamped to the list. With 10 rows, row 9 and a step of +1 stays on 9, and row 0
  // with a step of -1 stays on 0. The grid keeps the column of its current cell.
  const int row = qBound(0, list.recordNumber() + step, rows - 1);
  list.moveTo(row);
  defectGrid()->setCurrentIndex(defectModel_->index(row, defectGrid()->currentIndex().column()));
  // The key is read from the row landed on, even when clamping kept the position in place.
  return DefectKey{list.asString(QStringLiteral("Product")), list.asString(QStringLiteral("Release")),
                   list.asString(QStringLiteral("Program")), list.asInteger(QStringLiteral("Defect"))};
}

void TMainForm::ShowSavedDefect(const DefectKey &saved) {
  TRACE_ROUTINE("bugmain", "TMainForm.ShowSavedDefect");
  // After the refresh the list is searched on the four key fields. If the defect is no longer
  // listed, the grid stays as the refresh left it.
  RefreshCurrentDisplay();
  if (dataSets().DefectQry->isOpen() &&
      dataSets().DefectQry->locate(QStringLiteral("Product;Release;Program;Defect"), KeyValues(saved)))
    ReloadLists(false, true);
}

QString TMainForm::DefectListSql() const {
  // Empty when no query is attached to the defect model.
  const db::Query *query = defectModel_->query();
  return query ? query->sql() : QString();
}

QList<ReportViewColumn> TMainForm::DefectListColumns() const {
  // The columns after the mark columns, in the order the user gave them on the screen
  // and as wide as they are there.
  QList<ReportViewColumn> shown;
  const QList<GridColumn> &columns = defectModel_->columns();
  const QHeaderView *header = defectGrid()->horizontalHeader();
  // Widths are converted from pixels to three-hundredths of an inch. At 96 dpi each pixel is 300 /
  // 96 = 3.125 units, so a 100-pixel column gives 312.
  const double unitsPerPixel = 300.0 / defectGrid()->logicalDpiX();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    // Mark columns up to DefectSpacerColumn are skipped, as are header sections with no matching
    // model column.
    if (column <= DefectSpacerColumn || column >= columns.size())
      continue;
    // Hidden columns stay in the list, with a width of 0.
    const int width = defectGrid()->isColumnHidden(column) ? 0 : defectGrid()->columnWidth(column);
    shown.append({columns[column].field, columns[column].title, int(width * unitsPerPixel)});
  }
  return shown;
}

// ---------------------------------------------------------------------------------
// The working context

db::Table *TMainForm::ContextReleaseTable() const {
  // The release table's current record is the current product and release.
  return session_.tablesOpen() ? dataSets().ReleaseTbl.get() : nullptr;
}

bool TMainForm::ChangeRelease(const QString &product, const QString &release, const QString &oldProduct,
                              const QString &oldRelease) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChangeRelease");
  DebugLog(QStringLiteral("Entering ChangeRelease function."));
  DebugLog(QStringLiteral("ChangeRelease - checking if specified product/release exists. [") + product +
           QStringLiteral("] [") + release + QStringLiteral("]"));
  db::Table *releases = ContextReleaseTable();
  // A missing, closed or empty release table fails without changing anything.
  if (!releases || !releases->isOpen() || releases->isEmpty()) {
    DebugLog(QStringLiteral("ChangeRelease - specified product/release does not exist."));
    return false;
  }
  // The table's current record is the working context, so its position is saved and restored when
  // the key is not found. Otherwise a failed change would leave the context on whatever record the
  // search stopped at.
  const db::Bookmark before = releases->bookmark();
  if (!releases->findKey({product, release})) {
    releases->gotoBookmark(before);
    DebugLog(QStringLiteral("ChangeRelease - specified product/release does not exist."));
    return false;
  }
  DebugLog(QStringLiteral("ChangeRelease - read product/release record."));
  DebugLog(QStringLiteral("ChangeRelease - call ChangeRelDesc."));
  // An empty product leaves the release label unchanged.
  if (!product.isEmpty())
    ChangeRelDesc(product, release, releases->asString(QStringLiteral("Description")));
  {
    DebugLog(QStringLiteral("ChangeRelease - disable controls during update."));
    FrozenGrids frozen(programGrid(), defectGrid());
    DebugLog(QStringLiteral("ChangeRelease - check if specified product or release is different"));
    // Only a real change of product or release returns to the program view and clears the view
    // filter. With empty old values, as the two-argument form passes, any non-empty product or
    // release counts as a change.
    if (product != oldProduct || release != oldRelease) {
      DebugLog(QStringLiteral("ChangeRelease - call SummaryBtnClick"));
      SummaryBtnClick();
      DebugLog(QStringLiteral("ChangeRelease - call ApplyFilter"));
      UpdateFilterBox();
      ApplyFilter({});
      DebugLog(QStringLiteral("ChangeRelease - back from ApplyFilter."));
    }
    DebugLog(QStringLiteral("ChangeRelease - call UpdateProgramList"));
    // The boxes and the release tree are refreshed on every successful call.
    UpdateProgramBox();
    DebugLog(QStringLiteral("ChangeRelease - call UpdateFilterList"));
    UpdateFilterBox();
    DebugLog(QStringLiteral("ChangeRelease - call SelectTreeRelease"));
    SelectTreeRelease(*releaseTree_, product, release);
    DebugLog(QStringLiteral("ChangeRelease - enable controls after update."));
  }
  DebugLog(QStringLiteral("ChangeRelease - set ProgramList index"));
  // The programs box is set after the grids paint again, outside the frozen block.
  SelectProgramInBox(CurProgram());
  DebugLog(QStringLiteral("Exiting ChangeRelease function."));
  return true;
}

bool TMainForm::ChangeRelease(const QString &product, const QString &release) {
  // Passes empty old values, so the view is reset as it is for a change of release.
  return ChangeRelease(product, release, {}, {});
}

void TMainForm::ChangeRelDesc(const QString &product, const QString &release, const QString &description) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChangeRelDesc");
  // The label reads "product release - description".
  releaseDescLbl_->setText(product + QStringLiteral(" ") + release + QStringLiteral(" - ") + description);
}

QString TMainForm::curProduct() const {
  // Read from the release table's current record. It is empty while the tables are closed or no
  // record is current.
  return CurrentText(ContextReleaseTable(), QStringLiteral("Product"));
}

QString TMainForm::curRelease() const {
  return CurrentText(ContextReleaseTable(), QStringLiteral("Release"));
}

QString TMainForm::curProgram() const {
  // In show-by-release mode, on a defect view with rows, the current program is that of the
  // current defect. Otherwise it is that of the program query's current row.
  if (Prefs().showByRelease && mode_ == MainViewMode::Defects && RowCount(dataSets().DefectQry.get()) > 0)
    return CurrentText(dataSets().DefectQry.get(), QStringLiteral("Program"));
  return CurrentText(dataSets().ProgramQry.get(), QStringLiteral("Program"));
}

QString TMainForm::curDefect() const {
  // The defect number as text, empty when there is no current defect row.
  return CurrentText(dataSets().DefectQry.get(), QStringLiteral("Defect"));
}

QString TMainForm::curViewFilter() const {
  // Read from the stored settings, not from the filter box.
  return ReadSetting(reg::LastFilter);
}

bool TMainForm::showByRelease() const {
  return Prefs().showByRelease;
}

qint64 TMainForm::minimumNewDefectNumber() const {
  // A value that does not parse as a number gives 0.
  return Prefs().minimumNewDefectNumber.toLongLong();
}

bool TMainForm::splitMode() const {
  return split_;
}

int TMainForm::splitPos() const {
  return gridPanel_->splitPos();
}

QTableView *TMainForm::programGrid() const {
  return gridPanel_->programGrid();
}

QTableView *TMainForm::defectGrid() const {
  return gridPanel_->defectGrid();
}

// ---------------------------------------------------------------------------------
// Split mode and the grids' sizes

void TMainForm::SplitBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.SplitBtnClick");
  if (StartupFailed())
    return;
  // The flag is flipped first. The button's check, icon and tooltip then show what the next click
  // would do, for example "Zoom Browser" while split.
  split_ = !split_;
  QAction *splitItem = commandItem(QStringLiteral("SplitBtn"));
  splitItem->setChecked(split_);
  splitItem->setIcon(MainIconFor(split_ ? MainIcon::ZoomBrowser : MainIcon::SplitBrowser));
  splitItem->setToolTip(split_ ? QStringLiteral("Zoom Browser") : QStringLiteral("Split Browser"));
  gridPanel_->setSplit(split_);
  // In split mode only the focused list shows its selection.
  for (QTableView *grid : {programGrid(), defectGrid()}) {
    QPalette palette = grid->palette();
    // In split mode the inactive highlight takes the base and text colours, so the grid without
    // focus shows its selection as plain rows. Out of split mode the inactive colours match the
    // active ones.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     split_ ? palette.color(QPalette::Active, QPalette::Base)
                            : palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     split_ ? palette.color(QPalette::Active, QPalette::Text)
                            : palette.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(palette);
  }
  // Entering split mode also reopens the defect list for the current program when the tables are
  // open. Leaving it brings the grid of the current view to the front.
  if (split_) {
    ResizeGrids();
    if (session_.tablesOpen())
      OpenDefectList();
  } else {
    gridPanel_->bringToFront(mode_);
  }
  ResizeGrids();
}

void TMainForm::ResizeGrids() {
  TRACE_ROUTINE("bugmain", "TMainForm.ResizeGrids");
  gridPanel_->layoutGrids();
  // Columns are fitted only when the preference is on, and only in grids that are visible inside
  // the grid panel.
  if (Prefs().fitGridWidth)
    for (QTableView *grid : {programGrid(), defectGrid()})
      if (grid->isVisibleTo(gridPanel_))
        FitGridWidth(grid);
}

// The last shown column grows so that the columns fill the grid; it never shrinks.
void TMainForm::FitGridWidth(QTableView *grid) {
  TRACE_ROUTINE("bugmain", "TMainForm.FitGridWidth");
  QHeaderView *header = grid->horizontalHeader();
  // last is the visual position of the rightmost column that is shown and wider than zero. If
  // there is none, nothing is fitted.
  int last = -1;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0)
      last = visual;
  }
  if (last < 0)
    return;
  int before = 0;
  for (int visual = 0; visual < last; ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical))
      before += header->sectionSize(logical);
  }
  const int lastLogical = header->logicalIndex(last);
  // Example: a 600-pixel grid, 350 pixels of columns before the last and an allowance of 21 give
  // 229. A last column of 120 grows to 229, while one of 300 stays at 300.
  const int fitted = grid->width() - before - scrollBarAllowance_;
  if (fitted > header->sectionSize(lastLogical))
    header->resizeSection(lastLogical, fitted);
}

void TMainForm::ApplyColumnWidths(QTableView *grid, const QMap<int, int> &widths) {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyColumnWidths");
  QHeaderView *header = grid->horizontalHeader();
  for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
    // Indexes outside the header are skipped. A width of zero or less hides the column; any
    // positive width shows the column and sizes it.
    if (it.key() < 0 || it.key() >= header->count())
      continue;
    header->setSectionHidden(it.key(), it.value() <= 0);
    if (it.value() > 0)
      header->resizeSection(it.key(), it.value());
  }
}

QList<int> TMainForm::ColumnWidths(QTableView *grid) const {
  QList<int> widths;
  const QHeaderView *header = grid->horizontalHeader();
  for (int i = 0; i < header->count(); ++i)
    widths.append(header->isSectionHidden(i) ? 0 : header->sectionSize(i));
  return widths;
}

void TMainForm::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // Every resize lays the grids out again and, when the preference asks for it, refits their last
  // columns.
  ResizeGrids();
}

void TMainForm::FocusGrid() {
  TRACE_ROUTINE("bugmain", "TMainForm.FocusGrid");
  // The grid of the current view gets focus only when both the window and that grid are visible.
  QTableView *grid = mode_ == MainViewMode::Programs ? programGrid() : defectGrid();
  if (isVisible() && grid->isVisible())
    grid->setFocus();
}

void TMainForm::ActivateMenuBar(bool enabled) {
  TRACE_ROUTINE("bugmain", "TMainForm.ActivateMenuBar");
  // Only the top-level menu entries change; their submenus become unreachable with them.
  for (QAction *menu : menuBar()->actions())
    menu->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------
// Toolbars and the release panel

QList<std::pair<QString, QWidget *>> TMainForm::Bars() const {
  // Pairs each toggle command's id with its bar. ToggleBar and UpdateToolbarItems both work from
  // this list.
  return {{QStringLiteral("BarMainItem"), toolbarMain_},
          {QStringLiteral("BarProgramsItem"), toolbarSelProg_},
          {QStringLiteral("BarFiltersItem"), toolbarSelFilter_},
          {QStringLiteral("BarReleasesItem"), toolWinReleaseSel_}};
}

void TMainForm::UpdateToolbarItems() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateToolbarItems");
  // A bar counts as shown unless it was hidden explicitly.
  for (const auto &[id, bar] : Bars())
    commandItem(id)->setChecked(!bar->isHidden());
}

void TMainForm::ToggleBar(const QString &itemId) {
  TRACE_ROUTINE("bugmain", "TMainForm.ToggleBar");
  for (const auto &[id, bar] : Bars()) {
    if (id != itemId)
      continue;
    // The release panel goes through ShowReleasesPanel. A toolbar is shown when hidden and hidden
    // when shown, and an unknown id changes nothing.
    if (bar == toolWinReleaseSel_)
      ShowReleasesPanel(bar->isHidden());
    else
      bar->setVisible(bar->isHidden());
  }
}

void TMainForm::RestoreAllToolbars() {
  TRACE_ROUTINE("bugmain", "TMainForm.RestoreAllToolbars");
  toolbarMain_->setVisible(true);
  toolbarSelProg_->setVisible(true);
  toolbarSelFilter_->setVisible(true);
  ShowReleasesPanel(true);
}

// ---------------------------------------------------------------------------------
// Keys, the status bar's hints, the grids' focus

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::ShortcutOverride:
  case QEvent::KeyPress: {
    // The menu bar keeps its own keys while the user walks it with the keyboard.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only keys sent to widgets inside this window are handled, and never those sent to the menu
    // bar itself.
    if (!widget || widget->window() != this || qobject_cast<QMenuBar *>(widget))
      break;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys held with Control, Alt or Meta pass on to menus and shortcuts. Only plain and Shift
    // keys are mapped.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
      break;
    const MainKey action = MainKeyFor(key->key(), mode_);
    if (!action.consumed)
      break;
    // A mapped key is consumed for both event types. Accepting ShortcutOverride stops a shortcut
    // from taking it, and the command runs only on KeyPress, so it runs once. A consumed key with
    // an empty command is swallowed without any action.
    event->accept();
    if (event->type() == QEvent::KeyPress && !action.command.isEmpty())
      RunCommand(action.command);
    return true;
  }
  case QEvent::MouseMove:
    if (watched == statusBar()) {
      QList<int> widths;
      for (QLabel *panel : statusPanels_)
        widths.append(panel->width());
      // x is measured from the left edge of the first panel. StatusPanelAt turns it into a panel
      // using the panels' widths, and a panel with no hint gives an empty tooltip.
      const int x = static_cast<QMouseEvent *>(event)->position().toPoint().x() - statusPanels_[0]->x();
      statusBar()->setToolTip(StatusPanelHints().value(StatusPanelAt(x, widths)));
    }
    break;
  // Only the mode and the controls change here; the lists are not refreshed.
  case QEvent::FocusIn:
    // In split mode the list that has the focus decides the view.
    if (watched == programGrid() && mode_ != MainViewMode::Programs)
      SetSummaryMode();
    else if (watched == defectGrid() && mode_ != MainViewMode::Defects)
      SetDetailMode();
    break;
  default:
    break;
  }
  // Every event not consumed as a key goes on to the base class.
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------
// Timers, help, about

void TMainForm::RefreshTimerTimer() {
  TRACE_ROUTINE("bugmain", "TMainForm.RefreshTimerTimer");
  // RefreshTimerShouldRefresh decides from whether the window is active, the auto-refresh
  // preference, the current view and the marked defect rows.
  if (RefreshTimerShouldRefresh(isActiveWindow(), Prefs().autoRefreshDisplay, mode_, MarkedDefectRows()))
    RefreshCurrentDisplay();
}

void TMainForm::HelpContentsClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.HelpContentsClick");
  ShowHelpPage(QStringLiteral("contents.html"));
  // After opening the contents page, focus returns to the grid of the current view.
  FocusGrid();
}

void TMainForm::HelpIndexClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.HelpIndexClick");
  ShowHelpPage(QStringLiteral("index.html"));
}

void TMainForm::AboutClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.AboutClick");
  QString text = QStringLiteral("<b>Faultbook</b>");
  // The version line is added only when FAULTBK_VERSION was defined with text at build time.
  if (!QStringLiteral(FAULTBK_VERSION).isEmpty())
    text += QStringLiteral("<br>Version ") + QStringLiteral(FAULTBK_VERSION);
  text += QStringLiteral("<br><br>Defect tracking for the makers of software.");
  QMessageBox::about(this, QStringLiteral("About Faultbook"), text);
}
