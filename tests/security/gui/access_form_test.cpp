// The "User Access" window on a real data directory: an administrator's ticks, list and
// copy reach the stored users through it; the close guards keep it open; anyone else
// sees their own rights only, read-only.

#include "security/gui/access_form.h"

#include "data/engine.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The notice expected when an administrator closes the window.
const QString NextStart =
    QStringLiteral("Changes in User Access rights will become effective the next time you start Faultbook.");

// The tree's item reached by captions from the root down ("All Rights" itself is "").
QTreeWidgetItem *Item(QTreeWidget *tree, const QString &path) {
  // Starts from the single top-level node and goes down one level per caption in the path; a
  // missing caption records a failure and returns null.
  QTreeWidgetItem *item = tree->topLevelItem(0);
  for (const QString &caption : path.split('/', Qt::SkipEmptyParts)) {
    QTreeWidgetItem *found = nullptr;
    // The loop stops at the first match, so if captions repeat the earliest child wins.
    for (int i = 0; i < item->childCount() && !found; ++i)
      if (item->child(i)->text(0) == caption)
        found = item->child(i);
    if (!found) {
      ADD_FAILURE() << "no node " << path.toStdString();
      return nullptr;
    }
    item = found;
  }
  return item;
}

QStringList Texts(const QListWidget *list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row)
    texts << list->item(row)->text();
  return texts;
}

class AccessFormTest : public ::testing::Test {
protected:
  // One release of product Widgets, so the product list has an entry to tick.
  void SetUp() override {
    data.database()->execute("INSERT INTO Release (Product, Release) VALUES ('Widgets', '1.0')");
  }
  // Adds a user security row; Products is set only when it is given.
  void addUser(const QString &id, const QString &rights, bool allProducts, const QString &products = {}) {
    db::Table users(data.database(), "usersec.db");
    users.open();
    users.insert();
    users.setValue("UserID", id);
    users.setValue("Rights", rights);
    users.setValue("AllProducts", allProducts);
    if (!products.isEmpty())
      users.setValue("Products", products);
    users.post();
  }
  QString storedRights(const QString &id) const { return stored(id, "Rights").toString(); }
  // A fresh table on each call, so the value is what the form stored; an unknown user gives a null
  // QVariant.
  QVariant stored(const QString &id, const QString &field) const {
    db::Table users(data.database(), "usersec.db");
    users.open();
    return users.findKey({id}) ? users.value(field) : QVariant();
  }

  // Shows the form and lets pending events run before finding its widgets by object name; all four
  // must exist.
  void open(const QString &userId, bool administrator) {
    form = std::make_unique<TAccessForm>(data.database(), userId, administrator);
    form->show();
    QApplication::processEvents();
    users = form->findChild<QListWidget *>("UserList");
    tree = form->findChild<QTreeWidget *>("RightsTree");
    allProducts = form->findChild<QCheckBox *>("AllowAllChk");
    products = form->findChild<QListWidget *>("ProductList");
    ASSERT_TRUE(users && tree && allProducts && products);
  }
  QPushButton *button(const char *name) const { return form->findChild<QPushButton *>(name); }

  TempDataDirectory data;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  // Rights are strings of 128 characters, each 0 or 1, one character per right.
  const QString allRights = QString(128, u'1');
  const QString noRights = QString(128, u'0');
  std::unique_ptr<TAccessForm> form;
  QListWidget *users = nullptr;
  QTreeWidget *tree = nullptr;
  QCheckBox *allProducts = nullptr;
  QListWidget *products = nullptr;
};

TEST_F(AccessFormTest, AdministratorSetsAUsersRightsAndProducts) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  // An administrator sees every user, and the list starts on the signed-in one.
  open("admin", true);
  EXPECT_EQ(form->windowTitle(), "User Access");
  EXPECT_EQ(Texts(users), (QStringList{"admin", "bob"}));
  EXPECT_EQ(users->currentItem()->text(), "admin");
  EXPECT_EQ(Item(tree, "Defects/Fields/Information/Status")->checkState(0), Qt::Checked);
  // With All Products ticked the product list is hidden.
  EXPECT_TRUE(products->isHidden());

  // Picking the second row loads that user's rights into the tree.
  users->setCurrentRow(1);
  EXPECT_EQ(Item(tree, "Defects/Create")->checkState(0), Qt::Unchecked);
  Item(tree, "Defects")->setCheckState(0, Qt::Checked);  // a click on the group's check
  // Ticking the group ticks every node under it, down to the deepest field, and leaves the sibling
  // groups alone.
  EXPECT_EQ(Item(tree, "Defects/Fields/Verification/Notes")->checkState(0), Qt::Checked);
  EXPECT_EQ(Item(tree, "Releases")->checkState(0), Qt::Unchecked);
  // Unticking All Products shows the product list, holding the release's product.
  allProducts->click();
  EXPECT_FALSE(products->isHidden());
  EXPECT_EQ(Texts(products), QStringList{"Widgets"});
  products->item(0)->setCheckState(Qt::Checked);

  // Closing stores the edits and shows the restart notice once.
  button("CloseBtn")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ui.texts(), QStringList{NextStart});
  const QString bob = storedRights("bob");
  EXPECT_EQ(bob.mid(6, 4), "1111");  // create, modify, delete, move
  EXPECT_EQ(bob.at(54), u'1');       // verification notes
  EXPECT_EQ(bob.left(6), "000000");
  EXPECT_FALSE(stored("bob", "AllProducts").toBool());
  // The ticked products are stored as a list with CR LF after each one.
  EXPECT_EQ(stored("bob", "Products").toString(), "Widgets\r\n");
}

TEST_F(AccessFormTest, TheWindowStaysWhileNobodyWouldHoldTheSecurityRight) {
  addUser("admin", allRights, true);
  open("admin", true);
  // Unticking Security leaves no user with that right.
  Item(tree, "Security")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Item(tree, "")->checkState(0), Qt::Checked);  // the group keeps its own tick

  // The guard keeps the window open and says why, yet the stored rights already show position 56
  // as 0.
  button("CloseBtn")->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ui.texts(), QStringList{"There must be at least one user with User Access Information rights."});
  EXPECT_EQ(storedRights("admin").at(56), u'0');

  // Clears the recorded messages, so the next check sees only those after the reject.
  ui.clearRecord();
  Item(tree, "Security")->setCheckState(0, Qt::Checked);
  form->reject();  // Esc and the close box alike
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ui.texts(), QStringList{NextStart});
  // Ticking Security again restores position 56 in storage.
  EXPECT_EQ(storedRights("admin").at(56), u'1');
}

TEST_F(AccessFormTest, CopyOffersEveryOtherUser) {
  addUser("admin", allRights, true);
  // A user with only the first three rights, limited to one product.
  addUser("O'Brien", QString(128, u'0').replace(0, 3, "111"), false, "Widgets\r\n");
  addUser("zed", noRights, true);
  open("admin", true);
  users->setCurrentRow(2);  // zed

  // Registered before the click that opens the copy dialog; while that dialog is modal the handler
  // checks that it lists every user but the current one, picks the first and confirms.
  WhenModalShown([](QWidget &modal) {
    EXPECT_EQ(modal.windowTitle(), "Copy User Access Rights");
    auto *list = modal.findChild<QListWidget *>("UserList");
    ASSERT_TRUE(list);
    EXPECT_EQ(Texts(list), (QStringList{"O'Brien", "admin"}));
    list->setCurrentRow(0);
    modal.findChild<QPushButton *>("OKBtn")->click();
  });
  button("CopyBtn")->click();

  // The copy replaces the shown user's rights and products without moving the selection.
  EXPECT_EQ(users->currentItem()->text(), "zed");
  EXPECT_EQ(Item(tree, "Releases/Delete")->checkState(0), Qt::Checked);
  EXPECT_FALSE(allProducts->isChecked());
  EXPECT_EQ(products->item(0)->checkState(), Qt::Checked);
  button("CloseBtn")->click();
  // After closing, the stored rights and products equal those of the source user.
  EXPECT_EQ(storedRights("zed"), storedRights("O'Brien"));
  EXPECT_EQ(stored("zed", "Products").toString(), "Widgets\r\n");
}

TEST_F(AccessFormTest, WithoutTheSecurityRightOnlyOnesOwnRightsAreShownReadOnly) {
  addUser("admin", noRights, false);  // the close guards would refuse an administrator
  // This user holds only the right at position 6, which the tree shows as Defects/Create.
  addUser("bob", QString(128, u'0').replace(6, 1, "1"), true);
  open("bob", false);
  // A user who is not an administrator gets this warning when the window opens.
  EXPECT_EQ(ui.texts(), QStringList{"You do not have rights to add or change user security information."});

  EXPECT_EQ(Texts(users), QStringList{"bob"});
  QTreeWidgetItem *create = Item(tree, "Defects/Create");
  EXPECT_EQ(create->checkState(0), Qt::Checked);
  // The node shows the right but cannot be ticked.
  EXPECT_FALSE(create->flags() & Qt::ItemIsUserCheckable);
  for (const char *name : {"NewBtn", "DeleteBtn", "CopyBtn"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;
  EXPECT_FALSE(allProducts->isEnabled());

  ui.clearRecord();
  button("CloseBtn")->click();
  EXPECT_FALSE(form->isVisible());
  // Closing a read-only window shows no notice at all.
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

}  // namespace
