#include "app/gui/dialog_buttons.h"

#include "app/base/call_trace.h"
#include "app/gui/help_pages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox *DialogButtons(QDialog &dialog, const QString &acceptCaption, const QString &acceptName) {
  TRACE_ROUTINE("dialogs", "DialogButtons");
  auto *buttons = new QDialogButtonBox(&dialog);
  QPushButton *accept = buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
  accept->setObjectName(acceptName);
  accept->setDefault(true);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  QPushButton *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("HelpBtn"));
  ConnectHelpButton(*help);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}
