// The main window's Releases panel, the product/release selector, rows dropped onto a
// release, and the recent releases of the View menu.

#include "mainwin/gui/main_form.h"
#include "mainwin/session.h"

#include "base/call_trace.h"
#include "base/invariant.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "mainwin/gui/select_form.h"
#include "mainwin/recent_releases.h"
#include "security/user_rights.h"
#include "structure/gui/release_tree.h"

#include <QAction>
#include <QDockWidget>
#include <QDragMoveEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Hands the events of one object to a routine of the window.
class EventHook : public QObject {
public:
  EventHook(QObject *watched, std::function<bool(QEvent *)> handler)
      : QObject(watched), handler_(std::move(handler)) {
    watched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override { return handler_(event); }

private:
  std::function<bool(QEvent *)> handler_;
};

// The selection of the Releases panel's tree, which the user cannot move onto a node
// that `mayMoveTo` refuses (it tells the user why when `tell` is set). The program's
// own moves, made with the signals held, are not checked.
class GuardedSelection : public QItemSelectionModel {
public:
  GuardedSelection(QAbstractItemModel *model, QObject *parent,
                   std::function<bool(const QModelIndex &, bool tell)> mayMoveTo)
      : QItemSelectionModel(model, parent), mayMoveTo_(std::move(mayMoveTo)) {}

  void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override {
    if (signalsBlocked() || !index.isValid() || index == currentIndex() || mayMoveTo_(index, true))
      QItemSelectionModel::setCurrentIndex(index, command);
  }
  void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override {
    if (signalsBlocked() || !index.isValid() || !(command & (Select | Toggle)) || mayMoveTo_(index, false))
      QItemSelectionModel::select(index, command);
  }
  void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override {
    if (!signalsBlocked() && (command & (Select | Toggle)))
      for (const QModelIndex &index : selection.indexes())
        if (!mayMoveTo_(index, false))
          return;
    QItemSelectionModel::select(selection, command);
  }

private:
  std::function<bool(const QModelIndex &, bool tell)> mayMoveTo_;
};

// Moves the tree's selection without running its change handler.
void SetCurrentQuietly(QTreeWidget &tree, const QModelIndex &index) {
  const QSignalBlocker treeSignals(&tree);
  const QSignalBlocker selectionSignals(tree.selectionModel());
  tree.setCurrentIndex(index);
}

QString AccessWarning(const QString &product) {
  return QStringLiteral("You do not have access rights to the product \"") + product + QStringLiteral("\".");
}

}  // namespace

// ---------------------------------------------------------------------------------
// The Releases panel's tree

void TMainForm::SetUpReleaseTree() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetUpReleaseTree");
  // Products the user may not open cannot even be selected.
  QItemSelectionModel *designed = releaseTree_->selectionModel();
  auto *selection =
      new GuardedSelection(releaseTree_->model(), releaseTree_, [this](const QModelIndex &index, bool tell) {
        const QString product = NodeToRelease(releaseTree_->itemFromIndex(index)).product;
        if (UserCanAccessProduct(product))
          return true;
        if (tell)
          Ui().warn(AccessWarning(product));
        return false;
      });
  releaseTree_->setSelectionModel(selection);
  delete designed;
  // The tree's own item signals stay with the selection it was made with.
  connect(selection, &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { ReleaseTreeChange(releaseTree_->itemFromIndex(current)); });

  releaseTree_->setAcceptDrops(true);
  new EventHook(releaseTree_->viewport(), [this](QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto *drag = static_cast<QDragMoveEvent *>(event);
      const bool over = ReleaseTreeDragOver(drag->source(), drag->position().toPoint());
      // The grids' drags are let in anywhere, so that they may go on to a release.
      if (over || (event->type() == QEvent::DragEnter && (drag->source() == programGrid() ||
                                                          drag->source() == defectGrid())))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::DragLeave:
      RestoreDropSelection();
      return true;
    case QEvent::Drop: {
      auto *drop = static_cast<QDropEvent *>(event);
      // The rows stay where they are for the drag: the menu decides what happens to them,
      // once the drag is over.
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      const QPoint at = drop->position().toPoint();
      QTimer::singleShot(0, this, [this, at] { ReleaseTreeDragDrop(at); });
      return true;
    }
    default:
      return false;
    }
  });
}

void TMainForm::RebuildReleaseTree() {
  TRACE_ROUTINE("bugmain", "TMainForm.RebuildReleaseTree");
  if (!session_.tablesOpen() || toolWinReleaseSel_->isHidden())
    return;
  dropMarked_ = false;
  UpdateReleaseTree(*releaseTree_, dataSets().database, false);
}

void TMainForm::ReleaseTreeChange(QTreeWidgetItem *current) {
  TRACE_ROUTINE("bugmain", "TMainForm.ReleaseTreeChange");
  if (!current || StartupFailed())
    return;
  if (!IsReleaseNode(current)) {
    SummaryBtnClick();
    return;
  }
  const TreeRelease chosen = NodeToRelease(current);
  if (!ChangeRelease(chosen.product, chosen.release, {}, {})) {
    Ui().error(QStringLiteral("The selected Release no longer exists."));
    // The old nodes go once the click or key that chose this one is over.
    QTimer::singleShot(0, this, [this] {
      RebuildReleaseTree();
      releaseTree_->setFocus();
    });
  }
}

void TMainForm::ShowReleasesPanel(bool show) {
  TRACE_ROUTINE("bugmain", "TMainForm.ShowReleasesPanel");
  commandItem(QStringLiteral("BarReleasesItem"))->setChecked(show);
  toolWinReleaseSel_->setVisible(show);
  ResizeGrids();
  // A hidden panel holds no tree.
  if (show)
    RebuildReleaseTree();
  else
    ClearTreeData(*releaseTree_);
}

// ---------------------------------------------------------------------------------
// Rows dropped onto a release

bool TMainForm::ReleaseTreeDragOver(QObject *source, const QPoint &at) {
  TRACE_ROUTINE("bugmain", "TMainForm.ReleaseTreeDragOver");
  if (source != programGrid() && source != defectGrid())
    return false;
  QTreeWidgetItem *node = releaseTree_->itemAt(at);
  if (node)
    node->setExpanded(true);
  if (!IsReleaseNode(node)) {
    RestoreDropSelection();
    return false;
  }
  if (!dropMarked_) {
    dropPrevious_ = releaseTree_->currentIndex();
    dropMarked_ = true;
  }
  SetCurrentQuietly(*releaseTree_, releaseTree_->indexFromItem(node));
  return true;
}

void TMainForm::RestoreDropSelection() {
  TRACE_ROUTINE("bugmain", "TMainForm.RestoreDropSelection");
  if (!dropMarked_)
    return;
  dropMarked_ = false;
  SetCurrentQuietly(*releaseTree_, dropPrevious_);
}

void TMainForm::ReleaseTreeDragDrop(const QPoint &at) {
  TRACE_ROUTINE("bugmain", "TMainForm.ReleaseTreeDragDrop");
  const QTreeWidgetItem *node = releaseTree_->itemAt(at);
  if (IsReleaseNode(node)) {
    const TreeRelease target = NodeToRelease(node);
    if (!UserCanAccessProduct(target.product)) {
      Ui().warn(QStringLiteral("You do not have permission to modify the selected product."));
    } else {
      // The menu's commands act on the release dropped on while it is open.
      dropTarget_ = ReleaseKey{target.product, target.release};
      struct ForgetTarget {
        std::optional<ReleaseKey> &target;
        ~ForgetTarget() { target.reset(); }
      } forget{dropTarget_};
      UpdateCommandStates();
      std::unique_ptr<QMenu> menu(BuildPopup(QStringLiteral("DropMenu")));
      menu->addSeparator();
      menu->addAction(QStringLiteral("C&ancel"));
      menu->exec(releaseTree_->viewport()->mapToGlobal(at));
    }
  }
  RestoreDropSelection();
}

// ---------------------------------------------------------------------------------
// The product/release selector

bool TMainForm::SelectBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.SelectBtnClick");
  if (!session_.tablesOpen())
    return false;
  {
    TSelectForm selector(*this);
    selector.exec();
  }
  RebuildReleaseTree();
  return true;
}

void TMainForm::ProductsAndReleasesClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ProductsAndReleasesClick");
  // The selector lets the user go only when there is a release, or when the user has
  // chosen to leave the program.
  if (SelectBtnClick() && !AnyReleasesExist(dataSets().database))
    close();
}

// ---------------------------------------------------------------------------------
// Recent releases

void TMainForm::CreateRecentReleaseItems() {
  TRACE_ROUTINE("bugmain", "TMainForm.CreateRecentReleaseItems");
  // They go after the group "&Refresh" ends, before the separator above "E&xit".
  QAction *refresh = commandItem(QStringLiteral("RefreshItem"));
  QMenu *viewMenu = nullptr;
  for (QObject *holder : refresh->associatedObjects())
    if (auto *menu = qobject_cast<QMenu *>(holder); menu && menu->actions().contains(refresh))
      viewMenu = menu;
  FB_ASSERT(viewMenu);
  const QList<QAction *> items = viewMenu->actions();
  QAction *before = items.value(items.indexOf(refresh) + 1);
  mruSep_ = new QAction(this);
  mruSep_->setSeparator(true);
  mruSep_->setObjectName(QStringLiteral("MRUSep"));
  mruSep_->setVisible(false);
  viewMenu->insertAction(before, mruSep_);
  for (int slot = 0; slot < MRUSlotCount; ++slot) {
    auto *item = new QAction(this);
    viewMenu->insertAction(before, item);
    item->setObjectName(QStringLiteral("MRURel") + QString::number(slot));
    item->setData(slot);
    item->setVisible(false);
    connect(item, &QAction::triggered, this, [this, item] { MRUReleaseClick(item->data().toInt()); });
    mruItems_.append(item);
  }
}

void TMainForm::UpdateMRUMenu() {
  TRACE_ROUTINE("bugmain", "TMainForm.UpdateMRUMenu");
  const QList<RecentRelease> entries = PackMRUReleases();
  mruSep_->setVisible(!entries.isEmpty());
  for (int k = 0; k < mruItems_.size(); ++k) {
    QAction *item = mruItems_[k];
    item->setData(k);
    item->setVisible(k < entries.size());
    // An ampersand in a description is shown, not taken as the item's key.
    item->setText(k < entries.size() ? QString(entries[k].description).replace(QLatin1Char('&'), QStringLiteral("&&"))
                                     : QString());
  }
}

void TMainForm::ClearMRUMenu() {
  TRACE_ROUTINE("bugmain", "TMainForm.ClearMRUMenu");
  ClearMRUReleases();
  for (QAction *item : mruItems_) {
    item->setVisible(false);
    item->setText(QString());
  }
}

void TMainForm::PushCurrentRelease() {
  TRACE_ROUTINE("bugmain", "TMainForm.PushCurrentRelease");
  PushMRURelease(CurProduct(), CurRelease(), releaseDescLbl_->text());
  UpdateMRUMenu();
}

void TMainForm::MRUReleaseClick(int slot) {
  TRACE_ROUTINE("bugmain", "TMainForm.MRUReleaseClick");
  const std::optional<RecentRelease> entry = GetMRURelease(slot);
  if (!entry)
    return;
  // Rights may have changed since the release was chosen.
  if (!UserCanAccessProduct(entry->product)) {
    Ui().warn(AccessWarning(entry->product));
    return;
  }
  // A release deleted meanwhile is simply not selected, and keeps its place.
  if (ChangeRelease(entry->product, entry->release, {}, {})) {
    MoveToTop(slot);
    UpdateMRUMenu();
  }
}
