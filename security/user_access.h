#pragma once
// The user access window's work apart from the window: the rights tree with its
// propagation and the rights string a tree gives; the users with their rights and
// products, added, deleted and copied from one another; and the guards that keep the
// window open while nobody could administer users or reach a product.
//
// Browsing users takes no lock. An administrator's first change to a user takes that
// user's UserSec record (locked for every other station) and the record is written when
// another user is shown or the window closes. A record another administrator holds is
// shown read-only.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

// One node of the rights tree.
struct RightsNode {
  int parent;  // index of the parent node; -1 for the root
  QString caption;
  int position;  // the right's position in the rights string; 0 for a group
};

// The nodes in display order (depth first); the root "All Rights" comes first.
const QList<RightsNode> &RightsTreeNodes();

// The check state of every node of the rights tree.
class RightsTree {
public:
  RightsTree();  // every node unchecked

  bool checked(int node) const { return checked_.at(node); }
  // Shows a rights string: a leaf is checked when its position holds "1", and then so
  // is its direct parent; groups are otherwise unchecked. So a group shows checked
  // exactly when one of its direct leaves is granted.
  void showRights(const QString &rights);
  // A click on a node's check: the node flips and every node below it takes its state.
  void toggle(int node);
  // 128 characters: "1" at the position of each checked leaf, "0" everywhere else.
  QString rightsString() const;

private:
  QList<bool> checked_;
};

// One entry of the product list: a product of the Release table, checked when the user
// may reach it.
struct ProductEntry {
  QString name;
  bool checked = false;
  bool operator==(const ProductEntry &) const = default;
};

// The warning that refuses to close the window: nobody holds the Security right, or
// nobody may reach a product. Nothing when the stored users allow it.
std::optional<QString> UserAccessCloseRefusal(const std::shared_ptr<db::Database> &database);

// The user IDs, in key order, that rights may be copied from to `userId`: every one
// but `userId`.
QStringList CopyRightsSources(const std::shared_ptr<db::Database> &database, const QString &userId);

// The user access window's users. An administrator (the signed-in user holds the
// Security right) sees and changes every user; anyone else sees only their own record,
// read-only. Engine errors other than a record held elsewhere pass to the caller.
class UserAccessEdit {
public:
  UserAccessEdit(std::shared_ptr<db::Database> database, const QString &currentUserId, bool administrator);
  ~UserAccessEdit();  // lets a record still in edit go unwritten
  UserAccessEdit(const UserAccessEdit &) = delete;
  UserAccessEdit &operator=(const UserAccessEdit &) = delete;

  bool administrator() const { return administrator_; }
  // The users shown, in key order.
  QStringList users() const;
  // Writes the pending changes of the user shown, then shows `userId`; the user shown
  // stays when there is no such user (or it is not one of users()).
  void select(const QString &userId);
  QString selected() const { return selected_; }
  // Whether the user shown may be changed here.
  bool editable() const;

  const RightsTree &tree() const { return tree_; }
  bool allProducts() const { return allProducts_; }
  QList<ProductEntry> products() const { return products_; }

  // Changes to the user shown; false when nothing changed (not editable, or the record
  // is held by another administrator, which is said).
  bool toggleRight(int node);
  bool setAllProducts(bool all);
  bool setProductChecked(int entry, bool checked);
  // Takes the rights, products and All Products of `sourceId` as the tree and the list
  // show them; the user's ID and password stay.
  bool copyFrom(const QString &sourceId);

  // New: asks for the ID and adds the user with no rights and every product, with its
  // UserLock row, in one transaction; then shows it. True when added.
  bool addUser();
  // Delete: asks, then deletes the user shown with its UserLock row in one transaction.
  // Refused while the user's program runs (its UserLock row is locked). True when
  // deleted; the next user is shown.
  bool deleteSelected();

  // Writes the pending changes of the user shown. A failure is said, and the user is
  // shown again as stored.
  void store();
  // Close: writes what is pending; an administrator is kept in the window by the close
  // guards. Then, when anything was written, says that it reaches a running program at
  // its next start. True when the window may close.
  bool close();

private:
  // The record of the user shown, locked for this window; false when it cannot be.
  bool takeRecord();
  // Fills the panes from the table's current record.
  void showRecord();
  void clearShown();  // no user shown
  void writeProducts();

  std::shared_ptr<db::Database> database_;
  QString currentUserId_;
  bool administrator_;
  std::unique_ptr<db::Table> table_;
  QString selected_;
  bool heldElsewhere_ = false;
  bool changed_ = false;
  RightsTree tree_;
  bool allProducts_ = false;
  QList<ProductEntry> products_;
};
