/*
 * Edits a ViewEditor's view criteria on six tabs: four paired lists of offered and chosen values,
 * then options and sorting. ShowEditor copies the editor's state into every control. List moves
 * and sort changes go to the editor at once; dates, people and the other options reach it only
 * through TakeControls at Save. Save refuses while a chosen list is empty. It then takes the
 * controls and asks the editor for its result, and a ConversionError keeps the window open. The
 * result is kept in result_.
 */
#include "views/gui/filter_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/calendar_form.h"
#include "app/gui/dialog_buttons.h"
#include "data/conversion_errors.h"
#include "views/gui/paired_list_pages.h"
#include "views/view_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int SummaryLength = 30;

QComboBox *ChoiceBox(const QString &objectName, const QStringList &items) {
  auto *box = new QComboBox;
  box->setObjectName(objectName);
  box->addItems(items);
  return box;
}

void ShowChoice(QComboBox *box, const QString &value) {
  // findText gives -1 for a value not among the items, which leaves the box with no current item.
  // Its currentText is then empty, and TakeControls stores that.
  box->setCurrentIndex(box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

TFilterForm::TFilterForm(ViewEditor &editor, const QString &title, QWidget *parent)
    : QDialog(parent), editor_(editor) {
  TRACE_ROUTINE("filters", "TFilterForm.FormCreate");
  setObjectName(QStringLiteral("FilterForm"));
  setWindowTitle(title);
  auto *prompt = new QLabel(QStringLiteral("Select the types of items to include on the program and defect browse listings."));
  prompt->setWordWrap(true);

  pages_ = new QTabWidget;
  pages_->setObjectName(QStringLiteral("FilterPages"));
  lists_ = new TPairedListPages(pages_);
  lists_->AddPage(QStringLiteral("Program Status"), QStringLiteral("Selected to View"));
  lists_->AddPage(QStringLiteral("Defect Status"), QStringLiteral("Selected To View"));
  lists_->AddPage(QStringLiteral("Defect Nature"), QStringLiteral("Selected To View"));
  lists_->AddPage(QStringLiteral("Defect Severity"), QStringLiteral("Selected To View"));
  // The signals carry the tab number and the values moved, and the handlers pass them straight to
  // the editor.
  connect(lists_, &TPairedListPages::moveToChosen, this, &TFilterForm::AddBtnClick);
  connect(lists_, &TPairedListPages::moveToOffered, this, &TFilterForm::RemoveBtnClick);
  // The four list pages take tabs 0 to 3, so SaveBtnClick can use a ViewListTab number as a pages_
  // index.
  pages_->addTab(OptionsPage(), QStringLiteral("Defect Options"));
  pages_->addTab(SortingPage(), QStringLiteral("Defect Sorting"));

  auto *selectAll = new QPushButton(QStringLiteral("&Select All"));
  selectAll->setObjectName(QStringLiteral("SelectAllBtn"));
  auto *deselectAll = new QPushButton(QStringLiteral("D&eselect All"));
  deselectAll->setObjectName(QStringLiteral("DeselectAllBtn"));
  connect(selectAll, &QPushButton::clicked, this, &TFilterForm::SelectAllBtnClick);
  connect(deselectAll, &QPushButton::clicked, this, &TFilterForm::DeselectAllBtnClick);
  auto *save = new QPushButton(QStringLiteral("&Save"));
  save->setObjectName(QStringLiteral("SaveBtn"));
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, &TFilterForm::SaveBtnClick);
  auto *cancel = new QPushButton(QStringLiteral("&Cancel"));
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(pages_);
  auto *row = new QHBoxLayout;
  row->addWidget(selectAll);
  row->addWidget(deselectAll);
  row->addStretch();
  row->addWidget(save);
  row->addWidget(HelpButton(this));
  row->addWidget(cancel);
  layout->addLayout(row);

  pages_->setCurrentIndex(0);
  // ShowEditor runs before the resize, once every control exists.
  ShowEditor();
  // Wide enough to show all six tabs.
  resize(qMax(width(), pages_->tabBar()->sizeHint().width() + 40), height());
}

QListWidget *TFilterForm::availableList(int tab) const {
  return lists_->offeredList(tab);
}

QListWidget *TFilterForm::chosenList(int tab) const {
  return lists_->chosenList(tab);
}

// Builds two date edits, dates_[from] and dates_[from + 1], with "to" between them. Calls with 0,
// 2 and 4 fill dates_[0..5], which ShowEditor and TakeControls read as ViewDate(i).
QWidget *TFilterForm::DateRow(int from, const QString &caption) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(caption));
  for (int i = from; i < from + 2; ++i) {
    if (i > from)
      layout->addWidget(new QLabel(QStringLiteral("to")));
    dates_[i] = new QLineEdit;
    dates_[i]->setObjectName(QStringLiteral("DateEdit%1").arg(i));
    auto *pick = new QToolButton;
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("DateBtn%1").arg(i));
    QLineEdit *edit = dates_[i];
    // The lambda holds the edit pointer and not the loop index, so each "..." button fills its own
    // edit.
    connect(pick, &QToolButton::clicked, this, [edit] { PickCalendarDate(*edit); });
    layout->addWidget(dates_[i]);
    layout->addWidget(pick);
  }
  return row;
}

QWidget *TFilterForm::OptionsPage() {
  // The choices are read once, when the page is built; the combo items never change afterwards.
  const ViewEditorChoices &choices = editor_.choices();
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);

  auto *datesBox = new QGroupBox(QStringLiteral("Dates"));
  auto *datesLayout = new QVBoxLayout(datesBox);
  datesLayout->addWidget(DateRow(0, QStringLiteral("Date Reported")));
  datesLayout->addWidget(DateRow(2, QStringLiteral("Date Fixed")));
  datesLayout->addWidget(DateRow(4, QStringLiteral("Date Tested")));

  auto *peopleBox = new QGroupBox(QStringLiteral("Personnel"));
  auto *peopleLayout = new QFormLayout(peopleBox);
  const char *captions[] = {"Reported By", "Fixed By", "Tested By", "Assigned To"};
  const char *names[] = {"ReportedByBox", "FixedByBox", "TestedByBox", "AssignedToBox"};
  // people_ goes in the order reported, fixed, tested, assigned, which ShowEditor and TakeControls
  // rely on.
  for (int i = 0; i < 4; ++i) {
    people_[i] = ChoiceBox(QLatin1String(names[i]), choices.people);
    peopleLayout->addRow(QLatin1String(captions[i]), people_[i]);
  }

  auto *miscBox = new QGroupBox(QStringLiteral("Miscellaneous"));
  auto *misc = new QFormLayout(miscBox);
  summary_ = new QLineEdit;
  summary_->setObjectName(QStringLiteral("SummaryEdit"));
  summary_->setMaxLength(SummaryLength);
  misc->addRow(QStringLiteral("Summary Contains:"), summary_);
  group_ = ChoiceBox(QStringLiteral("GroupBox"), choices.groups);
  misc->addRow(QStringLiteral("Show only defects in Group:"), group_);
  customer_ = ChoiceBox(QStringLiteral("CustomerBox"), choices.customers);
  misc->addRow(QStringLiteral("Show only defects reported by:"), customer_);
  auto *priority = new QHBoxLayout;
  minPriority_ = new QSpinBox;
  maxPriority_ = new QSpinBox;
  minPriority_->setObjectName(QStringLiteral("MinPriorityEdit"));
  maxPriority_->setObjectName(QStringLiteral("MaxPriorityEdit"));
  for (QSpinBox *box : {minPriority_, maxPriority_})
    box->setRange(view::LowestPriority, view::HighestPriority);
  priority->addWidget(minPriority_);
  priority->addWidget(new QLabel(QStringLiteral("to")));
  priority->addWidget(maxPriority_);
  misc->addRow(QStringLiteral("Priority"), priority);
  // The item order is the SubmittedChoice order: ShowEditor selects int(f.submitted) and
  // TakeControls casts the index back.
  submitted_ = ChoiceBox(QStringLiteral("SubmittedBox"),
                         {QStringLiteral("Show submitted defects."), QStringLiteral("Hide submitted defects."),
                          QStringLiteral("Show only submitted defects."),
                          QStringLiteral("Hide submitted > Min Defect #")});
  misc->addRow(QStringLiteral("Submitted Defects:"), submitted_);
  overdue_ = new QCheckBox(QStringLiteral("Show only if fix overdue"));
  overdue_->setObjectName(QStringLiteral("OverdueChk"));
  misc->addRow(overdue_);

  layout->addWidget(datesBox);
  layout->addWidget(peopleBox);
  layout->addWidget(miscBox);
  return page;
}

QWidget *TFilterForm::SortingPage() {
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  const char *captions[] = {"Sort By", "Then By", "Then By"};
  for (int i = 0; i < 3; ++i) {
    sortFields_[i] = ChoiceBox(QStringLiteral("SortBox%1").arg(i + 1), ViewSortNames());
    descending_[i] = new QCheckBox(QStringLiteral("Descending"));
    descending_[i]->setObjectName(QStringLiteral("DescendingChk%1").arg(i + 1));
    auto *row = new QHBoxLayout;
    row->addWidget(sortFields_[i]);
    row->addWidget(descending_[i]);
    form->addRow(QLatin1String(captions[i]), row);
    // A new sort field goes to the editor at once. The descending box then shows the editor's
    // stored flag and whether descending is allowed for that slot.
    connect(sortFields_[i], &QComboBox::currentTextChanged, this, [this, i](const QString &name) {
      editor_.setSortField(i, name);
      descending_[i]->setChecked(editor_.criteria().sort[i].descending);
      descending_[i]->setEnabled(editor_.descendingEnabled(i));
    });
    connect(descending_[i], &QCheckBox::toggled, this,
            [this, i](bool checked) { editor_.setSortDescending(i, checked); });
  }
  return page;
}

void TFilterForm::ShowLists() {
  for (int tab = 0; tab < lists_->count(); ++tab) {
    const ViewList &list = editor_.list(ViewListTab(tab));
    lists_->ShowPage(tab, list.available, list.chosen);
  }
}

void TFilterForm::ShowEditor() {
  const ViewFilter &f = editor_.criteria();
  ShowLists();
  // Six date texts come from the editor, which formats them.
  for (int i = 0; i < 6; ++i)
    dates_[i]->setText(editor_.dateText(ViewDate(i)));
  const QString people[] = {f.reportedBy, f.fixedBy, f.testedBy, f.assignedTo};
  for (int i = 0; i < 4; ++i)
    ShowChoice(people_[i], people[i]);
  ShowChoice(group_, f.groupName);
  ShowChoice(customer_, f.customerName);
  summary_->setText(f.summaryText);
  minPriority_->setValue(f.minPriority);
  maxPriority_->setValue(f.maxPriority);
  submitted_->setCurrentIndex(int(f.submitted));
  overdue_->setChecked(f.onlyOverDue);
  for (int i = 0; i < 3; ++i) {
    const ViewSortField sort = f.sort[i];
    // Blocking the signal stops the shown field from being fed back through setSortField.
    const QSignalBlocker blocker(sortFields_[i]);
    ShowChoice(sortFields_[i], sort.name);
    descending_[i]->setChecked(sort.descending);
    descending_[i]->setEnabled(editor_.descendingEnabled(i));
  }
}

void TFilterForm::TakeControls() {
  ViewFilter &f = editor_.criteria();
  // Date texts go through the editor, so parsing them is left to it.
  for (int i = 0; i < 6; ++i)
    editor_.setDateText(ViewDate(i), dates_[i]->text());
  f.reportedBy = people_[0]->currentText();
  f.fixedBy = people_[1]->currentText();
  f.testedBy = people_[2]->currentText();
  f.assignedTo = people_[3]->currentText();
  f.groupName = group_->currentText();
  f.customerName = customer_->currentText();
  f.summaryText = summary_->text();
  f.minPriority = minPriority_->value();
  f.maxPriority = maxPriority_->value();
  // qMax turns a -1 index, with no item current, into the first choice.
  f.submitted = SubmittedChoice(qMax(0, submitted_->currentIndex()));
  f.onlyOverDue = overdue_->isChecked();
}

void TFilterForm::SelectAllBtnClick() {
  editor_.SelectAll();
  // Shows every control again from the editor after it has changed all the lists.
  ShowEditor();
}

void TFilterForm::DeselectAllBtnClick() {
  editor_.DeselectAll();
  ShowEditor();
}

void TFilterForm::AddBtnClick(int tab, const QStringList &values) {
  TRACE_ROUTINE("filters", "TFilterForm.AddBtnClick");
  editor_.MoveToChosen(ViewListTab(tab), values);
  // Only the lists are redrawn, so values typed on the other pages stay.
  ShowLists();
}

void TFilterForm::RemoveBtnClick(int tab, const QStringList &values) {
  TRACE_ROUTINE("filters", "TFilterForm.RemoveBtnClick");
  editor_.MoveToAvailable(ViewListTab(tab), values);
  ShowLists();
}

void TFilterForm::SaveBtnClick() {
  TRACE_ROUTINE("filters", "TFilterForm.SaveBtnClick");
  // Nothing is taken from the controls yet: the window switches to the first tab whose chosen list
  // is empty and warns.
  if (const std::optional<ViewListTab> empty = editor_.FirstEmptyList()) {
    pages_->setCurrentIndex(int(*empty));
    Ui().warn(ViewEditor::EmptyListWarning(*empty));
    return;
  }
  // The controls are copied into the criteria first, so that Result() works on what is shown.
  TakeControls();
  try {
    result_ = editor_.Result();
  } catch (const ConversionError &error) {
    // The criteria stay in the window to be corrected.
    Ui().error(error.text());
    return;
  }
  // The window closes only when Result() succeeded.
  accept();
}
