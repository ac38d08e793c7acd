#pragma once
// One run's session on a data directory, made by start-up before the main window: the
// engine's settings, the last run's registry entries and the preferences read, the main
// tables open, the user signed in and the program list ready to be shown. The main
// window shows a session; it does not make one.

#include "app/display_state.h"
#include "data/main_data_sets.h"
#include "data/working_context.h"
#include "security/sign_in.h"

#include <QString>

class Session {
public:
  // Runs the steps in order. A fatal step tells the user and sets StartupFailed; once
  // the tables could not open or the user could not sign in, the steps after do not run.
  Session(const QString &dataDirectory, const LoginPrompt &login);
  // Closes the tables.
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // The last run's window, context and lists, as the registry kept them.
  const RegistryEntries &lastRun() const { return lastRun_; }
  // The last run's column sorts, forgotten when the lists no longer have their field.
  const ColumnSort &programSort() const { return programSort_; }
  const ColumnSort &defectSort() const { return defectSort_; }
  // The tables, open from a successful start until Close.
  MainDataSets &dataSets() { return sets_; }
  bool tablesOpen() const { return tablesOpen_; }
  void Close();

private:
  void Start(const LoginPrompt &login);

  QString dataDirectory_;
  RegistryEntries lastRun_;
  ColumnSort programSort_;
  ColumnSort defectSort_;
  MainDataSets sets_;
  bool tablesOpen_ = false;
};
