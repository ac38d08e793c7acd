#include "defects/defect_overdue.h"

#include "app/base/call_trace.h"
#include "app/base/clock.h"

bool DefectOverdue(const QDate &estCompDate, const QDate &actCompDate) {
  TRACE_ROUTINE("bugdef", "DefectOverdue");
  return !actCompDate.isValid() && estCompDate.isValid() && estCompDate < CurrentDate();
}
