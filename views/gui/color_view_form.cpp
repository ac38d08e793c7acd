/*
 * Lets the user pick a colour scheme with radio buttons whose ids are the scheme numbers: two for
 * the program list, four for the defect list. There is also the overdue-bold flag. The caller
 * passes the current values in and reads scheme() and overdueBold() after exec().
 */
#include "views/gui/color_view_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TColorViewForm::TColorViewForm(ColorViewList list, int scheme, bool overdueBold, QWidget *parent)
    : QDialog(parent), givenScheme_(scheme) {
  TRACE_ROUTINE("colorvw", "TColorViewForm.FormCreate");
  setObjectName(QStringLiteral("ColorViewForm"));
  const bool programs = list == ColorViewList::Programs;
  setWindowTitle(programs ? QStringLiteral("Program View Colors") : QStringLiteral("Defect View Colors"));
  auto *prompt = new QLabel(programs ? QStringLiteral("Select which color scheme to use when viewing programs.")
                                     : QStringLiteral("Select which color scheme to use when viewing defects."));
  prompt->setObjectName(QStringLiteral("PromptLbl"));
  prompt->setWordWrap(true);

  auto *schemeBox = new QGroupBox(QStringLiteral("Color Scheme"));
  schemeBox->setObjectName(QStringLiteral("SchemeGroup"));
  auto *schemeLayout = new QVBoxLayout(schemeBox);
  schemeGroup_ = new QButtonGroup(this);
  QStringList choices{QStringLiteral("None  (Same Color)"), QStringLiteral("Color by Status")};
  if (!programs)
    choices << QStringLiteral("Color by Nature") << QStringLiteral("Color by Severity");
  for (int i = 0; i < choices.size(); ++i) {
    auto *choice = new QRadioButton(choices[i]);
    // The button id is the scheme number, so checkedId() is the scheme.
    schemeGroup_->addButton(choice, i);
    schemeLayout->addWidget(choice);
  }
  // A scheme with no button, such as 3 for programs, checks nothing. scheme() then returns it
  // unchanged.
  if (QAbstractButton *current = schemeGroup_->button(scheme))
    current->setChecked(true);

  overdueBold_ = new QCheckBox(QStringLiteral("Show overdue fixes in Bold"));
  overdueBold_->setObjectName(QStringLiteral("OverdueBoldChk"));
  overdueBold_->setChecked(overdueBold);
  // For programs the box is hidden but still holds the value passed in, which overdueBold()
  // returns.
  overdueBold_->setVisible(!programs);

  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(schemeBox);
  layout->addWidget(overdueBold_);
  layout->addWidget(buttons);
}

int TColorViewForm::scheme() const {
  const int checked = schemeGroup_->checkedId();
  // checkedId() is -1 when no button is checked.
  return checked >= 0 ? checked : givenScheme_;
}

bool TColorViewForm::overdueBold() const {
  return overdueBold_->isChecked();
}
