/*
 * Keeps the program editor's decisions apart from its window. ProgramControlsFor turns the user's
 * rights into the controls that may change the record. A ProgramEdit wraps the main window's
 * program table for one use of the editor. Its constructor puts an existing record into edit, or
 * takes the caller's insert as a new program, and keeps the fields as the boxes show them.
 * takeFile and programName then shape what the user enters, and save writes the changed fields,
 * checks the key and posts. The destructor cancels whatever was left unsaved.
 */
#include "structure/program_setup.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/characters.h"
#include "data/conversion_errors.h"
#include "data/data_access.h"
#include "data/data_model.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/field_text.h"
#include "data/notification_rules.h"
#include "data/release_lists.h"
#include "security/user_rights.h"

#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <stdexcept>

namespace {

// The program table's field names, used by every read and write below.
const QString ProductField = QStringLiteral("Product");
const QString ReleaseField = QStringLiteral("Release");
const QString ProgramField = QStringLiteral("Program");
const QString StatusField = QStringLiteral("Status");
const QString DescriptionField = QStringLiteral("Description");
const QString DateField = QStringLiteral("EXE Date");
const QString TimeField = QStringLiteral("EXE Time");
const QString SizeField = QStringLiteral("EXE Size");

// The Size box's text as the field stores it; blank clears the field.
QVariant SizeValue(const QString &text) {
  TRACE_ROUTINE("progdef", "SizeValue");
  if (text.trimmed().isEmpty())
    return {};
  bool ok = false;
  // For example, " 1024 " gives 1024, while "12kb" fails to parse and "-5" is refused; either
  // throws and leaves the record in edit.
  const qlonglong size = text.trimmed().toLongLong(&ok);
  if (!ok || size < 0)
    throw ConversionError(text.trimmed() + QStringLiteral(" is not a valid size: type the file's size in bytes."));
  return size;
}

}  // namespace

ProgramControls ProgramControlsFor(bool newProgram, bool readOnly, const std::function<bool(int)> &hasRight) {
  TRACE_ROUTINE("progdef", "ProgramControlsFor");
  ProgramControls c;
  // A record held by another user leaves every control off, OK included.
  if (readOnly)
    return c;
  c.ok = hasRight(newProgram ? Right::ProgramCreate : Right::ProgramModify);
  // The Program box needs no right of its own: only a new program's name can be typed.
  c.program = newProgram;
  c.status = hasRight(Right::ProgramStatus);
  c.fileInformation = hasRight(Right::ProgramFileInformation);
  c.description = hasRight(Right::ProgramDescription);
  return c;
}

ProgramEdit::ProgramEdit(db::Table &programTbl, int programTextCase)
    : table_(programTbl), database_(programTbl.database()), textCase_(programTextCase) {
  TRACE_ROUTINE("progdef", "ProgramEdit.Create");
  // The caller sets insert for a new program; any other state means the table's current record.
  newProgram_ = table_.state() == db::EditState::Insert;
  if (!newProgram_) {
    try {
      // Putting the record into edit takes its lock; a failure leaves readOnly_ set, so save then
      // returns false without writing.
      table_.edit();
    } catch (const db::EngineError &error) {
      // Someone else is changing it: it can be looked at, not saved.
      readOnly_ = true;
      db::ShowEngineError(error);
    }
  }
  const QLocale locale = QLocale::system();
  shown_.product = table_.asString(ProductField);
  shown_.release = table_.asString(ReleaseField);
  shown_.program = table_.asString(ProgramField);
  shown_.status = table_.asString(StatusField);
  shown_.description = table_.asString(DescriptionField);
  // A null date or time shows as empty text, so StoreFields compares the box's text with this
  // text.
  shown_.exeDate = table_.isNull(DateField) ? QString() : locale.toString(table_.asDate(DateField), ShortDateFormat());
  shown_.exeTime = table_.isNull(TimeField) ? QString() : locale.toString(table_.asTime(TimeField), ShortTimeFormat());
  shown_.exeSize = table_.asString(SizeField);

  statuses_ = ReadReleaseLists(database_, shown_.product, shown_.release).programStatus;
  // With an empty status list, value(0) gives an empty status.
  if (newProgram_)
    shown_.status = statuses_.value(0);
  else if (!shown_.status.isEmpty() && !statuses_.contains(shown_.status))
    statuses_ << shown_.status;
}

ProgramEdit::~ProgramEdit() {
  // Cancelling here ends the edit, and so the lock, together with the object.
  cancel();
}

QString ProgramEdit::programName(const QString &typed) const {
  TRACE_ROUTINE("progdef", "ProgramEdit.programName");
  return newProgram_ ? ForceTextCase(typed, textCase_) : typed;
}

ProgramEntry ProgramEdit::takeFile(const ProgramEntry &entry, const FileDetails &file) const {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.GetProgFileInfo");
  ProgramEntry taken = entry;
  taken.exeDate = file.date;
  taken.exeTime = file.time;
  taken.exeSize = file.size;
  if (newProgram_) {
    // Only the name is kept: "/opt/tool/run.exe" gives "run.exe".
    const QString name = QFileInfo(file.fileName).fileName();
    const int nameWidth = db::TextFieldWidth(table_.tableName(), ProgramField);
    // A name that is too long is refused, yet the file's date, time and size are still taken.
    if (name.size() > nameWidth)
      Ui().warn(QStringLiteral("The file name \"") + name + QStringLiteral("\" is longer than the ") +
                QString::number(nameWidth) +
                QStringLiteral(" characters a program name can have, so the program name was left as it was."));
    else
      taken.program = programName(name);
  }
  return taken;
}

void ProgramEdit::StoreFields(const ProgramEntry &entry) {
  TRACE_ROUTINE("progdef", "ProgramEdit.StoreFields");
  // Only what the user changed is written: a stored time with seconds keeps them.
  if (newProgram_) {
    table_.setValue(ProductField, shown_.product);
    table_.setValue(ReleaseField, shown_.release);
    table_.setValue(ProgramField, entry.program);
  }
  // A new program's shown status comes from the list, not from the record, so matching text does
  // not show that the field holds it.
  if (newProgram_ || entry.status != shown_.status)
    table_.setValue(StatusField, entry.status);
  if (entry.description != shown_.description)
    table_.setValue(DescriptionField, entry.description);
  // Unchanged box text leaves the stored value untouched.
  if (entry.exeDate != shown_.exeDate)
    SetDateField(table_, DateField, entry.exeDate);
  if (entry.exeTime != shown_.exeTime)
    table_.setValue(TimeField, FieldValueFromText({TimeField, db::FieldType::Time}, entry.exeTime));
  if (entry.exeSize != shown_.exeSize)
    table_.setValue(SizeField, SizeValue(entry.exeSize));
}

bool ProgramEdit::save(const ProgramEntry &typed) {
  TRACE_ROUTINE("progdef", "ProgramEdit.save");
  if (readOnly_)
    return false;
  // A save whose transaction was undone after the post left the table in browse: the
  // record is taken up again, and the fields are written from the entry below.
  if (table_.state() == db::EditState::Browse) {
    // The insert or edit starts again, and StoreFields below writes every field the entry changed,
    // key fields included for a new program.
    if (newProgram_)
      table_.insert();
    else
      table_.edit();
  }
  ProgramEntry entry = typed;
  if (newProgram_)
    entry.program = programName(typed.program.trimmed());
  else if (entry.key() != shown_.key())
    throw std::logic_error("An existing program is renamed or moved with its defects, never by saving it.");
  // The fields are stored before the checks below. A conversion error therefore throws before any
  // warning, and a warning returns with the fields already in the record, still in edit.
  StoreFields(entry);

  if (entry.product.trimmed().isEmpty() || entry.release.trimmed().isEmpty() || entry.program.trimmed().isEmpty()) {
    Ui().warn(QStringLiteral("You must enter a Product, Release, and Program."));
    return false;
  }
  if (!ReleaseExists(database_, entry.product, entry.release)) {
    Ui().warn(QStringLiteral("Product \"") + entry.product + QStringLiteral("\", Release \"") + entry.release +
              QStringLiteral("\" does not exist.  Programs can be moved only to existing Releases."));
    return false;
  }

  const ProgramKey key = entry.key();
  if (newProgram_) {
    // A second table on PROGRAM.DB looks for a stored record with the same key.
    db::Table stored(database_, QStringLiteral("PROGRAM.DB"));
    stored.open();
    if (stored.findKey({key.product, key.release, key.program})) {
      if (Ui().ask(QStringLiteral("Program \"") + key.program + QStringLiteral("\" already exists in Product \"") +
                       key.product + QStringLiteral("\", Release \"") + key.release +
                       QStringLiteral("\".  Do you want to overwrite it?"),
                   AskYes | AskNo, MessageKind::Warning) != AskYes)
        return false;
      // The new record takes the old one's place, and its defects with it; should the
      // post fail, the old record is still there.
      db::Database::Transaction transaction(*database_);
      // The delete and the post commit together; if the post fails, the transaction is not
      // committed and the old record stays.
      stored.deleteRecord();
      table_.post();
      transaction.commit();
    } else {
      table_.post();
    }
    // Default notification rules are made for every new program, including one that overwrote an
    // old record.
    CreateDefaultNotifications(database_, key.product, key.release, key.program);
  } else {
    table_.post();
  }
  // savedKey changes only when a save succeeds.
  saved_ = key;
  return true;
}

void ProgramEdit::cancel() {
  TRACE_ROUTINE("progdef", "ProgramEdit.cancel");
  // After a post or a cancel the table is in browse, so calling this again does nothing.
  if (table_.state() == db::EditState::Edit || table_.state() == db::EditState::Insert)
    table_.cancel();
}
