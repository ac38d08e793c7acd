/*
 * A frameless date-picker dialog: a QCalendarWidget without its own navigation bar, four step
 * buttons around a month label, and OK and Cancel. A step moves the selected date and the shown
 * page together, and every page or selection change relabels the month. PickCalendarDate opens the
 * dialog under a line edit, starting from the edit's text, and writes the chosen date back only
 * when the user accepts.
 */
#include "app/gui/calendar_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_placement.h"
#include "defects/calendar_pick.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCalendarForm::TCalendarForm(const QDate &start, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  TRACE_ROUTINE("calendar", "TCalendarForm.FormCreate");
  setWindowTitle(QStringLiteral("Select Date"));
  Calendar = new QCalendarWidget;
  Calendar->setObjectName(QStringLiteral("Calendar"));
  Calendar->setNavigationBarVisible(false);
  Calendar->setFirstDayOfWeek(Qt::Sunday);
  Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar->setSelectedDate(start);
  MonthLabel = new QLabel;
  MonthLabel->setObjectName(QStringLiteral("MonthLabel"));
  MonthLabel->setAlignment(Qt::AlignCenter);

  auto *navigation = new QHBoxLayout;
  // Each row makes one tool button, and its months value is what step() receives.
  const struct {
    const char *text;
    const char *name;
    int months;
  } steps[] = {{"<<", "PrevYearBtn", -12}, {"<", "PrevMonthBtn", -1}, {">", "NextMonthBtn", 1}, {">>", "NextYearBtn", 12}};
  for (const auto &s : steps) {
    auto *button = new QToolButton;
    button->setText(QString::fromLatin1(s.text));
    button->setObjectName(QString::fromLatin1(s.name));
    // months is captured by value because s does not outlive the loop.
    connect(button, &QToolButton::clicked, this, [this, months = s.months] { step(months); });
    // The label goes in just before the first forward button, giving the order << < label > >>.
    if (s.months == 1)
      navigation->addWidget(MonthLabel, 1);
    navigation->addWidget(button);
  }

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The default button, so Enter in the dialog accepts it.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double-click on a day, or Enter in the grid, accepts.
  connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
  // Both signals relabel, because a page change can come without a selection change and the
  // reverse.
  connect(Calendar, &QCalendarWidget::currentPageChanged, this, [this] { ShowMonth(); });
  connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { ShowMonth(); });

  auto *frame = new QVBoxLayout(this);
  frame->addLayout(navigation);
  frame->addWidget(Calendar);
  frame->addWidget(buttons);
  ShowMonth();
}

QDate TCalendarForm::selectedDate() const {
  return Calendar->selectedDate();
}

void TCalendarForm::step(int months) {
  TRACE_ROUTINE("calendar", "TCalendarForm.StepBtnClick");
  const QDate moved = CalendarStep(Calendar->selectedDate(), months);
  // The page is then set to the moved date's year and month, so the grid shows the new date.
  Calendar->setSelectedDate(moved);
  Calendar->setCurrentPage(moved.year(), moved.month());
}

void TCalendarForm::ShowMonth() {
  TRACE_ROUTINE("calendar", "TCalendarForm.ShowMonth");
  // Labels the page shown, through its first day, not the selected date, so paging away from the
  // selection changes the label.
  MonthLabel->setText(CalendarMonthLabel(QDate(Calendar->yearShown(), Calendar->monthShown(), 1)));
}

bool PickCalendarDate(QLineEdit &edit) {
  TRACE_ROUTINE("calendar", "PickCalendarDate");
  // The edit is the parent, so the dialog belongs to the edit's window.
  TCalendarForm form(CalendarStartDate(edit.text()), &edit);
  form.adjustSize();
  // The edit's rectangle in screen coordinates: its top-left mapped to global, with its own size.
  const QRect editOnScreen(edit.mapToGlobal(QPoint(0, 0)), edit.size());
  form.move(BelowRightAligned(editOnScreen, form.size()));
  // Cancel, Escape or closing the dialog leaves the edit untouched.
  if (form.exec() != QDialog::Accepted)
    return false;
  edit.setText(CalendarDateText(form.selectedDate()));
  return true;
}
