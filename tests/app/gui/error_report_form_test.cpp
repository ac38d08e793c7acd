/*
 * Tests the unhandled-error path: GlobalErrorHandler, installed on the application object or
 * called directly, opens a TErrorForm report. The call trace that TRACE_ROUTINE entries build is
 * listed innermost first and is cleared by Continue. The error's severity decides the title, the
 * beep and whether Exit shows, and Exit marks the run as failed so later errors open no report.
 * ScriptedUiServices records beeps and messages instead of showing them, and TearDown resets the
 * handler, the startup flag and the trace so no test leaks state into the next.
 */
#include "app/gui/error_report_form.h"
#include "app/gui/faultbook_application.h"
#include "app/startup.h"
#include "data/conversion_errors.h"
#include "data/engine.h"
#include "tests/support/scripted_ui_services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The cast relies on main having created a FaultbookApplication; any other application object
// would make it null.
FaultbookApplication &App() {
  return *qobject_cast<FaultbookApplication *>(QCoreApplication::instance());
}

// An object whose event handling fails three routines deep, as a button's does.
class FailingReceiver : public QObject {
public:
  // Only QEvent::User runs the failing chain, three TRACE_ROUTINE calls deep; every other event
  // goes to QObject as usual.
  bool event(QEvent *event) override {
    if (event->type() != QEvent::User)
      return QObject::event(event);
    TRACE_ROUTINE("bugmain", "TMainForm.EditBtnClick");
    OpenEditor();
    return true;
  }
  static void OpenEditor() {
    TRACE_ROUTINE("bugdef", "TDefectInfoForm.FormShow");
    LockRecord();
  }
  static void LockRecord() {
    TRACE_ROUTINE("bugsubs", "LockDefect");
    throw db::EngineError(db::ErrRecordLocked, "Record locked by another user.");
  }
};

// Joins each row's first two columns as "unit/routine", so the grid's order can be compared as one
// list.
QStringList GridRows(const QTableWidget &grid) {
  QStringList rows;
  for (int row = 0; row < grid.rowCount(); ++row)
    rows << grid.item(row, 0)->text() + "/" + grid.item(row, 1)->text();
  return rows;
}

class ErrorReportFormTest : public ::testing::Test {
protected:
  void SetUp() override { CallTraceClear(); }
  void TearDown() override {
    App().setUnhandledErrorHandler({});
    SetStartupFailed(false);
    CallTraceClear();
  }
  // Runs `inspect` on the report window once it shows; it must close the window.
  void WhenReportShows(std::function<void(TErrorForm &)> inspect) {
    // The lambda captures `this` so it can set the fixture's reportShown; it runs only inside the
    // report's modal loop, and `inspect` must close the form or the test would not return.
    QTimer::singleShot(0, [this, inspect] {
      auto *form = qobject_cast<TErrorForm *>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "No error report was shown.";
        return;
      }
      reportShown = true;
      inspect(*form);
    });
  }
  ScriptedUiServices ui;
  // Member order builds ui before installer and destroys it after, so the installed services never
  // outlive the object behind them.
  UiServicesInstaller installer{ui};
  bool reportShown = false;
};

TEST_F(ErrorReportFormTest, ErrorFromAnEventHandlerShowsItsRoutinesAndContinueClearsThem) {
  App().setUnhandledErrorHandler(GlobalErrorHandler);
  WhenReportShows([](TErrorForm &form) {
    EXPECT_EQ(form.windowTitle(), "Warning");
    EXPECT_EQ(form.findChild<QPlainTextEdit *>("DescriptionMemo")->toPlainText(), "Record locked by another user.");
    EXPECT_EQ(GridRows(*form.findChild<QTableWidget *>("CallStackGrid")),
              QStringList({"bugsubs/LockDefect", "bugdef/TDefectInfoForm.FormShow", "bugmain/TMainForm.EditBtnClick"}));
    // A record lock is a warning: no Exit.
    EXPECT_TRUE(form.findChild<QPushButton *>("ExitBtn")->isHidden());
    EXPECT_FALSE(form.findChild<QPushButton *>("MailBtn")->isEnabled());
    form.findChild<QPushButton *>("ContinueBtn")->click();
  });
  FailingReceiver receiver;
  QEvent event(QEvent::User);
  // The application routes the error from the event handler to GlobalErrorHandler, and the send
  // reports the event as not handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  EXPECT_TRUE(reportShown);
  // Continue has cleared the entries left by the three routines, so they cannot show up in the
  // next report.
  EXPECT_TRUE(CallTraceEntries().empty());
  EXPECT_FALSE(StartupFailed());
  EXPECT_EQ(ui.beeps(), std::vector<BeepKind>({BeepKind::Exclamation}));

  // The next error shows only the routines running then.
  WhenReportShows([](TErrorForm &form) {
    EXPECT_EQ(GridRows(*form.findChild<QTableWidget *>("CallStackGrid")), QStringList({"bugsubs/LockDefect"}));
    form.reject();
  });
  try {
    // Only LockRecord's own TRACE_ROUTINE is on the now-empty trace, so the grid must hold exactly
    // one row.
    FailingReceiver::LockRecord();
  } catch (...) {
    GlobalErrorHandler(std::current_exception());
  }
  EXPECT_TRUE(reportShown);
}

// A key violation is serious: "Application Error" title, Hand beep, and Exit shown as the default
// button.
TEST_F(ErrorReportFormTest, SeriousErrorOffersExitWhichEndsTheRun) {
  App().setUnhandledErrorHandler(GlobalErrorHandler);
  WhenReportShows([](TErrorForm &form) {
    EXPECT_EQ(form.windowTitle(), "Application Error");
    auto *exit = form.findChild<QPushButton *>("ExitBtn");
    EXPECT_FALSE(exit->isHidden());
    EXPECT_TRUE(exit->isDefault());
    exit->click();
  });
  try {
    TRACE_ROUTINE("bugsubs", "CopyDefect");
    throw db::EngineError(db::ErrKeyViolation, "Key violation.");
  } catch (...) {
    GlobalErrorHandler(std::current_exception());
  }
  EXPECT_TRUE(reportShown);
  // Pressing Exit sets the startup-failed flag, which TearDown clears again.
  EXPECT_TRUE(StartupFailed());
  EXPECT_EQ(ui.beeps(), std::vector<BeepKind>({BeepKind::Hand}));

  // After Exit errors no longer open a report while the program ends.
  reportShown = false;
  FailingReceiver receiver;
  QEvent event(QEvent::User);
  // The handler is still installed, yet after Exit this error must open no report.
  QCoreApplication::sendEvent(&receiver, &event);
  EXPECT_FALSE(reportShown);
}

TEST_F(ErrorReportFormTest, DetailsTogglesTheCallStackAndClosingMakesItCompact) {
  // Built directly from a warning error and a one-entry trace, with no handler involved.
  TErrorForm form({"std::runtime_error", "x", ErrorSeverity::Warning}, {{"bugmain", "Outer"}});
  form.show();
  auto *details = form.findChild<QPushButton *>("DetailsBtn");
  EXPECT_FALSE(form.detailsShown());
  EXPECT_EQ(details->text(), "&Details >>");
  details->click();
  EXPECT_TRUE(form.detailsShown());
  EXPECT_EQ(details->text(), "&Details <<");
  // Collapsing must make the form shorter than it was with the details shown.
  const int expandedHeight = form.height();
  details->click();
  EXPECT_FALSE(form.detailsShown());
  EXPECT_LT(form.height(), expandedHeight);
  // Details are left open before rejecting, to show that closing puts the form back to compact.
  details->click();
  form.reject();
  EXPECT_FALSE(form.detailsShown());
}

// "&Mail..." hands the report file to the mailer the main window sets, and removes it after.
TEST_F(ErrorReportFormTest, MailSendsTheReportFileAndRemovesItAfterwards) {
  {
    TErrorForm form({"std::runtime_error", "x", ErrorSeverity::Warning}, {{"bugmain", "Outer"}});
    // With no mailer set, Mail starts disabled.
    EXPECT_FALSE(form.findChild<QPushButton *>("MailBtn")->isEnabled());
  }
  QString subject, body, attachment;
  bool attachmentThere = false;
  QByteArray attached;
  // The mailer reads the attachment while it is being called, because the form removes the file
  // once the call returns.
  SetErrorReportMailer([&](const QString &s, const QString &b, const QString &a, QWidget *) {
    subject = s;
    body = b;
    attachment = a;
    QFile file(a);
    attachmentThere = file.open(QIODevice::ReadOnly);
    attached = file.readAll();
  });
  TErrorForm form({"std::runtime_error", "Disk full", ErrorSeverity::Warning}, {{"bugmain", "Outer"}});
  QPushButton *mail = form.findChild<QPushButton *>("MailBtn");
  ASSERT_TRUE(mail->isEnabled());
  mail->click();
  // Clears the mailer so later forms see Mail disabled again.
  SetErrorReportMailer({});
  EXPECT_EQ(subject, "Faultbook Error Report");
  EXPECT_EQ(body, "This message contains the diagnostic information for the following error:\r\nDisk full");
  EXPECT_TRUE(attachmentThere);
  EXPECT_TRUE(attached.contains("Disk full"));
  EXPECT_TRUE(QFileInfo(attachment).fileName().startsWith("ER"));
  EXPECT_FALSE(QFile::exists(attachment));
  // The only message is the notice given before the mail opens; ScriptedUiServices records it
  // instead of showing it.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("You will now be shown the e-mail message"));
}

TEST_F(ErrorReportFormTest, SilentStopShowsNothingAndTheBusyNoticeIsClosedFirst) {
  // OperationAborted is a silent stop: no report is expected, and no beep is recorded.
  GlobalErrorHandler(std::make_exception_ptr(OperationAborted()));
  EXPECT_TRUE(ui.beeps().empty());

  bool noticeClosed = false;
  // Only the notice closer is recorded here; the check inside the report proves it ran before the
  // report showed.
  SetBusyNoticeCloser([&] { noticeClosed = true; });
  WhenReportShows([&](TErrorForm &form) {
    EXPECT_TRUE(noticeClosed);
    form.reject();
  });
  GlobalErrorHandler(std::make_exception_ptr(std::runtime_error("Printing failed.")));
  SetBusyNoticeCloser({});
  EXPECT_TRUE(reportShown);
}

}  // namespace
