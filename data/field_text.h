#pragma once
// A field's value from the text a user typed for it, the reverse of DataSet::asString:
// dates in the user's short date format, times in the short time format, True/False,
// numbers as decimal text; blank text empties the field.

#include "data/field_types.h"

#include <QVariant>

// ConversionError naming the text ("3/33/2001 is not a valid date.") when it is no
// value of the field's type.
QVariant FieldValueFromText(const db::FieldDef &field, const QString &text);
