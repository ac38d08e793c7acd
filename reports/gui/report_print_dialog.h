#pragma once
// Where a report goes: the printer (pages and copies), the preview, or a PDF, text or HTML
// file, asked before the report runs; and the report's options from here when it may be
// customised.

#include "reports/gui/listing_run.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TReportPrintDialog : public QDialog {
  Q_OBJECT
public:
  // `customize` runs for "C&ustomize..."; when it answers true (the options were chosen to
  // print) the dialog prints at once. The button is hidden when it is empty.
  TReportPrintDialog(const QString &reportName, std::function<bool()> customize, QWidget *parent = nullptr);

  ListingTarget Target() const;
  void SetTarget(ListingTarget target);
  PrintOptions Options() const;
  QString PrinterName() const;  // the printer chosen for the Printer target

private:
  void UpdateControls();

  QButtonGroup *TargetGroup = nullptr;
  QComboBox *PrinterCombo = nullptr;
  QRadioButton *AllPagesRadio = nullptr;
  QRadioButton *PageRangeRadio = nullptr;
  QSpinBox *FromSpin = nullptr;
  QSpinBox *ToSpin = nullptr;
  QSpinBox *CopiesSpin = nullptr;
};

// The dialog, then for a file target the file, starting in the "Default Print Path". False
// when the user cancels either.
bool AskListingRequest(QWidget *parent, const QString &reportName, std::function<bool()> customize,
                       ListingRequest *request);

struct BuiltInReport;
struct ReportRun;

// Asks where the report goes and runs it there over `run` (which `customize` may change
// before it runs). True when it reached its target.
bool PrintReport(QWidget *parent, const BuiltInReport &report, const ReportRun &run,
                 std::function<bool()> customize = {});
