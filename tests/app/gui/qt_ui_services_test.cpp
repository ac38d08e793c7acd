/*
 * Runs QtUiServices against real Qt dialogs on the platform main selects. Zero-delay timers find
 * the active modal message box or input box, record what they see and press a button, so each call
 * returns as a user's click would make it. The tests cover answers and icons per MessageKind,
 * plain messages, the text input box, the nesting busy cursor, and openDocument handing a file
 * name to an xdg-open script placed first on PATH.
 */
#include "app/gui/qt_ui_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the button with `text` in the message box once it shows, noting what it saw.
struct BoxSeen {
  // Filled from the box before any button is pressed, so a missing button still leaves its title,
  // text, icon and buttons to check.
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

void PressWhenShown(const QString &buttonText, BoxSeen &seen) {
  QTimer::singleShot(0, [buttonText, &seen] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "No message box was shown.";
      return;
    }
    seen = {box->windowTitle(), box->text(), box->icon(), {}};
    QAbstractButton *toPress = nullptr;
    for (QAbstractButton *button : box->buttons()) {
      // Ampersands are removed so that mnemonic markers such as "&Yes" still match the plain text
      // asked for.
      seen.buttons << button->text().remove('&');
      if (button->text().remove('&') == buttonText)
        toPress = button;
    }
    // When no button matches, the box is rejected as closing it would be; the "(closed)" case
    // relies on this.
    if (toPress)
      toPress->click();
    else
      box->reject();
  });
}

TEST(QtUiServicesTest, QuestionsShowTheirButtonsAndAnswerTheOnePressed) {
  QtUiServices ui;
  // Each row gives the buttons asked, the kind, the button to press, the answer ask must return,
  // and the icon the kind gives.
  const struct {
    int buttons;
    MessageKind kind;
    const char *press;
    int expected;
    QMessageBox::Icon icon;
  } cases[] = {
      {AskYes | AskNo | AskCancel, MessageKind::Confirmation, "No", AskNo, QMessageBox::Question},
      {AskYes | AskNo | AskCancel, MessageKind::Confirmation, "Cancel", AskCancel, QMessageBox::Question},
      {AskOk | AskCancel, MessageKind::Warning, "OK", AskOk, QMessageBox::Warning},
      {AskAbort | AskRetry | AskIgnore, MessageKind::Error, "Retry", AskRetry, QMessageBox::Critical},
      {AskYes | AskNo, MessageKind::Confirmation, "(closed)", AskNo, QMessageBox::Question},
  };
  // Closing a Yes/No box that has no Cancel must answer AskNo, as the last row expects.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.press);
    BoxSeen seen;
    PressWhenShown(c.press, seen);
    EXPECT_EQ(ui.ask("Save current template?", c.buttons, c.kind), c.expected);
    EXPECT_EQ(seen.title, "Faultbook");
    EXPECT_EQ(seen.text, "Save current template?");
    EXPECT_EQ(seen.icon, c.icon);
    // popcount counts the flags set, so the box must show one button per flag asked: Yes|No|Cancel
    // gives 3.
    EXPECT_EQ(seen.buttons.size(), __builtin_popcount(c.buttons));
  }
}

TEST(QtUiServicesTest, MessagesOfEachKind) {
  QtUiServices ui;
  BoxSeen seen;
  PressWhenShown("OK", seen);
  ui.inform("Template file has been saved.");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.buttons, QStringList({"OK"}));
  PressWhenShown("OK", seen);
  ui.warn("A defect has not been selected.");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  PressWhenShown("OK", seen);
  ui.error("The application will now close.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.title, "Faultbook");
}

TEST(QtUiServicesTest, InputBoxGivesTheTextTypedOrNothingWhenCancelled) {
  QtUiServices ui;
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "OK" : "Cancel");
    QString caption, prompt, initial;
    // The timer types "Pat Doe" in both runs; only the accepted run may return it, and the
    // cancelled one must give nullopt.
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      if (!box) {
        ADD_FAILURE() << "No input box was shown.";
        return;
      }
      caption = box->windowTitle();
      prompt = box->labelText();
      initial = box->textValue();
      box->setTextValue("Pat Doe");
      accept ? box->accept() : box->reject();
    });
    const std::optional<QString> typed = ui.askText("New Resource", "Resource Name", "start");
    EXPECT_EQ(caption, "New Resource");
    EXPECT_EQ(prompt, "Resource Name");
    EXPECT_EQ(initial, "start");
    EXPECT_EQ(typed, accept ? std::optional<QString>("Pat Doe") : std::nullopt);
  }
}

TEST(QtUiServicesTest, BusyCursorNestsAndAnExtraEndDoesNoHarm) {
  QtUiServices ui;
  // No override cursor is set before the first beginBusy.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.beginBusy();
  ui.beginBusy();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Override cursors stack, so one end after two begins still leaves the wait cursor up.
  ui.endBusy();
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  ui.endBusy();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A third end, with nothing left open, must neither fail nor leave a cursor set.
  ui.endBusy();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The opener gets the document's name as one argument, nothing of it is run: a name
// that a shell would read as a command stays a name.
TEST(QtUiServicesTest, ADocumentIsHandedToTheOpenerAsOneArgumentAndNeverRun) {
  QTemporaryDir folder;
  const QString record = folder.filePath("opened.txt");
  // The script is named xdg-open in its own bin folder, which is put first on PATH so openDocument
  // finds it.
  const QString opener = folder.filePath("bin/xdg-open");
  ASSERT_TRUE(QDir().mkpath(folder.filePath("bin")));
  QFile script(opener);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script writes the argument count and first argument to a temporary file and then renames
  // it, so the record appears whole and the poll below never reads half a line.
  script.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"$0.part\" && mv \"$0.part\" '" +
               QFile::encodeName(record) + "'\n");
  script.close();
  ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The name holds a shell command substitution; if any shell ran it, a file named x would appear
  // in the current folder.
  const QString document = folder.filePath("a $(touch x).txt");
  QFile(document).open(QIODevice::WriteOnly);

  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(folder.filePath("bin")) + ":" + path);
  const QString current = QDir::currentPath();
  // The folder is made current so that a touch run by mistake would create x there, and both
  // places are checked afterwards.
  QDir::setCurrent(folder.path());
  const bool started = QtUiServices().openDocument(document);
  QDir::setCurrent(current);
  qputenv("PATH", path);

  ASSERT_TRUE(started);
  QElapsedTimer waited;
  waited.start();
  // The opener runs apart from the test, so this polls every 20 ms for up to 10 seconds for its
  // record.
  while (!QFileInfo::exists(record) && waited.elapsed() < 10000)
    QThread::msleep(20);
  QFile opened(record);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  // "1|" proves the whole name arrived as exactly one argument.
  EXPECT_EQ(QString::fromUtf8(opened.readAll()), "1|" + document + "\n");
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("x")));
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("bin/x")));
}

}  // namespace
