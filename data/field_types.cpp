/*
 * Implements the data model's schema helpers: finding a table's primary index and fields, quoting
 * SQLite identifiers, and mapping each FieldType to the column type declared in the schema and
 * back. LocalSqlTypeName writes a declaration that FieldTypeFromDeclaration reads back to the same
 * type, width and precision, so the declared type is enough to describe a column again.
 * ColumnDefinition joins the quoted name, the declared type and, for Text, a CHECK on length,
 * since SQLite does not enforce the width of CHAR(n) by itself.
 */
#include "data/field_types.h"

#include <QRegularExpression>

namespace db {

// The first index marked primary wins; null when the table has none.
const IndexDef *TableDef::primaryIndex() const {
  for (const auto &index : indexes)
    if (index.primary)
      return &index;
  return nullptr;
}

// The first field whose name matches ignoring case, so "summary" finds Summary; null when no field
// matches.
const FieldDef *TableDef::field(const QString &fieldName) const {
  for (const auto &f : fields)
    if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
      return &f;
  return nullptr;
}

// Each embedded double quote is doubled, so the name a"b becomes "a""b".
QString QuoteIdentifier(const QString &name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Declared types are chosen for their SQLite affinity as much as for their names:
// CHAR gives text affinity, BLOB(n,1) none (memo text is kept exactly as written),
// the others numeric affinity, under which a whole Number such as 9.0 is stored as 9
// while dates and times stay their ISO text.
QString LocalSqlTypeName(const FieldDef &field) {
  switch (field.type) {
  case FieldType::Text: return QStringLiteral("CHAR(%1)").arg(field.size);
  // A Memo of size 0 is still declared BLOB(1,1), so it reads back with size 1.
  case FieldType::Memo: return QStringLiteral("BLOB(%1,1)").arg(field.size > 0 ? field.size : 1);
  case FieldType::Number: return QStringLiteral("NUMBER");
  case FieldType::Integer: return QStringLiteral("INTEGER");
  case FieldType::Short: return QStringLiteral("SMALLINT");
  case FieldType::Decimal: return QStringLiteral("DECIMAL(%1,%2)").arg(field.size).arg(field.precision);
  case FieldType::Boolean: return QStringLiteral("BOOLEAN");
  case FieldType::Date: return QStringLiteral("DATE");
  // A bare TIME reads back with precision 0, the same as a field written with precision 0.
  case FieldType::Time: return field.precision > 0 ? QStringLiteral("TIME(%1)").arg(field.precision) : QStringLiteral("TIME");
  case FieldType::Timestamp: return QStringLiteral("TIMESTAMP");
  case FieldType::AutoInc: return QStringLiteral("AUTOINC");
  }
  return {};
}

QString ColumnDefinition(const FieldDef &field) {
  QString definition = QuoteIdentifier(field.name) + QLatin1Char(' ') + LocalSqlTypeName(field);
  if (field.type == FieldType::Text)
    definition += QStringLiteral(" CHECK(length(%1) <= %2)").arg(QuoteIdentifier(field.name)).arg(field.size);
  return definition;
}

bool FieldTypeFromDeclaration(const QString &declaredType, FieldDef &field) {
  // A word with up to two whole-number arguments, spaces allowed around each part, as " decimal (
  // 8 , 3 ) "; the word is upper-cased before it is compared, and a missing argument captures
  // empty text, which toInt reads as 0.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
  const auto match = pattern.match(declaredType);
  if (!match.hasMatch())
    return false;
  const QString name = match.captured(1).toUpper();
  const int first = match.captured(2).toInt();
  const int second = match.captured(3).toInt();
  // Reset first, so a type that takes no arguments leaves no earlier width or precision on the
  // field.
  field.size = 0;
  field.precision = 0;
  if (name == QLatin1String("CHAR") || name == QLatin1String("VARCHAR")) {
    field.type = FieldType::Text;
    field.size = first;
  } else if (name == QLatin1String("BLOB") || name == QLatin1String("MEMO")) {
    field.type = FieldType::Memo;
    field.size = first;
  } else if (name == QLatin1String("NUMBER") || name == QLatin1String("FLOAT") ||
             name == QLatin1String("NUMERIC")) {
    field.type = FieldType::Number;
  } else if (name == QLatin1String("INTEGER")) {
    field.type = FieldType::Integer;
  } else if (name == QLatin1String("SMALLINT")) {
    field.type = FieldType::Short;
  } else if (name == QLatin1String("DECIMAL")) {
    field.type = FieldType::Decimal;
    field.size = first;
    field.precision = second;
  } else if (name == QLatin1String("BOOLEAN")) {
    field.type = FieldType::Boolean;
  } else if (name == QLatin1String("DATE")) {
    field.type = FieldType::Date;
  } else if (name == QLatin1String("TIME")) {
    field.type = FieldType::Time;
    field.precision = first;
  } else if (name == QLatin1String("TIMESTAMP")) {
    field.type = FieldType::Timestamp;
  } else if (name == QLatin1String("AUTOINC")) {
    field.type = FieldType::AutoInc;
  } else {
    return false;
  }
  return true;
}

// An unlisted value falls out of the switch and gets an empty name.
QString FieldTypeName(FieldType type) {
  switch (type) {
  case FieldType::Text: return QStringLiteral("Text");
  case FieldType::Memo: return QStringLiteral("Memo");
  case FieldType::Number: return QStringLiteral("Number");
  case FieldType::Integer: return QStringLiteral("Integer");
  case FieldType::Short: return QStringLiteral("Short");
  case FieldType::Decimal: return QStringLiteral("Decimal");
  case FieldType::Boolean: return QStringLiteral("Boolean");
  case FieldType::Date: return QStringLiteral("Date");
  case FieldType::Time: return QStringLiteral("Time");
  case FieldType::Timestamp: return QStringLiteral("Timestamp");
  case FieldType::AutoInc: return QStringLiteral("AutoInc");
  }
  return {};
}

}  // namespace db
