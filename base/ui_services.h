#pragma once
// Everything that shows a message box, beeps, asks a question, opens a file or folder
// dialog or changes the cursor goes through these services. The program installs the Qt
// implementation at start; tests install a scripted one that records every text and
// answers from a queue, so no modal window ever blocks a test.

#include <QString>
#include <QStringList>

#include <optional>

enum class BeepKind { Default, Exclamation, Asterisk, Question, Hand };

// The buttons of a question, and the answer given.
enum AskButton : int {
  AskNone = 0,
  AskOk = 1 << 0,
  AskCancel = 1 << 1,
  AskYes = 1 << 2,
  AskNo = 1 << 3,
  AskAbort = 1 << 4,
  AskRetry = 1 << 5,
  AskIgnore = 1 << 6,
};

enum class MessageKind { Information, Warning, Error, Confirmation };

// Filters written as "caption|pattern;pattern|caption|pattern..." in the file dialog's
// form, "caption (pattern pattern);;...". Each pattern is offered in lower case too,
// since names on this system are matched with their letter case, and "*.*" becomes
// "*", so that names without an extension are listed.
QString QtFileFilter(const QString &captionPatternPairs);

class UiServices {
public:
  virtual ~UiServices() = default;

  // A message box of its kind, preceded by the matching sound.
  virtual void inform(const QString &text) = 0;
  virtual void warn(const QString &text) = 0;
  virtual void error(const QString &text) = 0;
  // A question with the buttons given (AskYes | AskNo...); returns the button pressed,
  // AskCancel or AskNo when the box is closed otherwise. The box carries the caption
  // given, else the program's title.
  virtual int ask(const QString &text, int buttons, MessageKind kind = MessageKind::Confirmation,
                  const QString &caption = {}) = 0;
  virtual void beep(BeepKind kind) = 0;

  // Empty result: the user cancelled. `prompt` says what the folder is for.
  virtual QString pickFolder(const QString &caption, const QString &prompt, const QString &startFolder) = 0;
  virtual QString pickOpenFile(const QString &caption, const QString &startFolder, const QString &filter) = 0;
  // Several existing files at once; empty when the user cancelled.
  virtual QStringList pickOpenFiles(const QString &caption, const QString &startFolder, const QString &filter) = 0;
  virtual QString pickSaveFile(const QString &caption, const QString &startPath, const QString &filter) = 0;

  // An input box with a caption, a prompt and a one-line text starting as `initial`;
  // nothing when the user cancelled.
  virtual std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) = 0;

  // Opens a document with the program the desktop associates with its type. The document
  // is never run, and its name reaches that program as one argument, never through a
  // shell. False when no such program could be started.
  virtual bool openDocument(const QString &path) = 0;

  // Hourglass on/off, nested: the cursor comes back when the outermost one ends.
  virtual void beginBusy() = 0;
  virtual void endBusy() = 0;
  // Lets pending window messages through (repaints during long work).
  virtual void processEvents() = 0;
};

// For programs without windows: nothing is shown, questions take their first button,
// dialogs and input boxes are cancelled. In force until others are installed; a tool
// that reports messages its own way overrides what it needs.
class SilentUiServices : public UiServices {
public:
  void inform(const QString &) override {}
  void warn(const QString &) override {}
  void error(const QString &) override {}
  int ask(const QString &text, int buttons, MessageKind kind = MessageKind::Confirmation,
          const QString &caption = {}) override;
  void beep(BeepKind) override {}
  QString pickFolder(const QString &, const QString &, const QString &) override { return {}; }
  QString pickOpenFile(const QString &, const QString &, const QString &) override { return {}; }
  QStringList pickOpenFiles(const QString &, const QString &, const QString &) override { return {}; }
  QString pickSaveFile(const QString &, const QString &, const QString &) override { return {}; }
  std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
  bool openDocument(const QString &) override { return false; }
  void beginBusy() override {}
  void endBusy() override {}
  void processEvents() override {}
};

// A user's value as message texts show it: between double quotes.
inline QString DoubleQuoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The services in force. Before any are installed, a silent set that answers every
// question with its first button is in force (for tools without windows).
UiServices &Ui();

// The folder browser: starts at `path`; on OK `path` holds the chosen folder, without a
// trailing separator, and the result is true; on Cancel `path` is empty and the result
// false.
bool BrowseFolder(const QString &prompt, const QString &caption, QString &path);
// Installs services (not owned) and returns the ones they replace.
UiServices *InstallUiServices(UiServices *services);

// The write transactions this process holds open, as the data engine begins and ends
// them. While one is open no message, question or dialog may be shown: every other
// station's writes would wait on the user, and fail after their busy timeout.
void NoteWriteTransaction(bool opened);
bool WriteTransactionOpen();

// The hourglass for the life of the scope.
class ScopedBusyCursor {
public:
  ScopedBusyCursor() { Ui().beginBusy(); }
  ~ScopedBusyCursor() { Ui().endBusy(); }
  ScopedBusyCursor(const ScopedBusyCursor &) = delete;
  ScopedBusyCursor &operator=(const ScopedBusyCursor &) = delete;
};
