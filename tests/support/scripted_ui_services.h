#pragma once
// User-interface services for tests: every text shown is recorded with its kind, every
// question, dialog and input box takes the next queued answer, and one with no answer
// queued fails the test (answering as if cancelled) instead of blocking it.

#include "base/ui_services.h"

#include <deque>
#include <functional>
#include <vector>

struct ShownMessage {
  MessageKind kind;
  QString text;
  int buttons;  // the buttons offered: AskOk for inform/warn/error
  QString caption = {};  // a question's own caption; empty: the program's title
};

struct ShownDialog {
  enum Kind { Folder, OpenFile, SaveFile } kind;
  QString caption;
  QString start;
  QString filter;
  QString prompt = {};  // of a folder browser
};

struct ShownInput {
  QString caption;
  QString prompt;
  QString initial;
};

class ScriptedUiServices final : public UiServices {
public:
  // Fails the test for answers still queued: a question the test expected never came.
  ~ScriptedUiServices() override;

  // The answer to the next question (AskYes...).
  void queueAnswer(int button);
  // What happens elsewhere while the next question is up, before it is answered.
  void whileNextAsked(std::function<void()> action);
  // The result of the next folder, open or save dialog: a path, or empty for Cancel.
  void queueDialogResult(const QString &path);
  // The files chosen in the next dialog that takes several; empty for Cancel.
  void queueDialogResults(const QStringList &paths);
  // What the user types into the next input box; nothing for Cancel.
  void queueText(std::optional<QString> text);

  const std::vector<ShownMessage> &messages() const { return messages_; }
  const std::vector<ShownDialog> &dialogs() const { return dialogs_; }
  const std::vector<ShownInput> &inputs() const { return inputs_; }
  const std::vector<BeepKind> &beeps() const { return beeps_; }
  // The documents handed to the desktop's opener, in order; each opens.
  const QStringList &openedDocuments() const { return openedDocuments_; }
  // Every message text in the order shown.
  QStringList texts() const;
  bool shown(MessageKind kind, const QString &text) const;
  int busyDepth() const { return busyDepth_; }
  // Forgets what was recorded so far (answers stay queued).
  void clearRecord();

  void inform(const QString &text) override;
  void warn(const QString &text) override;
  void error(const QString &text) override;
  int ask(const QString &text, int buttons, MessageKind kind = MessageKind::Confirmation,
          const QString &caption = {}) override;
  void beep(BeepKind kind) override;
  QString pickFolder(const QString &caption, const QString &prompt, const QString &startFolder) override;
  QString pickOpenFile(const QString &caption, const QString &startFolder, const QString &filter) override;
  QStringList pickOpenFiles(const QString &caption, const QString &startFolder, const QString &filter) override;
  QString pickSaveFile(const QString &caption, const QString &startPath, const QString &filter) override;
  std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) override;
  bool openDocument(const QString &path) override;
  void beginBusy() override;
  void endBusy() override;
  void processEvents() override {}

private:
  QStringList dialogResults(ShownDialog dialog);
  // Fails the test when something is shown while a write transaction is open.
  void showing(const QString &what) const;

  std::vector<ShownMessage> messages_;
  std::vector<ShownDialog> dialogs_;
  std::vector<ShownInput> inputs_;
  std::vector<BeepKind> beeps_;
  std::deque<int> answers_;
  std::function<void()> whileAsked_;
  std::deque<QStringList> dialogResults_;
  QStringList openedDocuments_;
  std::deque<std::optional<QString>> texts_;
  int busyDepth_ = 0;
};

// Puts services in force for the life of the scope and brings back the previous ones.
class UiServicesInstaller {
public:
  explicit UiServicesInstaller(UiServices &services) : previous_(InstallUiServices(&services)) {}
  ~UiServicesInstaller() { InstallUiServices(previous_); }
  UiServicesInstaller(const UiServicesInstaller &) = delete;
  UiServicesInstaller &operator=(const UiServicesInstaller &) = delete;

private:
  UiServices *previous_;
};
