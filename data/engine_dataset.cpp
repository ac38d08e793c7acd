// What tables and queries share: fields by name and the typed readers over them.

#include "base/call_trace.h"
#include "data/dates.h"
#include "data/engine_internal.h"

namespace db {

// --- DataSetCursor ---

void DataSetCursor::setFields(QList<FieldDef> fields) {
  // Replacing the fields rebuilds the whole name index, so no stale name from an earlier field
  // list can still resolve.
  fields_ = std::move(fields);
  indexByName_.clear();
  // The first pass maps exact names; with duplicate names the first field keeps the key.
  for (int i = 0; i < fields_.size(); ++i)
    if (!indexByName_.contains(fields_[i].name))
      indexByName_.insert(fields_[i].name, i);
  // The second pass adds lower-case keys only where nothing holds them yet, so an exact name
  // always wins. Fields "Name" (0) and "name" (1): pass one maps Name→0 and name→1, pass two skips
  // "name", and a lookup of "NAME" lower-cases to "name" and gets 1.
  for (int i = 0; i < fields_.size(); ++i)
    if (!indexByName_.contains(fields_[i].name.toLower()))
      indexByName_.insert(fields_[i].name.toLower(), i);
}

// An exact match is tried first; only then is the asked name lower-cased, so any casing finds a
// field and an absent one gives -1.
int DataSetCursor::fieldIndex(const QString &name) const {
  if (const auto exact = indexByName_.constFind(name); exact != indexByName_.constEnd())
    return *exact;
  return indexByName_.value(name.toLower(), -1);
}

bool LocateMatches(const FieldDef *field, const StoredView &stored, const StoredValue &sought,
                   const QString &soughtText, int options) {
  // A null sought value matches only a stored null, and a stored null matches nothing else.
  if (sought.kind == StoredValue::Null)
    return stored.kind == SQLITE_NULL;
  if (stored.kind == SQLITE_NULL)
    return false;
  // With no field definition (an expression column) the value is treated as text, so the case and
  // partial-key options still apply.
  const bool textField = !field || field->type == FieldType::Text || field->type == FieldType::Memo;
  if (sought.kind == StoredValue::Text && (stored.kind == SQLITE_TEXT || stored.kind == SQLITE_BLOB)) {
    // The options only change the test for text fields; any other pairing falls through to an
    // exact byte comparison.
    if (textField && (options & (LocateCaseInsensitive | LocatePartialKey))) {
      const QString text = QString::fromUtf8(stored.text, stored.length);
      const Qt::CaseSensitivity sensitivity =
          (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
      if (options & LocatePartialKey)
        return text.startsWith(soughtText, sensitivity);
      return text.compare(soughtText, sensitivity) == 0;
    }
    // Exact match compares the UTF-8 byte length first, then the bytes, so "abc" never matches
    // "abcd".
    return stored.length == static_cast<int>(sought.text.size()) &&
           std::equal(sought.text.begin(), sought.text.end(), stored.text);
  }
  const bool storedNumeric = stored.kind == SQLITE_INTEGER || stored.kind == SQLITE_FLOAT;
  const bool soughtNumeric = sought.kind == StoredValue::Integer || sought.kind == StoredValue::Float;
  if (storedNumeric && soughtNumeric) {
    // Two integers are compared as integers, so values above 2^53 are not rounded together as
    // doubles would be.
    if (stored.kind == SQLITE_INTEGER && sought.kind == StoredValue::Integer)
      return stored.integer == sought.integer;
    // A mixed pair is compared as doubles: a stored integer 3 matches a sought 3.0.
    const double a = stored.kind == SQLITE_INTEGER ? double(stored.integer) : stored.real;
    const double b = sought.kind == StoredValue::Integer ? double(sought.integer) : sought.real;
    return a == b;
  }
  // Text against a number, or a number against text, is never a match; no conversion is tried.
  return false;
}

// --- DataSet ---

DataSet::DataSet(std::shared_ptr<Database> database) : database_(std::move(database)) {}

DataSet::~DataSet() = default;

bool DataSet::isOpen() const {
  return cursor_ != nullptr;
}

namespace {

// Every navigation and field read goes through here, so using a closed data set raises
// ErrNoCurrentRecord rather than dereferencing a null cursor.
DataSetCursor &openCursor(const std::unique_ptr<DataSetCursor> &cursor) {
  if (!cursor)
    throw EngineError(ErrNoCurrentRecord, QStringLiteral("The data set is not open; open it before using it."));
  return *cursor;
}

}  // namespace

void DataSet::first() {
  TRACE_ROUTINE("engine", "DataSet.first");
  openCursor(cursor_).first();
}
void DataSet::next() {
  TRACE_ROUTINE("engine", "DataSet.next");
  openCursor(cursor_).next();
}
void DataSet::prior() {
  TRACE_ROUTINE("engine", "DataSet.prior");
  openCursor(cursor_).prior();
}
void DataSet::last() {
  TRACE_ROUTINE("engine", "DataSet.last");
  openCursor(cursor_).last();
}
// The state queries never throw: a closed set reads as empty and at both ends, with 0 records and
// record number -1.
bool DataSet::eof() const { return !cursor_ || cursor_->eof(); }
bool DataSet::bof() const { return !cursor_ || cursor_->bof(); }
bool DataSet::isEmpty() const { return !cursor_ || cursor_->isEmpty(); }
int DataSet::recordCount() const { return cursor_ ? cursor_->recordCount() : 0; }
int DataSet::recordNumber() const { return cursor_ ? cursor_->recordNumber() : -1; }
void DataSet::moveTo(int recordNumber) {
  TRACE_ROUTINE("engine", "DataSet.moveTo");
  openCursor(cursor_).moveTo(recordNumber);
}

QStringList DataSet::fieldNames() const {
  QStringList names;
  for (const auto &field : openCursor(cursor_).fieldDefs())
    names << field.name;
  return names;
}

QList<FieldDef> DataSet::fieldDefs() const {
  return openCursor(cursor_).fieldDefs();
}

bool DataSet::hasField(const QString &field) const {
  return openCursor(cursor_).fieldIndex(field) >= 0;
}

// Names resolve through fieldIndex, so the lookup ignores case; an unknown name raises
// ErrFieldNotFound naming the field.
QVariant DataSet::value(const QString &field) const {
  TRACE_ROUTINE("engine", "DataSet.value");
  const DataSetCursor &cursor = openCursor(cursor_);
  const int index = cursor.fieldIndex(field);
  if (index < 0)
    throw EngineError(ErrFieldNotFound, QStringLiteral("Field \"%1\" not found.").arg(field));
  return cursor.value(index);
}

QVariant DataSet::value(int fieldIndex) const {
  TRACE_ROUTINE("engine", "DataSet.value");
  const DataSetCursor &cursor = openCursor(cursor_);
  if (fieldIndex < 0 || fieldIndex >= cursor.fieldDefs().size())
    throw EngineError(ErrFieldNotFound, QStringLiteral("There is no field number %1.").arg(fieldIndex));
  return cursor.value(fieldIndex);
}

// Null is read from the cursor's value as an invalid QVariant.
bool DataSet::isNull(const QString &field) const {
  return !value(field).isValid();
}

// A null gives an empty string; doubles keep 15 significant digits, so 0.1 gives "0.1" and not a
// long binary expansion.
QString DataSet::asString(const QString &field) const {
  const QVariant v = value(field);
  switch (v.metaType().id()) {
  case QMetaType::UnknownType: return {};
  case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::QDate: return v.toDate().toString(ShortDateFormat());
  case QMetaType::QTime: return ShortTimeText(v.toTime());
  case QMetaType::QDateTime: {
    const QDateTime stamp = v.toDateTime();
    return stamp.date().toString(ShortDateFormat()) + QLatin1Char(' ') + ShortTimeText(stamp.time());
  }
  case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
  default: return v.toString();
  }
}

// Text is trimmed, then parsed: " 42 " gives 42 and text that does not parse gives 0. A double is
// truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
qint64 DataSet::asInteger(const QString &field) const {
  const QVariant v = value(field);
  if (v.metaType().id() == QMetaType::QString)
    return v.toString().trimmed().toLongLong();
  if (v.metaType().id() == QMetaType::Double)
    return static_cast<qint64>(v.toDouble());
  return v.toLongLong();
}

double DataSet::asFloat(const QString &field) const {
  return value(field).toDouble();
}

// Text is true only when it reads "True" in any case, trimmed; "1" or "yes" gives false.
bool DataSet::asBoolean(const QString &field) const {
  const QVariant v = value(field);
  if (v.metaType().id() == QMetaType::QString)
    return v.toString().trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
  return v.toBool();
}

QDate DataSet::asDate(const QString &field) const {
  const QVariant v = value(field);
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().date();
  return v.toDate();
}

QTime DataSet::asTime(const QString &field) const {
  const QVariant v = value(field);
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().time();
  return v.toTime();
}

QDateTime DataSet::asDateTime(const QString &field) const {
  const QVariant v = value(field);
  // A date alone widens to the start of its day.
  if (v.metaType().id() == QMetaType::QDate)
    return v.toDate().startOfDay();
  return v.toDateTime();
}

bool DataSet::locate(const QString &fields, const QVariantList &values, int options) {
  TRACE_ROUTINE("engine", "DataSet.locate");
  DataSetCursor &cursor = openCursor(cursor_);
  // Field names are separated by semicolons, empty parts are skipped and each name is trimmed.
  // "Product; Release;" with two values resolves two indexes, and a third value raises
  // ErrInvalidValue.
  const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (names.size() != values.size())
    throw EngineError(ErrInvalidValue, QStringLiteral("Locate on \"%1\" was given %2 values for %3 fields.")
                                           .arg(fields)
                                           .arg(values.size())
                                           .arg(names.size()));
  QList<int> indexes;
  for (const auto &name : names) {
    const int index = cursor.fieldIndex(name.trimmed());
    if (index < 0)
      throw EngineError(ErrFieldNotFound, QStringLiteral("Field \"%1\" not found.").arg(name.trimmed()));
    indexes << index;
  }
  return cursor.locate(indexes, values, options);
}

Bookmark DataSet::bookmark() const {
  return openCursor(cursor_).bookmark();
}

bool DataSet::gotoBookmark(const Bookmark &bookmark) {
  TRACE_ROUTINE("engine", "DataSet.gotoBookmark");
  // An invalid bookmark gives false before the cursor is checked, so even a closed set returns
  // false rather than throwing.
  return bookmark.isValid() && openCursor(cursor_).gotoBookmark(bookmark);
}

}  // namespace db
