// The release editor as a user meets it, opened as the selector opens it: typing the
// names, the product list and rights, saving a new release, the release-status check
// and copying a list from another release through the chooser.

#include "structure/gui/copy_rel_form.h"
#include "structure/gui/release_form.h"
#include "structure/gui/release_tree.h"
#include "tests/structure/release_fixture.h"
#include "tests/support/gui/modal_driver.h"
#include "views/gui/color_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Message shown when OK is pressed while the status box holds no valid line. The third test sees
// it on its first OK.
const QString StatusText =
    QStringLiteral("The current Release Status is no longer valid.  Please select another status.");
// The common start of the two texts shown after the release status list changes. The kept ending
// follows when the displayed status is still in the new list, the replaced ending when it is not.
const QString StatusChanged = QStringLiteral(
    "The Release Status list has changed.  The status selector at the top of this window has been updated to reflect "
    "the new choices.  ");
const QString StatusKeptText =
    StatusChanged + "Please verify that the status which is currently displayed for this release is correct.";
const QString StatusReplacedText = StatusChanged + "Please select the proper status for this release from the new list.";

// Uses EXPECT for the same reason as the fixture helper in the program form test: ASSERT cannot be
// used in a function that returns a value.
template <typename T> T *child(QWidget &window, const char *name) {
  T *found = window.findChild<T *>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Sends a key code as well as the text. The code is taken from the upper-cased character, because
// Qt letter key codes are the upper-case letters.
void typeText(QWidget *target, const QString &text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
  }
}

// Returns all entries of a combo box in order, so whole lists can be compared at once.
QStringList items(const QComboBox *box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}

// The chooser and viewsApplied are declared before form, so both exist when form is constructed
// with them. The callback counts how often the form asks for views to be reapplied.
class ReleaseFormTest : public ReleaseFixture {
protected:
  TCopyRelForm chooser{database};
  int viewsApplied = 0;
  TReleaseForm form{releaseTbl, chooser, [this] { ++viewsApplied; }};
};

TEST_F(ReleaseFormTest, NameBoxesForceTheLetterCaseAndRefuseATwentyFirstCharacter) {
  signIn();
  const struct {
    int textCase;
    QString product;
    QString release;
  } cases[] = {{0, "abC", "rC1"}, {1, "ABC", "RC1"}, {2, "abc", "rc1"}};
  for (const auto &c : cases) {
    setSharedOption("ProductTextCase", c.textCase);
    setSharedOption("ReleaseTextCase", c.textCase);
    ui.clearRecord();
    // The body runs once the release window is shown modally from NewRelease. NewRelease returns
    // only after the body closes the window.
    WhenModalShown([&](QWidget &modal) {
      QLineEdit *product = child<QComboBox>(modal, "ProductBox")->lineEdit();
      typeText(product, "abC");
      EXPECT_EQ(product->text(), c.product);
      // 3 + 17 = 20 characters fill the box without a beep. The 21st character, y, is refused with
      // one beep, and the text keeps its 20 characters in the chosen case.
      typeText(product, QString(17, u'x'));
      EXPECT_TRUE(ui.beeps().empty());
      typeText(product, "y");
      EXPECT_EQ(product->text(), c.product + QString(17, c.textCase == 1 ? u'X' : u'x'));
      EXPECT_EQ(ui.beeps().size(), 1u);
      auto *release = child<QLineEdit>(modal, "ReleaseEdit");
      typeText(release, "rC1");
      EXPECT_EQ(release->text(), c.release);
      modal.close();
    });
    // Closing the window without OK returns false and leaves the table in browse, so no release is
    // added across the three cases.
    EXPECT_FALSE(form.NewRelease({})) << c.textCase;
    EXPECT_EQ(releaseTbl.state(), db::EditState::Browse);
  }
  EXPECT_TRUE(releaseTbl.isEmpty());
}

TEST_F(ReleaseFormTest, ProductListHoldsTheUsersProductsAndOkFollowsTheRights) {
  signIn({"Alpha", "Gamma"}, {Right::ReleaseCreate});
  addRelease("Alpha", "1.0");
  addRelease("Beta", "1.0");
  addRelease("Gamma", "1.0", {{"ProductList", "Pending\r\n"}, {"ProdStatus", "Pending"}});

  const struct {
    QString handedOver;
    QString shown;
  } newReleases[] = {{"Gamma", "Gamma"}, {"Beta", ""}};
  for (const auto &c : newReleases) {
    WhenModalShown([&](QWidget &modal) {
      auto *product = child<QComboBox>(modal, "ProductBox");
      EXPECT_EQ(items(product), (QStringList{"Alpha", "Gamma"}));
      EXPECT_EQ(product->currentText(), c.shown);
      EXPECT_TRUE(product->isEnabled());
      EXPECT_FALSE(child<QPushButton>(modal, "OKBtn")->isEnabled());  // no right to create
      modal.close();
    });
    EXPECT_FALSE(form.NewRelease(c.handedOver));
  }

  // For an existing release the product and release name are fixed, and OK is enabled, unlike for
  // the new releases above.
  ASSERT_TRUE(releaseTbl.findKey({"Gamma", "1.0"}));
  WhenModalShown([&](QWidget &modal) {
    EXPECT_FALSE(child<QComboBox>(modal, "ProductBox")->isEnabled());
    EXPECT_EQ(child<QComboBox>(modal, "ProductBox")->currentText(), "Gamma");
    EXPECT_TRUE(child<QLineEdit>(modal, "ReleaseEdit")->isReadOnly());
    EXPECT_EQ(child<QComboBox>(modal, "StatusBox")->currentText(), "Pending");
    EXPECT_TRUE(child<QPushButton>(modal, "OKBtn")->isEnabled());
    // Colours are set on every list but the release statuses.
    auto *setColors = child<QPushButton>(modal, "SetColorsBtn");
    // The first page shown is the release status list, so Set Colors starts disabled until another
    // page is chosen.
    EXPECT_FALSE(setColors->isEnabled());
    child<QTabWidget>(modal, "ListPages")->setCurrentIndex(int(ReleaseListPage::DefectNature));
    EXPECT_TRUE(setColors->isEnabled());
    // This change is one Cancel must drop; the stored description is checked after EditRelease
    // returns.
    child<QLineEdit>(modal, "DescriptionEdit")->setText("Not kept");
    child<QPushButton>(modal, "CancelBtn")->click();
  });
  EXPECT_FALSE(form.EditRelease());
  EXPECT_EQ(storedField("Gamma", "1.0", "Description"), "");
  // The edit was discarded and its lock given back.
  db::Table other(database, "release.db");
  other.open();
  ASSERT_TRUE(other.findKey({"Gamma", "1.0"}));
  EXPECT_NO_THROW(other.edit());
  other.cancel();
}

TEST_F(ReleaseFormTest, TheFirstReleaseIsSavedWithTheDefaultListsOnceItHasAStatus) {
  signIn();
  WhenModalShown([&](QWidget &modal) {
    // With no other release in the table, Copy List only explains that there is nothing to copy.
    child<QPushButton>(modal, "CopyListBtn")->click();
    EXPECT_EQ(ui.texts(), QStringList{"There are no other products or releases to copy from."});
    typeText(child<QComboBox>(modal, "ProductBox")->lineEdit(), "Tracker");
    typeText(child<QLineEdit>(modal, "ReleaseEdit"), "1.0");
    child<QLineEdit>(modal, "DescriptionEdit")->setText("First");
    auto *status = child<QComboBox>(modal, "StatusBox");
    EXPECT_EQ(items(status), (QStringList{"Pending", "Approved"}));
    // A new release starts with the default status lines but no status chosen.
    EXPECT_EQ(status->currentText(), "");

    ui.clearRecord();
    // The first OK is refused with the status message and the window stays open. The status box
    // then shows the list's first line, so the second OK saves.
    child<QPushButton>(modal, "OKBtn")->click();
    EXPECT_EQ(ui.texts(), QStringList{StatusText});
    EXPECT_TRUE(modal.isVisible());
    EXPECT_EQ(status->currentText(), "Pending");
    child<QPushButton>(modal, "OKBtn")->click();
  });
  // The release is saved with every default list, each line ending in CRLF, plus the default
  // severity order. No views are reapplied for a new release.
  EXPECT_TRUE(form.NewRelease({}));
  EXPECT_EQ(storedField("Tracker", "1.0", "ProdStatus"), "Pending");
  EXPECT_EQ(storedField("Tracker", "1.0", "Description"), "First");
  EXPECT_EQ(storedField("Tracker", "1.0", "ProductList"), "Pending\r\nApproved\r\n");
  EXPECT_EQ(storedField("Tracker", "1.0", "NatureList"), "Research\r\nDefect\r\nEnhancement\r\nDocumentation\r\n");
  EXPECT_EQ(sevOrderRows("Tracker", "1.0"), (QStringList{"Minor=1", "Moderate=2", "Critical=3"}));
  EXPECT_EQ(viewsApplied, 0);
}

TEST_F(ReleaseFormTest, AChangedReleaseStatusListOffersItsLinesAgain) {
  signIn();
  addRelease("Tracker", "2.0", {{"ProductList", "Open\r\nApproved\r\n"}, {"ProdStatus", "Open"}});
  ASSERT_TRUE(releaseTbl.findKey({"Tracker", "2.0"}));
  WhenModalShown([&](QWidget &modal) {
    auto *status = child<QComboBox>(modal, "StatusBox");
    EXPECT_EQ(status->currentText(), "Open");

    // Yes replaces the list with the defaults. Open is not among Pending and Approved, so the
    // status falls to the first line and the replaced text follows the question.
    ui.queueAnswer(AskYes);
    child<QPushButton>(modal, "DefaultListBtn")->click();
    EXPECT_EQ(ui.texts(), (QStringList{"Are you sure you want to replace the Release Status with the default values?",
                                       StatusReplacedText}));
    EXPECT_EQ(items(status), (QStringList{"Pending", "Approved"}));
    EXPECT_EQ(status->currentText(), "Pending");

    status->setCurrentIndex(1);
    ui.clearRecord();
    ui.queueAnswer(AskYes);
    // With Approved chosen, replacing all lists keeps it because Approved is still a default line,
    // so the kept text follows the question.
    child<QPushButton>(modal, "DefaultAllBtn")->click();
    EXPECT_EQ(ui.texts(), (QStringList{"Are you sure you want to replace all lists with the default values?",
                                       StatusKeptText}));
    EXPECT_EQ(status->currentText(), "Approved");

    ui.clearRecord();
    // No leaves the list alone, and only the question is recorded.
    ui.queueAnswer(AskNo);
    child<QPushButton>(modal, "DefaultListBtn")->click();
    EXPECT_EQ(ui.texts().size(), 1);

    // Typing in the list and leaving it runs the check once.
    auto *list = child<QPlainTextEdit>(modal, "ProdStatusList");
    list->setPlainText("Closed\nApproved");
    ui.clearRecord();
    for (int leaving = 0; leaving < 2; ++leaving) {
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(list, &out);
    }
    EXPECT_EQ(ui.texts(), QStringList{StatusKeptText});
    // The status box takes the edited lines. Approved is still current, hence the kept text.
    EXPECT_EQ(items(status), (QStringList{"Closed", "Approved"}));
    child<QPushButton>(modal, "CancelBtn")->click();
  });
  // Cancel discards every change made in the window: the stored list is still Open and Approved.
  EXPECT_FALSE(form.EditRelease());
  EXPECT_EQ(storedField("Tracker", "2.0", "ProductList"), "Open\r\nApproved\r\n");
}

TEST_F(ReleaseFormTest, CopyListTakesThatListAndItsColoursFromTheChosenRelease) {
  signIn();
  // Alpha carries nature and status lists with colours. Beta, the release being edited, has its
  // own lists and no nature colours.
  addRelease("Alpha", "1.0",
             {{"NatureList", "Crash\r\nTypo\r\n"}, {"NatureColor", "9\r\n12\r\n"}, {"StatusList", "Open\r\n"},
              {"StatusColor", "4\r\n"}});
  addRelease("Beta", "1.0",
             {{"ProductList", "Pending\r\n"}, {"ProdStatus", "Pending"}, {"ProgStatusList", "Built\r\n"},
              {"StatusList", "New\r\n"}, {"StatusColor", "2\r\n"}, {"NatureList", "Bug\r\n"},
              {"SeverityList", "Low\r\n"}});
  ASSERT_TRUE(releaseTbl.findKey({"Beta", "1.0"}));
  WhenModalShown([&](QWidget &editor) {
    auto *pages = child<QTabWidget>(editor, "ListPages");
    // Copy List copies only the list on the page in view, here the defect nature page.
    pages->setCurrentIndex(int(ReleaseListPage::DefectNature));
    WhenModalShown([&](QWidget &chooserWindow) {
      EXPECT_EQ(chooserWindow.windowTitle(), "Copy List");
      EXPECT_EQ(child<QLabel>(chooserWindow, "PromptLbl")->text(),
                "Select a Product & Release to Copy From and Click OK.");
      auto *tree = child<QTreeWidget>(chooserWindow, "ProdTree");
      // Selects the Alpha 1.0 node in the chooser's tree, found by its key.
      tree->setCurrentItem(ReleaseToNode(*tree, "Alpha", "1.0"));
      child<QPushButton>(chooserWindow, "OKBtn")->click();
    });
    child<QPushButton>(editor, "CopyListBtn")->click();
    // The nature lines and colours 9 and 12 come from Alpha. Beta's status list, on another page,
    // stays New.
    EXPECT_EQ(child<QPlainTextEdit>(editor, "NatureList")->toPlainText(), "Crash\nTypo");
    EXPECT_EQ(form.shownListColors(), (QStringList{"9", "12"}));
    EXPECT_EQ(child<QPlainTextEdit>(editor, "StatusList")->toPlainText(), "New");

    // On the severity page, Set Colors opens the palette window. Pressing swatch 13 gives Beta's
    // single severity line colour 13.
    pages->setCurrentIndex(int(ReleaseListPage::DefectSeverity));
    WhenModalShown([](QWidget &colors) {
      EXPECT_EQ(colors.windowTitle(), "Set Defect Severity");
      TColorGrid &palette = *colors.findChild<TColorGrid *>("ColorGrid");
      // The press lands on the centre of swatch 13 in palette coordinates, with the global
      // position mapped from the same point.
      const QPointF at = palette.swatchRect(13).center();
      QMouseEvent press(QEvent::MouseButtonPress, at, palette.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(&palette, &press);
      colors.findChild<QPushButton *>("OKBtn")->click();
    });
    child<QPushButton>(editor, "SetColorsBtn")->click();
    child<QPushButton>(editor, "OKBtn")->click();
  });
  // OK saves the copied nature list and colours and the new severity colour, and keeps Beta's
  // status list and colour. It shows one notice that options were edited and reapplies views once.
  EXPECT_TRUE(form.EditRelease());
  EXPECT_EQ(storedField("Beta", "1.0", "NatureList"), "Crash\r\nTypo\r\n");
  EXPECT_EQ(storedField("Beta", "1.0", "NatureColor"), "9\r\n12\r\n");
  EXPECT_EQ(storedField("Beta", "1.0", "StatusList"), "New\r\n");
  EXPECT_EQ(storedField("Beta", "1.0", "StatusColor"), "2\r\n");
  EXPECT_EQ(storedField("Beta", "1.0", "SeverityColor"), "13\r\n");
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.texts().front().startsWith("You have edited the Status, Nature, or Severity options"));
  EXPECT_EQ(viewsApplied, 1);
}

}  // namespace
