/*
 * Decides whether a defect is overdue from its estimated and actual completion dates.
 */
#include "defects/defect_overdue.h"

#include "base/call_trace.h"
#include "base/clock.h"

bool DefectOverdue(const QDate &estCompDate, const QDate &actCompDate) {
  TRACE_ROUTINE("bugdef", "DefectOverdue");
  return !actCompDate.isValid() && estCompDate.isValid() && estCompDate < CurrentDate();
}
