#pragma once
// Single typed characters: case changes that touch only the letters of the English
// alphabet, and the key filter of the number boxes.

#include <QChar>
#include <QString>

// 'a'-'z' to 'A'-'Z'; every other character unchanged.
QChar ToUpper(QChar c);
// 'A'-'Z' to 'a'-'z'; every other character unchanged.
QChar ToLower(QChar c);

// The letter case a shared option forces on a typed name (ProductTextCase,
// ReleaseTextCase, ProgramTextCase): 0 as typed, 1 upper case, 2 lower case; only the
// letters a to z and A to Z change.
QString ForceTextCase(const QString &text, int textCase);

// Digits and backspace pass; anything else beeps and becomes no key (a null QChar).
QChar ValidateNumericKey(QChar key);
