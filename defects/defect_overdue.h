#pragma once
// When a defect is overdue: its fix was due before today and has not been made.

#include <QDate>

// Overdue when no actual fix date is set, an estimated one is, and that date is before
// today (CurrentDate). A defect due today is not overdue yet.
bool DefectOverdue(const QDate &estCompDate, const QDate &actCompDate);
