#include "mainwin/session.h"

#include "app/settings.h"
#include "app/startup.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "data/data_access.h"
#include "data/engine_errors.h"
#include "data/statements.h"
#include "reports/data_directory_upgrade.h"

#include <QDir>

namespace {

// The empty program list that gives the grid its fields before a release is chosen.
const QString EmptyProgramListSQL = QStringLiteral("Select * From Program Where Product=''  ");

}  // namespace

Session::Session(const QString &dataDirectory, const LoginPrompt &login)
    : dataDirectory_(QDir(dataDirectory).absolutePath()) {
  TRACE_ROUTINE("bugmain", "Session.Create");
  ScopedBusyCursor busy;
  Start(login);
}

Session::~Session() {
  Close();
}

void Session::Start(const LoginPrompt &login) {
  ConfigureBDESettings(dataDirectory_);
  std::shared_ptr<db::Database> database;
  try {
    database = db::Database::open(dataDirectory_);
  } catch (const db::EngineError &error) {
    Ui().error(QStringLiteral("An error occurred while opening the Faultbook data files:\r\n\r\n") + error.text());
    SetStartupFailed();
    return;
  }
  try {
    UpgradeDataDirectory(database);
  } catch (const db::EngineError &error) {
    Ui().error(QStringLiteral("An error occurred while checking for database changes.\r\n") + error.text());
    SetStartupFailed();
    return;
  }

  // Read after the upgrade, which may have moved the station's values into their keys.
  lastRun_ = ReadRegistryEntries();
  if (!lastRun_.userId.isEmpty())
    SetCurrentUserId(lastRun_.userId);
  if (lastRun_.lastDefectSortField)
    defectSort_ = {*lastRun_.lastDefectSortField, lastRun_.lastDefectSortAsc.value_or(true)};
  if (lastRun_.lastProgramSortField)
    programSort_ = {*lastRun_.lastProgramSortField, lastRun_.lastProgramSortAsc.value_or(true)};
  LoadPreferences();
  QDir().mkpath(Prefs().attachmentLocation);
  QDir::setCurrent(dataDirectory_);

  try {
    tablesOpen_ = true;  // closing copes with data sets that never opened
    OpenAllTables(sets_, database);
    // A stored column sort the lists no longer have is forgotten, so they still open.
    if (!defectSort_.field.isEmpty() && !IsListSortField(database, ListKind::Defect, defectSort_.field))
      defectSort_ = {};
    if (!programSort_.field.isEmpty() && !IsListSortField(database, ListKind::Program, programSort_.field))
      programSort_ = {};
  } catch (const db::EngineError &error) {
    Ui().error(QStringLiteral("An error occurred while opening the Faultbook data files:\r\n\r\n") + error.text());
    SetStartupFailed();
    return;
  }

  if (!SignInUser(*sets_.SecurityTbl, *sets_.UserLockTbl, dataDirectory_, login))
    return;

  DebugLog(QStringLiteral("Init main program query."));
  OpenQry(*sets_.ProgramQry, EmptyProgramListSQL);
  FillCustomLists();
}

void Session::Close() {
  if (!tablesOpen_)
    return;
  CloseAllTables(sets_);
  tablesOpen_ = false;
}
