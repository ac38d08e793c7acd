#pragma once
// Customers apart from their windows: the list "Manage Customers" shows with its
// product and name filters, the copy and the delete of a customer, the customer editor's
// record with its product rows, and the link of a customer to a defect.
//
// A new customer is edited under a temporary key (a GUID): the product rows added before
// its first save are stored under that key, and the save posts the customer and gives
// the rows its name in one transaction. Lists of customers read the Customer table, which
// never holds a temporary key, so a customer still being created is listed nowhere. An
// editor left without a save deletes the rows of its temporary key.

#include "data/defect_key.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

// What the customer windows depend on beyond the tables.
struct CustomerInputs {
  std::function<bool(int)> hasRight;  // UserHasRights
  std::function<QDate()> today;       // CurrentDate
};

// The signed-in user's rights and the program's clock.
CustomerInputs CustomerInputsOfRun();

inline constexpr int CustomerNameLength = 40;

// Keyed look-up of the name in customer.db through a handle of its own.
bool CustomerExists(const std::shared_ptr<db::Database> &database, const QString &name);
// Deletes every product row of the customer (or temporary key).
void DeleteCustomerProductRecords(db::Database &database, const QString &name);

// The list of "Manage Customers": customers with a product row for `product` (every
// customer when it is empty) whose names begin with `startsWith` (trimmed; nothing when
// blank), in the letter case typed or, without `caseSensitive`, in upper case.
struct CustomerFilter {
  QString product;
  QString startsWith;
  bool caseSensitive = true;
};
QString CustomerListStatement(const CustomerFilter &filter);

// The product box: "(all products)", then the products of the releases.
QString AllProductsChoice();
QStringList CustomerProductChoices(const std::shared_ptr<db::Database> &database);
// The products offered to a customer by the product picker, in order.
QStringList ProductPickList(const std::shared_ptr<db::Database> &database);

// "Displaying 3 of 10 Customers".
QString CustomerCountText(int listed, int total);
int CustomerCount(const std::shared_ptr<db::Database> &database);

// The list's buttons (and the same items of its pop-up menu).
struct CustomerListCommands {
  bool create = false;  // "&New"
  bool edit = false;    // "&Edit"
  bool copy = false;    // "&Copy..."
  bool remove = false;  // "&Delete"
};
CustomerListCommands CustomerListCommandStates(bool listHasRows, const std::function<bool(int)> &hasRight);

// Delete: asks, then takes the customer's record lock and deletes the record and its
// product rows in one transaction; its defect links stay. A customer another user is
// editing is refused with the engine's message and nothing is deleted. True when deleted.
bool DeleteCustomer(const std::shared_ptr<db::Database> &database, const QString &customer);

// Copy: asks for the new name, and when it exists whether to overwrite it; then writes
// the source's contact data and product rows under the new name in one transaction. An
// existing target keeps its defect links, and is locked first like a delete. The new
// name when copied.
std::optional<QString> CopyCustomer(const std::shared_ptr<db::Database> &database, const QString &source);

// The customers that have `product`, for the defect's "Add Customer to Defect".
QStringList CustomersOfProduct(const std::shared_ptr<db::Database> &database, const QString &product);
// Links the customer to the defect; a customer already linked is said and nothing is
// written. True when linked.
bool AddCustomerToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &defect,
                         const QString &customer);

// "(Expired)": a support end date typed as `expires` lies before today. Blank text and
// text that is no date are not expired.
bool SupportExpired(const QString &expires, const QDate &today);

// One product row as the editor shows it; dates as typed.
struct CustomerProductValues {
  QString purchased;
  int licenses = 0;
  bool active = false;
  bool supportActive = false;
  QString supportType;
  QString supportExpires;
  QString notes;
};

// The customer editor's customer: its contact data held as typed, its product rows as
// stored. An existing customer is held in edit (locked for every other user) while
// this lives; when another user holds it the edit is read-only with the engine's message.
class CustomerEdit {
public:
  // A new customer under a fresh temporary key.
  CustomerEdit(std::shared_ptr<db::Database> database, CustomerInputs inputs);
  // The customer `name`; ErrNoCurrentRecord when there is none (a defect still naming a
  // deleted customer).
  CustomerEdit(std::shared_ptr<db::Database> database, const QString &name, CustomerInputs inputs);
  ~CustomerEdit();  // discard()
  CustomerEdit(const CustomerEdit &) = delete;
  CustomerEdit &operator=(const CustomerEdit &) = delete;

  bool isNew() const { return isNew_; }
  // The temporary key of a new customer, else the name.
  QString key() const { return key_; }
  // New with right 62, existing with right 63, and the record not held elsewhere.
  bool editAllowed() const;
  QString lockMessage() const { return lockMessage_; }
  bool saved() const { return saved_; }
  bool supportExpired(const QString &expires) const;

  // Contact fields of Customer ("Contact", "Address 1"... "Notes") as text.
  static const QStringList &ContactFields();
  QString text(const QString &field) const;
  void setText(const QString &field, const QString &text);

  // The customer's products in key order, and the values of one.
  QStringList products() const;
  CustomerProductValues productValues(const QString &product) const;
  // Writes the values into the product's row (when editing is allowed). A date that is
  // no date is refused (ConversionError) with nothing written.
  void storeProduct(const QString &product, const CustomerProductValues &values);
  // Adds a row for the product with the new-row values (purchased today, active, no
  // licences, no support); a product the customer has already is refused with a warning.
  bool addProduct(const QString &product);
  // Asks, then deletes the product's row. True when deleted.
  bool removeProduct(const QString &product);

  // OK: the typed name (trimmed) must not be blank, and for a new customer must not be
  // taken: checked, posted and the product rows renamed in one transaction, so that of
  // two stations saving one name at once the second is refused and keeps its rows under
  // its temporary key. Refusals are warnings, false, the edit open. Engine errors pass to
  // the caller with nothing written and the edit open.
  bool save(const QString &typedName);
  // Leaves the customer unsaved: its record let go, a new customer's product rows
  // deleted. Nothing to do once saved or discarded.
  void discard();

private:
  void Lock();
  void Read();
  void WriteContact(db::Table &customer) const;

  std::shared_ptr<db::Database> database_;
  CustomerInputs inputs_;
  bool isNew_ = false;
  QString key_;
  std::unique_ptr<db::Table> customer_;  // an existing customer's record, in edit
  QStringList values_;                    // by ContactFields
  bool readOnly_ = false;
  QString lockMessage_;
  bool saved_ = false;
  bool discarded_ = false;
};
