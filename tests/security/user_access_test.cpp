// The user access rules without a window: the rights tree and its propagation, the close
// guards, and adding, deleting, copying and changing users on a real data directory, with
// second processes standing for running programs and other administrators.

#include "security/user_access.h"

#include "data/engine.h"
#include "security/user_rights.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

// These texts are compared exactly with what UserAccessEdit shows and what UserAccessCloseRefusal
// returns.
const QString NoSecurityHolder = QStringLiteral("There must be at least one user with User Access Information rights.");
const QString NoProductReached = QStringLiteral("There must be at least one user with access to at least one product.");
const QString NextStart =
    QStringLiteral("Changes in User Access rights will become effective the next time you start Faultbook.");
const QString UserWorking = QStringLiteral(
    "This user is currently using Faultbook.  Users who are currently using Faultbook cannot be deleted.");

// The positions the tree has no entry for.
const std::set<int> Unused = {16, 17, 24, 30, 31, 45, 46, 52, 53};

// The node reached by captions from the root down, "Defects/Fields/Information/Status";
// -1 when there is none.
int Node(const QString &path) {
  // Starts at node 0 and takes, for each caption, the first child of the current node with that
  // caption. "Security" is therefore looked up among the root's children.
  const QList<RightsNode> &nodes = RightsTreeNodes();
  int parent = 0;
  for (const QString &caption : path.split(QLatin1Char('/'))) {
    int found = -1;
    for (int node = 0; node < nodes.size() && found < 0; ++node)
      if (nodes[node].parent == parent && nodes[node].caption == caption)
        found = node;
    if (found < 0)
      return -1;
    parent = found;
  }
  return parent;
}

// Builds 128 '0' characters and sets each given 1-based position to granted. Positions must lie
// from 1 to 128.
QString RightsWith(std::initializer_list<int> positions, QChar granted = u'1') {
  QString rights(128, u'0');
  for (int position : positions)
    rights[position - 1] = granted;
  return rights;
}

// The positions granted by a rights string.
std::set<int> Granted(const QString &rights) {
  // Only '1' counts as granted, and index i stands for position i + 1.
  std::set<int> granted;
  for (int i = 0; i < rights.size(); ++i)
    if (rights[i] == u'1')
      granted.insert(i + 1);
  return granted;
}

// Builds the inclusive range without the Unused positions. Range(1, 64) is every position the tree
// is expected to hold.
std::set<int> Range(int from, int to) {
  std::set<int> positions;
  for (int position = from; position <= to; ++position)
    if (!Unused.contains(position))
      positions.insert(position);
  return positions;
}

// Nodes with position 0 carry no right and are skipped. Every other position must appear once, and
// together they must be exactly Range(1, 64).
TEST(RightsTree, HoldsEachRightOnceAndNoOtherPosition) {
  std::set<int> leaves;
  for (const RightsNode &node : RightsTreeNodes()) {
    if (node.position == 0)
      continue;
    EXPECT_TRUE(leaves.insert(node.position).second) << "twice: " << node.position;
  }
  EXPECT_EQ(leaves, Range(1, 64));
  EXPECT_EQ(RightsTreeNodes()[0].caption, "All Rights");
  EXPECT_EQ(RightsTreeNodes()[Node("Security")].position, Right::Security);
  EXPECT_EQ(RightsTreeNodes()[Node("Defects/Fields/Verification/Date Tested")].position, 54);
  EXPECT_EQ(RightsTreeNodes()[Node("Programs/Fields/File Information")].position, 60);
}

// A group is ticked only for its own direct leaves. Position 11 ticks Information but neither
// Fields nor Defects. Only '1' grants, and positions past a short string count as not granted.
TEST(RightsTree, AGroupShowsTickedExactlyWhenOneOfItsDirectLeavesIsGranted) {
  struct Case {
    const char *name;
    QString rights;
    QStringList ticked;
  } cases[] = {
      {"security", RightsWith({57}), {"", "Security"}},
      {"a defect field", RightsWith({11}), {"Defects/Fields/Information", "Defects/Fields/Information/Status"}},
      {"a leaf beside groups", RightsWith({20}), {"Defects/Fields", "Defects/Fields/Groups"}},
      {"create", RightsWith({7, 62}), {"Defects", "Defects/Create", "Customers", "Customers/Create"}},
      {"only 1 grants", RightsWith({57, 7}, u'x'), {}},
      {"a short string", QStringLiteral("1"), {"Releases", "Releases/Create"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RightsTree tree;
    tree.showRights(c.rights);
    QStringList ticked;
    // The path is built by walking up until node 0. The root therefore shows as the empty string,
    // which the Security case expects.
    for (int node = 0; node < RightsTreeNodes().size(); ++node)
      if (tree.checked(node)) {
        QStringList path;
        for (int up = node; up > 0; up = RightsTreeNodes()[up].parent)
          path.prepend(RightsTreeNodes()[up].caption);
        ticked << path.join('/');
      }
    EXPECT_EQ(ticked, c.ticked);
  }
}

// Ticking Defects grants 7 to 56 less the Unused positions. Clearing one field takes only that
// position.
TEST(RightsTree, TickingAGroupGrantsEveryRightBelowIt) {
  RightsTree tree;
  tree.toggle(Node("Defects"));
  std::set<int> defects = Range(7, 56);
  EXPECT_EQ(Granted(tree.rightsString()), defects);

  // One field taken back leaves the others, and the groups keep their own ticks.
  tree.toggle(Node("Defects/Fields/Information/Status"));
  defects.erase(11);
  EXPECT_EQ(Granted(tree.rightsString()), defects);
  EXPECT_TRUE(tree.checked(Node("Defects")));
  EXPECT_TRUE(tree.checked(Node("Defects/Fields/Information")));

  tree.toggle(Node("Defects/Fields"));  // ticked by the group above: now cleared
  // Only 7 to 10 remain: the Defects leaves outside Fields.
  EXPECT_EQ(Granted(tree.rightsString()), (std::set<int>{7, 8, 9, 10}));

  // Toggling the root grants every tree position. Toggling it again clears all 128 characters, not
  // just the tree's.
  RightsTree all;
  all.toggle(0);
  EXPECT_EQ(Granted(all.rightsString()), Range(1, 64));
  all.toggle(0);
  EXPECT_EQ(all.rightsString(), QString(128, u'0'));
}

// A string of 128 '1' comes back 128 long with only the tree's positions granted.
TEST(RightsTree, PositionsWithoutATreeEntryBecomeZero) {
  RightsTree tree;
  tree.showRights(QString(128, u'1'));
  const QString rights = tree.rightsString();
  ASSERT_EQ(rights.size(), 128);
  EXPECT_EQ(Granted(rights), Range(1, 64));
}

// A data directory with users in it, and a window's worth of work on it.
class UserAccessTest : public ::testing::Test {
protected:
  // Products is written only when not null, and UserPassword only when not empty. With the
  // defaults, neither field is set.
  void addUser(const QString &id, const QString &rights, bool allProducts, const QString &products = {},
               const QString &password = {}) {
    db::Table users(data.database(), "usersec.db");
    users.open();
    users.insert();
    users.setValue("UserID", id);
    users.setValue("Rights", rights);
    users.setValue("AllProducts", allProducts);
    if (!products.isNull())
      users.setValue("Products", products);
    if (!password.isEmpty())
      users.setValue("UserPassword", password);
    users.post();
  }
  // A UserLock row for the id is what the delete tests expect to go with the UserSec row.
  void addLockRow(const QString &id) { data.database()->execute("INSERT INTO UserLock (UserID) VALUES ('" + id + "')"); }
  // Each product gets a Release row, and the edit's product list is checked against these.
  void addProducts(const QStringList &products) {
    for (const QString &product : products)
      data.database()->execute("INSERT INTO Release (Product, Release) VALUES ('" + product + "', '1.0')");
  }

  // products stays a QVariant so that a null Products field can be told apart from a string.
  struct Stored {
    QString rights;
    bool allProducts = false;
    QVariant products;
    QString password;
  };
  // Gives nullopt when the user has no UserSec row.
  std::optional<Stored> stored(const QString &id) const {
    db::Table users(data.database(), "usersec.db");
    users.open();
    if (!users.findKey({id}))
      return std::nullopt;
    return Stored{users.asString("Rights"), users.asBoolean("AllProducts"), users.value("Products"),
                  users.asString("UserPassword")};
  }
  bool hasLockRow(const QString &id) const {
    db::Table locks(data.database(), "userlock.db");
    locks.open();
    return locks.findKey({id});
  }
  // Counts record locks on usersec.db, which the edit takes only while it changes a user.
  int locksOnUsers() const { return data.database()->recordLockCount("usersec.db"); }

  TempDataDirectory data;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  const QString allRights = QString(128, u'1');
  const QString noRights = QString(128, u'0');
};

// The close is allowed when one user holds '1' at the Security position and any user, the same or
// another, has all products or a non-empty product list.
TEST_F(UserAccessTest, CloseGuardsAskForASecurityHolderAndSomeoneWhoReachesAProduct) {
  struct User {
    const char *id;
    QString rights;
    bool allProducts;
    QString products;
  };
  struct Case {
    const char *name;
    std::vector<User> users;
    std::optional<QString> refusal;
  } cases[] = {
      {"an administrator of every product", {{"admin", RightsWith({57}), true, {}}}, std::nullopt},
      {"the holder reaches nothing, another user all",
       {{"admin", RightsWith({57}), false, {}}, {"bob", noRights, true, {}}},
       std::nullopt},
      {"a product list is enough", {{"admin", RightsWith({57}), false, "Widgets\r\n"}}, std::nullopt},
      {"nobody holds security", {{"admin", RightsWith({56, 58}), true, {}}}, NoSecurityHolder},
      {"security refused by a character other than 1", {{"admin", RightsWith({57}, u'x'), true, {}}}, NoSecurityHolder},
      {"nobody reaches a product",
       {{"admin", RightsWith({57}), false, {}}, {"bob", noRights, false, {}}},
       NoProductReached},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    data.database()->execute("DELETE FROM UserSec");
    for (const User &user : c.users)
      addUser(user.id, user.rights, user.allProducts, user.products);
    EXPECT_EQ(UserAccessCloseRefusal(data.database()), c.refusal);
  }
}

TEST_F(UserAccessTest, RevokingTheLastSecurityHolderIsStoredButKeepsTheWindowOpen) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  UserAccessEdit edit(data.database(), "admin", true);
  ASSERT_EQ(edit.selected(), "admin");

  ASSERT_TRUE(edit.toggleRight(Node("Security")));
  // The revoked right is already stored when close refuses. The warning is shown, and the window
  // stays open.
  EXPECT_FALSE(edit.close());
  EXPECT_EQ(ui.texts(), QStringList{NoSecurityHolder});
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_EQ(stored("admin")->rights.at(Right::Security - 1), u'0');

  // Granted again, the window may close; the rights written are those of the tree.
  ui.clearRecord();
  ASSERT_TRUE(edit.toggleRight(Node("Security")));
  EXPECT_TRUE(edit.close());
  EXPECT_EQ(ui.texts(), QStringList{NextStart});
  // Closing shows the next-start notice. The stored rights are those of the tree, so the Unused
  // positions of allRights are now '0'.
  EXPECT_EQ(Granted(stored("admin")->rights), Range(1, 64));
}

TEST_F(UserAccessTest, AnEmptiedProductListIsStoredAsNoneAndKeepsTheWindowOpen) {
  addProducts({"Gadgets", "Widgets"});
  addUser("admin", allRights, false, "widgets\r\n");  // matched without regard to case
  UserAccessEdit edit(data.database(), "admin", true);
  // Every Release product is listed, and the user's stored list ticks entries by name without
  // regard to case.
  EXPECT_EQ(edit.products(), (QList<ProductEntry>{{"Gadgets", false}, {"Widgets", true}}));

  ASSERT_TRUE(edit.setProductChecked(1, false));
  EXPECT_FALSE(edit.close());
  EXPECT_EQ(ui.texts(), QStringList{NoProductReached});
  // Unticking the last product stores Products as null, not as an empty string, and close is
  // refused.
  EXPECT_TRUE(stored("admin")->products.isNull());

  ui.clearRecord();
  ASSERT_TRUE(edit.setProductChecked(0, true));
  ASSERT_TRUE(edit.setProductChecked(1, true));
  EXPECT_TRUE(edit.close());
  // Ticked products are written in list order, each followed by "\r\n", spelled as in the Release
  // table.
  EXPECT_EQ(stored("admin")->products.toString(), "Gadgets\r\nWidgets\r\n");
}

TEST_F(UserAccessTest, AViewerSeesOnlyTheirOwnRightsAndCanAlwaysLeave) {
  addProducts({"Widgets"});
  addUser("admin", noRights, false);  // nobody could administer users or reach a product
  addUser("bob", RightsWith({7}), false, "Widgets\r\n");
  // Opened with false, the edit shows bob only his own row. select ignores other users, and every
  // change returns false. close shows nothing, even though this data would fail both guards.
  UserAccessEdit edit(data.database(), "bob", false);

  EXPECT_EQ(edit.users(), QStringList{"bob"});
  EXPECT_EQ(edit.selected(), "bob");
  EXPECT_TRUE(edit.tree().checked(Node("Defects/Create")));
  EXPECT_EQ(edit.products(), (QList<ProductEntry>{{"Widgets", true}}));
  edit.select("admin");
  EXPECT_EQ(edit.selected(), "bob");
  EXPECT_FALSE(edit.editable());
  EXPECT_FALSE(edit.toggleRight(Node("Security")));
  EXPECT_FALSE(edit.setAllProducts(true));
  EXPECT_FALSE(edit.copyFrom("admin"));
  EXPECT_FALSE(edit.addUser());
  EXPECT_FALSE(edit.deleteSelected());
  EXPECT_TRUE(edit.close());
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(stored("bob")->rights, RightsWith({7}));
  EXPECT_EQ(locksOnUsers(), 0);
}

TEST_F(UserAccessTest, NewUserStartsWithNoRightsAndEveryProduct) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  struct Case {
    const char *name;
    std::optional<QString> typed;
    QStringList texts;
    bool added;
  } cases[] = {
      {"cancelled", std::nullopt, {}, false},
      {"blank", QStringLiteral("   "), {"The User ID cannot be blank."}, false},
      {"in use", QStringLiteral("bob"), {"The User ID \"bob\" is already in use."}, false},
      {"new, matched exactly", QStringLiteral("Bob"),
       {"User ID \"Bob\" has been added.  You can now set the access rights for this user."}, true},
  };
  // One edit serves all cases, so "bob" is already taken when "Bob" is added, and the two are kept
  // apart.
  UserAccessEdit edit(data.database(), "admin", true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    ui.queueText(c.typed);
    EXPECT_EQ(edit.addUser(), c.added);
    EXPECT_EQ(ui.texts(), c.texts);
  }
  EXPECT_EQ(ui.inputs().back().caption, "Add New User ID");
  EXPECT_EQ(ui.inputs().back().prompt, "User ID:");
  // The list puts "Bob" before "admin", so the sort respects case. The new user is selected with
  // no rights, every product and a UserLock row.
  EXPECT_EQ(edit.users(), (QStringList{"Bob", "admin", "bob"}));
  EXPECT_EQ(edit.selected(), "Bob");
  EXPECT_EQ(edit.tree().rightsString(), noRights);
  EXPECT_TRUE(edit.allProducts());
  ASSERT_TRUE(stored("Bob"));
  EXPECT_EQ(stored("Bob")->rights, noRights);
  EXPECT_TRUE(stored("Bob")->allProducts);
  EXPECT_TRUE(hasLockRow("Bob"));
}

TEST_F(UserAccessTest, AUserWhoseProgramRunsCannotBeDeleted) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  addUser("carol", noRights, true);
  addLockRow("bob");
  TestStation running(data.path());
  // The running station holds bob's UserLock record, which stands for bob's program being in use.
  ASSERT_EQ(running.run({"edit", "userlock.db", "bob"}), "ok");  // bob's program holds its user lock
  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("bob");

  ui.queueAnswer(AskYes);
  EXPECT_FALSE(edit.deleteSelected());
  // Yes to the question is followed by an Information message, and both of bob's rows stay.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.texts()[0], "Are you sure you want to delete user \"bob\"?");
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_EQ(ui.messages()[1].text, UserWorking);
  EXPECT_EQ(ui.messages()[1].kind, MessageKind::Information);
  EXPECT_TRUE(stored("bob"));
  EXPECT_TRUE(hasLockRow("bob"));

  // No keeps him; once his program has ended, Yes deletes both rows and shows the next user.
  ui.queueAnswer(AskNo);
  EXPECT_FALSE(edit.deleteSelected());
  running.kill();
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(edit.deleteSelected());
  EXPECT_FALSE(stored("bob"));
  EXPECT_FALSE(hasLockRow("bob"));
  // After the delete, the user that followed bob in the list is selected.
  EXPECT_EQ(edit.selected(), "carol");
  EXPECT_EQ(edit.users(), (QStringList{"admin", "carol"}));
}

TEST_F(UserAccessTest, AUserAnotherAdministratorHoldsIsNotDeleted) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  addLockRow("bob");
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "usersec.db", "bob"}), "ok");
  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("bob");

  ui.queueAnswer(AskYes);
  EXPECT_FALSE(edit.deleteSelected());
  // The refusal shows the engine's record-locked text.
  EXPECT_EQ(ui.texts().last(), db::EngineErrorText(db::ErrRecordLocked));
  // The lock row went first, and comes back with the rest of the transaction.
  EXPECT_TRUE(stored("bob"));
  EXPECT_TRUE(hasLockRow("bob"));
}

TEST_F(UserAccessTest, CopyTakesRightsAndProductsAndKeepsTheIdAndPassword) {
  addProducts({"Gadgets", "Widgets"});
  addUser("admin", allRights, true);
  addUser("O'Brien", RightsWith({1, 7, 16}), false, "gadgets\r\nGone\r\n");
  addUser("carol", allRights, true, {}, "carol's hash");

  // The sources are every other user, in the same order as the user list.
  EXPECT_EQ(CopyRightsSources(data.database(), "O'Brien"), (QStringList{"admin", "carol"}));
  EXPECT_EQ(CopyRightsSources(data.database(), "carol"), (QStringList{"O'Brien", "admin"}));

  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("carol");
  ASSERT_TRUE(edit.copyFrom("O'Brien"));
  EXPECT_FALSE(edit.allProducts());
  EXPECT_EQ(edit.products(), (QList<ProductEntry>{{"Gadgets", true}, {"Widgets", false}}));
  // Selecting another user writes carol's copied values, as the browsing test below also shows.
  edit.select("admin");

  const std::optional<Stored> carol = stored("carol");
  ASSERT_TRUE(carol);
  // As the tree and the list show them: no position without a tree entry, no product
  // the list does not hold.
  EXPECT_EQ(carol->rights, RightsWith({1, 7}));
  EXPECT_FALSE(carol->allProducts);
  EXPECT_EQ(carol->products.toString(), "Gadgets\r\n");
  EXPECT_EQ(carol->password, "carol's hash");
  EXPECT_EQ(stored("O'Brien")->rights, RightsWith({1, 7, 16}));
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

// Selecting users takes no lock. The first change takes bob's record and holds it until another
// user is shown, and only then are the values written.
TEST_F(UserAccessTest, BrowsingTakesNoLockAndOnlyAChangeTakesTheRecord) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("bob");
  edit.select("admin");
  EXPECT_EQ(locksOnUsers(), 0);

  edit.select("bob");
  ASSERT_TRUE(edit.toggleRight(Node("Releases")));
  ASSERT_TRUE(edit.setAllProducts(false));
  EXPECT_EQ(locksOnUsers(), 1);
  EXPECT_EQ(stored("bob")->rights, noRights);  // written when another user is shown

  edit.select("admin");
  EXPECT_EQ(locksOnUsers(), 0);
  // Ticking Releases granted positions 1 to 3.
  EXPECT_EQ(stored("bob")->rights, RightsWith({1, 2, 3}));
  EXPECT_FALSE(stored("bob")->allProducts);
}

TEST_F(UserAccessTest, AUserAnotherAdministratorChangesIsShownReadOnly) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "usersec.db", "bob"}), "ok");
  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("bob");
  // The other station's lock is found only when a change is tried.
  EXPECT_TRUE(edit.editable());  // nothing tried yet

  EXPECT_FALSE(edit.toggleRight(Node("Security")));
  EXPECT_EQ(ui.texts(), QStringList{db::EngineErrorText(db::ErrRecordLocked)});
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_FALSE(edit.editable());
  // The refused change is not kept in the tree. A second change fails quietly, so the
  // record-locked warning is shown once.
  EXPECT_FALSE(edit.tree().checked(Node("Security")));
  EXPECT_FALSE(edit.setAllProducts(false));
  EXPECT_EQ(ui.messages().size(), 1u);  // said once

  // Shown again once the other has let go: changes start from what was stored there.
  ASSERT_EQ(other.run({"cancel", "usersec.db"}), "ok");
  // Selecting bob again clears the read-only state and reloads his stored rights. The change
  // starts from no rights, so only 57 is stored.
  edit.select("bob");
  EXPECT_TRUE(edit.toggleRight(Node("Security")));
  EXPECT_TRUE(edit.close());
  EXPECT_EQ(stored("bob")->rights, RightsWith({57}));
}

TEST_F(UserAccessTest, AUserDeletedMeanwhileIsSaidAndNoLongerShown) {
  addUser("admin", allRights, true);
  addUser("bob", noRights, true);
  UserAccessEdit edit(data.database(), "admin", true);
  edit.select("bob");
  data.database()->execute("DELETE FROM UserSec WHERE UserID = 'bob'");  // another administrator

  // The change fails with one Error message. The selection becomes empty and nothing is editable
  // until another user is selected.
  EXPECT_FALSE(edit.toggleRight(Node("Security")));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Error);
  EXPECT_EQ(edit.selected(), "");
  EXPECT_FALSE(edit.editable());
  EXPECT_FALSE(stored("bob"));
  edit.select("admin");
  EXPECT_TRUE(edit.toggleRight(Node("Releases")));
}

}  // namespace
