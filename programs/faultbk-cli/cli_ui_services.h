#pragma once
// The user-interface services of faultbk-cli: there is no window and nobody to ask.
// Every message is kept as one line for the tool to print. A question takes the
// answer that changes least: No, else Cancel, else the first button offered. So the
// question whether to copy the correction's file information into the defect and its
// program is answered No: the tool never changes a program record behind the user's
// back (the "No Ask Update Program" preference, which asks nothing, still applies).
// Folder, file and input dialogs come back cancelled.

#include "base/ui_services.h"

#include <QStringList>

class CliUiServices final : public SilentUiServices {
public:
  // The messages shown so far, in order, each made one line.
  const QStringList &messages() const { return messages_; }

  void inform(const QString &text) override;
  void warn(const QString &text) override;
  void error(const QString &text) override;
  int ask(const QString &text, int buttons, MessageKind kind = MessageKind::Confirmation,
          const QString &caption = {}) override;

  // While set, a question takes Yes (else OK): for a command whose line already says
  // what the user wants, and which has checked beforehand what it may not overwrite.
  void setConsent(bool consent) { consent_ = consent; }

private:
  QStringList messages_;
  bool consent_ = false;
};

// The text on one line: line breaks inside it become blanks.
QString OneLineMessage(const QString &text);
