/*
 * Builds the dialog that asks where a report goes, then turns its answers into a ListingRequest
 * and runs the report there. The target radios share a QButtonGroup whose ids are the
 * ListingTarget values, so Target and SetTarget convert between the two by casting. UpdateControls
 * enables the printer combo, page range and copies only while Printer is checked, and every change
 * of target or range runs it. AskListingRequest shows the dialog modally and, for a file target,
 * asks for a path as well. PrintReport passes that request to RunListing with a callback that
 * draws the built-in report.
 */
#include "reports/gui/report_print_dialog.h"

#include "base/ui_services.h"
#include "app/settings.h"
#include "data/engine.h"
#include "data/engine_errors.h"
#include "reports/listing_reports.h"
#include "reports/report_catalogue.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The wording of the save-file question for one file target, plus the extension added when the
// chosen name has none.
struct FileQuestion {
  const char *caption;
  const char *filter;
  const char *extension;
};

// Html and Pdf have their own question; every other target, Text included, gets the text-file one.
// AskListingRequest returns before calling this for Printer and Preview.
FileQuestion QuestionFor(ListingTarget target) {
  switch (target) {
  case ListingTarget::Html:
    return {"Save as HTML Document", "HTML Documents  (*.htm)|*.htm|All Files  (*.*)|*.*", "htm"};
  case ListingTarget::Pdf:
    return {"Save as PDF Document", "PDF Documents  (*.pdf)|*.pdf|All Files  (*.*)|*.*", "pdf"};
  default:
    return {"Save as Text File", "Text Files  (*.txt)|*.txt|All Files  (*.*)|*.*", "txt"};
  }
}

}  // namespace

TReportPrintDialog::TReportPrintDialog(const QString &reportName, std::function<bool()> customize, QWidget *parent)
    : QDialog(parent) {
  setObjectName("ReportPrintDialog");
  setWindowTitle(QStringLiteral("Print - ") + reportName);

  auto *targets = new QGroupBox(" Print To ", this);
  TargetGroup = new QButtonGroup(this);
  auto *targetLayout = new QVBoxLayout(targets);
  // Each radio's group id and its object name come from the same enum value, so Target can cast
  // checkedId straight back to a ListingTarget.
  const std::pair<ListingTarget, const char *> choices[] = {
      {ListingTarget::Printer, "P&rinter"},     {ListingTarget::Preview, "Pre&view"},
      {ListingTarget::Pdf, "P&DF Document"},    {ListingTarget::Text, "&Text File"},
      {ListingTarget::Html, "&HTML Document"},
  };
  for (const auto &[target, caption] : choices) {
    auto *radio = new QRadioButton(caption, targets);
    radio->setObjectName(QStringLiteral("Target%1").arg(int(target)));
    TargetGroup->addButton(radio, int(target));
    targetLayout->addWidget(radio);
    if (target == ListingTarget::Printer) {
      PrinterCombo = new QComboBox(targets);
      PrinterCombo->setObjectName("PrinterCombo");
      const QStringList printers = QPrinterInfo::availablePrinterNames();
      PrinterCombo->addItems(printers);
      PrinterCombo->setCurrentText(QPrinterInfo::defaultPrinterName());
      auto *row = new QHBoxLayout;
      row->addSpacing(20);
      row->addWidget(PrinterCombo);
      // With no printer installed, the combo is hidden, a note replaces it and the Printer radio
      // is disabled, so SetTarget can never check Printer.
      if (printers.isEmpty()) {
        PrinterCombo->hide();
        row->addWidget(new QLabel("No printer is installed: preview the report or save it to a file.", targets));
      }
      targetLayout->addLayout(row);
      radio->setEnabled(!printers.isEmpty());
    }
  }
  // idClicked comes only from the user's clicks, so SetTarget runs UpdateControls itself after
  // checking a button in code.
  connect(TargetGroup, &QButtonGroup::idClicked, this, [this] { UpdateControls(); });

  auto *pages = new QGroupBox(" Pages ", this);
  AllPagesRadio = new QRadioButton("&All", pages);
  PageRangeRadio = new QRadioButton("Pa&ges", pages);
  AllPagesRadio->setChecked(true);
  FromSpin = new QSpinBox(pages);
  ToSpin = new QSpinBox(pages);
  for (QSpinBox *spin : {FromSpin, ToSpin}) spin->setRange(1, 32000);
  FromSpin->setObjectName("FromSpin");
  ToSpin->setObjectName("ToSpin");
  CopiesSpin = new QSpinBox(pages);
  CopiesSpin->setObjectName("CopiesSpin");
  CopiesSpin->setRange(1, 999);
  auto *pageLayout = new QFormLayout(pages);
  auto *range = new QHBoxLayout;
  range->addWidget(PageRangeRadio);
  range->addWidget(FromSpin);
  range->addWidget(new QLabel("to", pages));
  range->addWidget(ToSpin);
  pageLayout->addRow(AllPagesRadio);
  pageLayout->addRow(range);
  pageLayout->addRow("&Copies", CopiesSpin);
  // All and Pages are exclusive siblings, so toggled fires on Pages whichever of the two is
  // clicked, and the range spins follow.
  connect(PageRangeRadio, &QRadioButton::toggled, this, [this] { UpdateControls(); });

  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton("&Print", QDialogButtonBox::AcceptRole)->setObjectName("PrintBtn");
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  // When customize is empty, no Customize button is added.
  if (customize) {
    QPushButton *customizeBtn = buttons->addButton("C&ustomize...", QDialogButtonBox::ActionRole);
    customizeBtn->setObjectName("CustomizeBtn");
    // When customize answers true, the dialog closes as Accepted, as Print does, and
    // AskListingRequest carries on with the target that is checked.
    connect(customizeBtn, &QPushButton::clicked, this, [this, customize = std::move(customize)] {
      if (customize()) accept();
    });
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(targets);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  // The dialog opens on Preview when there is no printer and on Printer otherwise.
  SetTarget(QPrinterInfo::availablePrinterNames().isEmpty() ? ListingTarget::Preview : ListingTarget::Printer);
}

ListingTarget TReportPrintDialog::Target() const { return ListingTarget(TargetGroup->checkedId()); }

void TReportPrintDialog::SetTarget(ListingTarget target) {
  // A target whose button is missing or disabled is ignored, and the checked button stays as it
  // was; the controls are updated either way.
  if (QAbstractButton *button = TargetGroup->button(int(target)); button && button->isEnabled())
    button->setChecked(true);
  UpdateControls();
}

QString TReportPrintDialog::PrinterName() const { return PrinterCombo->currentText(); }

// Copies are always taken. fromPage and toPage are filled only when Pages is checked; with All
// they keep PrintOptions' own values.
PrintOptions TReportPrintDialog::Options() const {
  PrintOptions options;
  options.copies = CopiesSpin->value();
  if (PageRangeRadio->isChecked()) {
    options.fromPage = FromSpin->value();
    options.toPage = ToSpin->value();
  }
  return options;
}

void TReportPrintDialog::UpdateControls() {
  // Pages and copies are the printer's; the other targets take the whole listing.
  const bool printer = Target() == ListingTarget::Printer;
  PrinterCombo->setEnabled(printer);
  for (QWidget *control : std::initializer_list<QWidget *>{AllPagesRadio, PageRangeRadio, CopiesSpin})
    control->setEnabled(printer);
  FromSpin->setEnabled(printer && PageRangeRadio->isChecked());
  ToSpin->setEnabled(printer && PageRangeRadio->isChecked());
}

bool AskListingRequest(QWidget *parent, const QString &reportName, std::function<bool()> customize,
                       ListingRequest *request) {
  TReportPrintDialog dialog(reportName, std::move(customize), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  request->target = dialog.Target();
  request->options = dialog.Options();
  if (request->target == ListingTarget::Printer) {
    // The chosen printer name is set on the shared listing device before returning; the request
    // itself carries only the target and the options.
    ListingPrinterDevice().setPrinterName(dialog.PrinterName());
    return true;
  }
  if (request->target == ListingTarget::Preview) return true;
  const FileQuestion question = QuestionFor(request->target);
  // The save question starts in the default print folder, with the report name and the extension;
  // for example, report "Tasks" sent to PDF starts at "Tasks.pdf" there.
  const QString start = QDir(Prefs().defaultPrintPath).filePath(reportName + QLatin1Char('.') + question.extension);
  QString path = Ui().pickSaveFile(QLatin1String(question.caption), start, QtFileFilter(QLatin1String(question.filter)));
  // An empty path means the save question was cancelled, and this is treated like cancelling the
  // dialog.
  if (path.isEmpty()) return false;
  // An extension is added only when the name has none: "out" becomes "out.htm" for HTML, while
  // "out.txt" is kept as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(question.extension);
  request->path = path;
  return true;
}

bool PrintReport(QWidget *parent, const BuiltInReport &report, const ReportRun &run, std::function<bool()> customize) {
  ListingRequest request;
  if (!AskListingRequest(parent, report.menuItem, std::move(customize), &request)) return false;
  try {
    // The draw callback captures report and run by reference, which is valid because RunListing is
    // called and returns within this function.
    return RunListing(parent, report.busyText, request,
                      [&](TListingPrinter &printer) { RunListingReport(report, run, printer); });
  } catch (const db::EngineError &error) {
    // A report that cannot read what it prints says so, as every other command does.
    db::ShowEngineError(error);
    return false;
  }
}
