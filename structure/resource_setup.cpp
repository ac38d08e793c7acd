/*
 * Keeps the resources of resource.db behind one table handle that stays open for the life of a
 * ResourceEdit; its current record is the selected resource. Typing an address puts that record
 * into edit through setAddress. postAddress stores the pending address or cancels it, and select
 * and newResource call it first so the edit is settled before the cursor moves. names walks a
 * second handle, so listing never moves the selection.
 */
#include "structure/resource_setup.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"

namespace {

const QString ResourceFile = QStringLiteral("resource.db");
const QString NameField = QStringLiteral("ResourceName");
const QString AddressField = QStringLiteral("EMailAddr");

}  // namespace

// The cut comes before the trim, so leading blanks count toward the 20. For example, "  Build and
// release team lead" is cut to "  Build and release " and trimmed to "Build and release".
QString ResourceNameFrom(const QString &typed) {
  TRACE_ROUTINE("resource", "ResourceNameFrom");
  return typed.left(ResourceNameLength).trimmed();
}

bool ResourceAddressAcceptable(const QString &address) {
  TRACE_ROUTINE("resource", "ResourceAddressAcceptable");
  // Only carriage return and line feed are refused; nothing else in the address is checked.
  return !address.contains(QLatin1Char('\r')) && !address.contains(QLatin1Char('\n'));
}

ResourceEdit::ResourceEdit(const std::shared_ptr<db::Database> &database)
    : database_(database), table_(std::make_unique<db::Table>(database, ResourceFile)) {
  TRACE_ROUTINE("resource", "TResourceForm.FormCreate");
  table_->open();
}

ResourceEdit::~ResourceEdit() = default;

QStringList ResourceEdit::names() const {
  TRACE_ROUTINE("resource", "ResourceEdit.names");
  // A handle of its own, so that walking the list leaves the selected record alone.
  db::Table all(database_, ResourceFile);
  all.open();
  QStringList names;
  for (all.first(); !all.eof(); all.next())
    names << all.asString(NameField);
  return names;
}

QString ResourceEdit::selected() const {
  // An empty table has no current record to read, so an empty string is returned instead.
  return table_->isEmpty() ? QString() : table_->asString(NameField);
}

QString ResourceEdit::address() const {
  return table_->isEmpty() ? QString() : table_->asString(AddressField);
}

bool ResourceEdit::editing() const {
  // Insert counts as editing too, so a record not yet posted is also stored or cancelled by
  // postAddress.
  return table_->state() == db::EditState::Edit || table_->state() == db::EditState::Insert;
}

void ResourceEdit::select(const QString &name) {
  TRACE_ROUTINE("resource", "TResourceForm.ResourceListClick");
  // A refused address is cancelled inside postAddress; the result is ignored and the move to the
  // named resource goes ahead.
  postAddress();
  table_->findKey({name});
}

void ResourceEdit::setAddress(const QString &address) {
  TRACE_ROUTINE("resource", "TResourceForm.EMailAddrChange");
  // With no resources there is no record to put into edit, so the typing is dropped.
  if (table_->isEmpty())
    return;
  table_->edit();
  table_->setValue(AddressField, address);
}

bool ResourceEdit::postAddress() {
  TRACE_ROUTINE("resource", "ResourceEdit.postAddress");
  if (!editing())
    return true;
  const QString address = table_->asString(AddressField);
  if (!ResourceAddressAcceptable(address)) {
    // The name is read before cancel() so the warning names the right resource.
    const QString name = table_->asString(NameField);
    table_->cancel();
    Ui().warn(QStringLiteral("The e-mail address of resource \"") + name +
              QStringLiteral("\" holds a line break, which no e-mail address can have. The address was not "
                             "stored: type it again on one line."));
    return false;
  }
  table_->post();
  return true;
}

bool ResourceEdit::newResource() {
  TRACE_ROUTINE("resource", "TResourceForm.NewBtnClick");
  const std::optional<QString> typed =
      Ui().askText(QStringLiteral("New Resource"), QStringLiteral("Resource Name"), QString());
  // No answer from the input box means nothing is added.
  if (!typed)
    return false;
  const QString name = ResourceNameFrom(*typed);
  if (name.isEmpty()) {
    Ui().warn(QStringLiteral("The Resource Name cannot be blank."));
    return false;
  }
  // The pending address is settled before findKey moves the cursor. When the name exists, findKey
  // leaves that resource selected.
  postAddress();
  if (table_->findKey({name})) {
    Ui().error(QStringLiteral("A resource with that name already exists."));
    return false;
  }
  table_->insert();
  table_->setValue(NameField, name);
  table_->setValue(AddressField, QString());
  // Posted at once so the new name is stored, then put back into edit so the next typed address
  // belongs to this record.
  table_->post();
  table_->edit();
  return true;
}

bool ResourceEdit::deleteSelected() {
  TRACE_ROUTINE("resource", "TResourceForm.DeleteBtnClick");
  if (table_->isEmpty())
    return false;
  // Only AskYes deletes; any other answer returns false.
  if (Ui().ask(QStringLiteral("Are you sure you want to delete resource \"") + selected() + QStringLiteral("\"?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return false;
  table_->deleteRecord();
  return true;
}
