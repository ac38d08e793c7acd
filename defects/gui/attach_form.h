#pragma once
// TAttachForm, "Attachments": the files attached to one defect, listed in one of four
// view styles, opened, saved elsewhere, added (by the dialog, by dropping files, or as a
// capture of a window) and removed. What is stored and how is defects/attachments.h;
// this window shows it and asks.

#include "data/defect_key.h"
#include "defects/attachments.h"
#include "defects/capture_image.h"
#include "defects/gui/window_picker.h"

#include <QDialog>
#include <QList>
#include <QStandardItemModel>

#include <memory>

class QAction;
class QCheckBox;
class QItemSelectionModel;
class QLabel;
class QListView;
class QMimeData;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace db {
class Database;
}

// The view styles of "Attachment List Style".
enum AttachmentListStyle { LargeIcons = 0, SmallIcons = 1, ListStyle = 2, Details = 3 };

// The local files a drag from the desktop carries; empty when it carries anything else.
QStringList DroppedFiles(const QMimeData *data);

class TAttachForm : public QDialog {
  Q_OBJECT

public:
  // The attachments of the defect `key`; `permission` lets the user add and remove them
  // (right 56 and a defect that may be saved).
  TAttachForm(std::shared_ptr<db::Database> database, const DefectKey &key, bool permission,
              QWidget *parent = nullptr);
  ~TAttachForm() override;

  // Every way of closing writes "Attachment List Style".
  void done(int result) override;

  // The entries in the order listed (tests read them).
  const QList<AttachmentEntry> &entries() const { return entries_; }
  int viewStyle() const { return style_; }

  // Attaches files as a drop of them does.
  void AttachFiles(const QStringList &files);
  // Captures the window under the global position and attaches the picture, as a
  // release of the capture image there does.
  void CaptureAt(const QPoint &globalPos);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void FormCreate();
  void FormActivate();
  void FillList();
  void UpdateButtons();
  void SetViewStyle(int style);
  QStringList SelectedFileNames() const;
  const AttachmentEntry *SelectedEntry() const;
  void OpenBtnClick();
  void SaveAsBtnClick();
  void AddBtnClick();
  void RemoveBtnClick();
  void CloseBtnClick();
  void ColumnClick(int column);
  void ShowPopup(const QPoint &position);
  void CaptureMove(const QPoint &globalPos);

  std::shared_ptr<db::Database> database_;
  DefectKey key_;
  bool permission_;
  AttachmentStore store_;
  CaptureSettings capture_;
  QString attachPath_;  // where "Attach Document" starts
  QList<AttachmentEntry> entries_;
  AttachmentColumn sortColumn_ = AttachmentColumn::Name;
  int style_ = Details;
  bool capturing_ = false;

  QStandardItemModel model_;
  QStackedWidget *views_ = nullptr;
  QListView *iconView_ = nullptr;
  QTreeView *detailView_ = nullptr;
  QList<QToolButton *> styleButtons_;
  QCheckBox *showPathChk_ = nullptr;
  QLabel *captureImg_ = nullptr;
  QLabel *captureLbl_ = nullptr;
  QPushButton *openBtn_ = nullptr;
  QPushButton *addBtn_ = nullptr;
  QPushButton *removeBtn_ = nullptr;
  QPushButton *saveAsBtn_ = nullptr;
  QMenu *popup_ = nullptr;
  QAction *openItem_ = nullptr;
  QAction *saveAsItem_ = nullptr;
  QAction *addItem_ = nullptr;
  QAction *removeItem_ = nullptr;
};
