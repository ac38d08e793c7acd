/*
 * Builds the button pieces most dialogs share: a Qt button box whose accept and reject roles close
 * the dialog, a Help button tied to the help pages, and a right-aligned row for free-standing
 * buttons.
 */
#include "app/gui/dialog_buttons.h"

#include "base/call_trace.h"
#include "app/gui/help_pages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>

QDialogButtonBox *DialogButtons(QDialog &dialog, const QString &acceptCaption, const QString &acceptName) {
  TRACE_ROUTINE("dialogs", "DialogButtons");
  auto *buttons = new QDialogButtonBox(&dialog);
  QPushButton *accept = buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
  accept->setObjectName(acceptName);
  // As the default button, accept is the one Enter presses in the dialog.
  accept->setDefault(true);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addButton(HelpButton(&dialog), QDialogButtonBox::HelpRole);
  // The box only emits accepted and rejected, and these two connections are what close the dialog.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

QPushButton *HelpButton(QWidget *parent) {
  auto *help = new QPushButton(QStringLiteral("&Help"), parent);
  help->setObjectName(QStringLiteral("HelpBtn"));
  ConnectHelpButton(*help);
  return help;
}

QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons) {
  auto *row = new QHBoxLayout;
  // The stretch comes before the buttons, so it takes the spare width and pushes them to the
  // right.
  row->addStretch(1);
  for (QWidget *button : buttons)
    row->addWidget(button);
  return row;
}
