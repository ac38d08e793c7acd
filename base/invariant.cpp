/*
 * Turns a failed check into one line, "what: condition (file:line)", written to the diagnostic log
 * and to standard error; an invariant failure also closes the log before aborting, while an
 * expectation failure returns to its caller.
 */
#include "base/invariant.h"

#include "base/debug_log.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QString Describe(const char *what, const char *condition, const char *file, int line) {
  // The line number goes through a second arg call because it is an int: "n > 0" at a.cpp:12 gives
  // "Invariant failed: n > 0 (a.cpp:12)".
  return QStringLiteral("%1: %2 (%3:%4)").arg(QLatin1String(what), QLatin1String(condition), QLatin1String(file)).arg(line);
}

}  // namespace

void InvariantFailed(const char *condition, const char *file, int line) {
  const QString text = Describe("Invariant failed", condition, file, line);
  DebugLog(text);
  CloseDebugLogFile();
  std::fprintf(stderr, "%s\n", qPrintable(text));
  std::abort();
}

void ExpectationFailed(const char *condition, const char *file, int line) {
  const QString text = Describe("Expectation failed", condition, file, line);
  DebugLog(text);
  std::fprintf(stderr, "%s\n", qPrintable(text));
}
