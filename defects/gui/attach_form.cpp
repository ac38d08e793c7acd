/*
 * Runs the attachment dialog of one defect: a list of its attached documents, with buttons and a
 * context menu to open, save, add and remove them, plus window captures and file drops. Two views,
 * an icon list and a detail tree, show one item model and share one selection model, so selected
 * rows mean the same whichever view the style buttons bring forward. FillList rereads the entries
 * into entries_ and rebuilds the model in that same order, and each path that attaches or removes
 * ends by calling it again. The permission flag given at construction gates every path that adds
 * or removes.
 */
#include "defects/gui/attach_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "data/engine.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The dialog's filters as its users have always known them (captions as they stand).
const char *const AttachDocumentPairs =
    "Text Documents  (*.doc *.wri *.txt *.wpd *.sam *.lwp)|*.doc;*.wri;*.txt; *.wpd; *.sam; *.lwp|"
    "All Files  (*.*)|*.*";

// Window titles shown in the capture label while the pointer is dragged are cut to this many
// characters.
constexpr int TitleLength = 64;

// Both arrays are indexed directly by the style value in FormCreate, so they must hold one entry
// for each style from LargeIcons to Details, in that order.
const char *const StyleCaptions[] = {"Large Icons", "Small Icons", "List", "Details"};
const char *const StyleNames[] = {"LargeIconsBtn", "SmallIconsBtn", "ListBtn", "DetailsBtn"};

}  // namespace

// A drop of two local files and one web link yields an empty list, not the two files: one
// non-local URL refuses the whole drop.
QStringList DroppedFiles(const QMimeData *data) {
  QStringList files;
  if (!data || !data->hasUrls())
    return files;
  for (const QUrl &url : data->urls()) {
    if (!url.isLocalFile())
      return {};
    files << url.toLocalFile();
  }
  return files;
}

// Builds the controls first, then loads the settings and the list, which need those controls;
// permission holds for the dialog's whole life.
TAttachForm::TAttachForm(std::shared_ptr<db::Database> database, const DefectKey &key, bool permission,
                         QWidget *parent)
    : QDialog(parent), database_(std::move(database)), key_(key), permission_(permission) {
  TRACE_ROUTINE("attach", "TAttachForm.FormCreate");
  FormCreate();
  FormActivate();
}

TAttachForm::~TAttachForm() = default;

void TAttachForm::FormCreate() {
  setObjectName(QStringLiteral("AttachForm"));
  setWindowTitle(QStringLiteral("Attachments"));

  auto *group = new QGroupBox(QStringLiteral("Attached Documents"), this);
  auto *styleRow = new QHBoxLayout;
  auto *styleGroup = new QButtonGroup(this);
  // Each button's id in the group is its style value, so idClicked hands SetViewStyle the style
  // directly.
  for (int style = LargeIcons; style <= Details; ++style) {
    auto *button = new QToolButton(group);
    button->setObjectName(QLatin1String(StyleNames[style]));
    button->setText(QLatin1String(StyleCaptions[style]));
    button->setToolTip(QLatin1String(StyleCaptions[style]));
    button->setCheckable(true);
    styleGroup->addButton(button, style);
    styleRow->addWidget(button);
    styleButtons_ << button;
  }
  styleRow->addStretch(1);
  connect(styleGroup, &QButtonGroup::idClicked, this, &TAttachForm::SetViewStyle);

  iconView_ = new QListView(group);
  iconView_->setObjectName(QStringLiteral("AttachIcons"));
  detailView_ = new QTreeView(group);
  detailView_->setObjectName(QStringLiteral("AttachList"));
  detailView_->setRootIsDecorated(false);
  detailView_->setItemsExpandable(false);
  detailView_->setUniformRowHeights(true);
  detailView_->header()->setSectionsClickable(true);
  detailView_->header()->setSortIndicatorShown(false);
  connect(detailView_->header(), &QHeaderView::sectionClicked, this, &TAttachForm::ColumnClick);
  model_.setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Modified")});
  iconView_->setModel(&model_);
  detailView_->setModel(&model_);
  // The detail view takes over the icon view's selection model, so a selection made in either
  // shows in the other, and all selection queries go through iconView_'s model.
  detailView_->setSelectionModel(iconView_->selectionModel());
  for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(iconView_),
                                  static_cast<QAbstractItemView *>(detailView_)}) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The views share one selection: an entry is selected whole, whichever shows it.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    // Double-click opens the selection, which OpenBtnClick requires to be exactly one entry.
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { OpenBtnClick(); });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &position) { ShowPopup(view->viewport()->mapToGlobal(position)); });
  }
  // Connected once to the shared selection model, so a change in either view updates the buttons.
  connect(iconView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TAttachForm::UpdateButtons);
  views_ = new QStackedWidget(group);
  views_->addWidget(iconView_);
  views_->addWidget(detailView_);

  openBtn_ = NamedButton(QStringLiteral("&Open"), "OpenBtn", group);
  openBtn_->setDefault(true);
  addBtn_ = NamedButton(QStringLiteral("&Add"), "AddBtn", group);
  removeBtn_ = NamedButton(QStringLiteral("&Remove"), "RemoveBtn", group);
  saveAsBtn_ = NamedButton(QStringLiteral("&Save As..."), "SaveAsBtn", group);
  connect(openBtn_, &QPushButton::clicked, this, &TAttachForm::OpenBtnClick);
  connect(addBtn_, &QPushButton::clicked, this, &TAttachForm::AddBtnClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TAttachForm::RemoveBtnClick);
  connect(saveAsBtn_, &QPushButton::clicked, this, &TAttachForm::SaveAsBtnClick);
  auto *sideButtons = new QVBoxLayout;
  for (QPushButton *button : {openBtn_, addBtn_, removeBtn_, saveAsBtn_})
    sideButtons->addWidget(button);
  sideButtons->addStretch(1);
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(views_, 1);
  listRow->addLayout(sideButtons);
  auto *groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(styleRow);
  groupLayout->addLayout(listRow);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("AttachPopup"));
  // The menu items mirror the side buttons; UpdateButtons copies the buttons' enabled states onto
  // them.
  openItem_ = popup_->addAction(QStringLiteral("&Open"), this, &TAttachForm::OpenBtnClick);
  saveAsItem_ = popup_->addAction(QStringLiteral("&Save As..."), this, &TAttachForm::SaveAsBtnClick);
  addItem_ = popup_->addAction(QStringLiteral("&Add"), this, &TAttachForm::AddBtnClick);
  removeItem_ = popup_->addAction(QStringLiteral("&Remove"), this, &TAttachForm::RemoveBtnClick);

  showPathChk_ = new QCheckBox(QStringLiteral("Show complete path"), this);
  showPathChk_->setObjectName(QStringLiteral("ShowPathChk"));
  // Toggling the full-path box rebuilds the list, since both the captions and the sort order
  // depend on it.
  connect(showPathChk_, &QCheckBox::toggled, this, &TAttachForm::FillList);
  captureImg_ = new QLabel(this);
  captureImg_->setObjectName(QStringLiteral("CaptureImg"));
  captureImg_->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
  captureImg_->setToolTip(QStringLiteral("Drag and drop on a window to add screen capture."));
  captureImg_->installEventFilter(this);
  captureLbl_ = new QLabel(this);
  captureLbl_->setObjectName(QStringLiteral("CaptureLbl"));
  auto *captureRow = new QHBoxLayout;
  captureRow->addWidget(showPathChk_);
  captureRow->addStretch(1);
  captureRow->addWidget(captureLbl_);
  captureRow->addWidget(captureImg_);

  QPushButton *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  connect(closeBtn, &QPushButton::clicked, this, &TAttachForm::CloseBtnClick);
  QPushButton *helpBtn = HelpButton(this);

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(group, 1);
  frame->addLayout(captureRow);
  frame->addLayout(ButtonRow({closeBtn, helpBtn}));
  resize(560, 360);
}

void TAttachForm::FormActivate() {
  TRACE_ROUTINE("attach", "TAttachForm.FormActivate");
  store_ = AttachmentStoreOfRun();
  attachPath_ = Prefs().defaultAttachPath;
  // Add, capture and drops depend on permission alone; Remove also needs a selection, so
  // UpdateButtons sets it.
  addBtn_->setEnabled(permission_);
  addItem_->setEnabled(permission_);
  captureImg_->setEnabled(permission_);
  setAcceptDrops(permission_);
  capture_ = CaptureSettingsOfRun();
  // SetViewStyle clamps whatever value was stored.
  SetViewStyle(ReadSetting(reg::AttachmentListStyle));
  // Signals are blocked while the saved choice is set, so that toggled does not call FillList here
  // and the list is read only once, below.
  const bool filling = showPathChk_->blockSignals(true);
  showPathChk_->setChecked(ReadSetting(reg::ShowAttachmentPaths));
  showPathChk_->blockSignals(filling);
  FillList();
}

void TAttachForm::FillList() {
  TRACE_ROUTINE("attach", "TAttachForm.FillList");
  // On a read failure the error is shown and the list is left empty rather than stale, so entries_
  // and the model keep the same rows.
  try {
    entries_ = ReadAttachments(database_, key_);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    entries_.clear();
  }
  const bool fullPath = showPathChk_->isChecked();
  // Sorted before the model is built: rows are appended in entries_ order, and SelectedFileNames
  // and SelectedEntry index entries_ by row number.
  SortAttachments(entries_, sortColumn_, fullPath);
  model_.removeRows(0, model_.rowCount());
  QFileIconProvider icons;
  for (const AttachmentEntry &entry : entries_) {
    // The icon comes from the stored file's type, and the tooltip shows the file name whichever
    // caption is shown.
    auto *name = new QStandardItem(icons.icon(QFileInfo(entry.storageFile)), AttachmentCaption(entry, fullPath));
    name->setToolTip(entry.fileName);
    auto *size = new QStandardItem(AttachmentSizeText(entry.size));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model_.appendRow({name, size, new QStandardItem(AttachmentTypeName(entry)),
                      new QStandardItem(AttachmentModifiedText(entry))});
  }
  for (int column = 0; column < model_.columnCount(); ++column)
    detailView_->resizeColumnToContents(column);
  UpdateButtons();
}

void TAttachForm::UpdateButtons() {
  // Counts whole selected rows of the shared model, so the count is the same whichever view is
  // shown.
  const int selected = int(iconView_->selectionModel()->selectedRows().size());
  openBtn_->setEnabled(selected == 1);
  saveAsBtn_->setEnabled(selected == 1);
  // Open and Save As need exactly one entry; Remove needs permission and at least one.
  removeBtn_->setEnabled(permission_ && selected > 0);
  openItem_->setEnabled(openBtn_->isEnabled());
  saveAsItem_->setEnabled(saveAsBtn_->isEnabled());
  removeItem_->setEnabled(removeBtn_->isEnabled());
}

void TAttachForm::SetViewStyle(int listStyle) {
  // A stored or clicked value outside the range is clamped, one above Details becoming Details, so
  // styleButtons_ is never indexed out of range.
  style_ = qBound(int(LargeIcons), listStyle, int(Details));
  styleButtons_[style_]->setChecked(true);
  if (style_ == Details) {
    views_->setCurrentWidget(detailView_);
    return;
  }
  // Only LargeIcons uses icon mode; SmallIcons and ListStyle use list mode, and only ListStyle
  // flows top to bottom, so with wrapping on, small icons wrap in rows and the list wraps in
  // columns.
  iconView_->setViewMode(style_ == LargeIcons ? QListView::IconMode : QListView::ListMode);
  iconView_->setFlow(style_ == ListStyle ? QListView::TopToBottom : QListView::LeftToRight);
  iconView_->setWrapping(true);
  iconView_->setResizeMode(QListView::Adjust);
  iconView_->setMovement(QListView::Static);
  const int extent = style()->pixelMetric(style_ == LargeIcons ? QStyle::PM_LargeIconSize : QStyle::PM_SmallIconSize);
  iconView_->setIconSize(QSize(extent, extent));
  views_->setCurrentWidget(iconView_);
}

QStringList TAttachForm::SelectedFileNames() const {
  QStringList names;
  // Selected rows map to entries_ by position, which holds only because FillList builds the model
  // in entries_ order.
  for (const QModelIndex &index : iconView_->selectionModel()->selectedRows())
    names << entries_.at(index.row()).fileName;
  return names;
}

const AttachmentEntry *TAttachForm::SelectedEntry() const {
  const QModelIndexList rows = iconView_->selectionModel()->selectedRows();
  // Tells the user and gives null unless exactly one entry is selected; the pointer points into
  // entries_ and is good only until the next FillList.
  if (rows.size() != 1) {
    Ui().inform(QStringLiteral("A document has not been selected."));
    return nullptr;
  }
  return &entries_.at(rows.first().row());
}

void TAttachForm::OpenBtnClick() {
  TRACE_ROUTINE("attach", "TAttachForm.OpenBtnClick");
  const AttachmentEntry *entry = SelectedEntry();
  // When OpenAttachment answers SaveInstead, the same selection is offered for saving.
  if (entry && OpenAttachment(*entry) == AttachmentOpening::SaveInstead)
    SaveAsBtnClick();
}

void TAttachForm::SaveAsBtnClick() {
  TRACE_ROUTINE("attach", "TAttachForm.SaveAsBtnClick");
  const AttachmentEntry *entry = SelectedEntry();
  // Stops when StorageFileFound reports the stored file as not found.
  if (!entry || !StorageFileFound(*entry))
    return;
  const QString target =
      Ui().pickSaveFile(QStringLiteral("Save Attachment As"), entry->fileName, QtFileFilter(QStringLiteral("All Files  (*.*)|*.*")));
  if (!target.isEmpty())
    SaveAttachmentAs(*entry, target);
}

void TAttachForm::AddBtnClick() {
  TRACE_ROUTINE("attach", "TAttachForm.AddBtnClick");
  // Checked again because the Insert key reaches here through the event filter whatever the
  // button's state.
  if (!addBtn_->isEnabled())
    return;
  const QStringList files = Ui().pickOpenFiles(QStringLiteral("Attach Document"), attachPath_,
                                               QtFileFilter(QLatin1String(AttachDocumentPairs)));
  if (!files.isEmpty())
    AttachFiles(files);
}

void TAttachForm::AttachFiles(const QStringList &files) {
  TRACE_ROUTINE("attach", "TAttachForm.AttachFiles");
  if (!permission_)
    return;
  // Exceptions from AttachFilesToDefect pass out of this method to whichever of AddBtnClick or
  // dropEvent called it.
  AttachFilesToDefect(database_, key_, files, store_);
  FillList();
}

void TAttachForm::RemoveBtnClick() {
  TRACE_ROUTINE("attach", "TAttachForm.RemoveBtnClick");
  // The Delete key reaches here through the event filter, so the enabled state stands in for the
  // permission and selection checks.
  if (!removeBtn_->isEnabled())
    return;
  if (Ui().ask(QStringLiteral("Are you sure you want to remove the selected files from the list of attachments?"),
               AskYes | AskNo) != AskYes)
    return;
  // Entries are named by file name; the list is reread after an error too, so it shows what
  // remains.
  try {
    RemoveAttachments(database_, key_, SelectedFileNames(), store_);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  FillList();
}

void TAttachForm::CloseBtnClick() {
  TRACE_ROUTINE("attach", "TAttachForm.CloseBtnClick");
  // Only Close saves the full-path choice; the view style is saved in done, which runs however the
  // dialog closes.
  WriteSetting(reg::ShowAttachmentPaths, showPathChk_->isChecked());
  accept();
}

void TAttachForm::done(int result) {
  TRACE_ROUTINE("attach", "TAttachForm.FormClose");
  WriteSetting(reg::AttachmentListStyle, style_);
  QDialog::done(result);
}

void TAttachForm::ColumnClick(int column) {
  TRACE_ROUTINE("attach", "TAttachForm.ColumnClick");
  // Each header click sorts by that column by rebuilding the list from the database.
  sortColumn_ = AttachmentColumn(column);
  FillList();
}

void TAttachForm::ShowPopup(const QPoint &position) {
  // Refreshes the enabled states first, so the menu matches the selection at the moment it opens.
  UpdateButtons();
  popup_->popup(position);
}

bool TAttachForm::eventFilter(QObject *watched, QEvent *event) {
  // While the capture image is enabled, its mouse events are taken here; a left press grabs the
  // mouse, so moves and the release still arrive at the image while the pointer is over other
  // windows.
  if (watched == captureImg_ && captureImg_->isEnabled()) {
    // Cast before the event type is known, but used only in the mouse cases below.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        capturing_ = true;
        captureImg_->grabMouse(Qt::CrossCursor);
      }
      // True for all three mouse events, so the label never handles them itself.
      return true;
    case QEvent::MouseMove:
      if (capturing_)
        CaptureMove(mouse->globalPosition().toPoint());
      return true;
    case QEvent::MouseButtonRelease:
      if (capturing_ && mouse->button() == Qt::LeftButton) {
        capturing_ = false;
        captureImg_->releaseMouse();
        // A release back over the image itself takes no picture, which lets the user cancel a
        // capture.
        if (!captureImg_->rect().contains(captureImg_->mapFromGlobal(mouse->globalPosition().toPoint())))
          CaptureAt(mouse->globalPosition().toPoint());
      }
      return true;
    default:
      break;
    }
  }
  // Insert and Delete in either view act as the Add and Remove buttons, which check their own
  // enabled state.
  if (event->type() == QEvent::KeyPress && (watched == iconView_ || watched == detailView_)) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Insert) {
      AddBtnClick();
      return true;
    }
    if (key == Qt::Key_Delete) {
      RemoveBtnClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAttachForm::CaptureMove(const QPoint &globalPos) {
  const PickedWindow picked = WindowAt(globalPos);
  // The label names the window under the pointer but not this dialog's own; moving over it keeps
  // the last title shown.
  if (picked.screen && !IsWindowOf(picked, *this))
    captureLbl_->setText(picked.title.left(TitleLength));
}

void TAttachForm::CaptureAt(const QPoint &globalPos) {
  TRACE_ROUTINE("attach", "TAttachForm.CaptureAt");
  if (!permission_)
    return;
  const PickedWindow picked = WindowAt(globalPos);
  const QImage image = GrabPickedWindow(picked);
  if (image.isNull()) {
    captureLbl_->clear();
    Ui().warn(QStringLiteral("No picture could be taken of that window."));
    return;
  }
  // The prompt names the extension that matches the capture type of this run's settings.
  const std::optional<QString> name = Ui().askText(
      QStringLiteral("Save Capture Image As"),
      QStringLiteral("Enter a file name for this capture") +
          (capture_.type == CaptureBitmap ? QStringLiteral(" (*.BMP)") : QStringLiteral(" (*.JPG)")),
      QString());
  // Cancel or a blank name discards the picture; the label is cleared either way.
  if (name && !name->trimmed().isEmpty()) {
    try {
      AttachCapture(database_, key_, image, *name, store_, capture_);
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
    FillList();
  }
  captureLbl_->clear();
}

void TAttachForm::dragEnterEvent(QDragEnterEvent *event) {
  // A drag is accepted only with permission and only when every URL is a local file.
  if (permission_ && !DroppedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TAttachForm::dropEvent(QDropEvent *event) {
  TRACE_ROUTINE("attach", "TAttachForm.DropFiles");
  const QStringList files = DroppedFiles(event->mimeData());
  // Without permission, or with any non-local URL, the drop is left unaccepted and nothing is
  // attached.
  if (!permission_ || files.isEmpty())
    return;
  event->acceptProposedAction();
  AttachFiles(files);
}
