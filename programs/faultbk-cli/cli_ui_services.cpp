/*
 * Keeps every message the core shows as one line, in order, and answers each question from the
 * buttons it offers, without asking anyone.
 */
#include "programs/faultbk-cli/cli_ui_services.h"

#include <QRegularExpression>

QString OneLineMessage(const QString &text) {
  // The class [\r\n]+ turns a CRLF pair or a run of breaks into a single blank; trimmed() then
  // drops any blank left at either end.
  static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
  return QString(text).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

void CliUiServices::inform(const QString &text) { messages_ << OneLineMessage(text); }

void CliUiServices::warn(const QString &text) { messages_ << OneLineMessage(text); }

void CliUiServices::error(const QString &text) { messages_ << OneLineMessage(text); }

// With buttons Yes|No, the answer is No without consent and Yes with it. Only when none of Yes,
// OK, No or Cancel is offered does the base class decide.
int CliUiServices::ask(const QString &, int buttons, MessageKind, const QString &) {
  if (consent_)
    for (const int answer : {AskYes, AskOk})
      if (buttons & answer)
        return answer;
  for (const int answer : {AskNo, AskCancel})
    if (buttons & answer)
      return answer;
  return SilentUiServices::ask({}, buttons);
}
