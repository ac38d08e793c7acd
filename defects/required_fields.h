#pragma once
// Required fields: for each defect status of a release, the editor fields that must not
// be empty when a defect is saved with that status. ReqdFlds keeps them per product,
// release and status, one name per line of ReqdFields.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}

// The 35 names, in alphabetical order, as they are stored and listed.
const QStringList &RequiredFieldNames();

// The editor control a name stands for ("Hardware Type" -> "Hardware"); empty for a
// name that is not one of the 35.
QString RequiredFieldControl(const QString &name);

// The order of the check: the table's, except that "Defect File Time" comes before
// "Defect File Size", and "Origin File Time" before "Origin File Size".
const QStringList &RequiredFieldCheckOrder();

// The names required for (product, release, status), as stored; none when there is no
// row.
QStringList ReadRequiredFields(const std::shared_ptr<db::Database> &database, const QString &product,
                               const QString &release, const QString &status);

// Whether the name is one of the required ones (letter case ignored).
bool IsFieldRequired(const QStringList &required, const QString &name);

// The first required name, in the check order, whose control's text (given by
// `controlText`) is empty once trimmed; nothing when none is missing.
std::optional<QString> CheckRequiredFields(const QStringList &required,
                                           const std::function<QString(const QString &control)> &controlText);

// The warning that refuses a save: You must enter a value for "<name>".
QString RequiredFieldMessage(const QString &name);

// The "Set Required Fields" window's work on one release: the status selected has its
// ReqdFlds record in edit (locked for other users) until another status is selected or
// the window closes, when the names checked are stored.
class RequiredFieldsSetup {
public:
  RequiredFieldsSetup(std::shared_ptr<db::Database> database, const QString &product, const QString &release);
  ~RequiredFieldsSetup();  // leaves a record still in edit unstored
  RequiredFieldsSetup(const RequiredFieldsSetup &) = delete;
  RequiredFieldsSetup &operator=(const RequiredFieldsSetup &) = delete;

  // The release's defect statuses, in list order.
  QStringList statuses() const;
  // Takes up the status's record (adds one with an empty list when it has none) and
  // returns its names. A record another user holds: the engine's error passes, and no
  // status is selected.
  QStringList select(const QString &status);
  QString selected() const { return selected_; }
  // Writes the checked names (in the order of RequiredFieldNames) into the selected
  // status's record and lets it go; nothing when no status is selected.
  void store(const QStringList &checked);
  // Lets the selected status's record go unstored.
  void cancel();

private:
  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  QString selected_;
  std::unique_ptr<db::Table> table_;
};
