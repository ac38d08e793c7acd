/*
 * A dialog that edits one saved set of report options through a ReportOptionsEditor. Each control
 * writes its change straight into the editor. After bulk changes such as Select All or a move
 * between the paired lists, ShowEditor or ShowLists copy the editor's state back into the
 * controls. The buttons only record a ReportResult and close. Customize builds the entry, the
 * editor and the form and runs the form in a loop; it saves on Save, shows the form again after a
 * failed save, and hands back the editor's selections and the chosen name.
 */
#include "reports/gui/report_opt_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/report_options_editor.h"
#include "views/gui/paired_list_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

TReportOptForm::TReportOptForm(ReportOptionsEditor &editor, QWidget *parent) : QDialog(parent), editor_(editor) {
  TRACE_ROUTINE("repopt", "TReportOptForm.FormCreate");
  setObjectName(QStringLiteral("ReportOptForm"));
  auto *prompt = new QLabel(QStringLiteral("Select the types of items to include on the report."));

  pages_ = new QTabWidget;
  pages_->setObjectName(QStringLiteral("OptionPages"));
  lists_ = new TPairedListPages(pages_);
  // The captions are in the order of ReportOptionList, since a page index is cast straight to that
  // enum in ShowLists and in the move handlers.
  const char *captions[ReportOptionListCount] = {"Program Status", "Defect Status", "Defect Nature", "Defect Severity"};
  for (const char *caption : captions)
    lists_->AddPage(QLatin1String(caption), QStringLiteral("Selected To Print"));
  const int severity = int(ReportOptionList::Severity);
  lists_->offeredList(severity)->setToolTip(QStringLiteral("Double click on an item to select it for printing."));
  lists_->chosenList(severity)->setToolTip(QStringLiteral("Double click on an item to deselect it."));
  // Moves reported by the paired pages go to the editor first; the lists are then redrawn from the
  // editor rather than changed in place.
  connect(lists_, &TPairedListPages::moveToChosen, this, &TReportOptForm::AddBtnClick);
  connect(lists_, &TPairedListPages::moveToOffered, this, &TReportOptForm::RemoveBtnClick);
  pages_->addTab(OptionsPage(), QStringLiteral("Options..."));
  pages_->addTab(DescriptionPage(), QStringLiteral("Description"));

  saveBtn_ = NamedButton(QStringLiteral("&Save"), "SaveBtn");
  // Save is the default button, so Enter saves the options.
  saveBtn_->setDefault(true);
  saveAsBtn_ = NamedButton(QStringLiteral("&Save As..."), "SaveAsBtn");
  auto *cancel = NamedButton(QStringLiteral("&Cancel"), "CancelBtn");
  auto *print = NamedButton(QStringLiteral("&Print"), "PrintBtn");
  selectAllBtn_ = NamedButton(QStringLiteral("Select &All"), "SelectAllBtn");
  deselectAllBtn_ = NamedButton(QStringLiteral("D&eselect All"), "DeselectAllBtn");
  connect(saveBtn_, &QPushButton::clicked, this, &TReportOptForm::SaveBtnClick);
  connect(saveAsBtn_, &QPushButton::clicked, this, &TReportOptForm::SaveAsBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(print, &QPushButton::clicked, this, &TReportOptForm::PrintBtnClick);
  connect(selectAllBtn_, &QPushButton::clicked, this, &TReportOptForm::SelectAllBtnClick);
  connect(deselectAllBtn_, &QPushButton::clicked, this, &TReportOptForm::DeselectAllBtnClick);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(pages_);
  auto *row = new QHBoxLayout;
  row->addWidget(selectAllBtn_);
  row->addWidget(deselectAllBtn_);
  row->addStretch();
  for (QWidget *button : {static_cast<QWidget *>(saveBtn_), static_cast<QWidget *>(saveAsBtn_),
                          static_cast<QWidget *>(print), static_cast<QWidget *>(cancel),
                          static_cast<QWidget *>(HelpButton(this))})
    row->addWidget(button);
  layout->addLayout(row);

  // The controls take the editor's values before the form is first shown; any change signal this
  // fires writes back the value the editor already holds.
  ShowEditor();
  // Wide enough to show all six tabs.
  resize(qMax(width(), pages_->tabBar()->sizeHint().width() + 40), height());
}

QListWidget *TReportOptForm::offeredList(int page) const {
  return lists_->offeredList(page);
}

QListWidget *TReportOptForm::chosenList(int page) const {
  return lists_->chosenList(page);
}

QCheckBox *TReportOptForm::Box(const QString &caption, const QString &objectName) {
  auto *box = new QCheckBox(caption);
  box->setObjectName(objectName);
  return box;
}

QWidget *TReportOptForm::OptionsPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);

  auto *priorityGroup = new QGroupBox(QStringLiteral(" Include Priority "));
  auto *priority = new QHBoxLayout(priorityGroup);
  minPriority_ = new QSpinBox;
  minPriority_->setObjectName(QStringLiteral("MinPriorityEdit"));
  maxPriority_ = new QSpinBox;
  maxPriority_->setObjectName(QStringLiteral("MaxPriorityEdit"));
  // Each bound is limited on its own to 1 to 999; the two boxes are not tied to each other.
  for (QSpinBox *box : {minPriority_, maxPriority_})
    box->setRange(1, 999);
  connect(minPriority_, &QSpinBox::valueChanged, this, [this](int value) { editor_.setMinPriority(value); });
  connect(maxPriority_, &QSpinBox::valueChanged, this, [this](int value) { editor_.setMaxPriority(value); });
  priority->addWidget(minPriority_);
  priority->addWidget(new QLabel(QStringLiteral("to")));
  priority->addWidget(maxPriority_);
  priority->addStretch();

  detailGroup_ = new QGroupBox(QStringLiteral(" Show on Detail Reports "));
  detailGroup_->setObjectName(QStringLiteral("DetailGroup"));
  auto *detail = new QGridLayout(detailGroup_);
  const char *pageCaptions[] = {"Information", "Origin", "Environment", "Workaround", "Correction", "Verification"};
  // With six captions the boxes fill two columns of three: i % 3 is the row and i / 3 the column,
  // so Workaround (i = 3) starts the second column at row 0.
  for (int i = 0; i < ReportSelections::PageCount; ++i) {
    const auto which = ReportSelections::Page(i);
    pageBoxes_[i] = Box(QLatin1String(pageCaptions[i]), QStringLiteral("%1Chk").arg(QLatin1String(pageCaptions[i])));
    // which is captured by value, so each box writes its own page.
    connect(pageBoxes_[i], &QCheckBox::toggled, this, [this, which](bool on) { editor_.setPage(which, on); });
    detail->addWidget(pageBoxes_[i], i % 3, i / 3);
  }

  auto *summaryGroup = new QGroupBox(QStringLiteral(" Show on Summary Reports "));
  auto *summary = new QGridLayout(summaryGroup);
  sortBy_ = new QComboBox;
  sortBy_->setObjectName(QStringLiteral("SortByCombo"));
  sortBy_->addItems(ReportSortFields());
  connect(sortBy_, &QComboBox::currentTextChanged, this, [this](const QString &field) { editor_.setSortBy(field); });
  summary->addWidget(new QLabel(QStringLiteral("Sort By")), 0, 0);
  summary->addWidget(sortBy_, 0, 1);
  // Groups, Summary and Customers are not offered: the editor keeps the values they were given.
  const std::pair<ReportSelections::Column, const char *> shown[] = {{ReportSelections::Status, "Status"},
                                                                     {ReportSelections::Nature, "Nature"},
                                                                     {ReportSelections::Severity, "Severity"},
                                                                     {ReportSelections::Priority, "Priority"},
                                                                     {ReportSelections::Error, "Error"}};
  int line = 1;
  for (const auto &[which, caption] : shown) {
    QCheckBox *box = Box(QLatin1String(caption), QStringLiteral("Show%1Chk").arg(QLatin1String(caption)));
    // Each box is stored at its column's index; ShowEditor skips the columns that have no box.
    columnBoxes_[which] = box;
    connect(box, &QCheckBox::toggled, this, [this, which = which](bool on) { editor_.setColumn(which, on); });
    // Row 0 holds Sort By, so the boxes take rows 1 to 5, spanning both grid columns.
    summary->addWidget(box, line++, 0, 1, 2);
  }
  summary->setColumnStretch(2, 1);

  layout->addWidget(priorityGroup);
  layout->addWidget(detailGroup_);
  layout->addWidget(summaryGroup);
  layout->addStretch();
  return page;
}

QWidget *TReportOptForm::DescriptionPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Report Description")));
  description_ = new QPlainTextEdit;
  description_->setObjectName(QStringLiteral("DescriptionMemo"));
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = description_->toPlainText();
    // Text longer than ReportDescriptionLength is cut to its first ReportDescriptionLength
    // characters. The signal blocker keeps setPlainText from entering this handler again, and the
    // editor then gets the cut text.
    if (text.size() > ReportDescriptionLength) {
      // Typing or pasting past the limit keeps only what fits.
      const QSignalBlocker blocker(description_);
      description_->setPlainText(text.left(ReportDescriptionLength));
      description_->moveCursor(QTextCursor::End);
    }
    editor_.setDescription(description_->toPlainText());
  });
  layout->addWidget(description_);
  return page;
}

void TReportOptForm::SetEntryName(const QString &name) {
  // entryName_ is the default offered by Save As and the name that Customize saves under.
  entryName_ = name;
  setWindowTitle(QStringLiteral("Report Customizer   [") + name + QLatin1Char(']'));
}

// Print and Cancel are left enabled when read-only, so the options can still be printed without
// being saved.
void TReportOptForm::SetReadOnly(bool readOnly) {
  lists_->SetEnabled(!readOnly);
  description_->setReadOnly(readOnly);
  for (QWidget *control : {static_cast<QWidget *>(saveBtn_), static_cast<QWidget *>(saveAsBtn_),
                           static_cast<QWidget *>(selectAllBtn_), static_cast<QWidget *>(deselectAllBtn_),
                           static_cast<QWidget *>(detailGroup_)})
    control->setEnabled(!readOnly);
}

void TReportOptForm::showEvent(QShowEvent *event) {
  // Each showing starts with no result, on the first page.
  result_ = ReportResult::Cancel;
  pages_->setCurrentIndex(0);
  QDialog::showEvent(event);
}

void TReportOptForm::ShowLists() {
  for (int page = 0; page < lists_->count(); ++page) {
    const OfferedAndChosen &pair = editor_.list(ReportOptionList(page));
    lists_->ShowPage(page, pair.offered, pair.chosen);
  }
}

void TReportOptForm::ShowEditor() {
  ShowLists();
  for (int i = 0; i < ReportSelections::PageCount; ++i)
    pageBoxes_[i]->setChecked(editor_.page(ReportSelections::Page(i)));
  for (int i = 0; i < ReportSelections::ColumnCount; ++i)
    if (columnBoxes_[i])
      columnBoxes_[i]->setChecked(editor_.column(ReportSelections::Column(i)));
  minPriority_->setValue(editor_.minPriority());
  maxPriority_->setValue(editor_.maxPriority());
  // A sort field the combo does not list (findText gives -1) falls back to the first field.
  sortBy_->setCurrentIndex(qMax(0, sortBy_->findText(editor_.sortBy())));
  // Set only when different, since setPlainText moves the cursor to the start and fires
  // textChanged.
  if (description_->toPlainText() != editor_.description())
    description_->setPlainText(editor_.description());
}

// Every button ends here; closing the window any other way leaves the Cancel that showEvent set.
void TReportOptForm::Close(ReportResult result) {
  result_ = result;
  if (result == ReportResult::Cancel)
    reject();
  else
    accept();
}

void TReportOptForm::SaveBtnClick() {
  TRACE_ROUTINE("repopt", "TReportOptForm.SaveBtnClick");
  Close(ReportResult::Save);
}

void TReportOptForm::SaveAsBtnClick() {
  TRACE_ROUTINE("repopt", "TReportOptForm.SaveAsBtnClick");
  const std::optional<QString> answer =
      Ui().askText(QStringLiteral("Save Report Options"), QStringLiteral("Save Options As:"), entryName_);
  // Cancelling the name prompt closes the whole form as Cancel, not just the prompt.
  if (!answer) {
    Close(ReportResult::Cancel);
    return;
  }
  const QString name = answer->trimmed();
  // A blank or all-space name keeps the form open for another try.
  if (name.isEmpty()) {
    Ui().warn(QStringLiteral("The Report Name cannot be blank."));
    return;
  }
  SetEntryName(name);
  Close(ReportResult::Save);
}

void TReportOptForm::PrintBtnClick() {
  TRACE_ROUTINE("repopt", "TReportOptForm.PrintBtnClick");
  Close(ReportResult::Print);
}

void TReportOptForm::SelectAllBtnClick() {
  // The editor changes every list at once, so every control is refreshed from it.
  editor_.SelectAll();
  ShowEditor();
}

void TReportOptForm::DeselectAllBtnClick() {
  editor_.DeselectAll();
  ShowEditor();
}

void TReportOptForm::AddBtnClick(int page, const QStringList &values) {
  TRACE_ROUTINE("repopt", "TReportOptForm.AddBtnClick");
  editor_.MoveToChosen(ReportOptionList(page), values);
  ShowLists();
}

void TReportOptForm::RemoveBtnClick(int page, const QStringList &values) {
  TRACE_ROUTINE("repopt", "TReportOptForm.RemoveBtnClick");
  editor_.MoveToOffered(ReportOptionList(page), values);
  ShowLists();
}

ReportResult TReportOptForm::Customize(QWidget *parent, std::shared_ptr<db::Database> database,
                                       const QString &product, const QString &release, const QString &entryName,
                                       ReportSelections *selections, QString *savedName) {
  TRACE_ROUTINE("repopt", "TReportOptForm.Customize");
  // optional lets the entry be built inside the try and still be used after it.
  std::optional<ReportEntryEdit> entry;
  try {
    // When the entry cannot be opened, the engine's message is shown and the result is Cancel,
    // without the form being shown.
    entry.emplace(database, product, release, entryName);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return ReportResult::Cancel;
  }
  // An edit error is shown and the form still opens, read-only when the entry is not editable.
  if (entry->editError())
    db::ShowEngineError(*entry->editError());

  // The editor starts from the release's lists and then takes the entry's stored option fields.
  ReportOptionsEditor editor(ReadReleaseLists(database, product, release));
  editor.SetReportOptionFields(entry->entry());
  TReportOptForm form(editor, parent);
  form.SetReadOnly(!entry->editable());
  // The loop repeats only when a save fails; every other path returns after one showing.
  for (;;) {
    // The name is reset on each pass, so a Save As name whose save failed is dropped and the
    // window shows the original name again.
    form.SetEntryName(entryName);
    form.exec();
    if (form.result() == ReportResult::Save) {
      try {
        SaveOptions(*entry, form.entryName(), editor);
      } catch (const db::EngineError &error) {
        // Nothing was stored: the choices stay in the window to be saved again or otherwise.
        db::ShowEngineError(error);
        continue;
      }
    } else {
      // Print and Cancel both call the entry's Cancel; only Save stores anything.
      entry->Cancel();
    }
    // Save and Print both pass back the edited selections and the final name; Cancel leaves both
    // outputs untouched, and either output may be null.
    if (form.result() != ReportResult::Cancel) {
      if (selections)
        *selections = editor.SetGlobalReportOptions();
      if (savedName)
        *savedName = form.entryName();
    }
    return form.result();
  }
}
