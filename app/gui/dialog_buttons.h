#pragma once
// The row of buttons most of the program's dialogs end with.

#include <QString>

class QDialog;
class QDialogButtonBox;

// The accepting button (the default, named `acceptName`), "&Cancel" (CancelBtn) and
// "&Help" (HelpBtn, greyed when no help pages are installed), wired to accept and reject
// the dialog.
QDialogButtonBox *DialogButtons(QDialog &dialog, const QString &acceptCaption, const QString &acceptName);
