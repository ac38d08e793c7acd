/*
 * Turns engine error codes into the texts users see and puts an engine error in front of the user.
 * EngineError carries both a code, which callers test, and a text. ShowEngineError picks the
 * message-box kind from the code alone and shows the error's own text, so a text built with
 * details is shown as built.
 */
#include "data/engine_errors.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"

namespace db {

// The text goes to std::runtime_error too, so what() gives the same message as UTF-8 to code that
// catches only standard exceptions.
EngineError::EngineError(int code, const QString &text)
    : std::runtime_error(text.toStdString()), code_(code), text_(text) {}

QString EngineErrorText(int code) {
  TRACE_ROUTINE("engine", "EngineErrorText");
  switch (code) {
  case ErrNone: return {};
  case ErrGeneral: return QStringLiteral("General database failure.");
  case ErrTableNotFound: return QStringLiteral("Table does not exist.");
  case ErrFieldNotFound: return QStringLiteral("Field not found.");
  case ErrNoDataDirectory: return QStringLiteral("The directory holds no Faultbook database.");
  case ErrSyntax: return QStringLiteral("Invalid statement.");
  case ErrFieldTooLong: return QStringLiteral("Text is longer than its field.");
  case ErrInvalidValue: return QStringLiteral("Value does not fit its field.");
  case ErrNotEditing: return QStringLiteral("The data set is not in edit or insert mode.");
  case ErrNoCurrentRecord: return QStringLiteral("No current record.");
  case ErrBusy: return QStringLiteral("The database is busy; try again in a moment.");
  case ErrUpgradeWhileInUse:
    return QStringLiteral("The data files were made by an older version of Faultbook and must be brought up to "
                          "date, but Faultbook is running on another station. Close Faultbook on every station, "
                          "then start it again here.");
  case ErrReadOnly: return QStringLiteral("The table is open read-only.");
  case ErrKeyViolation: return QStringLiteral("Key violation.");
  case ErrRecordLocked: return QStringLiteral("Record locked by another user.");
  case ErrEndOfLockList: return QStringLiteral("End of lock list.");
  }
  // Any code outside the switch, including one SQLite passed through, still gets a text naming its
  // number, e.g. 12345 gives "Database error 12345.".
  return QStringLiteral("Database error %1.").arg(code);
}

void ShowEngineError(const EngineError &error) {
  TRACE_ROUTINE("engine", "ShowEngineError");
  // A lock held by another user is an expected, passing state, so it gets a warning rather than an
  // error box.
  if (error.code() == ErrRecordLocked)
    Ui().warn(error.text());
  else
    Ui().error(error.text());
}

}  // namespace db
