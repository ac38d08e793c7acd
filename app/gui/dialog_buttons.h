#pragma once
// The row of buttons most of the program's dialogs end with.

#include <QString>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

#include <initializer_list>

// The accepting button (the default, named `acceptName`), "&Cancel" (CancelBtn) and
// "&Help" (HelpBtn, greyed when no help pages are installed), wired to accept and reject
// the dialog.
QDialogButtonBox *DialogButtons(QDialog &dialog, const QString &acceptCaption, const QString &acceptName);

// "&Help" (HelpBtn), opening the help pages, greyed when none are installed.
QPushButton *HelpButton(QWidget *parent);

// The buttons given, in order, at the right of one row.
QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons);
