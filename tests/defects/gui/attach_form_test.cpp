// The attachment window as a user works it: files added through the dialog, listed,
// removed; a window captured as a picture; and what it may not do without permission.

#include "defects/gui/attach_form.h"

#include "defects/gui/defect_info_form.h"
#include "security/user_rights.h"
#include "structure/gui/copy_rel_form.h"

#include "app/settings.h"
#include "tests/defects/defect_fixture.h"
#include "tests/support/private_settings_stores.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <jpeglib.h>

namespace {

// Shows the window and pumps events for up to five seconds until the platform reports it exposed.
// Mouse positions, visual rectangles and screen grabs depend on a mapped window, and the result
// lets callers assert on it.
bool ShowExposed(QWidget &window) {
  window.show();
  QElapsedTimer waited;
  waited.start();
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  // One more pass delivers the events that the exposure itself queued.
  QApplication::processEvents();
  return window.windowHandle() && window.windowHandle()->isExposed();
}

// Drags the files onto the window and lets go there, as the desktop does; whether the
// window took the drag.
bool Drop(QWidget &window, QMimeData &files) {
  // The enter event decides whether the drag is taken, which is why the return value reads it
  // rather than the drop.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return enter.isAccepted();
}

class AttachFormTest : public DefectFixture {
protected:
  // The settings stores member is built before SetUp runs, so the preferences load from the
  // temporary settings and from the data directory just set. The attachment folder they name is
  // created so stored copies have somewhere to go.
  void SetUp() override {
    DefectFixture::SetUp();
    SetDataDirectory(data.path());
    LoadPreferences();
    ASSERT_TRUE(QDir().mkpath(Prefs().attachmentLocation));
  }

  // Test files live in their own temporary folder, apart from the attachment store, so originals
  // and stored copies can be told apart.
  QString file(const QString &name, const QByteArray &bytes) { return WriteTestFile(own.filePath(name), bytes); }

  QStringList stored() const { return QDir(Prefs().attachmentLocation).entryList(QDir::Files, QDir::Name); }

  // Finds a child by object name and records a failure naming it when the child is absent.
  template <typename T> static T *control(QWidget &form, const char *name) {
    T *found = form.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Each row of the details view's model is read as name, size and type joined by '|'.
  static QStringList listed(QWidget &form) {
    auto *view = control<QTreeView>(form, "AttachList");
    QStringList rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < 3; ++column)
        cells << view->model()->index(row, column).data().toString();
      rows << cells.join('|');
    }
    return rows;
  }

  static void select(QWidget &form, int row) {
    auto *view = control<QTreeView>(form, "AttachList");
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  QTemporaryDir settingsFolder;
  PrivateSettingsStores stores{settingsFolder.path()};
  QTemporaryDir own;
};

TEST_F(AttachFormTest, FilesAddedThroughTheDialogAreListedOpenedAndRemoved) {
  // 1536 bytes, a kilobyte and a half, shows as 2KB, and the empty file as 0KB.
  const QString notes = file("notes.txt", QByteArray(1536, 'n'));
  const QString empty = file("Empty.log", "");
  TAttachForm form(database, key(1), true);
  EXPECT_EQ(form.windowTitle(), "Attachments");
  EXPECT_EQ(form.viewStyle(), Details);
  EXPECT_TRUE(listed(form).isEmpty());
  EXPECT_FALSE(control<QPushButton>(form, "OpenBtn")->isEnabled());

  // The dialog answers with both files at once. Each is copied into the store under its name with
  // ~1 before the extension, and the list comes back sorted by name.
  ui.queueDialogResults({notes, empty});
  control<QPushButton>(form, "AddBtn")->click();
  EXPECT_EQ(ui.dialogs().back().caption, "Attach Document");
  const QString textType = QMimeDatabase().mimeTypeForFile(notes).comment();
  EXPECT_EQ(listed(form), QStringList({"Empty.log|0KB|" + QMimeDatabase().mimeTypeForFile(empty).comment(),
                                       "notes.txt|2KB|" + textType}));
  EXPECT_EQ(stored(), QStringList({"Empty~1.log", "notes~1.txt"}));

  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(file("dropped.txt", "d"))});
  // A file dropped from the desktop becomes a third attachment, like those added through the
  // button.
  EXPECT_TRUE(Drop(form, dropped));
  EXPECT_EQ(listed(form).size(), 3);

  // "Show complete path" shows the names as attached.
  control<QCheckBox>(form, "ShowPathChk")->setChecked(true);
  EXPECT_TRUE(listed(form).last().startsWith(notes + "|"));

  // Row 2 is the notes.txt entry, last in the list above. Opening it hands the stored copy to the
  // desktop, not the original.
  select(form, 2);
  EXPECT_TRUE(control<QPushButton>(form, "OpenBtn")->isEnabled());
  control<QPushButton>(form, "OpenBtn")->click();
  EXPECT_EQ(ui.openedDocuments(), QStringList({Prefs().attachmentLocation + "/notes~1.txt"}));

  // The removal asks first. The queued Yes lets it go ahead, deleting the stored copy while the
  // user's original stays.
  ui.queueAnswer(AskYes);
  control<QPushButton>(form, "RemoveBtn")->click();
  EXPECT_EQ(ui.messages().back().text,
            "Are you sure you want to remove the selected files from the list of attachments?");
  EXPECT_EQ(listed(form).size(), 2);
  EXPECT_EQ(stored(), QStringList({"Empty~1.log", "dropped~1.txt"}));
  EXPECT_TRUE(QFileInfo(notes).isFile());

  // In the other styles a click on an entry selects it for the buttons as well.
  control<QAbstractButton>(form, "ListBtn")->click();
  // The icon view must be shown and exposed before its item rectangles and the synthetic press and
  // release on its viewport mean anything.
  ASSERT_TRUE(ShowExposed(form));
  auto *icons = control<QListView>(form, "AttachIcons");
  const QPoint entry = icons->visualRect(icons->model()->index(0, 0)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, entry, icons->viewport()->mapToGlobal(entry), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(icons->viewport(), &click);
  }
  EXPECT_TRUE(control<QPushButton>(form, "OpenBtn")->isEnabled());
  EXPECT_TRUE(control<QPushButton>(form, "RemoveBtn")->isEnabled());

  // The view style and the paths box are kept for the next time.
  control<QPushButton>(form, "CloseBtn")->click();
  EXPECT_EQ(ReadSetting(reg::AttachmentListStyle), ListStyle);
  EXPECT_TRUE(ReadSetting(reg::ShowAttachmentPaths));
}

// A launcher is never handed to the desktop, which would start what it names: the
// user is told why and may save it with Save As... instead.
TEST_F(AttachFormTest, ALauncherIsNotOpenedButOfferedForSaveAs) {
  // A desktop entry whose Exec line would run a command if the desktop opened it.
  const QString launcher = file("report.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'touch x'\n");
  AttachFileToDefect(database, key(1), launcher, AttachmentStoreOfRun());
  TAttachForm form(database, key(1), true);
  const QString target = own.filePath("report copy.desktop");
  // In the first round the answer is No and nothing is saved. In the second it is Yes and a Save
  // As dialog supplies the target. In both rounds nothing reaches the desktop, and the single
  // message offers Yes and No.
  for (const int answer : {AskNo, AskYes}) {
    SCOPED_TRACE(answer == AskYes ? "saved instead" : "not saved");
    // Clearing the record makes messages()[0] this round's message.
    ui.clearRecord();
    ui.queueAnswer(answer);
    if (answer == AskYes)
      ui.queueDialogResult(target);
    select(form, 0);
    control<QPushButton>(form, "OpenBtn")->click();
    EXPECT_TRUE(ui.openedDocuments().isEmpty());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages()[0].buttons, AskYes | AskNo);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("The attachment \"" + launcher + "\" was not opened: "))
        << ui.messages()[0].text.toStdString();
    EXPECT_EQ(QFileInfo::exists(target), answer == AskYes);
  }
  EXPECT_EQ(ui.dialogs().back().caption, "Save Attachment As");
}

TEST_F(AttachFormTest, WithoutPermissionNothingIsAddedByButtonDropOrCapture) {
  // Built without the right to add, the form disables the add button and the capture image and
  // refuses drags.
  TAttachForm form(database, key(1), false);
  EXPECT_FALSE(control<QPushButton>(form, "AddBtn")->isEnabled());
  EXPECT_FALSE(control<QLabel>(form, "CaptureImg")->isEnabled());
  EXPECT_FALSE(form.acceptDrops());

  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(file("log.txt", "x"))});
  EXPECT_FALSE(Drop(form, dropped));
  // A capture called directly also adds no row and no stored file.
  form.CaptureAt(QPoint(5, 5));
  EXPECT_EQ(count("Select Count(*) from Attach"), 0);
  EXPECT_TRUE(stored().isEmpty());
}

// A window dragged onto with the capture image is saved as a JPEG of its own size.
TEST_F(AttachFormTest, ACapturedWindowIsAttachedAsAJpegOfItsSize) {
  QWidget target;
  target.setWindowTitle("Crash dialog");
  target.setStyleSheet("background: rgb(200, 40, 40);");
  // A solid window placed away from the form at the origin, so the point under the mouse on
  // release lies on it.
  target.setGeometry(600, 400, 180, 120);
  ASSERT_TRUE(ShowExposed(target));

  TAttachForm form(database, key(1), true);
  form.move(0, 0);
  ASSERT_TRUE(ShowExposed(form));
  auto *image = control<QLabel>(form, "CaptureImg");
  const QPoint onTarget = target.geometry().center();
  const QPoint onImage = image->mapToGlobal(image->rect().center());
  // Every synthetic mouse event goes to the capture image, with global positions over either the
  // image or the target, as in a drag that started on the image.
  auto mouse = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
    QMouseEvent event(type, image->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
  };
  // The queued text answers the file-name prompt shown on release.
  ui.queueText(QString("crash"));
  mouse(QEvent::MouseButtonPress, onImage, Qt::LeftButton);
  // Moving over the target while the button is down names the window under the pointer in the
  // label.
  mouse(QEvent::MouseMove, onTarget, Qt::LeftButton);
  EXPECT_EQ(control<QLabel>(form, "CaptureLbl")->text(), "Crash dialog");
  mouse(QEvent::MouseButtonRelease, onTarget, Qt::NoButton);

  EXPECT_EQ(ui.inputs().back().prompt, "Enter a file name for this capture (*.JPG)");
  ASSERT_EQ(stored(), QStringList({"crash~1.JPG"}));
  QFile picture(Prefs().attachmentLocation + "/crash~1.JPG");
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  QByteArray bytes = picture.readAll();
  // libjpeg reads only the header, which is enough to compare the picture's dimensions with the
  // target window's.
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(int(info.image_width), target.width());
  EXPECT_EQ(int(info.image_height), target.height());
  jpeg_destroy_decompress(&info);
  // The picture was saved apart from every file of the user's and is gone once stored.
  EXPECT_EQ(ReadAttachments(database, key(1)).size(), 1);
  // The attachment's fileName is the temporary picture, which is gone once the copy is stored.
  EXPECT_FALSE(QFileInfo::exists(ReadAttachments(database, key(1)).first().fileName));
  EXPECT_TRUE(control<QLabel>(form, "CaptureLbl")->text().isEmpty());
}

// Files dropped on the defect editor are attached to its defect, only where the user
// may add attachments.
TEST_F(AttachFormTest, FilesDroppedOnTheDefectEditorNeedTheAttachmentsRight) {
  // Defect 1 is edited with every right and defect 2 without the attachments right. The same two
  // files are dropped on each.
  addDefect(1);
  addDefect(2);
  TCopyRelForm chooser(database);
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(file("trace.log", "x")), QUrl::fromLocalFile(file("dump.bin", "y"))});
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "with the right" : "without it");
    const DefectKey k = key(right ? 1 : 2);
    TDefectInfoForm form(database, k, std::nullopt, chooser, {},
                         right ? inputs() : inputs({Right::DefectAttachments}));
    // With the right, the attach button is enabled, and the attachment image, hidden for a defect
    // with none, appears once the drop adds two. Without the right, the drop is refused and the
    // image stays hidden.
    EXPECT_EQ(control<QPushButton>(form, "AttachBtn")->isEnabled(), right);
    EXPECT_TRUE(control<QLabel>(form, "AttachImg")->isHidden());
    EXPECT_EQ(Drop(form, dropped), right);
    EXPECT_EQ(ReadAttachments(database, k).size(), right ? 2 : 0);
    EXPECT_EQ(control<QLabel>(form, "AttachImg")->isHidden(), !right);
  }
  // Only the first round's files reached the store.
  EXPECT_EQ(stored(), QStringList({"dump~1.bin", "trace~1.log"}));
}

}  // namespace
