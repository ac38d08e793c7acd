// The main window's Find window, Find Next and the colour view, driven as a user does:
// through the menu items, with the modal windows answered by the test.

#include "main_form_fixture.h"

#include "mainwin/query_table_model.h"
#include "tests/support/gui/modal_driver.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Collects the captions of every radio button in the order findChildren returns them. The
// comparisons below depend on that order.
QStringList RadioCaptions(QWidget &window) {
  QStringList captions;
  for (QRadioButton *choice : window.findChildren<QRadioButton *>())
    captions << choice->text();
  return captions;
}

// Returns the first radio button whose caption matches exactly. When none matches, it records a
// non-fatal failure and returns nullptr.
QRadioButton *Radio(QWidget &window, const QString &caption) {
  for (QRadioButton *choice : window.findChildren<QRadioButton *>())
    if (choice->text() == caption)
      return choice;
  ADD_FAILURE() << "no choice " << caption.toStdString();
  return nullptr;
}

// Adds scripted searches to the main-window fixture. Every search goes through the menu item and
// answers the modal Find window.
class MainFormSearchTest : public MainFormTest {
protected:
  // A second release "3.0" of Tracker with one defect, 7 in app.exe.
  void seedSecondRelease() {
    // Gives defect 7 a row in each table the first release's defects use. Its summary "Printing
    // fails" contains no words found in the 2.0 summaries, so a hit on it shows the search reached
    // 3.0.
    execute({
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '3.0', 'Autumn', False)",
        "INSERT INTO Program (Product, Release, Program, Description) VALUES ('Tracker', '3.0', 'app.exe', '')",
        "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Tracker', '3.0', 'Minor', 1)",
        "INSERT INTO Defect (Product, Release, Program, Defect, Severity, Summary) "
        "VALUES ('Tracker', '3.0', 'app.exe', 7, 'Minor', 'Printing fails')",
        "INSERT INTO Origin (Product, Release, Program, Defect) VALUES ('Tracker', '3.0', 'app.exe', 7)",
        "INSERT INTO Correct (Product, Release, Program, Defect) VALUES ('Tracker', '3.0', 'app.exe', 7)",
    });
  }

  // Opens the Find window with Ctrl+F's item, fills it and presses "&Search".
  void find(const QString &text, SearchScope scope = SearchScope::CurrentRelease) {
    // Capturing by reference is sound here because the modal runs and closes inside trigger, while
    // text and scope are still alive. The field is always Summary; only the text and scope vary.
    WhenModalShown([&](QWidget &modal) {
      modal.findChild<QLineEdit *>("SearchText")->setText(text);
      modal.findChild<QComboBox *>("FieldList")->setCurrentText("Summary");
      // The scope is picked by caption, so a renamed radio button makes Radio report the failure.
      Radio(modal, scope == SearchScope::CurrentRelease ? "Search only in current release"
                                                        : "Search all releases in current product")
          ->setChecked(true);
      modal.findChild<QPushButton *>("SearchBtn")->click();
    });
    trigger("FindBtn");
  }

  // Uses the same action as F3, so the search stored by the last Find is repeated.
  void findNext() { trigger("FindNextItem"); }

  // The defect shown as current: release, program and number.
  QString current() const { return CurRelease() + " " + CurProgram() + " " + CurDefect(); }
};

TEST_F(MainFormSearchTest, FindWindowStartsFromTheLastSearch) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  // The shortcuts are checked on the actions themselves, since the tests trigger the actions
  // rather than pressing keys.
  EXPECT_EQ(item("FindBtn")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(item("FindNextItem")->shortcut(), QKeySequence(Qt::Key_F3));

  // The first time: no text, the current release, "Summary".
  WhenModalShown([](QWidget &modal) {
    EXPECT_EQ(modal.windowTitle(), "Find Defects");
    auto *fields = modal.findChild<QComboBox *>("FieldList");
    QStringList names;
    for (int i = 0; i < fields->count(); ++i)
      names << fields->itemText(i);
    EXPECT_EQ(names, QStringList({"Program", "Defect", "Summary", "Error", "Origin Notes", "Programmer", "Tester",
                                  "Reported By"}));
    EXPECT_EQ(fields->currentText(), "Summary");
    auto *text = modal.findChild<QLineEdit *>("SearchText");
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->maxLength(), 80);
    EXPECT_EQ(modal.findChild<QGroupBox *>("ScopeGroup")->title(), " Search Scope ");
    EXPECT_TRUE(Radio(modal, "Search only in current release")->isChecked());
    EXPECT_TRUE(modal.findChild<QPushButton *>("SearchBtn")->isDefault());
    ASSERT_NE(modal.findChild<QPushButton *>("HelpBtn"), nullptr);
    // The upper-case "TOOL" still finds tool.exe below, so matching ignores case. The Program
    // field and all-releases scope are set to prove that each choice is kept.
    text->setText("TOOL");
    fields->setCurrentText("Program");
    Radio(modal, "Search all releases in current product")->setChecked(true);
    modal.findChild<QPushButton *>("SearchBtn")->click();
  });
  trigger("FindBtn");
  // The hit is defect 3 in tool.exe, in the release already current.
  EXPECT_EQ(current(), "2.0 tool.exe 3");

  // Cancel leaves the stored search as it was.
  WhenModalShown([](QWidget &modal) {
    EXPECT_EQ(modal.findChild<QLineEdit *>("SearchText")->text(), "TOOL");
    EXPECT_EQ(modal.findChild<QComboBox *>("FieldList")->currentText(), "Program");
    EXPECT_TRUE(Radio(modal, "Search all releases in current product")->isChecked());
    modal.findChild<QLineEdit *>("SearchText")->setText("changed");
    modal.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("FindBtn");
  // lastSearch still holds "TOOL", confirming that Cancel did not write the edited text back.
  EXPECT_EQ(f.lastSearch().text, "TOOL");
  EXPECT_EQ(current(), "2.0 tool.exe 3");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormSearchTest, SearchAndFindNextWalkTheDefectsOfTheRelease) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  find("DEFECT NUMBER");  // the summaries are written in lower case after the first word
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(current(), "2.0 app.exe 1");
  // The search switches to the defect view and stands on the first row of app.exe's list.
  EXPECT_EQ(f.defectGrid()->currentIndex().row(), 0);

  findNext();  // in the defect view: after the current defect
  EXPECT_EQ(current(), "2.0 app.exe 2");
  EXPECT_EQ(f.defectGrid()->currentIndex().row(), 1);
  findNext();
  EXPECT_EQ(current(), "2.0 tool.exe 3");
  // Status panel 3 counts the list now shown, which is tool.exe's single defect.
  EXPECT_EQ(f.statusPanelText(3), "1 defects listed.");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();

  // Nothing after the last: told so, and the context stays.
  findNext();
  // The message is an information box, and the form keeps the last defect found.
  EXPECT_TRUE(ui.shown(MessageKind::Information, "No matching defects were found."));
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(current(), "2.0 tool.exe 3");
}

TEST_F(MainFormSearchTest, FindNextInTheProgramViewStartsAtTheCurrentProgram) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  find("defect number");
  findNext();
  ASSERT_EQ(current(), "2.0 app.exe 2");
  // Back in the program view, the current program is app.exe. Find Next starts from that program's
  // first defect, not after defect 2.
  f.SummaryBtnClick();
  ASSERT_EQ(CurProgram(), "app.exe");
  findNext();  // from app.exe's first defect again
  EXPECT_EQ(current(), "2.0 app.exe 1");
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
}

TEST_F(MainFormSearchTest, NothingFoundKeepsTheContext) {
  seedRelease();
  seedSecondRelease();
  TMainForm &f = start();
  ASSERT_EQ(CurRelease(), "2.0");
  ui.clearRecord();
  find("printing");  // only in 3.0, and the search stays in 2.0
  EXPECT_EQ(ui.texts(), QStringList{"No matching defects were found."});
  EXPECT_EQ(CurRelease(), "2.0");
  // Because nothing matched, the view does not change and no release is remembered.
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_EQ(f.rememberedRelease(), "");
}

TEST_F(MainFormSearchTest, SearchingAllReleasesMovesToTheReleaseOfTheDefectFound) {
  seedRelease();
  seedSecondRelease();
  execute({"INSERT INTO Filters (Product, Release, \"Filter Name\", GroupName, CustomerName) "
           "VALUES ('Tracker', '2.0', 'Mine', '(any group)', '(any customer)')",
           "UPDATE Defect SET Priority = 1"});  // within every view's priority range
  TMainForm &f = start();
  // Applies the stored view. Status panel 2 names it, and it stays only while the found defect is
  // in 2.0.
  f.ApplyFilter("Mine");
  ui.clearRecord();

  // Found in the release already current: the view stays.
  find("number 3", SearchScope::AllReleases);
  // A hit in the current release keeps the view "Mine" and remembers 2.0.
  EXPECT_EQ(current(), "2.0 tool.exe 3");
  EXPECT_EQ(f.statusPanelText(2), "Mine");
  EXPECT_EQ(f.rememberedRelease(), "2.0");

  // Found in another release: that release becomes the context, without a view.
  find("PRINTING", SearchScope::AllReleases);
  EXPECT_EQ(CurProduct(), "Tracker");
  EXPECT_EQ(current(), "3.0 app.exe 7");
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  EXPECT_EQ(f.rememberedProduct(), "Tracker");
  EXPECT_EQ(f.rememberedRelease(), "3.0");
  EXPECT_EQ(f.defectModel()->rowCount(), 1);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormSearchTest, ColorViewOffersTheChoicesOfTheListShown) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  QAction *colorView = item("ColorBtn");
  ASSERT_TRUE(colorView->isEnabled());
  EXPECT_EQ(colorView->toolTip(), "Color Mode");

  WhenModalShown([](QWidget &modal) {
    EXPECT_EQ(modal.windowTitle(), "Program View Colors");
    EXPECT_EQ(modal.findChild<QLabel *>("PromptLbl")->text(), "Select which color scheme to use when viewing programs.");
    // The program view offers two schemes and hides the bold option, which applies only to
    // defects.
    EXPECT_EQ(RadioCaptions(modal), QStringList({"None  (Same Color)", "Color by Status"}));
    EXPECT_TRUE(Radio(modal, "None  (Same Color)")->isChecked());
    EXPECT_FALSE(modal.findChild<QCheckBox *>("OverdueBoldChk")->isVisible());
    Radio(modal, "Color by Status")->setChecked(true);
    modal.findChild<QPushButton *>("OKBtn")->click();
  });
  colorView->trigger();
  // Status panel 1 shows the scheme in use.
  EXPECT_EQ(f.statusPanelText(1), "Color by Status");

  f.DetailBtnClick();
  EXPECT_EQ(f.statusPanelText(1), "");  // the defect list has its own scheme
  WhenModalShown([](QWidget &modal) {
    EXPECT_EQ(modal.windowTitle(), "Defect View Colors");
    EXPECT_EQ(modal.findChild<QLabel *>("PromptLbl")->text(), "Select which color scheme to use when viewing defects.");
    EXPECT_EQ(RadioCaptions(modal), QStringList({"None  (Same Color)", "Color by Status", "Color by Nature",
                                                 "Color by Severity"}));
    auto *bold = modal.findChild<QCheckBox *>("OverdueBoldChk");
    // In the defect view, the bold checkbox is shown and starts unchecked.
    EXPECT_TRUE(bold->isVisible());
    EXPECT_EQ(bold->text(), "Show overdue fixes in Bold");
    EXPECT_FALSE(bold->isChecked());
    Radio(modal, "Color by Severity")->setChecked(true);
    bold->setChecked(true);
    modal.findChild<QPushButton *>("OKBtn")->click();
  });
  colorView->trigger();
  // The defect scheme is stored apart from the program scheme chosen earlier.
  EXPECT_EQ(f.statusPanelText(1), "Color by Severity");

  // The choice lasts; Cancel changes nothing.
  WhenModalShown([](QWidget &modal) {
    EXPECT_TRUE(Radio(modal, "Color by Severity")->isChecked());
    EXPECT_TRUE(modal.findChild<QCheckBox *>("OverdueBoldChk")->isChecked());
    Radio(modal, "Color by Nature")->setChecked(true);
    modal.findChild<QPushButton *>("CancelBtn")->click();
  });
  colorView->trigger();
  EXPECT_EQ(f.statusPanelText(1), "Color by Severity");

  f.SummaryBtnClick();
  // Returning to the program view brings back its own scheme, "Color by Status".
  EXPECT_EQ(f.statusPanelText(1), "Color by Status");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

}  // namespace
