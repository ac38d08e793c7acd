// The "Program Information" window on a real program table, offscreen: the boxes and
// buttons follow the rights, "Find..." on a real file, the time box, OK and Cancel.

#include "tests/structure/program_fixture.h"

#include "app/settings.h"
#include "data/dates.h"
#include "security/user_rights.h"
#include "structure/file_info.h"
#include "structure/gui/program_info_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Adds to the program fixture two helpers that drive the form as a user would, and one that writes
// the shared options file before the form is built.
class ProgramInfoFormTest : public ProgramFixture {
protected:
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void. A missing widget is reported by name, and the null result then reaches the caller.
  template <typename T> static T *control(QWidget &form, const char *name) {
    T *found = form.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Sends one key press per character, with key code 0 and the character as the event text. The
  // form's letter-case handling therefore sees typing rather than a setText.
  static void type(QWidget *target, const QString &text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
    }
  }

  // Replaces the whole shared options file with a single ProgramTextCase entry, using CRLF line
  // ends. QFile closes and flushes it when it goes out of scope at the end of the call.
  void writeProgramTextCase(int textCase) {
    QFile ini(SharedOptionsFilePath(data.path()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Options]\r\nProgramTextCase=%1\r\n").arg(textCase).toLatin1());
  }
};

// A rights check that grants every right number. It is handed to the form in place of the
// signed-in user's rights.
const auto AllRights = [](int) { return true; };

TEST_F(ProgramInfoFormTest, ANewProgramTakesItsNameAndFileInformationFromFind) {
  // Case 2 lowers the program name: TOOL typed below becomes tool, and the found Report.EXE
  // becomes report.exe.
  writeProgramTextCase(2);
  QTemporaryDir folder;
  const QString path = folder.filePath("Report.EXE");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Writes 1234 bytes, so the Size box can be compared with a known length.
  file.write(QByteArray(1234, 'x'));
  file.close();

  // With an inserted row the form shows a new program: the product comes from the fixture, the
  // release is read only, the status is Pending and Move is disabled.
  insertProgram();
  TProgramInfoForm form(programs, nullptr, AllRights);
  EXPECT_EQ(form.windowTitle(), "Program Information");
  EXPECT_EQ(control<QLineEdit>(form, "ProductEdit")->text(), "Tracker");
  EXPECT_TRUE(control<QLineEdit>(form, "ReleaseEdit")->isReadOnly());
  EXPECT_EQ(control<QComboBox>(form, "StatusCombo")->currentText(), "Pending");
  EXPECT_FALSE(control<QPushButton>(form, "MoveBtn")->isEnabled());

  // Typed in capitals, shown as the shared option wants it.
  QLineEdit *name = control<QLineEdit>(form, "ProgramEdit");
  type(name, "TOOL");
  EXPECT_EQ(name->text(), "tool");

  // The queued path is what the open-file dialog returns when Find asks. The dialog record then
  // shows the caption, start folder and filter the form asked with.
  ui.queueDialogResult(path);
  control<QPushButton>(form, "FindBtn")->click();
  ASSERT_EQ(ui.dialogs().size(), 1u);
  EXPECT_EQ(ui.dialogs()[0].caption, "File Information");
  EXPECT_EQ(ui.dialogs()[0].start, Prefs().defaultFindPath);
  EXPECT_EQ(ui.dialogs()[0].filter, FileInformationFilter());
  // The name is taken from the chosen file and lowered by case 2; the size and date come from the
  // file itself.
  EXPECT_EQ(name->text(), "report.exe");
  EXPECT_EQ(control<QLineEdit>(form, "SizeEdit")->text(), "1234");
  EXPECT_FALSE(control<QLineEdit>(form, "DateEdit")->text().isEmpty());

  // OK saves the row under the found name with the file's size. No message box may appear, and on
  // failure the recorded texts are printed.
  control<QPushButton>(form, "OKBtn")->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.savedKey().program, "report.exe");
  EXPECT_EQ(stored("report.exe", "EXE Size").toLongLong(), 1234);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(ProgramInfoFormTest, ControlsFollowTheRightsAndAnExistingNameStays) {
  seekProgram("App.exe");
  // Only the program status right is granted, so every control checked below, OK included, is read
  // only or disabled except the status box.
  TProgramInfoForm form(programs, nullptr, [](int right) { return right == Right::ProgramStatus; });
  EXPECT_EQ(control<QLineEdit>(form, "ProgramEdit")->text(), "App.exe");
  EXPECT_TRUE(control<QLineEdit>(form, "ProgramEdit")->isReadOnly());
  EXPECT_TRUE(control<QComboBox>(form, "StatusCombo")->isEnabled());
  EXPECT_TRUE(control<QLineEdit>(form, "DescriptionEdit")->isReadOnly());
  EXPECT_FALSE(control<QPushButton>(form, "OKBtn")->isEnabled());
  EXPECT_FALSE(control<QPushButton>(form, "FindBtn")->isEnabled());
  EXPECT_FALSE(control<QToolButton>(form, "DateBtn")->isEnabled());
  EXPECT_FALSE(control<QPushButton>(form, "MoveBtn")->isEnabled());
  // Without the file information right a double click finds nothing (no dialog).
  QLineEdit *size = control<QLineEdit>(form, "SizeEdit");
  EXPECT_TRUE(size->isReadOnly());
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(size, &doubleClick);
  EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(ProgramInfoFormTest, TheTimeBoxShowsTheShortTimeAndCancelLeavesTheProgramAsItWas) {
  // Fixed short date and time formats make the time text predictable, so the stored time reads
  // 10:30 AM.
  FixedUserFormats formats("M/d/yyyy", "h:mm AP");
  seekProgram("App.exe");
  TProgramInfoForm form(programs, nullptr, AllRights);
  QLineEdit *time = control<QLineEdit>(form, "TimeEdit");
  EXPECT_EQ(time->text(), "10:30 AM");
  // Opening an existing program puts the table in edit state at once, which is why Cancel must
  // bring it back to browse.
  EXPECT_EQ(programs.state(), db::EditState::Edit);

  const struct {
    const char *typed;
    const char *shown;
  } cases[] = {{"14:05", "2:05 PM"}, {"9:07 pm", "9:07 PM"}, {"soon", "soon"}, {"", ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    time->setText(c.typed);
    QFocusEvent out(QEvent::FocusOut);
    // Each case is checked right after a focus-out event sent straight to the box.
    QApplication::sendEvent(time, &out);
    EXPECT_EQ(time->text(), c.shown);
  }

  // This change is one Cancel must throw away; afterwards the stored description still holds the
  // seeded text.
  control<QLineEdit>(form, "DescriptionEdit")->setText("Never saved");
  control<QPushButton>(form, "CancelBtn")->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(programs.state(), db::EditState::Browse);
  EXPECT_EQ(stored("App.exe", "Description"), "The application");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

}  // namespace
