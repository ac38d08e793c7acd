/*
 * Backs the user access window without any widgets. A rights tree is built once from a static
 * table of depth, caption and position rows, and a per-node check state converts to and from the
 * 128-character rights string. An editor works over one UserSec table handle: browsing moves that
 * handle with findKey, and the first change to a shown user calls edit on it. The record stays
 * held until store posts it, and select, addUser, deleteSelected and close each call store first.
 * Lists, copy sources and the close guards use separate tables or queries, so the held record is
 * not moved.
 */
#include "security/user_access.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "security/user_rights.h"

namespace {

// Table names and field names. UserIdField is also the key field of the UserLock table.
const QString UserSecFile = QStringLiteral("usersec.db");
const QString UserLockFile = QStringLiteral("userlock.db");
const QString UserIdField = QStringLiteral("UserID");
const QString RightsField = QStringLiteral("Rights");
const QString AllProductsField = QStringLiteral("AllProducts");
const QString ProductsField = QStringLiteral("Products");

// The tree as it is shown: each node's depth below the root, caption and position.
struct NodeRow {
  int depth;
  const char *caption;
  int position;
};

// Rows must be in depth-first order, and each row's depth may exceed the previous row's by at most
// one. BuildTree takes a row's parent from the last row one level up, and RightsTree::toggle
// expects a node's descendants to follow it in one run. Some positions, such as 16 and 17, have no
// row, so no tree can set them.
const NodeRow TreeRows[] = {
    {0, "All Rights", 0},
    {1, "Security", Right::Security},
    {1, "Releases", 0},
    {2, "Create", Right::ReleaseCreate},
    {2, "Modify", Right::ReleaseModify},
    {2, "Delete", Right::ReleaseDelete},
    {1, "Programs", 0},
    {2, "Create", Right::ProgramCreate},
    {2, "Modify", Right::ProgramModify},
    {2, "Delete", Right::ProgramDelete},
    {2, "Move", Right::ProgramMove},
    {2, "Fields", 0},
    {3, "File Information", Right::ProgramFileInformation},
    {3, "Status", Right::ProgramStatus},
    {3, "Description", Right::ProgramDescription},
    {1, "Defects", 0},
    {2, "Create", Right::DefectCreate},
    {2, "Modify", Right::DefectModify},
    {2, "Delete", Right::DefectDelete},
    {2, "Move", Right::DefectMove},
    {2, "Fields", 0},
    {3, "Information", 0},
    {4, "Status", Right::DefectStatus},
    {4, "Nature", Right::DefectNature},
    {4, "Severity", Right::DefectSeverity},
    {4, "Priority", Right::DefectPriority},
    {4, "Error", Right::DefectError},
    {4, "Summary", Right::DefectSummary},
    {4, "File Information", Right::DefectFileInformation},
    {4, "Assigned To", Right::DefectAssignedTo},
    {4, "Assigned Date", Right::DefectAssignedDate},
    {3, "Origin", 0},
    {4, "Original Release", Right::OriginRelease},
    {4, "Date Reported", Right::OriginDateReported},
    {4, "Technician", Right::OriginTechnician},
    {4, "File Information", Right::OriginFileInformation},
    {4, "Notes", Right::OriginNotes},
    {3, "Environment", 0},
    {4, "Hardware Type", Right::EnvironmentHardwareType},
    {4, "Operating System", Right::EnvironmentOperatingSystem},
    {4, "Network Attached", Right::EnvironmentNetworkAttached},
    {4, "Network Type", Right::EnvironmentNetworkType},
    {4, "Notes", Right::EnvironmentNotes},
    {3, "Workaround", 0},
    {4, "Technician", Right::WorkaroundTechnician},
    {4, "Notes", Right::WorkaroundNotes},
    {3, "Correction", 0},
    {4, "Programmer", Right::CorrectionProgrammer},
    {4, "Estimated Fix Date", Right::CorrectionEstimatedFixDate},
    {4, "Actual Fix Date", Right::CorrectionActualFixDate},
    {4, "Estimated Hours", Right::CorrectionEstimatedHours},
    {4, "Actual Hours", Right::CorrectionActualHours},
    {4, "File Information", Right::CorrectionFileInformation},
    {4, "Notes", Right::CorrectionNotes},
    {3, "Verification", 0},
    {4, "Tester", Right::VerificationTester},
    {4, "Estimated Hours", Right::VerificationEstimatedHours},
    {4, "Actual Hours", Right::VerificationActualHours},
    {4, "File Information", Right::VerificationFileInformation},
    {4, "Date Tested", Right::VerificationDateTested},
    {4, "Notes", Right::VerificationNotes},
    {3, "Groups", Right::DefectGroups},
    {3, "Customers", Right::DefectCustomers},
    {3, "Attachments", Right::DefectAttachments},
    {1, "Customers", 0},
    {2, "Create", Right::CustomerCreate},
    {2, "Modify", Right::CustomerModify},
    {2, "Delete", Right::CustomerDelete},
};

// Links each row to its parent by index. Trace: All Rights becomes index 0 with parent -1.
// Security (depth 1) gets parent lastAtDepth[0] = 0 and index 1. Releases gets parent 0 and index
// 2. Its Create (depth 2) gets parent lastAtDepth[1] = 2 and index 3.
QList<RightsNode> BuildTree() {
  QList<RightsNode> nodes;
  QList<int> lastAtDepth;  // the last node seen at each depth: the parent of the next one deeper
  for (const NodeRow &row : TreeRows) {
    // The entry at depth - 1 read next has been set by an earlier row, provided depth rises by at
    // most one per row.
    lastAtDepth.resize(row.depth + 1);
    nodes.append({row.depth == 0 ? -1 : lastAtDepth[row.depth - 1], QString::fromLatin1(row.caption), row.position});
    lastAtDepth[row.depth] = static_cast<int>(nodes.size()) - 1;
  }
  return nodes;
}

// Walks parent links upward from node. The root's parent of -1 ends the walk, so a node is never
// below itself and the root is below nothing.
bool IsBelow(int node, int ancestor) {
  for (int up = RightsTreeNodes()[node].parent; up >= 0; up = RightsTreeNodes()[up].parent)
    if (up == ancestor)
      return true;
  return false;
}

// Whether UserSec holds `userId`, matched exactly.
bool UserExists(const std::shared_ptr<db::Database> &database, const QString &userId) {
  db::Table users(database, UserSecFile);
  users.open();
  return users.findKey({userId});
}

// True when the statement returns at least one row.
bool HasRows(const std::shared_ptr<db::Database> &database, const QString &sql) {
  db::Query query(database, sql);
  query.open();
  return !query.isEmpty();
}

}  // namespace

// Built on the first call and then shared by every caller. As a function-local static, it is
// initialised once even when first called from several threads.
const QList<RightsNode> &RightsTreeNodes() {
  static const QList<RightsNode> nodes = BuildTree();
  return nodes;
}

// One flag per node, indexed the same way as RightsTreeNodes().
RightsTree::RightsTree() : checked_(RightsTreeNodes().size(), false) {}

void RightsTree::showRights(const QString &rights) {
  TRACE_ROUTINE("usersec", "TAccessForm.SetTreeRights");
  // Cleared first, so a group shows checked only through the leaves of this string, never from an
  // earlier one.
  checked_.fill(false);
  const QList<RightsNode> &nodes = RightsTreeNodes();
  for (int node = 0; node < nodes.size(); ++node) {
    const int position = nodes[node].position;
    if (position == 0)
      continue;
    // A string shorter than the position leaves that leaf unchecked; an empty string checks
    // nothing. Leaves have depth 1 or more, so their parent index is never -1.
    if (position <= rights.size() && rights.at(position - 1) == u'1') {
      checked_[node] = true;
      checked_[nodes[node].parent] = true;
    }
  }
}

void RightsTree::toggle(int node) {
  TRACE_ROUTINE("usersec", "TAccessForm.RightsTreeClick");
  // Descendants of node are exactly the run of indexes after it that lie below it, so the loop
  // stops at the first index that does not. Toggling Releases (index 2) sets nodes 3, 4 and 5 and
  // stops at Programs (6), whose parent is the root.
  const bool state = !checked_.at(node);
  checked_[node] = state;
  for (int below = node + 1; below < checked_.size() && IsBelow(below, node); ++below)
    checked_[below] = state;
}

QString RightsTree::rightsString() const {
  TRACE_ROUTINE("usersec", "TAccessForm.MakeRightsStringFromTree");
  // Only positions on the tree can become 1. A position with no node is written as 0, so a 1
  // stored there does not survive a trip through showRights and back.
  QString rights(RightsLength, u'0');
  const QList<RightsNode> &nodes = RightsTreeNodes();
  for (int node = 0; node < nodes.size(); ++node)
    if (nodes[node].position > 0 && checked_[node])
      rights[nodes[node].position - 1] = u'1';
  return rights;
}

std::optional<QString> UserAccessCloseRefusal(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("usersec", "TAccessForm.FormCloseQuery");
  // Security is position 57, so the query tests the 57th character of each user's Rights.
  if (!HasRows(database, QStringLiteral("Select UserID from UserSec Where SubString(Rights From %1 For 1) = '1'")
                             .arg(Right::Security)))
    return QStringLiteral("There must be at least one user with User Access Information rights.");
  // Counts on writeProducts storing NULL for an empty product list, so a user with no product
  // fails the Is Null test.
  if (!HasRows(database, QStringLiteral("Select UserID from UserSec Where (AllProducts = True) or Not (Products Is Null)")))
    return QStringLiteral("There must be at least one user with access to at least one product.");
  return std::nullopt;
}

QStringList CopyRightsSources(const std::shared_ptr<db::Database> &database, const QString &userId) {
  TRACE_ROUTINE("usersec", "TCopyRightsForm.FormShow");
  // Every other user by exact ID, in key order. userId passes through FixQuote before it is placed
  // between the quotes.
  db::Query query(database, QStringLiteral("Select UserID from UserSec Where UserID <> '") + FixQuote(userId) +
                                QStringLiteral("' Order By UserID"));
  query.open();
  QStringList users;
  for (query.first(); !query.eof(); query.next())
    users << query.asString(UserIdField);
  return users;
}

UserAccessEdit::UserAccessEdit(std::shared_ptr<db::Database> database, const QString &currentUserId,
                               bool administrator)
    : database_(std::move(database)), currentUserId_(currentUserId), administrator_(administrator),
      table_(std::make_unique<db::Table>(database_, UserSecFile)) {
  TRACE_ROUTINE("usersec", "TAccessForm.FormCreate");
  // Opens the shared handle and shows the first user listed. With nobody listed, select gets an
  // empty ID and clears the panes.
  table_->open();
  const QStringList shown = users();
  select(shown.value(0));
}

UserAccessEdit::~UserAccessEdit() = default;

QStringList UserAccessEdit::users() const {
  TRACE_ROUTINE("usersec", "UserAccessEdit.users");
  // A non-administrator's list holds at most their own ID, and only when UserSec has it under that
  // exact key.
  if (!administrator_)
    return UserExists(database_, currentUserId_) ? QStringList{currentUserId_} : QStringList{};
  // A handle of its own, so that walking the list leaves the record shown alone.
  db::Table all(database_, UserSecFile);
  all.open();
  QStringList users;
  for (all.first(); !all.eof(); all.next())
    users << all.asString(UserIdField);
  return users;
}

void UserAccessEdit::select(const QString &userId) {
  TRACE_ROUTINE("usersec", "TAccessForm.UserGridRowChange");
  // Posts the previous user's pending edit before findKey moves the handle off that record.
  store();
  // The held-elsewhere state belonged to the previous record; takeRecord learns it again for the
  // new one.
  heldElsewhere_ = false;
  // Refreshed so that users added or deleted at other stations are seen.
  table_->refresh();
  const bool shown = administrator_ || userId == currentUserId_;
  // Otherwise falls back to re-finding the user already shown. For example, a non-administrator
  // asking for another ID keeps their own record. When neither is found, the panes clear.
  if (shown && !userId.isEmpty() && table_->findKey({userId}))
    selected_ = userId;
  else if (selected_.isEmpty() || !table_->findKey({selected_})) {
    clearShown();
    return;
  }
  showRecord();
}

void UserAccessEdit::clearShown() {
  selected_.clear();
  tree_ = RightsTree();
  allProducts_ = false;
  products_.clear();
}

bool UserAccessEdit::editable() const {
  return administrator_ && !selected_.isEmpty() && !heldElsewhere_;
}

void UserAccessEdit::showRecord() {
  TRACE_ROUTINE("usersec", "TAccessForm.SetScreenFields");
  // Products are listed from Release, not from the user's memo. A granted name with no release
  // gets no entry, and writeProducts, which stores only entries, leaves it out on the next write.
  // Matching ignores letter case.
  const QStringList granted = MemoLines(table_->asString(ProductsField));
  products_.clear();
  db::Query releases(database_, QStringLiteral("Select Distinct Product from Release Order By Product"));
  releases.open();
  for (releases.first(); !releases.eof(); releases.next()) {
    const QString product = releases.asString(QStringLiteral("Product"));
    products_.append({product, granted.contains(product, Qt::CaseInsensitive)});
  }
  tree_.showRights(table_->asString(RightsField));
  allProducts_ = table_->asBoolean(AllProductsField);
}

bool UserAccessEdit::takeRecord() {
  TRACE_ROUTINE("usersec", "UserAccessEdit.takeRecord");
  if (!editable())
    return false;
  // Already held by this window, so the record is not re-read and earlier pending changes stay.
  if (table_->state() == db::EditState::Edit)
    return true;
  try {
    table_->edit();
  } catch (const db::EngineError &error) {
    if (error.code() == db::ErrNoCurrentRecord) {
      // Another administrator deleted the user meanwhile.
      db::ShowEngineError(error);
      clearShown();
      return false;
    }
    if (error.code() != db::ErrRecordLocked)
      throw;
    // Makes editable() false until another select, so later changes are refused without trying the
    // lock again. The panes then show the holder's stored values.
    heldElsewhere_ = true;
    db::ShowEngineError(error);
    table_->refresh();
    showRecord();
    return false;
  }
  // The edit read the record afresh: the change applies to what its last holder stored.
  showRecord();
  return true;
}

bool UserAccessEdit::toggleRight(int node) {
  TRACE_ROUTINE("usersec", "TAccessForm.RightsTreeClick");
  // The index is checked before takeRecord, so a bad node never locks the record.
  if (node < 0 || node >= RightsTreeNodes().size() || !takeRecord())
    return false;
  tree_.toggle(node);
  // Stores the whole string rebuilt from the tree, so any position without a node becomes 0 on the
  // first toggle.
  table_->setValue(RightsField, tree_.rightsString());
  return true;
}

bool UserAccessEdit::setAllProducts(bool all) {
  TRACE_ROUTINE("usersec", "TAccessForm.AllowAllChkClick");
  if (!takeRecord())
    return false;
  allProducts_ = all;
  table_->setValue(AllProductsField, all);
  return true;
}

bool UserAccessEdit::setProductChecked(int entry, bool checked) {
  TRACE_ROUTINE("usersec", "TAccessForm.ProductListClick");
  if (entry < 0 || entry >= products_.size() || !takeRecord())
    return false;
  products_[entry].checked = checked;
  // Rewrites the entire product memo from the list, not just this entry.
  writeProducts();
  return true;
}

void UserAccessEdit::writeProducts() {
  TRACE_ROUTINE("usersec", "TAccessForm.SetUserProducts");
  QStringList checked;
  for (const ProductEntry &entry : products_)
    if (entry.checked)
      checked << entry.name;
  // No product is stored as none at all, which is what the close guard asks after.
  table_->setValue(ProductsField, checked.isEmpty() ? QVariant() : QVariant(MemoText(checked)));
}

bool UserAccessEdit::copyFrom(const QString &sourceId) {
  TRACE_ROUTINE("usersec", "TAccessForm.CopyBtnClick");
  // An empty source, or copying a user onto itself, is refused before any lock is taken.
  if (sourceId.isEmpty() || sourceId == selected_ || !takeRecord())
    return false;
  // A separate handle reads the source, so table_ stays on the record held in edit.
  db::Table source(database_, UserSecFile);
  source.open();
  // Returns false with table_ still in edit and nothing changed; store later posts the record as
  // it was.
  if (!source.findKey({sourceId}))
    return false;
  const QStringList granted = MemoLines(source.asString(ProductsField));
  for (ProductEntry &entry : products_)
    entry.checked = granted.contains(entry.name, Qt::CaseInsensitive);
  // Passing through the tree keeps only positions that have nodes: a source with 1 at position 16
  // yields 0 there.
  tree_.showRights(source.asString(RightsField));
  allProducts_ = source.asBoolean(AllProductsField);
  table_->setValue(RightsField, tree_.rightsString());
  writeProducts();
  table_->setValue(AllProductsField, allProducts_);
  return true;
}

bool UserAccessEdit::addUser() {
  TRACE_ROUTINE("usersec", "TAccessForm.NewBtnClick");
  if (!administrator_)
    return false;
  // Posts any pending edit before the dialog opens.
  store();
  const std::optional<QString> typed =
      Ui().askText(QStringLiteral("Add New User ID"), QStringLiteral("User ID:"), QString());
  if (!typed)
    return false;
  const QString userId = *typed;
  // Only this test trims the ID; it is stored as typed, surrounding spaces included.
  if (userId.trimmed().isEmpty()) {
    Ui().warn(QStringLiteral("The User ID cannot be blank."));
    return false;
  }
  const QString inUse = QStringLiteral("The User ID \"") + userId + QStringLiteral("\" is already in use.");
  // This early check gives a plain message. The key violation caught below covers a row added
  // between this check and the insert.
  if (UserExists(database_, userId)) {
    Ui().inform(inUse);
    return false;
  }
  try {
    db::Database::Transaction transaction(*database_);
    db::Table userLock(database_, UserLockFile);
    userLock.open();
    // An existing UserLock row for this ID is kept instead of being inserted again.
    if (!userLock.findKey({userId})) {
      userLock.insert();
      userLock.setValue(UserIdField, userId);
      userLock.post();
    }
    db::Table users(database_, UserSecFile);
    users.open();
    users.insert();
    users.setValue(UserIdField, userId);
    // A new user gets 128 zeros and every product, so it passes the product close guard while
    // holding no right.
    users.setValue(RightsField, QString(RightsLength, u'0'));
    users.setValue(AllProductsField, true);
    users.post();
    transaction.commit();
  } catch (const db::EngineError &error) {
    // Another administrator added the same ID at this moment, or it does not fit.
    if (error.code() == db::ErrKeyViolation)
      Ui().inform(inUse);
    else
      db::ShowEngineError(error);
    return false;
  }
  // Makes close report that changes take effect at the next start.
  changed_ = true;
  select(userId);
  Ui().inform(QStringLiteral("User ID \"") + userId +
              QStringLiteral("\" has been added.  You can now set the access rights for this user."));
  return true;
}

bool UserAccessEdit::deleteSelected() {
  TRACE_ROUTINE("usersec", "TAccessForm.DeleteBtnClick");
  if (!administrator_ || selected_.isEmpty())
    return false;
  const QString userId = selected_;
  // Asks before calling store, so answering No leaves any pending edit of this user as it is.
  if (Ui().ask(QStringLiteral("Are you sure you want to delete user \"") + userId + QStringLiteral("\"?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return false;
  store();
  QString next;
  bool running = false;  // the user's program holds its user lock
  try {
    db::Database::Transaction transaction(*database_);
    db::Table userLock(database_, UserLockFile);
    userLock.open();
    // Deleting the lock row first shows whether the user's program runs: TakeUserLock keeps this
    // row in edit there, so the delete fails with a lock error.
    if (userLock.findKey({userId})) {
      try {
        userLock.deleteRecord();
      } catch (const db::EngineError &error) {
        if (error.code() != db::ErrRecordLocked)
          throw;
        running = true;
      }
    }
    // When the program is running, UserSec is left untouched and commit is never called.
    if (!running) {
      db::Table users(database_, UserSecFile);
      users.open();
      if (users.findKey({userId})) {
        users.deleteRecord();
        // next is whichever record the handle lands on after the delete, and is read only when
        // some user remains.
        if (!users.isEmpty())
          next = users.asString(UserIdField);
      }
      transaction.commit();
    }
  } catch (const db::EngineError &error) {
    // Another administrator holds the user's record.
    if (error.code() != db::ErrRecordLocked)
      throw;
    db::ShowEngineError(error);
    return false;
  }
  if (running) {
    // Told once the transaction has ended, so no other station waits on the user.
    Ui().inform(QStringLiteral("This user is currently using Faultbook.  Users who are currently using "
                               "Faultbook cannot be deleted."));
    return false;
  }
  changed_ = true;
  // Cleared so that, if next is empty or not found, select cannot fall back to the deleted ID and
  // clears the panes instead.
  selected_.clear();
  select(next);
  return true;
}

void UserAccessEdit::store() {
  TRACE_ROUTINE("usersec", "UserAccessEdit.store");
  // Only a record this window holds in edit has anything to post.
  if (table_->state() != db::EditState::Edit)
    return;
  try {
    table_->post();
  } catch (const db::EngineError &error) {
    // Cancel drops the edit and its lock. The panes then show the stored record, or nothing if the
    // user was deleted.
    table_->cancel();
    db::ShowEngineError(error);
    table_->refresh();
    if (table_->findKey({selected_}))
      showRecord();
    else
      clearShown();
    return;
  }
  changed_ = true;
}

bool UserAccessEdit::close() {
  TRACE_ROUTINE("usersec", "TAccessForm.CloseBtnClick");
  store();
  if (administrator_) {
    // Only administrators can change UserSec here, so only they are held back. The guards read the
    // stored rows, after store has posted.
    if (const std::optional<QString> refusal = UserAccessCloseRefusal(database_)) {
      Ui().warn(*refusal);
      return false;
    }
  }
  if (changed_) {
    Ui().inform(QStringLiteral("Changes in User Access rights will become effective the next time you start "
                               "Faultbook."));
    changed_ = false;
  }
  return true;
}
