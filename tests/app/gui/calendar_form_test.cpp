/*
 * Drives the date picker through PickCalendarDate with a fixed clock and a fixed short date
 * format, so "today" and the edit's text do not depend on the machine. A zero-delay timer acts on
 * the modal picker once its event loop runs. The first run steps the date forward and accepts; the
 * second steps back and cancels, leaving the edit's text as it was.
 */
#include "base/clock.h"
#include "app/gui/calendar_form.h"
#include "data/dates.h"

#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fixed "today" that FixedClock hands to the picker, so the first run always starts at 15 March
// 2002.
const QDateTime Today(QDate(2002, 3, 15), QTime(10, 0));

void PressKey(QWidget &widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

// Runs `act` on the date picker once it shows.
void WhenPickerShows(std::function<void(TCalendarForm &)> act, bool &shown) {
  // A zero-delay single shot fires only once the modal picker's own event loop runs, so the lambda
  // finds it as the active modal widget. `shown` records that it ran, because a picker that never
  // opened would otherwise leave its expectations silently unchecked.
  QTimer::singleShot(0, [act, &shown] {
    auto *form = qobject_cast<TCalendarForm *>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "No date picker was shown.";
      return;
    }
    shown = true;
    act(*form);
  });
}

TEST(CalendarFormTest, AcceptingWritesTheChosenDateCancellingLeavesTheEdit) {
  FixedClock clock(Today);
  FixedUserFormats formats("M/d/yy");
  QWidget window;
  QLineEdit edit(&window);
  edit.setText("not a date");
  window.show();

  bool shown = false;
  // The edit holds no date, so the picker opens on the clock's today; one month and then one year
  // forward gives 15 April 2003, which Return accepts.
  WhenPickerShows([](TCalendarForm &form) {
    EXPECT_EQ(form.selectedDate(), Today.date());
    EXPECT_EQ(form.windowTitle(), "Select Date");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.findChild<QToolButton *>("NextMonthBtn")->click();
    form.findChild<QToolButton *>("NextYearBtn")->click();
    PressKey(form, Qt::Key_Return);
  }, shown);
  EXPECT_TRUE(PickCalendarDate(edit));
  EXPECT_TRUE(shown);
  EXPECT_EQ(edit.text(), "4/15/2003");

  shown = false;
  // The second run opens on the date now in the edit rather than today; the month stepped back is
  // dropped when Escape cancels.
  WhenPickerShows([](TCalendarForm &form) {
    EXPECT_EQ(form.selectedDate(), QDate(2003, 4, 15));
    form.findChild<QToolButton *>("PrevMonthBtn")->click();
    PressKey(form, Qt::Key_Escape);
  }, shown);
  EXPECT_FALSE(PickCalendarDate(edit));
  EXPECT_TRUE(shown);
  EXPECT_EQ(edit.text(), "4/15/2003");
}

}  // namespace
