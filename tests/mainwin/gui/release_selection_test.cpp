// Changing the working release: ChangeRelease, the Releases panel's tree, the
// product/release selector, rows dropped onto a release and the recent releases of the
// View menu, on a real data directory with two products.

#include "main_form_fixture.h"

#include "mail/mail_session.h"

#include "app/registry.h"
#include "mainwin/recent_releases.h"
#include "structure/gui/release_tree.h"
#include "tests/support/gui/modal_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTreeWidget>

#include <set>

namespace {

// Records and closes every popup menu that opens while it lives.
class PopupWatch {
public:
  // Holds one entry per action of a menu, in menu order. texts and enabled are parallel lists.
  struct Shown {
    QStringList texts;  // separators as ""
    QList<bool> enabled;
  };

  PopupWatch() {
    // Polls every 10 ms for an active popup. A popup menu's exec() blocks its caller in a nested
    // loop where this timer still fires, so recording and closing the menu here lets that call
    // return with no action chosen.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu)
        return;
      Shown shown;
      for (QAction *action : menu->actions()) {
        shown.texts << action->text();
        shown.enabled << action->isEnabled();
      }
      menus.push_back(shown);
      menu->close();
    });
    timer_.start(10);
  }

  // Holds one Shown per popup, in the order the popups appeared.
  std::vector<Shown> menus;

private:
  QTimer timer_;
};

class ReleaseSelectionTest : public MainFormTest {
protected:
  // Alpha 1.0 (programs a.exe with a defect), Alpha 2.0, the hidden Alpha 3.0, and
  // Beta 1.0, named like Alpha's first release.
  void seedProducts() {
    execute({
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Alpha', '1.0', 'First', False)",
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Alpha', '2.0', 'Second', False)",
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Alpha', '3.0', 'Old', True)",
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Beta', '1.0', 'Other', False)",
        "INSERT INTO Program (Product, Release, Program, Description) VALUES ('Alpha', '1.0', 'a.exe', 'App')",
        "INSERT INTO Defect (Product, Release, Program, Defect, Summary) VALUES ('Alpha', '1.0', 'a.exe', 1, 'x')",
        "INSERT INTO Filters (Product, Release, \"Filter Name\") VALUES ('Alpha', '1.0', 'Mine')",
    });
  }

  // The station runs as `user`, with these rights, in this one product.
  void signInAs(const QString &user, const std::set<int> &rights, const QString &product) {
    // Builds a rights string of RightsLength '0' characters and sets a '1' at each 1-based
    // position. For example, rights {2, 5} set the characters at indexes 1 and 4.
    QString granted(RightsLength, '0');
    for (int position : rights)
      granted[position - 1] = '1';
    // The all-rights administrator row is inserted alongside the limited user.
    execute({"INSERT INTO UserSec (UserID, AllProducts, Products, Rights) VALUES ('Faultbook Admin', True, '', '" +
                 QString(RightsLength, '1') + "')",
             "INSERT INTO UserSec (UserID, AllProducts, Products, Rights) VALUES ('" + user + "', False, '" + product +
                 "', '" + granted + "')"});
    // The User ID setting makes the station start as that user.
    OpenProductKey(QString::fromLatin1(regkey::Settings), true)->writeString("User ID", user);
  }

  // Writes the last product and release so that start() opens there, then checks that the release
  // actually took.
  TMainForm &startOn(const QString &product, const QString &release) {
    std::optional<RegistryKey> display = OpenProductKey(QString::fromLatin1(regkey::Display), true);
    display->writeString("Last Product", product);
    display->writeString("Last Release", release);
    TMainForm &f = start();
    EXPECT_FALSE(StartupFailed()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(CurRelease(), release);
    return f;
  }

  // Searches the top-level nodes by their column 0 text and returns null when no product matches.
  static QTreeWidgetItem *productNode(QTreeWidget *tree, const QString &product) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(0) == product)
        return tree->topLevelItem(i);
    return nullptr;
  }

  // A click of the user on a node in view.
  static void click(QTreeWidget *tree, QTreeWidgetItem *node) {
    // Clicks the centre of the node's visible rectangle on the viewport, where item views take
    // mouse input, then processes events so queued reactions run. A collapsed node has no usable
    // rectangle, hence the expandAll calls before clicks on release nodes.
    const QPointF at = tree->visualItemRect(node).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(tree->viewport(), &event);
    }
    QApplication::processEvents();
  }

  QStringList recentItems() const {
    QStringList shown;
    // Lists only the visible recent-release slots, in slot order, so empty hidden slots are
    // skipped.
    for (int slot = 0; slot < MRUSlotCount; ++slot)
      if (QAction *action = item("MRURel" + QString::number(slot)); action->isVisible())
        shown << action->text();
    return shown;
  }

  QString releaseLabel() const { return form->findChild<QLabel *>("ReleaseDescLbl")->text(); }
};

// The selector, its tree and its buttons, for a driver acting on it.
struct Selector {
  explicit Selector(QWidget &modal) : form(modal) {}
  // Each accessor looks its child up by name on every call. The reference to the modal keeps a
  // Selector valid only while that modal lives.
  QTreeWidget *tree() const { return form.findChild<QTreeWidget *>("ProdTree"); }
  QAbstractButton *button(const char *name) const { return form.findChild<QAbstractButton *>(name); }
  bool enabled(const char *name) const { return button(name)->isEnabled(); }
  QAction *popupItem(const char *name) const { return form.findChild<QAction *>(name); }
  QCheckBox *showHidden() const { return form.findChild<QCheckBox *>("ShowHiddenChk"); }
  void key(const QString &text) const {
    // Key_unknown with text makes the tree see a typed character rather than a navigation key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(tree(), &press);
  }
  QWidget &form;
};

TEST_F(ReleaseSelectionTest, ChangeReleaseResetsTheViewOnlyForAnotherRelease) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  f.ApplyFilter("Mine");
  f.DetailBtnClick();
  ASSERT_EQ(f.mode(), MainViewMode::Defects);

  // The same pair: the view and the defect list stay.
  EXPECT_TRUE(f.ChangeRelease("Alpha", "1.0", "Alpha", "1.0"));
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(f.statusPanelText(2), "Mine");

  // Another pair: the program view, no view, the tree on the new release.
  EXPECT_TRUE(f.ChangeRelease("Beta", "1.0", "Alpha", "1.0"));
  EXPECT_EQ(CurProduct(), "Beta");
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  EXPECT_EQ(releaseLabel(), "Beta 1.0 - Other");
  // The release tree's current node moves to Beta 1.0 along with the context.
  EXPECT_EQ(f.releaseTree()->currentItem(), ReleaseToNode(*f.releaseTree(), "Beta", "1.0"));

  // A release that is not there: no, and nothing moves.
  f.ApplyFilter({});
  // A missing release returns false.
  EXPECT_FALSE(f.ChangeRelease("Alpha", "9.9", "Beta", "1.0"));
  EXPECT_EQ(CurProduct(), "Beta");
  EXPECT_EQ(CurRelease(), "1.0");
  EXPECT_EQ(releaseLabel(), "Beta 1.0 - Other");
}

TEST_F(ReleaseSelectionTest, TheReleasesPanelChangesTheContext) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  QTreeWidget *tree = f.releaseTree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // Alpha has three releases, one of them hidden, so two children are shown.
  EXPECT_EQ(productNode(tree, "Alpha")->childCount(), 2);  // never the hidden release
  EXPECT_EQ(tree->currentItem(), ReleaseToNode(*tree, "Alpha", "1.0"));
  f.DetailBtnClick();
  ui.clearRecord();

  // A product: the program view, the release stays.
  click(tree, productNode(tree, "Beta"));
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_EQ(CurProduct(), "Alpha");

  // Beta's "1.0" is Beta's, though Alpha has a "1.0" too.
  tree->expandAll();
  // expandAll above gives Beta's release node a visible rectangle to click.
  click(tree, ReleaseToNode(*tree, "Beta", "1.0"));
  EXPECT_EQ(CurProduct(), "Beta");
  EXPECT_EQ(CurRelease(), "1.0");

  // A release another station deleted: told so, and the tree is read again.
  execute({"DELETE FROM Release WHERE Product = 'Alpha' AND Release = '2.0'"});
  // Clicking the stale node rereads the tree, and the selection returns to the working release.
  click(tree, ReleaseToNode(*tree, "Alpha", "2.0"));
  EXPECT_TRUE(ui.shown(MessageKind::Error, "The selected Release no longer exists."));
  EXPECT_EQ(CurProduct(), "Beta");
  EXPECT_EQ(ReleaseToNode(*tree, "Alpha", "2.0"), nullptr);
  EXPECT_EQ(tree->currentItem(), ReleaseToNode(*tree, "Beta", "1.0"));
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{tree->currentItem()});

  // Refresh shows what other stations added; a hidden panel holds nothing.
  execute({"INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Gamma', '1.0', 'New', False)"});
  EXPECT_EQ(productNode(tree, "Gamma"), nullptr);
  // PopRefreshItem rereads the tree, bringing in Gamma.
  trigger("PopRefreshItem");
  EXPECT_NE(ReleaseToNode(*tree, "Gamma", "1.0"), nullptr);
  f.ShowReleasesPanel(false);
  // Hiding the panel empties its tree. Showing it again fills it with all three products.
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  f.ShowReleasesPanel(true);
  EXPECT_EQ(tree->topLevelItemCount(), 3);
  // The deleted-release error must be the only message in this test.
  EXPECT_EQ(ui.messages().size(), 1u) << ui.texts().join('\n').toStdString();
}

TEST_F(ReleaseSelectionTest, AProductTheUserMayNotOpenStaysClosedEverywhere) {
  seedProducts();
  // guest may open only Alpha and holds just the two program rights.
  signInAs("guest", {Right::ProgramMove, Right::ProgramCreate}, "Alpha");
  // A recent entry pointing at Beta is stored before the start.
  PutMRURelease(0, "Beta", "1.0", "Beta 1.0 - Other");
  TMainForm &f = startOn("Alpha", "1.0");
  QTreeWidget *tree = f.releaseTree();
  QTreeWidgetItem *alpha = ReleaseToNode(*tree, "Alpha", "1.0");
  ASSERT_EQ(tree->currentItem(), alpha);
  const QString warning = "You do not have access rights to the product \"Beta\".";

  // Neither a click nor a key takes the selection there.
  tree->expandAll();
  // There are three ways to move the selection: clicking Beta's product node, clicking its
  // release, and End, which moves to the last visible node and is expected to land in Beta.
  const std::function<void()> moves[] = {
      [&] { click(tree, productNode(tree, "Beta")); },
      [&] { click(tree, ReleaseToNode(*tree, "Beta", "1.0")); },
      [&] {
        tree->setFocus();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(tree, &end);
      },
  };
  for (const std::function<void()> &move : moves) {
    ui.clearRecord();
    move();
    // Each move must give exactly the one warning and leave both the current and selected node on
    // Alpha 1.0.
    EXPECT_EQ(ui.texts(), QStringList{warning});
    EXPECT_EQ(tree->currentItem(), alpha);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{alpha});
    EXPECT_EQ(CurProduct(), "Alpha");
  }

  // A recent release in it, chosen when the user still had the right.
  ASSERT_EQ(recentItems(), QStringList{"Beta 1.0 - Other"});
  ui.clearRecord();
  item("MRURel0")->trigger();
  EXPECT_TRUE(ui.shown(MessageKind::Warning, warning));
  EXPECT_EQ(CurProduct(), "Alpha");

  // Rows dropped on it: nothing to choose.
  ui.clearRecord();
  // The watch is made before the drop so any menu would be caught. Here none may open.
  PopupWatch popups;
  QTreeWidgetItem *beta = ReleaseToNode(*tree, "Beta", "1.0");
  tree->expandAll();
  const QPoint at = tree->visualItemRect(beta).center();
  // The drag is accepted over a release of the barred product; the refusal comes only at the drop.
  ASSERT_TRUE(f.ReleaseTreeDragOver(f.programGrid(), at));
  f.ReleaseTreeDragDrop(at);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "You do not have permission to modify the selected product."));
  EXPECT_TRUE(popups.menus.empty());
  EXPECT_EQ(tree->currentItem(), alpha);
  EXPECT_EQ(CurProduct(), "Alpha");
}

TEST_F(ReleaseSelectionTest, RowsDroppedOnAReleaseOfferTheMoveAndCopyMenu) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  ui.clearRecord();
  QTreeWidget *tree = f.releaseTree();
  QTreeWidgetItem *alpha = ReleaseToNode(*tree, "Alpha", "1.0");
  QTreeWidgetItem *beta = productNode(tree, "Beta");
  ASSERT_FALSE(beta->isExpanded());

  // Only the two grids' rows are taken, and only over a release; a product opens
  // under the pointer.
  EXPECT_FALSE(f.ReleaseTreeDragOver(f.programGrid(), tree->visualItemRect(beta).center()));
  EXPECT_TRUE(beta->isExpanded());
  const QPoint at = tree->visualItemRect(beta->child(0)).center();
  // Rows from the program box and drags with no source are refused.
  EXPECT_FALSE(f.ReleaseTreeDragOver(f.programList(), at));
  EXPECT_FALSE(f.ReleaseTreeDragOver(nullptr, at));
  EXPECT_EQ(tree->currentItem(), alpha);
  EXPECT_TRUE(f.ReleaseTreeDragOver(f.defectGrid(), at));
  ASSERT_TRUE(f.ReleaseTreeDragOver(f.programGrid(), at));
  // An accepted drag marks its target release as the tree's current node.
  EXPECT_EQ(tree->currentItem(), beta->child(0));  // marked as the target

  PopupWatch popups;
  f.ReleaseTreeDragDrop(at);
  ASSERT_EQ(popups.menus.size(), 1u);
  // The empty string is the menu's separator.
  EXPECT_EQ(popups.menus[0].texts, (QStringList{"&Move Item", "&Copy Item", "", "C&ancel"}));
  EXPECT_EQ(popups.menus[0].enabled, (QList<bool>{true, true, true, true}));
  // The tree is back on the working release, which did not change.
  EXPECT_EQ(tree->currentItem(), alpha);
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(ReleaseSelectionTest, SelectorButtonsFollowTheNodeAndTheProductAccess) {
  seedProducts();
  // guest holds only the three release rights, and only in Alpha.
  signInAs("guest", {Right::ReleaseCreate, Right::ReleaseModify, Right::ReleaseDelete}, "Alpha");
  startOn("Alpha", "1.0");
  ui.clearRecord();
  bool driven = false;
  WhenModalShown([&](QWidget &modal) {
    driven = true;
    Selector s(modal);
    EXPECT_EQ(modal.windowTitle(), "Select Product / Release");
    QTreeWidget *tree = s.tree();
    // Collapsed, but for the working release's product.
    EXPECT_TRUE(productNode(tree, "Alpha")->isExpanded());
    EXPECT_FALSE(productNode(tree, "Beta")->isExpanded());
    EXPECT_EQ(tree->currentItem(), ReleaseToNode(*tree, "Alpha", "1.0"));
    EXPECT_TRUE(s.enabled("SelectBtn"));
    EXPECT_TRUE(s.popupItem("SelectItem")->isEnabled());
    EXPECT_TRUE(s.enabled("NewBtn"));
    EXPECT_TRUE(s.enabled("EditBtn"));
    EXPECT_TRUE(s.popupItem("EditItem")->isEnabled());
    EXPECT_TRUE(s.enabled("ReqdBtn"));
    EXPECT_TRUE(s.popupItem("ReqdItem")->isEnabled());
    EXPECT_TRUE(s.enabled("DeleteBtn"));
    EXPECT_TRUE(s.enabled("CopyBtn"));
    // The release's notification rules want mail on.
    EXPECT_FALSE(s.enabled("NotifyBtn"));
    SetMAPIEnabled(true);
    tree->setCurrentItem(productNode(tree, "Alpha"));
    tree->setCurrentItem(ReleaseToNode(*tree, "Alpha", "1.0"));
    EXPECT_TRUE(s.enabled("NotifyBtn"));
    QString rulesCaption;
    WhenModalShown([&](QWidget &rules) {
      rulesCaption = rules.windowTitle();
      rules.findChild<QPushButton *>("CloseBtn")->click();
    });
    s.button("NotifyBtn")->click();
    // Mail is switched off again once the rules window has closed.
    SetMAPIEnabled(false);
    EXPECT_EQ(rulesCaption, "Set Notification");
    EXPECT_EQ(tree->currentItem(), ReleaseToNode(*tree, "Alpha", "1.0"));

    // On a product node there is nothing to select.
    tree->setCurrentItem(productNode(tree, "Alpha"));
    EXPECT_FALSE(s.enabled("SelectBtn"));
    EXPECT_FALSE(s.popupItem("SelectItem")->isEnabled());
    // Every release action and Select are disabled on Beta, which guest's product list lacks.
    tree->setCurrentItem(ReleaseToNode(*tree, "Beta", "1.0"));
    for (const char *name : {"SelectBtn", "NewBtn", "EditBtn", "DeleteBtn", "ReqdBtn", "CopyBtn"})
      EXPECT_FALSE(s.enabled(name)) << name;
    // Neither a double-click nor a key selects what the button may not.
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    s.key("b");
    EXPECT_TRUE(modal.isVisible());
    s.button("CancelBtn")->click();
  });
  trigger("SelectBtn");
  EXPECT_TRUE(driven);
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(CurRelease(), "1.0");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(ReleaseSelectionTest, HiddenReleasesShowOnlyWithTheBoxAndAHiddenContextStays) {
  seedProducts();
  // Starting on the hidden 3.0 shows it in the label, yet the release tree has no node for it.
  TMainForm &f = startOn("Alpha", "3.0");  // hidden
  EXPECT_EQ(releaseLabel(), "Alpha 3.0 - Old");
  EXPECT_EQ(ReleaseToNode(*f.releaseTree(), "Alpha", "3.0"), nullptr);

  WhenModalShown([&](QWidget &modal) {
    Selector s(modal);
    EXPECT_FALSE(s.showHidden()->isChecked());
    EXPECT_EQ(ReleaseToNode(*s.tree(), "Alpha", "3.0"), nullptr);
    // Ticking the box adds hidden releases, and the current node moves to the working release.
    s.showHidden()->click();
    EXPECT_EQ(s.tree()->currentItem(), ReleaseToNode(*s.tree(), "Alpha", "3.0"));
    s.button("CancelBtn")->click();
  });
  f.SelectBtnClick();
  // The box's state is saved even though the selector was cancelled.
  EXPECT_EQ(ReadSetting(reg::ReleaseSelectorShowHidden), true);
  EXPECT_EQ(CurRelease(), "3.0");

  // The box comes back ticked; without it the hidden release is gone, yet stays the context.
  WhenModalShown([&](QWidget &modal) {
    Selector s(modal);
    EXPECT_TRUE(s.showHidden()->isChecked());
    EXPECT_NE(ReleaseToNode(*s.tree(), "Alpha", "3.0"), nullptr);
    s.showHidden()->click();
    EXPECT_EQ(ReleaseToNode(*s.tree(), "Alpha", "3.0"), nullptr);
    s.button("CancelBtn")->click();
  });
  f.SelectBtnClick();
  EXPECT_EQ(ReadSetting(reg::ReleaseSelectorShowHidden), false);
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(CurRelease(), "3.0");
}

TEST_F(ReleaseSelectionTest, SelectedReleasesBecomeRecentReleasesOfTheViewMenu) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  EXPECT_FALSE(item("MRUSep")->isVisible());
  f.ApplyFilter("Mine");
  f.DetailBtnClick();

  // Selecting the release already current still starts over: program view, no view.
  WhenModalShown([](QWidget &modal) { Selector(modal).button("SelectBtn")->click(); });
  trigger("SelectBtn");
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  // Slot 0 holds the product, the release and the label text shown in the menu.
  EXPECT_EQ(GetMRURelease(0), (RecentRelease{"Alpha", "1.0", "Alpha 1.0 - First"}));
  EXPECT_TRUE(item("MRUSep")->isVisible());
  EXPECT_EQ(recentItems(), QStringList{"Alpha 1.0 - First"});

  // A character key: on a product it opens or closes it, on a release it selects.
  WhenModalShown([](QWidget &modal) {
    Selector s(modal);
    QTreeWidgetItem *beta = productNode(s.tree(), "Beta");
    s.tree()->setCurrentItem(beta);
    // On a product, "x" toggles expansion. On a release it selects and closes the selector, so no
    // cancel follows.
    s.key("x");
    EXPECT_TRUE(beta->isExpanded());
    s.tree()->setCurrentItem(beta->child(0));
    s.key("x");
  });
  trigger("SelectBtn");
  EXPECT_EQ(CurProduct(), "Beta");
  EXPECT_EQ(f.releaseTree()->currentItem(), ReleaseToNode(*f.releaseTree(), "Beta", "1.0"));
  EXPECT_EQ(recentItems(), (QStringList{"Beta 1.0 - Other", "Alpha 1.0 - First"}));

  // A recent item changes to its release and moves it to the top.
  item("MRURel1")->trigger();
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(recentItems(), (QStringList{"Alpha 1.0 - First", "Beta 1.0 - Other"}));

  // One deleted meanwhile: nothing happens, and nothing is said.
  execute({"DELETE FROM Release WHERE Product = 'Beta'"});
  ui.clearRecord();
  // MRURel1 now points at the deleted Beta release. The context, the list and the messages all
  // stay unchanged.
  item("MRURel1")->trigger();
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(recentItems(), (QStringList{"Alpha 1.0 - First", "Beta 1.0 - Other"}));
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();

  trigger("ClearMRUItem");
  EXPECT_TRUE(recentItems().isEmpty());
  EXPECT_FALSE(item("MRUSep")->isVisible());
  // After clearing, slot 0 is empty.
  EXPECT_FALSE(GetMRURelease(0));

  // The menu is built from the registry at start.
  PushMRURelease("Alpha", "2.0", "Alpha 2.0 - Second");
  closeForm();
  startOn("Alpha", "1.0");
  EXPECT_EQ(recentItems(), QStringList{"Alpha 2.0 - Second"});
}

TEST_F(ReleaseSelectionTest, SelectingAReleaseAnotherStationDeletedKeepsTheSelectorOpen) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  ui.clearRecord();
  WhenModalShown([&](QWidget &modal) {
    Selector s(modal);
    s.tree()->setCurrentItem(ReleaseToNode(*s.tree(), "Alpha", "2.0"));
    execute({"DELETE FROM Release WHERE Product = 'Alpha' AND Release = '2.0'"});
    s.button("SelectBtn")->click();
    EXPECT_TRUE(ui.shown(MessageKind::Error, "The selected Release no longer exists."));
    EXPECT_TRUE(modal.isVisible());
    EXPECT_EQ(ReleaseToNode(*s.tree(), "Alpha", "2.0"), nullptr);
    EXPECT_EQ(s.tree()->currentItem(), ReleaseToNode(*s.tree(), "Alpha", "1.0"));
    s.button("CancelBtn")->click();
  });
  f.SelectBtnClick();
  EXPECT_EQ(CurRelease(), "1.0");
  EXPECT_FALSE(GetMRURelease(0));
}

TEST_F(ReleaseSelectionTest, NoReleaseAtAllAsksBeforeLeavingTheProgram) {
  // A new installation: the selector offers nothing to select.
  answerSelector = [this](TSelectForm &selector) {
    Selector s(selector);
    EXPECT_EQ(s.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(s.enabled("SelectBtn"));
    ui.queueAnswer(AskNo);
    s.button("CancelBtn")->click();
    EXPECT_TRUE(selector.isVisible());  // No: the selector stays
    ui.queueAnswer(AskYes);
    selector.close();
  };
  start();
  const QString question =
      "There are no products or releases to choose from.  Are you sure you want to exit Faultbook?";
  int asked = 0;
  for (const ShownMessage &message : ui.messages())
    asked += message.text == question && message.kind == MessageKind::Error && message.buttons == (AskYes | AskNo);
  EXPECT_EQ(asked, 2) << ui.texts().join('\n').toStdString();
  EXPECT_TRUE(StartupFailed());
}

TEST_F(ReleaseSelectionTest, LeavingTheSelectorWithNoReleaseLeftLeavesTheProgram) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  ui.clearRecord();
  WhenModalShown([&](QWidget &modal) {
    // The releases are deleted while the modal is open, so Cancel finds none left.
    execute({"DELETE FROM Release"});  // another station deletes them all
    ui.queueAnswer(AskYes);
    Selector(modal).button("CancelBtn")->click();
  });
  trigger("SelectBtn");
  EXPECT_TRUE(ui.shown(MessageKind::Error, "There are no products or releases to choose from.  Are you sure you "
                                           "want to exit Faultbook?"));
  // Answering Yes ends the program, and the form is no longer visible.
  EXPECT_FALSE(f.isVisible());
}

TEST_F(ReleaseSelectionTest, ANewInstallationMakesItsFirstReleaseInTheSelector) {
  answerSelector = [this](TSelectForm &selector) {
    Selector s(selector);
    ASSERT_TRUE(s.enabled("NewBtn"));
    WhenModalShown([this](QWidget &editor) {
      EXPECT_EQ(editor.windowTitle(), "Edit Product / Release");
      editor.findChild<QComboBox *>("ProductBox")->setEditText("Widgets");
      editor.findChild<QLineEdit *>("ReleaseEdit")->setText("1.0");
      editor.findChild<QLineEdit *>("DescriptionEdit")->setText("First release");
      auto *ok = editor.findChild<QPushButton *>("OKBtn");
      // The second OK is expected to succeed with the status offered after the first.
      ok->click();  // no status chosen yet: the first one is offered
      EXPECT_TRUE(ui.shown(MessageKind::Warning, "The current Release Status is no longer valid.  Please select "
                                                 "another status."));
      ok->click();
      // An editor left open would block the rest of the test, so it records a failure and cancels
      // the editor.
      if (editor.isVisible()) {
        ADD_FAILURE() << ui.texts().join('\n').toStdString();
        editor.findChild<QPushButton *>("CancelBtn")->click();
      }
    });
    s.button("NewBtn")->click();
    QTreeWidgetItem *created = s.tree()->currentItem();
    ASSERT_NE(created, nullptr);
    // A release node shows the release, five spaces, then the description in brackets.
    EXPECT_EQ(created->text(0), "1.0     [First release]");
    EXPECT_EQ(created->parent()->text(0), "Widgets");
    ASSERT_TRUE(s.enabled("SelectBtn"));
    s.button("SelectBtn")->click();
  };
  TMainForm &f = start();
  EXPECT_FALSE(StartupFailed()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(CurProduct(), "Widgets");
  EXPECT_EQ(CurRelease(), "1.0");
  EXPECT_EQ(releaseLabel(), "Widgets 1.0 - First release");
  EXPECT_EQ(f.releaseTree()->currentItem(), ReleaseToNode(*f.releaseTree(), "Widgets", "1.0"));
  EXPECT_EQ(recentItems(), QStringList({"Widgets 1.0 - First release"}));
}

TEST_F(ReleaseSelectionTest, EditingAnotherReleaseInTheSelectorKeepsTheContext) {
  seedProducts();
  // Beta's release gets full status lists so the editor accepts it on OK.
  execute({"UPDATE Release SET ProdStatus = 'Open', ProductList = 'Open', ProgStatusList = 'Built', "
           "StatusList = 'New', NatureList = 'Bug', SeverityList = 'Low' WHERE Product = 'Beta'"});
  TMainForm &f = startOn("Alpha", "1.0");
  ui.clearRecord();
  WhenModalShown([&](QWidget &modal) {
    Selector s(modal);
    s.tree()->setCurrentItem(ReleaseToNode(*s.tree(), "Beta", "1.0"));
    ASSERT_TRUE(s.enabled("EditBtn"));
    WhenModalShown([](QWidget &editor) {
      editor.findChild<QLineEdit *>("DescriptionEdit")->setText("Renamed");
      editor.findChild<QPushButton *>("OKBtn")->click();
      if (editor.isVisible()) {
        ADD_FAILURE() << "the editor refused the release";
        editor.findChild<QPushButton *>("CancelBtn")->click();
      }
    });
    s.button("EditBtn")->click();
    EXPECT_EQ(s.tree()->currentItem()->text(0), "1.0     [Renamed]");
    EXPECT_EQ(CurProduct(), "Alpha");  // the editor moved the release table; the context is back
    s.button("CancelBtn")->click();
  });
  trigger("SelectBtn");
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(CurRelease(), "1.0");
  EXPECT_EQ(ReleaseToNode(*f.releaseTree(), "Beta", "1.0")->text(0), "1.0     [Renamed]");
}

// Deleting another release keeps the context; deleting the working one moves it to
// the first release left. Its views stay for a release of the same name.
TEST_F(ReleaseSelectionTest, TheSelectorDeletesAReleaseWithItsProgramsAndDefects) {
  seedProducts();
  TMainForm &f = startOn("Alpha", "1.0");
  ui.clearRecord();
  // Runs a scalar query on the form's database and returns column 0 of the result.
  auto count = [&](const QString &sql) {
    db::Query query(f.dataSets().database, sql);
    query.open();
    return query.value(0).toLongLong();
  };
  WhenModalShown([&](QWidget &modal) {
    Selector s(modal);
    s.tree()->setCurrentItem(ReleaseToNode(*s.tree(), "Alpha", "2.0"));
    // No keeps the release and Yes deletes it, which is why the same question appears twice below.
    ui.queueAnswer(AskNo);
    s.button("DeleteBtn")->click();
    EXPECT_NE(ReleaseToNode(*s.tree(), "Alpha", "2.0"), nullptr);
    ui.queueAnswer(AskYes);
    s.button("DeleteBtn")->click();
    EXPECT_EQ(ReleaseToNode(*s.tree(), "Alpha", "2.0"), nullptr);
    // Deleting a release other than the working one leaves the context on 1.0.
    EXPECT_EQ(CurRelease(), "1.0");

    s.tree()->setCurrentItem(ReleaseToNode(*s.tree(), "Alpha", "1.0"));
    ui.queueAnswer(AskYes);
    s.button("DeleteBtn")->click();
    EXPECT_EQ(ReleaseToNode(*s.tree(), "Alpha", "1.0"), nullptr);
    // The working release moves to Alpha 3.0, the only Alpha release left, and the tree shows it
    // as current even though it is hidden.
    EXPECT_EQ(s.tree()->currentItem(), ReleaseToNode(*s.tree(), "Alpha", "3.0"));
    s.button("CancelBtn")->click();
  });
  trigger("SelectBtn");
  // The texts arrive in order: the question for 2.0 twice, the question for 1.0, then the notice
  // about the working release.
  EXPECT_EQ(ui.texts(), QStringList({
                            "Are you sure you want to delete Product \"Alpha\", Release \"2.0\" and all associated "
                            "programs and defects?",
                            "Are you sure you want to delete Product \"Alpha\", Release \"2.0\" and all associated "
                            "programs and defects?",
                            "Are you sure you want to delete Product \"Alpha\", Release \"1.0\" and all associated "
                            "programs and defects?",
                            "You have deleted the release you were working in.  Another release will be selected.",
                        }));
  EXPECT_EQ(CurProduct(), "Alpha");
  EXPECT_EQ(CurRelease(), "3.0");
  EXPECT_EQ(ReleaseToNode(*f.releaseTree(), "Alpha", "1.0"), nullptr);
  EXPECT_EQ(count("Select Count(*) from Defect"), 0);
  EXPECT_EQ(count("Select Count(*) from Program"), 0);
  // Filters still holds its one row, Mine, although the release it was made for was deleted.
  EXPECT_EQ(count("Select Count(*) from Filters"), 1);
}

}  // namespace
