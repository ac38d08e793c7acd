#pragma once
// The sixteen colours in which list rows are drawn, and how a row's value picks one:
// each value list of a release has a parallel list of colour indexes, line i giving
// the colour of value i.

#include <QColor>
#include <QString>
#include <QStringList>

inline constexpr int ColorCount = 16;

// Any index as the palette takes it: above 15 modulo 16, below 0 black (0).
int ColorIndexInRange(int index);

// Index 0 black .. 15 white; other indexes as ColorIndexInRange makes them.
QColor TranslateColor(int index);

// The colour index of line `line` of a colour list: 0 when the line is missing or is
// not a whole number.
int ColorIndexAt(const QStringList &colorList, qsizetype line);

// The colour index of a row whose field holds `value`: its position in `valueList`
// (exact text) picks the line of `colorList`; a value not in the list gives 0.
int ColorIndexFor(const QString &value, const QStringList &valueList, const QStringList &colorList);
