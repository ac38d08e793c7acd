/*
 * Lists, copies, deletes and edits customers, and links customers to defects. Customer records
 * live in customer.db keyed by name, their product rows in custprod.db keyed by customer and
 * product, and defect links in custdef.db. CustomerEdit for a new customer keys its product rows
 * by a generated unique ID until save, which inserts the record and renames those rows in one
 * transaction; discarding an unsaved new editor, or destroying it, deletes those rows. An existing
 * customer's editor takes the record's edit lock when it opens and posts on save. Deletes and
 * copies take that same lock before opening their transaction.
 */
#include "structure/customers.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "base/ui_services.h"
#include "data/conversion_errors.h"
#include "data/data_access.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/defect_history.h"
#include "security/user_rights.h"

namespace {

const QString CustomerFile = QStringLiteral("customer.db");
const QString CustProdFile = QStringLiteral("custprod.db");
const QString CustDefFile = QStringLiteral("custdef.db");
const QString CustomerField = QStringLiteral("Customer");
const QString ProductField = QStringLiteral("Product");

// Every literal spliced into a statement in this file goes through here, passed through FixQuote
// and then wrapped in single quotes.
QString Quoted(const QString &text) { return QLatin1Char('\'') + FixQuote(text) + QLatin1Char('\''); }

// Collects the named field of each row of the statement's result, in result order.
QStringList ReadColumn(const std::shared_ptr<db::Database> &database, const QString &statement, const QString &field) {
  db::Query query(database, statement);
  query.open();
  QStringList list;
  GetRecordsStringList(query, field, list);
  return list;
}

// The product row's date as stored: blank clears it.
QVariant TypedDate(const QString &text) {
  // TranslateDate can throw ConversionError (SupportExpired catches it), so a text it cannot
  // convert leaves this function by exception. A blank text gives an invalid date, which becomes a
  // null QVariant and clears the column.
  const QDate date = TranslateDate(text.trimmed());
  return date.isValid() ? QVariant(date) : QVariant();
}

// Every product row of the source under the target's name, its empty fields left out.
void CopyProductRows(const std::shared_ptr<db::Database> &database, const QString &source, const QString &target) {
  TRACE_ROUTINE("customer", "CopyProductRows");
  db::Query rows(database, QStringLiteral("Select * From CustProd Where Customer = ") + Quoted(source));
  rows.open();
  // A second table on the same file takes the inserts while the query walks the source rows.
  db::Table copies(database, CustProdFile);
  copies.open();
  for (rows.first(); !rows.eof(); rows.next()) {
    copies.insert();
    // Null fields are skipped, so they stay unset on the new row rather than being written as
    // null.
    for (const QString &field : rows.fieldNames())
      if (!rows.isNull(field))
        copies.setValue(field, rows.value(field));
    // Set after the field loop, so it replaces the source name the loop copied; each copy is keyed
    // (target, product).
    copies.setValue(CustomerField, target);
    copies.post();
  }
}

}  // namespace

CustomerInputs CustomerInputsOfRun() {
  // CustomerEdit reads rights and today's date only through these two functions, and this binds
  // them to the running session.
  return {[](int right) { return UserHasRights(right); }, [] { return CurrentDate(); }};
}

bool CustomerExists(const std::shared_ptr<db::Database> &database, const QString &name) {
  TRACE_ROUTINE("customer", "CustomerExists");
  db::Table customers(database, CustomerFile);
  // A read-only open is enough here, because findKey only reports whether the name key exists.
  customers.setReadOnly(true);
  customers.open();
  return customers.findKey({name});
}

void DeleteCustomerProductRecords(db::Database &database, const QString &name) {
  TRACE_ROUTINE("customer", "DeleteCustomerProductRecords");
  // Removes every product row of the name, inside the caller's transaction when one is open. The
  // name is a real customer, or a new editor's temporary key.
  database.execute(QStringLiteral("DELETE FROM CustProd Where Customer = ") + Quoted(name));
}

// The joint starts as Where and becomes And after the product condition. Example: product P,
// startsWith " ab ", not case-sensitive gives "... From Customer  Where  Customer In (Select
// Customer From CustProd Where Product = 'P')  And  UPPER(Customer) Like 'AB%'". With neither
// filter set, the statement has no Where clause and lists every customer.
QString CustomerListStatement(const CustomerFilter &filter) {
  TRACE_ROUTINE("customer", "TCustomerForm.BuildQuery");
  QString sql = QStringLiteral("Select Customer, Contact, Phone, Fax From Customer ");
  QString joint = QStringLiteral(" Where ");
  if (!filter.product.isEmpty()) {
    sql += joint + QStringLiteral(" Customer In (Select Customer From CustProd Where Product = ") +
           Quoted(filter.product) + QStringLiteral(") ");
    joint = QStringLiteral(" And ");
  }
  const QString start = filter.startsWith.trimmed();
  if (!start.isEmpty()) {
    sql += joint;
    if (filter.caseSensitive)
      sql += QStringLiteral(" Customer Like '") + FixQuote(start) + QStringLiteral("%'");
    else
      sql += QStringLiteral(" UPPER(Customer) Like '") + FixQuote(start.toUpper()) + QStringLiteral("%'");
  }
  return sql;
}

// The first entry of CustomerProductChoices, ahead of the release products.
QString AllProductsChoice() { return QStringLiteral("(all products)"); }

QStringList CustomerProductChoices(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("customer", "CustomerProductChoices");
  // These products are distinct but unordered, unlike ProductPickList.
  return QStringList{AllProductsChoice()} +
         ReadColumn(database, QStringLiteral("Select Distinct Product from Release"), ProductField);
}

QStringList ProductPickList(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("custedit", "TSelProdForm.FormShow");
  return ReadColumn(database, QStringLiteral("SELECT DISTINCT Product FROM Release Order By Product"), ProductField);
}

// For example, (5, 12) gives "Displaying 5 of 12 Customers".
QString CustomerCountText(int listed, int total) {
  return QStringLiteral("Displaying ") + QString::number(listed) + QStringLiteral(" of ") + QString::number(total) +
         QStringLiteral(" Customers");
}

int CustomerCount(const std::shared_ptr<db::Database> &database) {
  db::Table customers(database, CustomerFile);
  customers.setReadOnly(true);
  customers.open();
  // Counts the whole table, not the filtered list.
  return customers.recordCount();
}

CustomerListCommands CustomerListCommandStates(bool listHasRows, const std::function<bool(int)> &hasRight) {
  // In the struct's order: the first flag needs only CustomerCreate, the second needs only listed
  // rows, the third needs rows and CustomerCreate, and the fourth needs rows and CustomerDelete.
  return {hasRight(Right::CustomerCreate), listHasRows, listHasRows && hasRight(Right::CustomerCreate),
          listHasRows && hasRight(Right::CustomerDelete)};
}

bool DeleteCustomer(const std::shared_ptr<db::Database> &database, const QString &customer) {
  TRACE_ROUTINE("customer", "TCustomerForm.DeleteBtnClick");
  // Any answer but Yes returns false before any table is opened.
  if (Ui().ask(QStringLiteral("Are you sure you want to delete \"") + customer + QStringLiteral("\"?"), AskYes | AskNo,
               MessageKind::Warning) != AskYes)
    return false;
  db::Table record(database, CustomerFile);
  record.open();
  // Returns false without a message when the customer is already gone.
  if (!record.findKey({customer}))
    return false;  // deleted by another user meanwhile
  try {
    // The lock first: a customer open in another user's editor stays whole.
    record.edit();
    ScopedBusyCursor busy;
    // The product rows and the record are removed together in this transaction, or neither is when
    // the engine throws.
    db::Database::Transaction transaction(*database);
    DeleteCustomerProductRecords(*database, customer);
    record.deleteRecord();
    transaction.commit();
  } catch (const db::EngineError &error) {
    // Cancel releases the edit lock, including when the lock itself was what failed.
    record.cancel();
    db::ShowEngineError(error);
    return false;
  }
  return true;
}

std::optional<QString> CopyCustomer(const std::shared_ptr<db::Database> &database, const QString &source) {
  TRACE_ROUTINE("customer", "TCustomerForm.CopyBtnClick");
  const std::optional<QString> typed = Ui().askText(QStringLiteral("Copy Customer [") + source + QLatin1Char(']'),
                                                    QStringLiteral("Enter the new customer name:"), QString());
  // An empty optional means the user cancelled the dialog.
  if (!typed)
    return std::nullopt;
  const QString target = typed->trimmed();
  if (target.isEmpty()) {
    Ui().warn(QStringLiteral("The customer name cannot be blank"));
    return std::nullopt;
  }
  // The comparison is exact, so a name differing only in letter case is taken as another customer.
  if (target == source) {
    Ui().warn(QStringLiteral("A customer cannot be copied onto itself. Enter the name of another customer, or a new "
                             "name."));
    return std::nullopt;
  }
  db::Table from(database, CustomerFile);
  from.open();
  if (!from.findKey({source}))
    return std::nullopt;  // deleted by another user meanwhile
  // A second table on the same file, so `from` stays on the source record while `to` moves to the
  // target.
  db::Table to(database, CustomerFile);
  to.open();
  // When the target exists, it is overwritten only after the user confirms.
  const bool overwrite = to.findKey({target});
  if (overwrite &&
      Ui().ask(QStringLiteral("The customer name '") + target +
                   QStringLiteral("' already exists.  Do you want to overwrite the existing information for '") +
                   target + QStringLiteral("' with the information from ") + source + QLatin1Char('?'),
               AskYes | AskNo) != AskYes)
    return std::nullopt;
  try {
    ScopedBusyCursor busy;
    if (overwrite)
      to.edit();  // the lock first: a customer open in another user's editor stays whole
    db::Database::Transaction transaction(*database);
    // A new name gets an inserted record; an existing one is edited in place under the lock taken
    // above.
    if (!overwrite)
      to.insert();
    // Copies every field, including Customer, which the next line replaces with the target name.
    for (const QString &field : from.fieldNames())
      to.setValue(field, from.value(field));
    to.setValue(CustomerField, target);
    to.post();
    // The overwritten target's own product rows go first, so it ends with exactly the source's
    // product rows.
    if (overwrite)
      DeleteCustomerProductRecords(*database, target);
    CopyProductRows(database, source, target);
    transaction.commit();
  } catch (const db::EngineError &error) {
    // Cancel drops the pending insert or edit and releases the lock.
    to.cancel();
    db::ShowEngineError(error);
    return std::nullopt;
  }
  return target;
}

QStringList CustomersOfProduct(const std::shared_ptr<db::Database> &database, const QString &product) {
  TRACE_ROUTINE("custsel", "TCustSelForm.FormShow");
  // Rows of a customer still being created carry its temporary key, which the Customer
  // table never holds.
  return ReadColumn(database,
                    QStringLiteral("SELECT DISTINCT Customer FROM CustProd WHERE Product = ") + Quoted(product) +
                        QStringLiteral(" And Customer In (Select Customer From Customer) Order By Customer"),
                    CustomerField);
}

bool AddCustomerToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &defect,
                         const QString &customer) {
  TRACE_ROUTINE("custsel", "TCustSelForm.AddBtnClick");
  db::Table links(database, CustDefFile);
  links.open();
  // The key order is product, release, program, defect number, then customer.
  const QVariantList key{defect.product, defect.release, defect.program, defect.defect, customer};
  if (links.findKey(key)) {
    Ui().inform(QStringLiteral("The customer has already reported this defect."));
    return false;
  }
  links.insert();
  SetDefectKey(links, defect);
  links.setValue(CustomerField, customer);
  // A false result means the key was taken between the check above and this post.
  if (!links.postUnlessKeyTaken()) {
    // Linked by another user a moment ago.
    Ui().inform(QStringLiteral("The customer has already reported this defect."));
    return false;
  }
  return true;
}

bool SupportExpired(const QString &expires, const QDate &today) {
  try {
    const QDate date = TranslateDate(expires.trimmed());
    // An expiry before today is expired. A blank or unconvertible date counts as not expired: for
    // example, "" gives false.
    return date.isValid() && date < today;
  } catch (const ConversionError &) {
    return false;
  }
}

// --- CustomerEdit ---

CustomerEdit::CustomerEdit(std::shared_ptr<db::Database> database, CustomerInputs inputs)
    : database_(std::move(database)), inputs_(std::move(inputs)), isNew_(true), key_(GetUniqueID().trimmed()) {
  TRACE_ROUTINE("custedit", "TCustEditForm.FormActivate");
  // The values start empty, one per contact field, so text() works at once. A new editor has no
  // customer_ table, and key_ is the trimmed unique ID that its product rows carry until save.
  values_.resize(ContactFields().size());
}

CustomerEdit::CustomerEdit(std::shared_ptr<db::Database> database, const QString &name, CustomerInputs inputs)
    : database_(std::move(database)), inputs_(std::move(inputs)), key_(name) {
  TRACE_ROUTINE("custedit", "TCustEditForm.FormActivate");
  // A customer deleted since it was listed makes the constructor throw, so no editor is built.
  customer_ = std::make_unique<db::Table>(database_, CustomerFile);
  customer_->open();
  if (!customer_->findKey({name}))
    throw db::EngineError(db::ErrNoCurrentRecord,
                          QStringLiteral("Customer \"") + name +
                              QStringLiteral("\" no longer exists: it was deleted from the customer list."));
  // Lock runs before Read. A failed lock still leaves the editor filled with the record's values,
  // but read-only.
  Lock();
  Read();
}

CustomerEdit::~CustomerEdit() {
  try {
    // Destruction always discards, so an unsaved new customer's temporary product rows are
    // removed; engine errors are swallowed here.
    discard();
  } catch (const db::EngineError &) {
    // The database cannot be written now; the rows' key is a GUID no list shows.
  }
}

void CustomerEdit::discard() {
  TRACE_ROUTINE("custedit", "TCustEditForm.FormClose");
  // Discard does nothing after a save or an earlier discard, so calling it twice is harmless.
  if (saved_ || discarded_)
    return;
  discarded_ = true;
  // For an existing customer this cancels the edit and frees the lock; a new editor has no table
  // to cancel.
  if (customer_)
    customer_->cancel();
  // Only a new customer's temporary rows are deleted. An existing customer's product changes were
  // posted directly by addProduct, storeProduct and removeProduct, and they stay.
  if (isNew_)
    DeleteCustomerProductRecords(*database_, key_);
}

void CustomerEdit::Lock() {
  // Without the Modify right, no lock is tried at all.
  if (!inputs_.hasRight(Right::CustomerModify)) {
    readOnly_ = true;
    return;
  }
  try {
    customer_->edit();
    readOnly_ = false;
  } catch (const db::EngineError &error) {
    readOnly_ = true;
    // The engine's text is kept so the caller can say why the editor is read-only.
    lockMessage_ = error.text();
  }
}

void CustomerEdit::Read() {
  values_.clear();
  // The values follow the ContactFields order, which text, setText and WriteContact all index by.
  for (const QString &field : ContactFields())
    values_ << customer_->asString(field);
}

// A new customer needs the Create right. An existing one needs the Modify right and the lock that
// Lock took.
bool CustomerEdit::editAllowed() const {
  if (discarded_)
    return false;
  if (isNew_)
    return inputs_.hasRight(Right::CustomerCreate);
  return !readOnly_ && inputs_.hasRight(Right::CustomerModify);
}

bool CustomerEdit::supportExpired(const QString &expires) const { return SupportExpired(expires, inputs_.today()); }

const QStringList &CustomerEdit::ContactFields() {
  // Twelve fields. Their positions are the indexes into values_, so any change here changes what
  // every index means.
  static const QStringList fields{
      QStringLiteral("Contact"), QStringLiteral("Address 1"), QStringLiteral("Address 2"), QStringLiteral("City"),
      QStringLiteral("State"),   QStringLiteral("Zip"),       QStringLiteral("Phone"),     QStringLiteral("Fax"),
      QStringLiteral("Province"), QStringLiteral("Country"),  QStringLiteral("EMailAddr"), QStringLiteral("Notes")};
  return fields;
}

QString CustomerEdit::text(const QString &field) const {
  const qsizetype index = ContactFields().indexOf(field);
  // A field outside the list asserts in debug builds. Otherwise value(-1) returns an empty string.
  Q_ASSERT(index >= 0);
  return values_.value(index);
}

void CustomerEdit::setText(const QString &field, const QString &text) {
  const qsizetype index = ContactFields().indexOf(field);
  Q_ASSERT(index >= 0);
  // An unknown field is ignored when assertions are off.
  if (index >= 0)
    values_[index] = text;
}

// For an unsaved new customer, this reads the rows stored under the temporary key.
QStringList CustomerEdit::products() const {
  return ReadColumn(database_,
                    QStringLiteral("Select Product From CustProd Where Customer = ") + Quoted(key_) +
                        QStringLiteral(" Order By Product"),
                    ProductField);
}

CustomerProductValues CustomerEdit::productValues(const QString &product) const {
  db::Table rows(database_, CustProdFile);
  rows.setReadOnly(true);
  rows.open();
  CustomerProductValues values;
  // A missing row yields default-constructed values.
  if (!rows.findKey({key_, product}))
    return values;
  values.purchased = rows.asString(QStringLiteral("PurchaseDate"));
  values.licenses = static_cast<int>(rows.asInteger(QStringLiteral("Licenses")));
  values.active = rows.asBoolean(QStringLiteral("Active"));
  values.supportActive = rows.asBoolean(QStringLiteral("SupportActive"));
  values.supportType = rows.asString(QStringLiteral("SupportType"));
  values.supportExpires = rows.asString(QStringLiteral("SupportExpires"));
  values.notes = rows.asString(QStringLiteral("Notes"));
  return values;
}

void CustomerEdit::storeProduct(const QString &product, const CustomerProductValues &values) {
  TRACE_ROUTINE("custedit", "TCustEditForm.SaveProductRecord");
  if (!editAllowed())
    return;
  // Both dates are read before the row is touched, so a bad one writes nothing.
  const QVariant purchased = TypedDate(values.purchased);
  const QVariant expires = TypedDate(values.supportExpires);
  db::Table rows(database_, CustProdFile);
  rows.open();
  // A row removed meanwhile is skipped silently.
  if (!rows.findKey({key_, product}))
    return;
  rows.edit();
  try {
    rows.setValue(QStringLiteral("PurchaseDate"), purchased);
    // The licence count is clamped to 0..999: for example, 1500 is stored as 999 and -3 as 0.
    rows.setValue(QStringLiteral("Licenses"), qBound(0, values.licenses, 999));
    rows.setValue(QStringLiteral("Active"), values.active);
    rows.setValue(QStringLiteral("SupportActive"), values.supportActive);
    rows.setValue(QStringLiteral("SupportType"), values.supportType);
    rows.setValue(QStringLiteral("SupportExpires"), expires);
    rows.setValue(QStringLiteral("Notes"), values.notes);
    // Options is reset to 0 on every store.
    rows.setValue(QStringLiteral("Options"), 0);
    rows.post();
  } catch (...) {
    rows.cancel();
    throw;
  }
}

bool CustomerEdit::addProduct(const QString &product) {
  TRACE_ROUTINE("custedit", "TCustEditForm.AddBtnClick");
  if (!editAllowed() || product.isEmpty())
    return false;
  // This duplicate check reads the current rows just before the insert.
  if (products().contains(product)) {
    Ui().warn(QStringLiteral("This product has already been added to this customer."));
    return false;
  }
  db::Table rows(database_, CustProdFile);
  rows.open();
  rows.insert();
  rows.setValue(CustomerField, key_);
  rows.setValue(ProductField, product);
  // A new row starts as bought today, active, with no licences and no support.
  rows.setValue(QStringLiteral("PurchaseDate"), inputs_.today());
  rows.setValue(QStringLiteral("Active"), true);
  rows.setValue(QStringLiteral("Licenses"), 0);
  rows.setValue(QStringLiteral("SupportActive"), false);
  rows.setValue(QStringLiteral("Options"), 0);
  try {
    rows.post();
  } catch (...) {
    rows.cancel();
    throw;
  }
  return true;
}

bool CustomerEdit::removeProduct(const QString &product) {
  TRACE_ROUTINE("custedit", "TCustEditForm.RemoveBtnClick");
  if (!editAllowed())
    return false;
  if (Ui().ask(QStringLiteral("Are you sure you want to delete this product from this customer?"), AskYes | AskNo,
               MessageKind::Warning) != AskYes)
    return false;
  db::Table rows(database_, CustProdFile);
  rows.open();
  if (!rows.findKey({key_, product}))
    return false;
  // The row is deleted at once, and discard does not bring it back.
  rows.deleteRecord();
  return true;
}

void CustomerEdit::WriteContact(db::Table &customer) const {
  // This relies on values_ holding one entry per contact field, which both constructors ensure.
  for (int i = 0; i < ContactFields().size(); ++i)
    customer.setValue(ContactFields()[i], values_[i]);
}

bool CustomerEdit::save(const QString &typedName) {
  TRACE_ROUTINE("custedit", "TCustEditForm.OKBtnClick");
  if (!editAllowed() || saved_ || discarded_)
    return false;
  // An existing customer keeps its name; only a new one takes the typed name.
  const QString name = isNew_ ? typedName.trimmed() : key_;
  if (name.isEmpty()) {
    Ui().warn(QStringLiteral("The customer name cannot be blank."));
    return false;
  }
  if (!isNew_) {
    // The values go into the record locked at open, and the post ends the edit.
    WriteContact(*customer_);
    customer_->post();
    saved_ = true;
    return true;
  }
  db::Table record(database_, CustomerFile);
  record.open();
  bool taken = false;
  {
    // Write transaction first: the check, the record and the rows' new name are one step
    // that no other station's save of the same name can come between.
    db::Database::Transaction transaction(*database_);
    // The existence check runs inside the transaction, so it and the insert form one step.
    taken = CustomerExists(database_, name);
    if (!taken) {
      record.insert();
      try {
        record.setValue(CustomerField, name);
        WriteContact(record);
        record.post();
        // Renames the rows kept under the temporary key: for example, Customer = '<id>' becomes
        // 'Acme', so they join the saved customer.
        database_->execute(QStringLiteral("UPDATE \"CustProd\" SET Customer = ") + Quoted(name) +
                           QStringLiteral(" Where Customer = ") + Quoted(key_));
        transaction.commit();
      } catch (...) {
        // When the engine throws, the insert is cancelled before the error goes on, and the editor
        // is left unsaved.
        record.cancel();
        throw;
      }
    }
  }
  // A taken name leaves the editor unsaved and still on its temporary key, so the user can type
  // another name.
  if (taken) {
    // Told once the transaction has ended, so no other station waits on the user.
    Ui().warn(QStringLiteral("This customer name already exists.  Please select a new customer name."));
    return false;
  }
  saved_ = true;
  // From here on, products() and productValues() read the rows under the saved name.
  key_ = name;
  return true;
}
