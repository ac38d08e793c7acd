#pragma once
// The user-interface services of the running program: Qt message boxes with their
// sound first, Qt file and folder dialogs, the input box, and the override cursor for
// busy work.

#include "base/ui_services.h"

// The application's title: the caption of every message box.
inline constexpr char ApplicationTitle[] = "Faultbook";

class QtUiServices final : public UiServices {
public:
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
  // Through xdg-open, the desktop's opener, started on its own with the absolute path as
  // its one argument.
  bool openDocument(const QString &path) override;

  void beginBusy() override;
  void endBusy() override;
  void processEvents() override;

private:
  int busyDepth_ = 0;
};
