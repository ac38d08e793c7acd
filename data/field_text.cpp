/*
 * Turns the text typed for a field into a QVariant of the field's type, and throws a
 * ConversionError naming the trimmed text when that text does not read as the type.
 */
#include "data/field_text.h"

#include "base/call_trace.h"
#include "data/conversion_errors.h"
#include "data/dates.h"

#include <QLocale>
#include <QTime>

#include <optional>

namespace {

// Reads a decimal in the given locale with group separators refused, so under the C locale "1,500"
// fails instead of giving 1500; nullopt when the text does not read.
std::optional<double> DecimalIn(QLocale locale, const QString &typed) {
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = locale.toDouble(typed, &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

QVariant FieldValueFromText(const db::FieldDef &field, const QString &text, NumberForm numbers) {
  TRACE_ROUTINE("bugsubs", "FieldValueFromText");
  const QString typed = text.trimmed();
  // Text and Memo return before the blank test and untrimmed, so their spaces stay and a blank
  // Text is still a string, not an empty value.
  if (field.type == db::FieldType::Text || field.type == db::FieldType::Memo)
    return text;
  if (typed.isEmpty())
    return {};
  bool ok = true;
  switch (field.type) {
  case db::FieldType::Date:
    return TranslateDate(typed);
  case db::FieldType::Time:
    try {
      return ReadUserTime(typed);
    } catch (const OperationAborted &) {
      throw ConversionError(typed + QStringLiteral(" is not a valid time."));
    }
  case db::FieldType::Boolean:
    if (typed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
      return true;
    if (typed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
      return false;
    throw ConversionError(typed + QStringLiteral(" is not a valid value: type True or False."));
  case db::FieldType::Decimal: {
    std::optional<double> value;
    // The user's locale is tried first, then the C form: under a locale whose decimal separator is
    // a comma, "1,5" and "1.5" both give 1.5.
    if (numbers == NumberForm::User)
      value = DecimalIn(QLocale(), typed);
    if (!value)
      value = DecimalIn(QLocale::c(), typed);
    if (!value)
      throw ConversionError(typed + QStringLiteral(" is not a valid number."));
    return *value;
  }
  default: {
    const qlonglong value = typed.toLongLong(&ok);
    if (!ok)
      throw ConversionError(typed + QStringLiteral(" is not a valid whole number."));
    return value;
  }
  }
}
