// The product/release chooser as a user meets it: the tree, OK only on a release, the
// keys, a release that vanished meanwhile, and its own "Show Hidden Releases" setting.

#include "structure/gui/copy_rel_form.h"
#include "structure/gui/release_tree.h"
#include "tests/structure/release_fixture.h"
#include "tests/support/gui/modal_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Qt key codes for letters are the capitals, so the key is upper case while the event text keeps
// the typed character. The event is sent directly, without the event loop.
void pressCharacter(QWidget *target, char character) {
  QKeyEvent press(QEvent::KeyPress, QChar(character).toUpper().unicode(), Qt::NoModifier, QString(QChar(character)));
  QApplication::sendEvent(target, &press);
}

class CopyRelFormTest : public ReleaseFixture {
protected:
  TCopyRelForm chooser{database};
};

TEST_F(CopyRelFormTest, ChoosesOnlyAReleaseThatStillExists) {
  addRelease("Alpha", "1.0");
  addRelease("Alpha", "2.0");
  addRelease("Beta", "1.0");
  // The handler runs while the chooser's window is shown, so it is set before ChooseRelease opens
  // it.
  WhenModalShown([&](QWidget &modal) {
    auto *tree = modal.findChild<QTreeWidget *>("ProdTree");
    auto *ok = modal.findChild<QPushButton *>("OKBtn");
    EXPECT_EQ(modal.windowTitle(), "Copy All Lists");
    // The prompt was given as "Pick one && go."; a doubled ampersand shows as one in a Qt label.
    EXPECT_EQ(modal.findChild<QLabel *>("PromptLbl")->text(), "Pick one & go.");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    // OK starts disabled, before any release is current.
    EXPECT_FALSE(ok->isEnabled());

    // A character key opens and closes a product.
    QTreeWidgetItem *alpha = tree->topLevelItem(0);
    tree->setCurrentItem(alpha);
    pressCharacter(tree, 'x');
    EXPECT_TRUE(alpha->isExpanded());
    pressCharacter(tree, 'x');
    EXPECT_FALSE(alpha->isExpanded());
    // Toggling a product does not choose anything or close the window.
    EXPECT_TRUE(modal.isVisible());

    tree->setCurrentItem(ReleaseToNode(*tree, "Alpha", "2.0"));
    EXPECT_TRUE(ok->isEnabled());
    // Removing the current release behind the window's back makes OK find it gone. The error keeps
    // the window open and drops that node, while Alpha 1.0 stays.
    database->execute("DELETE FROM Release WHERE Release = '2.0'");  // another station's doing
    ok->click();
    EXPECT_EQ(ui.texts(), QStringList{"The selected Release no longer exists."});
    EXPECT_EQ(ui.messages().front().kind, MessageKind::Error);
    EXPECT_TRUE(modal.isVisible());
    EXPECT_EQ(ReleaseToNode(*tree, "Alpha", "2.0"), nullptr);
    ASSERT_NE(ReleaseToNode(*tree, "Alpha", "1.0"), nullptr);

    tree->setCurrentItem(ReleaseToNode(*tree, "Beta", "1.0"));
    // A character key on a release chooses it as OK does, which ends the modal call below with
    // true.
    pressCharacter(tree, 'q');  // on a release: chosen
  });
  EXPECT_TRUE(chooser.ChooseRelease("Copy All Lists", "Pick one && go."));
  EXPECT_EQ(chooser.chosenProduct(), "Beta");
  EXPECT_EQ(chooser.chosenRelease(), "1.0");
}

TEST_F(CopyRelFormTest, ShowHiddenReleasesIsRememberedUnderItsOwnName) {
  addRelease("Alpha", "0.9");
  addRelease("Alpha", "1.0");
  database->execute("UPDATE Release SET Hidden = True WHERE Release = '0.9'");
  // Only the release selector's setting is turned on; the chooser must not read it.
  WriteSetting(reg::ReleaseSelectorShowHidden, true);  // the selector's, not the chooser's

  WhenModalShown([&](QWidget &modal) {
    auto *tree = modal.findChild<QTreeWidget *>("ProdTree");
    auto *showHidden = modal.findChild<QCheckBox *>("ShowHiddenChk");
    EXPECT_EQ(modal.windowTitle(), "Copy List");
    EXPECT_EQ(modal.findChild<QLabel *>("PromptLbl")->text(), "Select a Product & Release to copy from and click OK.");
    EXPECT_FALSE(showHidden->isChecked());
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    showHidden->click();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    // After the toggle, the product node is current, so OK stays unavailable.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    modal.findChild<QPushButton *>("CancelBtn")->click();
  });
  EXPECT_FALSE(chooser.ChooseRelease());
  // The chooser's own setting is stored even though the window was cancelled.
  EXPECT_TRUE(ReadSetting(reg::CopySelectorShowHidden));

  WriteSetting(reg::ReleaseSelectorShowHidden, false);
  WhenModalShown([&](QWidget &modal) {
    EXPECT_TRUE(modal.findChild<QCheckBox *>("ShowHiddenChk")->isChecked());
    EXPECT_EQ(modal.findChild<QTreeWidget *>("ProdTree")->topLevelItem(0)->childCount(), 2);
    modal.close();
  });
  EXPECT_FALSE(chooser.ChooseRelease());
  // Clearing the selector's setting did not change the chooser, and the chooser did not write the
  // selector's setting back.
  EXPECT_FALSE(ReadSetting(reg::ReleaseSelectorShowHidden));
}

}  // namespace
