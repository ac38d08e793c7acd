#pragma once
// A field's value from the text a user typed for it, the reverse of DataSet::asString:
// dates in the user's short date format, times in the short time format, True/False,
// numbers as decimal text; blank text empties the field.

#include "data/field_types.h"

#include <QVariant>

// How a decimal was written. A user writes it in the user's own form (the locale's
// decimal separator) or as the lists show it ("1.5"); a script in the C form alone, the
// same on every station. Neither takes group separators: "1.500" is never 1500.
enum class NumberForm { User, Script };

// ConversionError naming the text ("3/33/2001 is not a valid date.") when it is no
// value of the field's type.
QVariant FieldValueFromText(const db::FieldDef &field, const QString &text, NumberForm numbers = NumberForm::User);
