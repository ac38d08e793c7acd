#pragma once
// The resources (the people who work on defects) as the "Manage Resources" window
// keeps them, apart from the window: the names in key order, the selected resource
// and its e-mail address, and the steps of New and Delete.

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
class Table;
}  // namespace db

// The longest name the window takes; longer answers are cut to it.
inline constexpr int ResourceNameLength = 20;

// The typed answer as a resource name: its first 20 characters, blanks trimmed.
QString ResourceNameFrom(const QString &typed);

// Whether an e-mail address may be stored: a line break in it would reach the headers
// of the mails sent to it.
bool ResourceAddressAcceptable(const QString &address);

// resource.db of the database, open while this lives. Database errors (a record locked
// or added by another user at the same moment) pass to the caller, the record staying
// in edit.
class ResourceEdit {
public:
  explicit ResourceEdit(const std::shared_ptr<db::Database> &database);
  ~ResourceEdit();
  ResourceEdit(const ResourceEdit &) = delete;
  ResourceEdit &operator=(const ResourceEdit &) = delete;

  QStringList names() const;  // in key order
  QString selected() const;   // empty when there are none
  QString address() const;    // the selected resource's, as being edited
  bool editing() const;       // an address not yet stored

  // Stores a pending address, then selects the resource.
  void select(const QString &name);
  // Typing into "E-Mail Address": the selected resource goes into edit (and so is
  // locked for every other user) and takes the text.
  void setAddress(const QString &address);
  // Stores a pending address. One holding a line break is refused with a warning and
  // not stored; the address stored before stays. False when refused.
  bool postAddress();

  // New: asks for the name in an input box. A blank name is refused, an existing one
  // selected after the error; otherwise the resource is added with no address and
  // put into edit at once, so that the address typed next is its own. True when added.
  bool newResource();
  // Delete: nothing when there are no resources; else asks, and Yes deletes the
  // selected one. True when deleted.
  bool deleteSelected();

private:
  std::shared_ptr<db::Database> database_;
  std::unique_ptr<db::Table> table_;
};
