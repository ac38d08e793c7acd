/*
 * Checks that a defect is overdue only when its estimated fix date lies before today and no actual
 * fix date is set.
 */
#include "defects/defect_overdue.h"

#include "base/clock.h"

#include <gtest/gtest.h>

TEST(DefectOverdueTest, OverdueOnlyWhenTheEstimatedFixDatePassedWithoutAFix) {
  // At one minute before midnight an estimate of today is still not overdue, so the comparison
  // goes by date alone.
  FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(23, 59)));
  const QDate none;
  const struct {
    QDate estimated;
    QDate actual;
    bool overdue;
  } cases[] = {
      {QDate(2024, 5, 9), none, true},
      {QDate(2024, 5, 10), none, false},  // due today
      {QDate(2024, 5, 11), none, false},
      {none, none, false},                // no estimate
      {QDate(2023, 1, 1), QDate(2024, 5, 20), false},  // fixed, late or not
  };
  for (const auto &c : cases)
    EXPECT_EQ(DefectOverdue(c.estimated, c.actual), c.overdue) << c.estimated.toString().toStdString();
}
