/*
 * Tests two shared dialogs. TTemplateEditForm sizes itself from its owner, shows the file it was
 * given, inserts tags through the clipboard and asks about unsaved changes when closed.
 * TCalcMsgForm is one busy notice made by CreateCalcMsgForm: BusyNotice shows it for its scope,
 * centred on the owner, and GlobalErrorHandler takes down a notice left up before its report
 * shows.
 */
#include "app/gui/calc_msg_form.h"
#include "app/gui/error_report_form.h"
#include "app/gui/template_edit_form.h"
#include "tests/support/scripted_ui_services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TemplateEditFormTest : public ::testing::Test {
protected:
  QPlainTextEdit &memo(TTemplateEditForm &form) { return *form.findChild<QPlainTextEdit *>("TemplateMemo"); }
  QListWidget &tags(TTemplateEditForm &form) { return *form.findChild<QListWidget *>("TagList"); }

  QTemporaryDir dir;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(TemplateEditFormTest, OpensAtNinetyPercentOfItsOwnerWithTheFileShown) {
  QFile file(dir.filePath("notice.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Status is now %Status%");
  file.close();
  QWidget owner;
  owner.resize(801, 601);
  TTemplateEditForm form(file.fileName(), &owner);
  // 90 percent of 801 by 601 is 720.9 by 540.9, kept as 720 by 540.
  EXPECT_EQ(form.size(), QSize(720, 540));
  form.show();
  EXPECT_EQ(form.windowTitle(), "Notification Template Editor");
  EXPECT_EQ(memo(form).toPlainText(), "Status is now %Status%");
  EXPECT_EQ(form.findChild<QStatusBar *>("StatusBar")->currentMessage(), file.fileName());
  EXPECT_FALSE(form.editor().modified());  // showing the file is no change
  // Fifty template field tags are listed.
  EXPECT_EQ(tags(form).count(), 50);
  form.reject();
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TemplateEditFormTest, InsertingATagGoesThroughTheClipboardReplacingTheSelection) {
  // An empty file name gives an editor with nothing loaded.
  TTemplateEditForm form{QString()};
  form.show();
  QApplication::clipboard()->setText("earlier clipboard text");
  memo(form).setPlainText("Dear NAME, hello");
  QTextCursor cursor = memo(form).textCursor();
  cursor.setPosition(5);
  // Positions 5 to 9 select "NAME", which the inserted tag must replace.
  cursor.setPosition(9, QTextCursor::KeepAnchor);  // "NAME"
  memo(form).setTextCursor(cursor);

  // The row is found by the tag's place in TemplateFieldTags, so the test follows that list's
  // order.
  tags(form).setCurrentRow(TemplateFieldTags().indexOf("AssignedTo"));
  form.findChild<QAction *>("InsertBtn")->trigger();
  EXPECT_EQ(memo(form).toPlainText(), "Dear %AssignedTo%, hello");
  // The clipboard is left holding the inserted tag rather than the earlier text.
  EXPECT_EQ(QApplication::clipboard()->text(), "%AssignedTo%");
  EXPECT_TRUE(form.editor().modified());

  // Escape with unsaved changes asks; Cancel keeps the window open.
  ui.queueAnswer(AskCancel);
  form.reject();
  EXPECT_TRUE(form.isVisible());
  ui.queueAnswer(AskNo);
  form.reject();
  EXPECT_FALSE(form.isVisible());
}

TEST(BusyNoticeTest, ShownForItsScopeAndClosedByTheErrorReport) {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  owner.show();
  // Makes the notice form that CalcMsgForm returns until DestroyCalcMsgForm.
  CreateCalcMsgForm(&owner);
  {
    BusyNotice notice("Defect Change", "Sending Defect Change Notices...");
    TCalcMsgForm *form = CalcMsgForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Defect Change");
    EXPECT_EQ(form->message(), "Sending Defect Change Notices...");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // The notice's frame is centred on its owner's frame.
    EXPECT_EQ(form->frameGeometry().center(), owner.frameGeometry().center());
  }
  EXPECT_FALSE(CalcMsgForm()->isVisible());

  // A failed operation leaves its notice up; the error report takes it down.
  ScriptedUiServices ui;
  UiServicesInstaller installer(ui);
  CalcMsgForm()->setMessage("Preparing Chart... Please Wait.");
  // Shown without a BusyNotice, so only the error handler can take it down.
  CalcMsgForm()->showNotice();
  bool noticeGoneWhenReportShown = false;
  QTimer::singleShot(0, [&] {
    // Checked inside the report's modal loop, so it sees the state at the moment the report shows.
    noticeGoneWhenReportShown = !CalcMsgForm()->isVisible();
    if (auto *report = qobject_cast<TErrorForm *>(QApplication::activeModalWidget()))
      report->reject();
  });
  GlobalErrorHandler(std::make_exception_ptr(std::runtime_error("Chart failed.")));
  EXPECT_TRUE(noticeGoneWhenReportShown);
  DestroyCalcMsgForm();
  EXPECT_EQ(CalcMsgForm(), nullptr);
}

}  // namespace
