/*
 * Implements the test double for the user-interface services: the queue methods fill first-in
 * first-out queues of answers, dialog results and typed texts, and ask, the pickers and askText
 * take from the front while recording what was shown. Each shown item is first checked against an
 * open write transaction. A missing queued item fails the test and returns a cancel-like value;
 * leftovers fail it at destruction. clearRecord empties only the records, never the queues.
 */
#include "tests/support/scripted_ui_services.h"

#include <utility>

#include <gtest/gtest.h>

// Runs when the fixture that owns it goes, so leftovers are reported against that test.
ScriptedUiServices::~ScriptedUiServices() {
  for (int answer : answers_)
    ADD_FAILURE() << "A queued answer (" << answer << ") was never asked for.";
  for (const QStringList &paths : dialogResults_)
    ADD_FAILURE() << "A queued dialog result \"" << paths.join(QLatin1Char(';')).toStdString()
                  << "\" was never asked for.";
  for (const std::optional<QString> &text : texts_)
    ADD_FAILURE() << "A queued input \"" << text.value_or(QStringLiteral("(Cancel)")).toStdString()
                  << "\" was never asked for.";
}

void ScriptedUiServices::queueAnswer(int button) {
  answers_.push_back(button);
}

void ScriptedUiServices::queueDialogResult(const QString &path) {
  // An empty path is stored as an empty list, so the single-file pickers return an empty string
  // through value(0).
  dialogResults_.push_back(path.isEmpty() ? QStringList() : QStringList{path});
}

void ScriptedUiServices::queueDialogResults(const QStringList &paths) {
  dialogResults_.push_back(paths);
}

void ScriptedUiServices::queueText(std::optional<QString> text) {
  texts_.push_back(std::move(text));
}

QStringList ScriptedUiServices::texts() const {
  QStringList result;
  for (const auto &m : messages_)
    result << m.text;
  return result;
}

// Kind and text must both match, and the text as a whole.
bool ScriptedUiServices::shown(MessageKind kind, const QString &text) const {
  for (const auto &m : messages_)
    if (m.kind == kind && m.text == text)
      return true;
  return false;
}

void ScriptedUiServices::clearRecord() {
  messages_.clear();
  dialogs_.clear();
  inputs_.clear();
  beeps_.clear();
}

// No station may wait on a user: nothing is shown while this process holds a write
// transaction open.
void ScriptedUiServices::showing(const QString &what) const {
  EXPECT_FALSE(WriteTransactionOpen()) << "\"" << what.toStdString() << "\" shown inside a write transaction.";
}

void ScriptedUiServices::inform(const QString &text) {
  showing(text);
  messages_.push_back({MessageKind::Information, text, AskOk});
}

void ScriptedUiServices::warn(const QString &text) {
  showing(text);
  messages_.push_back({MessageKind::Warning, text, AskOk});
}

void ScriptedUiServices::error(const QString &text) {
  showing(text);
  messages_.push_back({MessageKind::Error, text, AskOk});
}

// Only one action is held; a second call before the next question replaces the first.
void ScriptedUiServices::whileNextAsked(std::function<void()> action) {
  whileAsked_ = std::move(action);
}

int ScriptedUiServices::ask(const QString &text, int buttons, MessageKind kind, const QString &caption) {
  showing(text);
  messages_.push_back({kind, text, buttons, caption});
  if (whileAsked_)
    std::exchange(whileAsked_, {})();
  if (answers_.empty()) {
    ADD_FAILURE() << "The question \"" << text.toStdString() << "\" came with no answer queued.";
    // Cancel when offered, otherwise No: for AskYes | AskNo this returns AskNo.
    return (buttons & AskCancel) ? AskCancel : AskNo;
  }
  const int answer = answers_.front();
  answers_.pop_front();
  // The answer is returned even when it is not offered; the check only records the failure.
  EXPECT_TRUE(buttons & answer) << "The queued answer " << answer << " is not a button of \""
                                << text.toStdString() << "\".";
  return answer;
}

void ScriptedUiServices::beep(BeepKind kind) {
  beeps_.push_back(kind);
}

QStringList ScriptedUiServices::dialogResults(ShownDialog dialog) {
  showing(dialog.caption);
  dialogs_.push_back(dialog);
  if (dialogResults_.empty()) {
    ADD_FAILURE() << "The dialog \"" << dialog.caption.toStdString() << "\" came with no result queued.";
    // An empty list reads as Cancel, and value(0) then gives an empty string.
    return {};
  }
  const QStringList result = dialogResults_.front();
  dialogResults_.pop_front();
  return result;
}

QString ScriptedUiServices::pickFolder(const QString &caption, const QString &prompt, const QString &startFolder) {
  // Folder is the only kind given a prompt; the other pickers leave it empty.
  return dialogResults({ShownDialog::Folder, caption, startFolder, {}, prompt}).value(0);
}

QString ScriptedUiServices::pickOpenFile(const QString &caption, const QString &startFolder,
                                         const QString &filter) {
  return dialogResults({ShownDialog::OpenFile, caption, startFolder, filter}).value(0);
}

QStringList ScriptedUiServices::pickOpenFiles(const QString &caption, const QString &startFolder,
                                              const QString &filter) {
  // Returns the whole queued list, not just its first path.
  return dialogResults({ShownDialog::OpenFile, caption, startFolder, filter});
}

QString ScriptedUiServices::pickSaveFile(const QString &caption, const QString &startPath,
                                         const QString &filter) {
  return dialogResults({ShownDialog::SaveFile, caption, startPath, filter}).value(0);
}

std::optional<QString> ScriptedUiServices::askText(const QString &caption, const QString &prompt,
                                                   const QString &initial) {
  showing(caption);
  inputs_.push_back({caption, prompt, initial});
  if (texts_.empty()) {
    ADD_FAILURE() << "The input box \"" << caption.toStdString() << "\" came with no text queued.";
    return std::nullopt;
  }
  std::optional<QString> text = texts_.front();
  texts_.pop_front();
  return text;
}

bool ScriptedUiServices::openDocument(const QString &path) {
  openedDocuments_ << path;
  // Every document counts as opened.
  return true;
}

void ScriptedUiServices::beginBusy() {
  ++busyDepth_;
}

void ScriptedUiServices::endBusy() {
  // An endBusy without a matching beginBusy fails the test and leaves the depth at zero.
  EXPECT_GT(busyDepth_, 0) << "The busy cursor was ended more often than begun.";
  if (busyDepth_ > 0)
    --busyDepth_;
}
