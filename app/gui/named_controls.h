#pragma once
// The named boxes and buttons the dialogs are built from (tests and the windows find
// their controls by object name), and the rewriting of a box's text as it is typed.

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// A line edit taking at most `maxLength` characters; 0 leaves it without a limit.
QLineEdit *NamedEdit(const char *name, int maxLength = 0, QWidget *parent = nullptr);
QPushButton *NamedButton(const QString &caption, const char *name, QWidget *parent = nullptr);

// Puts `text` in place of what the box holds (a name turned to the forced letter case),
// the cursor staying where it was; nothing happens when the text is already there.
void RewriteEditText(QLineEdit &edit, const QString &text);
