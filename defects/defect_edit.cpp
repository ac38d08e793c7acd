/*
 * Edits one defect held in four records, one per table in DefectTables. Each record is found by
 * the defect's key (a new defect's Defect record by its reservation), put in edit, and copied into
 * opened and shown texts. The caller reads and changes the shown texts through text/setText or the
 * control-based pair. save then checks rights, required fields, values and the entered key, may
 * ask to update the program's file information, and writes the records, the program and the change
 * history in one transaction; a failed save cancels and re-edits the records. discard removes an
 * unsaved reserved defect with the rows given to it, then their stored files.
 */
#include "defects/defect_edit.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "base/ui_services.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/field_text.h"
#include "data/statements.h"
#include "defects/defect_fields.h"
#include "defects/defect_history.h"
#include "defects/defect_numbering.h"
#include "defects/required_fields.h"
#include "security/user_rights.h"

#include <stdexcept>

namespace {

const QString ProductField = QStringLiteral("Product");
const QString ReleaseField = QStringLiteral("Release");
const QString ProgramField = QStringLiteral("Program");
const QString DefectField = QStringLiteral("Defect");
// SetKey pairs these by index with KeyValues(key), so their order must be the one KeyValues
// returns.
const QStringList KeyFields{ProductField, ReleaseField, ProgramField, DefectField};
// The file facts copied from the Program record into a new defect, and from Correct into Defect
// and Program on request; they are matched by these names.
const QStringList FileFields{QStringLiteral("EXE Date"), QStringLiteral("EXE Time"), QStringLiteral("EXE Size")};

// Case-insensitive like every field lookup here; setText uses it to refuse edits to the key.
bool IsKeyField(const QString &field) { return KeyFields.contains(field, Qt::CaseInsensitive); }


// Gives the record being edited or inserted the key, where it differs.
void SetKey(db::Table &record, const DefectKey &key) {
  const QVariantList values = KeyValues(key);
  for (int i = 0; i < KeyFields.size(); ++i)
    if (record.value(KeyFields[i]) != values[i])
      record.setValue(KeyFields[i], values[i]);
}

}  // namespace

// Gathers the run's rights check, user id, logging and program-update preferences and attachment
// store for a DefectEdit.
DefectEditInputs DefectEditInputsOfRun() {
  TRACE_ROUTINE("bugdef", "DefectEditInputsOfRun");
  return {&UserHasRights, CurrentUserId(), Prefs().logDefectChanges, Prefs().askUpdateProgram,
          Prefs().noAskUpdateProgram, AttachmentStoreOfRun()};
}

// Opens an existing defect; Open throws EngineError when its Defect record is gone.
DefectEdit::DefectEdit(std::shared_ptr<db::Database> database, const DefectKey &key, DefectEditInputs inputs)
    : database_(std::move(database)), inputs_(std::move(inputs)), key_(key) {
  TRACE_ROUTINE("bugdef", "DefectEdit.Create");
  Open(std::nullopt);
}

// Opens a new defect: its Defect record is found under reservation, while key is the key every
// record is written under on save.
DefectEdit::DefectEdit(std::shared_ptr<db::Database> database, const DefectKey &key, const DefectKey &reservation,
                       DefectEditInputs inputs)
    : database_(std::move(database)), inputs_(std::move(inputs)), key_(key) {
  TRACE_ROUTINE("bugdef", "DefectEdit.CreateNew");
  Open(reservation);
}

// Cancels whatever edit each record still has pending, so nothing unsaved is posted when the
// editor goes.
DefectEdit::~DefectEdit() {
  for (Record &record : records_)
    if (record.handle)
      record.handle->cancel();
}

void DefectEdit::Open(std::optional<DefectKey> reservation) {
  TRACE_ROUTINE("bugdef", "DefectEdit.Open");
  reservation_ = reservation;
  // Only the Defect record must exist; a missing Origin, Correct or other record is inserted by
  // WriteRecords on save.
  for (int i = 0; i < 4; ++i) {
    Record &record = records_[i];
    record.table = QString::fromLatin1(DefectTables[i]);
    record.handle = std::make_unique<db::Table>(database_, record.table);
    record.handle->open();
    record.fields = record.handle->fieldNames();
    const DefectKey &storedUnder = (i == 0 && reservation) ? *reservation : key_;
    record.exists = record.handle->findKey(KeyValues(storedUnder));
    if (i == 0 && !record.exists)
      throw db::EngineError(db::ErrNoCurrentRecord,
                            QStringLiteral("Defect #%1 no longer exists: another user may have deleted it.")
                                .arg(storedUnder.defect));
  }
  // Locking reads each record afresh: the opening texts are those of the locked records.
  LockRecords();
  for (int i = 0; i < 4; ++i) {
    Record &record = records_[i];
    // A reserved Defect record starts from empty texts with the key, like a missing record, so
    // every value the user or the defaults give counts as a change.
    if (record.exists && !(i == 0 && reservation)) {
      record.opened = SaveFieldValues(*record.handle);
    } else {
      // What a record made for this defect holds before the user types anything.
      record.opened = QStringList(record.fields.size(), QString());
      record.opened[0] = key_.product;
      record.opened[1] = key_.release;
      record.opened[2] = key_.program;
      record.opened[3] = QString::number(key_.defect);
    }
    // save and WriteRecords treat a field as changed only where shown differs from opened.
    record.shown = record.opened;
  }
  ReadLists();
  // The customer and group lists at opening, compared with the live lists when the change history
  // is written.
  openingCustomers_ = customers();
  openingGroups_ = groups();
  // Defaults are set after shown is copied, so they differ from opened and are written on the
  // first save.
  if (reservation)
    SetNewDefectDefaults();
  // The priority box shows a whole number from 1 to 999, and a save stores what it shows.
  bool isNumber = false;
  // Written straight into shown, bypassing setText, so it never marks a correction change: "0"
  // shows as 1, "1500" as 999, "abc" or a blank as 1, and a clamped value is then saved as a
  // change.
  const int priority = text(QStringLiteral("Defect"), QStringLiteral("Priority")).toInt(&isNumber);
  RecordOf(QStringLiteral("Defect")).shown[FieldIndex(RecordOf(QStringLiteral("Defect")), QStringLiteral("Priority"))] =
      QString::number(isNumber ? qBound(1, priority, 999) : 1);
  openingStatus_ = text(QStringLiteral("Defect"), QStringLiteral("Status"));
}

// edit() is called on each existing record in turn; when one throws, all four are cancelled,
// including those already in edit, and readOnly_ makes saveAllowed false.
void DefectEdit::LockRecords() {
  TRACE_ROUTINE("bugdef", "DefectEdit.LockRecords");
  try {
    for (Record &record : records_)
      if (record.exists)
        record.handle->edit();
  } catch (const db::EngineError &error) {
    // Another user edits this defect: it can be looked at, not saved.
    for (Record &record : records_)
      record.handle->cancel();
    readOnly_ = true;
    lockMessage_ = error.text();
  }
}

// The lists follow key_'s product and release, not a key entered later; programs are sorted
// regardless of letter case.
void DefectEdit::ReadLists() {
  TRACE_ROUTINE("bugdef", "DefectEdit.ReadLists");
  lists_ = ReadReleaseLists(database_, key_.product, key_.release);
  UpdateReleaseList(database_, key_.product, releases_, true);
  UpdateProgramList(database_, key_.product, key_.release, programs_);
  programs_.sort(Qt::CaseInsensitive);
  UpdateResourceList(database_, resources_);
}

// Each status, nature and severity default takes the first entry of its list and is skipped when
// the list is empty.
void DefectEdit::SetNewDefectDefaults() {
  TRACE_ROUTINE("bugdef", "DefectEdit.SetNewDefectDefaults");
  const QString defect = QStringLiteral("Defect"), origin = QStringLiteral("Origin"),
                correct = QStringLiteral("Correct");
  if (!lists_.defectStatus.isEmpty())
    setText(defect, QStringLiteral("Status"), lists_.defectStatus.first());
  if (!lists_.nature.isEmpty())
    setText(defect, QStringLiteral("Nature"), lists_.nature.first());
  if (!lists_.severity.isEmpty())
    setText(defect, QStringLiteral("Severity"), lists_.severity.first());
  db::Table program(database_, QStringLiteral("Program"));
  program.setReadOnly(true);
  program.open();
  // EXE date, time and size come from the program's record, when there is one, into both Defect
  // and Origin.
  if (program.findKey({key_.product, key_.release, key_.program}))
    for (const QString &field : FileFields) {
      setText(defect, field, program.asString(field));
      setText(origin, field, program.asString(field));
    }
  setText(origin, QStringLiteral("Network"), QStringLiteral("False"));
  setText(origin, QStringLiteral("Report Date"), CurrentDate().toString(ShortDateFormat()));
  // The technician defaults to the user only when the user is among the resources.
  if (resources_.contains(inputs_.userId))
    setText(origin, QStringLiteral("Technician"), inputs_.userId);
  for (const char *hours : {"EstProgHrs", "ActProgHrs", "EstTestHrs", "ActTestHrs"})
    setText(correct, QLatin1String(hours), QStringLiteral("0"));
  setText(defect, QStringLiteral("Priority"), QStringLiteral("1"));
  // Reset because the Correct hours set above count as a correction change; without it every new
  // defect would ask about updating program information on save.
  correctionChanged_ = false;
}

// False once saved, so an editor saves at most once; a new defect needs the create right, an
// existing one the modify right.
bool DefectEdit::saveAllowed() const {
  if (readOnly_ || saved_)
    return false;
  return inputs_.hasRight(newDefect() ? Right::DefectCreate : Right::DefectModify);
}

// Every control is disabled while saving is not allowed. The move button also needs an existing
// defect; the key controls need the move right; any other control takes the right from its row in
// the control table, and an unknown one is disabled.
bool DefectEdit::controlEnabled(const QString &control) const {
  if (!saveAllowed())
    return false;
  if (control == QLatin1String("MoveBtn"))
    return !newDefect() && inputs_.hasRight(Right::DefectMove);
  if (control == QLatin1String("ProgName") || control == QLatin1String("Defect"))
    return inputs_.hasRight(Right::DefectMove);
  if (control == QLatin1String("CustList"))
    return inputs_.hasRight(Right::DefectCustomers);
  if (control == QLatin1String("GroupList"))
    return inputs_.hasRight(Right::DefectGroups);
  if (control == QLatin1String("AttachBtn"))
    return inputs_.hasRight(Right::DefectAttachments);
  const DefectControlField *row = FindDefectControl(control);
  return row && inputs_.hasRight(row->right);
}

DefectEdit::Record &DefectEdit::RecordOf(const QString &table) {
  // Delegates to the const overload, so the lookup lives in one place.
  return const_cast<Record &>(std::as_const(*this).RecordOf(table));
}

// Table names match regardless of case; an unknown table throws invalid_argument.
const DefectEdit::Record &DefectEdit::RecordOf(const QString &table) const {
  for (const Record &record : records_)
    if (record.table.compare(table, Qt::CaseInsensitive) == 0)
      return record;
  throw std::invalid_argument(QStringLiteral("A defect has no %1 record.").arg(table).toStdString());
}

int DefectEdit::FieldIndex(const Record &record, const QString &field) const {
  for (int i = 0; i < record.fields.size(); ++i)
    if (record.fields[i].compare(field, Qt::CaseInsensitive) == 0)
      return i;
  throw std::invalid_argument(QStringLiteral("%1 has no field %2.").arg(record.table, field).toStdString());
}

// Gives the shown text, so unsaved changes are included.
QString DefectEdit::text(const QString &table, const QString &field) const {
  const Record &record = RecordOf(table);
  return record.shown[FieldIndex(record, field)];
}

void DefectEdit::setText(const QString &table, const QString &field, const QString &text) {
  TRACE_ROUTINE("bugdef", "DefectEdit.setText");
  Record &record = RecordOf(table);
  const int index = FieldIndex(record, field);
  // The key comes only from EnteredDefectKey on save and is written by SetKey.
  if (IsKeyField(record.fields[index]))
    throw std::invalid_argument("A defect's key changes through the key entered on save.");
  // An unchanged text returns here and so never marks a correction change.
  if (record.shown[index] == text)
    return;
  record.shown[index] = text;
  const QString name = record.fields[index];
  // Any change in the Correct record, or to either completion date, makes AskFileInformationUpdate
  // ask its question on save.
  if (record.table == QLatin1String("Correct") || name == QLatin1String("EstCompDate") ||
      name == QLatin1String("ActCompDate"))
    correctionChanged_ = true;
}

QString DefectEdit::controlText(const QString &control) const {
  const DefectControlField *row = FindDefectControl(control);
  if (!row)
    throw std::invalid_argument(QStringLiteral("The defect editor has no control %1.").arg(control).toStdString());
  return text(QLatin1String(row->table), QLatin1String(row->field));
}

void DefectEdit::setControlText(const QString &control, const QString &text) {
  const DefectControlField *row = FindDefectControl(control);
  if (!row)
    throw std::invalid_argument(QStringLiteral("The defect editor has no control %1.").arg(control).toStdString());
  setText(QLatin1String(row->table), QLatin1String(row->field), text);
}

void DefectEdit::SummaryExit() {
  TRACE_ROUTINE("bugdef", "DefectEdit.SummaryExit");
  // Acts only for a new defect whose origin notes are still empty.
  if (newDefect() && text(QStringLiteral("Origin"), QStringLiteral("Notes")).isEmpty())
    setText(QStringLiteral("Origin"), QStringLiteral("Notes"), text(QStringLiteral("Defect"), QStringLiteral("Summary")));
}

void DefectEdit::OriginNotesExit() {
  TRACE_ROUTINE("bugdef", "DefectEdit.OriginNotesExit");
  // Only for a new defect with a blank summary: up to the first 80 characters of the notes, each
  // outside printable ASCII (32 to 126) made a blank, so a tab, a line break or "é" becomes " ".
  if (!newDefect() || !text(QStringLiteral("Defect"), QStringLiteral("Summary")).trimmed().isEmpty())
    return;
  QString summary = text(QStringLiteral("Origin"), QStringLiteral("Notes")).left(80);
  for (QChar &c : summary)
    if (c.unicode() < 32 || c.unicode() > 126)
      c = QLatin1Char(' ');
  setText(QStringLiteral("Defect"), QStringLiteral("Summary"), summary);
}

bool DefectEdit::hasAttachments() const {
  // Reads the rows on each call, so attachments added or removed meanwhile are seen.
  return !ReadKeyedList(QStringLiteral("Attach"), QStringLiteral("FileName")).isEmpty();
}

QStringList DefectEdit::ReadKeyedList(const QString &table, const QString &field) const {
  TRACE_ROUTINE("bugdef", "DefectEdit.ReadKeyedList");
  // The key texts go through FixQuote before being spliced into the SQL; the defect number is
  // spliced as a number.
  db::Query rows(database_, QStringLiteral("Select all * from ") + table + QStringLiteral(" where Product = '") +
                                FixQuote(key_.product) + QStringLiteral("' and Release = '") +
                                FixQuote(key_.release) + QStringLiteral("' and Program = '") +
                                FixQuote(key_.program) + QStringLiteral("' and Defect = ") +
                                QString::number(key_.defect));
  rows.open();
  QStringList list;
  GetRecordsStringList(rows, field, list);
  return list;
}

QStringList DefectEdit::customers() const { return ReadKeyedList(QStringLiteral("CustDef"), QStringLiteral("Customer")); }

QStringList DefectEdit::groups() const { return ReadKeyedList(QStringLiteral("Groups"), QStringLiteral("GroupName")); }

// Deletes at once, outside save's transaction; a customer with no row deletes nothing.
void DefectEdit::removeCustomer(const QString &customer) {
  TRACE_ROUTINE("bugdef", "DefectEdit.removeCustomer");
  db::Table rows(database_, QStringLiteral("CustDef"));
  rows.open();
  if (rows.findKey(KeyValues(key_) << customer))
    rows.deleteRecord();
}

// Deletes at once, like removeCustomer; a group with no row deletes nothing.
void DefectEdit::removeGroup(const QString &group) {
  TRACE_ROUTINE("bugdef", "DefectEdit.removeGroup");
  db::Table rows(database_, QStringLiteral("Groups"));
  rows.open();
  if (rows.findKey(KeyValues(key_) << group))
    rows.deleteRecord();
}

DefectSaveResult DefectEdit::save(const EnteredDefectKey &entered) {
  TRACE_ROUTINE("bugdef", "DefectEdit.save");
  // Checks run in order: rights, required fields, field values, entered key, number range, key
  // clash, then the program question; any failure returns before anything is written.
  if (!saveAllowed())
    return {};
  // The required fields depend on the status being saved, read from its shown text.
  const QStringList required = ReadRequiredFields(database_, key_.product, key_.release,
                                                  text(QStringLiteral("Defect"), QStringLiteral("Status")));
  if (const auto missing = CheckRequiredFields(required, [this](const QString &c) { return controlText(c); })) {
    Ui().warn(RequiredFieldMessage(*missing));
    return {};
  }
  // Every changed text must be a value of its field before anything is asked or written.
  for (const Record &record : records_)
    for (int i = 0; i < record.fields.size(); ++i)
      if (record.shown[i] != record.opened[i])
        FieldValueFromText(record.handle->fieldDefs()[i], record.shown[i], inputs_.numbers);

  if (entered.product.trimmed().isEmpty() || entered.release.trimmed().isEmpty() ||
      entered.program.trimmed().isEmpty() || entered.defect.trimmed().isEmpty()) {
    Ui().warn(QStringLiteral("You must enter a Product, Release, Program, and Defect Number."));
    return {};
  }
  bool isNumber = false;
  // "12" passes; "0", "-5", "3.5" and "abc" are refused.
  const qint64 number = entered.defect.trimmed().toLongLong(&isNumber);
  if (!isNumber || number < 1 || number > MaxDefectNumber) {
    Ui().warn(QStringLiteral("\"") + entered.defect.trimmed() +
              QStringLiteral("\" is not a defect number: type a whole number from 1 to 999999999."));
    return {};
  }
  const DefectKey target{entered.product, entered.release, entered.program, number};
  DefectSaveResult result;
  // Only a key other than key_ is checked for a clash; keyTaken is set and nothing is written.
  if (target != key_ && DefectExists(database_, target)) {
    result.keyTaken = true;
    Ui().inform(QStringLiteral("Defect #") + QString::number(number) + QStringLiteral(" already exists for Product \"") +
                target.product + QStringLiteral("\", Release \"") + target.release + QStringLiteral("\", Program \"") +
                target.program + QStringLiteral("\".  "));
    return result;
  }

  bool updateProgram = false;
  // Cancel on the question abandons the save with nothing written.
  if (!AskFileInformationUpdate(updateProgram))
    return {};
  bool programFound = false;
  if (updateProgram) {
    // Looked up under the entered key, which may differ from key_.
    programFound = ProgramExists(database_, target.product, target.release, target.program);
    if (!programFound)
      Ui().inform(QStringLiteral("Unable to Update Program Information.  Specified program was not found."));
  }

  // An id is made only when change logging is on; an empty id makes WriteRecords write no history.
  result.transactionId = inputs_.logChanges ? GetUniqueID() : QString();
  QString programWarning;
  try {
    db::Database::Transaction transaction(*database_);
    WriteRecords(result.transactionId);
    if (programFound)
      programWarning = UpdateProgramFileInformation(target);
    transaction.commit();
  } catch (...) {
    // The transaction is undone; a record whose post never ran still holds the refused
    // values. Let all four go and take them up again, so that the user can mend what
    // failed and save once more from what is stored.
    for (Record &record : records_)
      record.handle->cancel();
    LockRecords();
    throw;
  }
  if (!programWarning.isEmpty())
    Ui().warn(programWarning);
  saved_ = true;
  result.saved = true;
  // moveTo is set only when the entered key differs from key_.
  if (target != key_)
    result.moveTo = target;
  return result;
}

// Returns false only on Cancel. With askUpdateProgram the user is asked; with only
// noAskUpdateProgram the answer is yes without asking. Yes copies the Correct record's EXE texts
// into Defect, which does not mark a correction change, and sets updateProgram.
bool DefectEdit::AskFileInformationUpdate(bool &updateProgram) {
  TRACE_ROUTINE("bugdef", "DefectEdit.AskFileInformationUpdate");
  updateProgram = false;
  if (!correctionChanged_ || !(inputs_.askUpdateProgram || inputs_.noAskUpdateProgram))
    return true;
  int answer = AskYes;
  if (inputs_.askUpdateProgram)
    answer = Ui().ask(QStringLiteral("You have modified information on the Correction or Verification page.  Would "
                                     "you like to update Defect and Program EXE Information to match the "
                                     "Correction/Verification page EXE Information?"),
                      AskYes | AskNo | AskCancel, MessageKind::Warning);
  if (answer == AskCancel)
    return false;
  if (answer == AskYes) {
    for (const QString &field : FileFields)
      setText(QStringLiteral("Defect"), field, text(QStringLiteral("Correct"), field));
    updateProgram = true;
  }
  return true;
}

// Inserts each missing record, then SetKey gives every record key_; this is how a reserved Defect
// record takes the defect's own key.
void DefectEdit::WriteRecords(const QString &transactionId) {
  TRACE_ROUTINE("bugdef", "DefectEdit.WriteRecords");
  for (Record &record : records_) {
    db::Table &t = *record.handle;
    if (!record.exists)
      t.insert();
    SetKey(t, key_);
    const QList<db::FieldDef> defs = t.fieldDefs();
    // Only changed fields are written, each converted through the definition at the same index as
    // its name.
    for (int i = 0; i < record.fields.size(); ++i)
      if (record.shown[i] != record.opened[i])
        t.setValue(record.fields[i], FieldValueFromText(defs[i], record.shown[i], inputs_.numbers));
  }
  db::Table &defect = *records_[0].handle;
  // A saved defect is no longer the one a remote station submitted.
  if (newDefect() || defect.asBoolean(QStringLiteral("Submitted")))
    defect.setValue(QStringLiteral("Submitted"), false);

  // A new defect gets one creation entry; otherwise each record's changes against its opened
  // texts, and the live customer and group lists against those at opening.
  if (!transactionId.isEmpty()) {
    db::Table defChgs(database_, QStringLiteral("DefChgs"));
    defChgs.open();
    const HistoryWrite write{defChgs, key_, transactionId, inputs_.userId};
    if (newDefect()) {
      WriteNewDefectLog(write);
    } else {
      for (const Record &record : records_)
        WriteDefectFieldChanges(write, record.table, *record.handle, record.opened);
      WriteDefectFieldListChanges(write, customers(), openingCustomers_, QStringLiteral("Customers"));
      WriteDefectFieldListChanges(write, groups(), openingGroups_, QStringLiteral("Groups"));
    }
  }
  // All four records are posted after the history is written, within the caller's transaction.
  for (Record &record : records_)
    record.handle->post();
}

// Returns empty when done or when the program is gone, and the engine's text when the record is
// locked; any other engine error passes on and undoes the save. Only FileFields the Program table
// has are set, from the Correct record's texts.
QString DefectEdit::UpdateProgramFileInformation(const DefectKey &target) {
  TRACE_ROUTINE("bugdef", "DefectEdit.UpdateProgramFileInformation");
  db::Table program(database_, QStringLiteral("Program"));
  program.open();
  if (!program.findKey({target.product, target.release, target.program}))
    return {};
  try {
    program.edit();
  } catch (const db::EngineError &error) {
    if (error.code() != db::ErrRecordLocked)
      throw;
    // Someone edits the program: the defect is saved all the same.
    return error.text();
  }
  const QList<db::FieldDef> defs = program.fieldDefs();
  for (const QString &field : FileFields)
    for (const db::FieldDef &def : defs)
      if (def.name == field)
        program.setValue(field, FieldValueFromText(def, text(QStringLiteral("Correct"), field), inputs_.numbers));
  program.post();
  return {};
}

void DefectEdit::discard() {
  TRACE_ROUTINE("bugdef", "DefectEdit.discard");
  // Only an unsaved reserved defect is deleted; every record is cancelled in any case.
  if (reservation_ && !saved_) {
    db::Database::Transaction transaction(*database_);
    // Groups, customers and attachments given to the defect before its first save go
    // with it, so that the number, handed out again, comes without them.
    const QStringList storageFiles = DeleteRowsGivenBeforeSave(database_, key_);
    // Deleted while its lock is still held, so no other user takes it up meanwhile.
    db::Table &defect = *records_[0].handle;
    // When the Defect record is not in edit, because LockRecords failed, the reservation is
    // discarded by DiscardReservation instead.
    if (defect.state() == db::EditState::Edit)
      defect.deleteRecord();
    else
      DiscardReservation(database_, *reservation_);
    transaction.commit();
    // Cleared only after the commit, so a discard that throws leaves the reservation for another
    // attempt.
    reservation_.reset();
    // Stored files go only once the rows naming them are committed away, as
    // RemoveUnusedStorageFiles requires.
    RemoveUnusedStorageFiles(database_, inputs_.attachments.directory, storageFiles);
  }
  for (Record &record : records_)
    record.handle->cancel();
}
