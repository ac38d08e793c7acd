/*
 * Shows an error that no routine handled in a modal report window and lets the user continue, exit
 * the program or mail a report file. GlobalErrorHandler first takes the call trace, then builds
 * TErrorForm with the described error and runs it. On showing, FormActivate fills the texts, icon
 * and call-stack grid from PresentError and the stored trace. Compact and expanded states differ
 * by the details panel and two fixed heights, and every close passes through done, which clears
 * the trace and returns to compact. Two file-scope hooks, the busy-notice closer and the report
 * mailer, are set from outside and read here.
 */
#include "app/gui/error_report_form.h"

#include "base/debug_log.h"
#include "app/gui/faultbook_application.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "base/ui_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Heights for the two states; SetCompact switches between them and keeps the current width.
constexpr int CompactHeight = 196;
constexpr int ExpandedHeight = 465;

// A function-local static is initialised on its first call, so the closer exists whenever
// SetBusyNoticeCloser or the form first reaches it.
std::function<void()> &busyNoticeCloser() {
  static std::function<void()> close;
  return close;
}

// After Exit no further report is shown: errors while the program ends only go to the
// log and the terminal.
void ReportWhileEnding(std::exception_ptr error) {
  const ErrorDetails details = DescribeError(error);
  DebugLog(QStringLiteral("Error while closing: ") + details.description);
  std::fprintf(stderr, "faultbk: %s\n", qPrintable(details.description));
}

}  // namespace

namespace {

// Empty until SetErrorReportMailer is called; the form checks it both when greying MailBtn and
// again before mailing.
ErrorReportMailer reportMailer;

}  // namespace

void SetErrorReportMailer(ErrorReportMailer mailer) {
  reportMailer = std::move(mailer);
}

TErrorForm::TErrorForm(const ErrorDetails &details, std::vector<CallTraceEntry> trace, QWidget *parent)
    : QDialog(parent), details_(details), trace_(std::move(trace)) {
  TRACE_ROUTINE("errorform", "TErrorForm.FormCreate");
  setWindowTitle(QStringLiteral("Faultbook Error"));
  ErrorImage = new QLabel;
  DescriptionLabel = new QLabel(QStringLiteral("Description:"));
  DescriptionMemo = new QPlainTextEdit;
  DescriptionMemo->setReadOnly(true);
  DescriptionMemo->setMaximumHeight(150);  // expanding gives the room to the call stack
  ContinueBtn = new QPushButton(QStringLiteral("&Continue"));
  ExitBtn = new QPushButton(QStringLiteral("&Exit"));
  DetailsBtn = new QPushButton(QStringLiteral("&Details >>"));
  MailBtn = new QPushButton(QStringLiteral("&Mail..."));
  // Read once at construction, so a mailer set while a form is open does not enable that form's
  // button.
  MailBtn->setEnabled(static_cast<bool>(reportMailer));
  CallStackGrid = new QTableWidget;
  CallStackGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CallStackGrid->verticalHeader()->hide();
  // Each row is the font's line height plus 6 pixels of padding.
  CallStackGrid->verticalHeader()->setDefaultSectionSize(CallStackGrid->fontMetrics().height() + 6);
  CallStackGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CallStackGrid->horizontalHeader()->setStretchLastSection(true);
  ContinueBtn->setObjectName(QStringLiteral("ContinueBtn"));
  ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
  DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
  MailBtn->setObjectName(QStringLiteral("MailBtn"));
  CallStackGrid->setObjectName(QStringLiteral("CallStackGrid"));
  DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
  DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));

  auto *text = new QVBoxLayout;
  text->addWidget(DescriptionLabel);
  text->addWidget(DescriptionMemo);
  auto *buttons = new QVBoxLayout;
  for (auto *button : {ContinueBtn, ExitBtn, DetailsBtn, MailBtn})
    buttons->addWidget(button);
  buttons->addStretch();
  auto *top = new QHBoxLayout;
  top->addWidget(ErrorImage, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  top->addLayout(buttons);

  DetailsPanel = new QWidget;
  auto *callStack = new QVBoxLayout(DetailsPanel);
  callStack->setContentsMargins(0, 0, 0, 0);
  callStack->addWidget(new QLabel(QStringLiteral("Call Stack:")));
  callStack->addWidget(CallStackGrid);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(DetailsPanel, 1);

  // Continue is a plain reject; only Exit sets exitChosen_, which GlobalErrorHandler reads after
  // exec returns.
  connect(ContinueBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
  connect(DetailsBtn, &QPushButton::clicked, this, [this] { DetailsBtnClick(); });
  connect(MailBtn, &QPushButton::clicked, this, [this] { MailBtnClick(); });
  resize(520, CompactHeight);
  SetCompact(true);
}

bool TErrorForm::detailsShown() const {
  // isHidden reflects the panel's own hidden flag even while the dialog itself is not yet on
  // screen, where isVisible would be false.
  return !DetailsPanel->isHidden();
}

void TErrorForm::showEvent(QShowEvent *event) {
  TRACE_ROUTINE("errorform", "TErrorForm.showEvent");
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimised window;
  // only the program's own show fills the form, so restoring does not beep or refill it again.
  if (!event->spontaneous())
    FormActivate();
}

void TErrorForm::FormActivate() {
  TRACE_ROUTINE("errorform", "TErrorForm.FormActivate");
  // The notice is closed first so it does not sit over the report; anything it throws is swallowed
  // so the report still fills.
  if (busyNoticeCloser()) {
    try {
      busyNoticeCloser()();
    } catch (...) {  // the report matters more than the notice
    }
  }
  const ErrorPresentation shown = PresentError(details_);
  ShowCallStack(*CallStackGrid, trace_);
  setWindowTitle(shown.caption);
  DescriptionLabel->setText(shown.label);
  DescriptionMemo->setPlainText(shown.description);
  const auto icon = details_.severity == ErrorSeverity::Serious ? QStyle::SP_MessageBoxCritical
                                                                : QStyle::SP_MessageBoxWarning;
  ErrorImage->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
  // When exit is not offered, Exit is hidden and Continue becomes the default and takes focus, so
  // Enter continues.
  ExitBtn->setVisible(shown.exitOffered);
  ExitBtn->setDefault(shown.exitOffered);
  ContinueBtn->setDefault(!shown.exitOffered);
  (shown.exitOffered ? ExitBtn : ContinueBtn)->setFocus();
  Ui().beep(shown.sound);
}

void TErrorForm::SetCompact(bool compact) {
  TRACE_ROUTINE("errorform", "TErrorForm.SetCompact");
  DetailsPanel->setVisible(!compact);
  DetailsBtn->setText(compact ? QStringLiteral("&Details >>") : QStringLiteral("&Details <<"));
  resize(width(), compact ? CompactHeight : ExpandedHeight);
}

void TErrorForm::DetailsBtnClick() {
  TRACE_ROUTINE("errorform", "TErrorForm.DetailsBtnClick");
  // Passing the current state toggles: shown details make the form compact, hidden ones expand it.
  SetCompact(detailsShown());
}

void TErrorForm::ExitBtnClick() {
  TRACE_ROUTINE("errorform", "TErrorForm.ExitBtnClick");
  // Set before accept, because accept ends exec and GlobalErrorHandler reads the flag right after.
  exitChosen_ = true;
  SetStartupFailed();
  accept();
}

// Continue, Exit, Escape and the close box all end here, so the trace is cleared and the form
// reset to compact in one place.
void TErrorForm::done(int result) {
  TRACE_ROUTINE("errorform", "TErrorForm.FormClose");
  CallTraceClear();
  SetCompact(true);
  QDialog::done(result);
}

void ShowCallStack(QTableWidget &grid, const std::vector<CallTraceEntry> &trace) {
  TRACE_ROUTINE("errorform", "ShowCallStack");
  grid.clear();
  grid.setColumnCount(2);
  grid.setHorizontalHeaderLabels({QStringLiteral("Module"), QStringLiteral("Routine")});
  grid.setRowCount(static_cast<int>(trace.size()));
  int row = 0;
  // Walks the trace from its end, so the last entry fills row 0 and the first entry the bottom
  // row.
  for (auto entry = trace.rbegin(); entry != trace.rend(); ++entry, ++row) {
    grid.setItem(row, 0, new QTableWidgetItem(entry->unit));
    grid.setItem(row, 1, new QTableWidgetItem(entry->routine));
  }
  // Only the module column is fitted; the routine column stretches over the rest, as set in the
  // constructor.
  grid.resizeColumnToContents(0);
}

void SetBusyNoticeCloser(std::function<void()> close) {
  busyNoticeCloser() = std::move(close);
}

void GlobalErrorHandler(std::exception_ptr error) {
  // The trace first: the routines traced below would replace what the error left.
  std::vector<CallTraceEntry> trace = CallTraceEntries();
  TRACE_ROUTINE("errorform", "GlobalErrorHandler");
  // A silent stop ends here, before any log line or report.
  if (IsSilentStop(error))
    return;
  const ErrorDetails details = DescribeError(error);
  DebugLog(QStringLiteral("Error report: ") + details.description);
  // Parented to whichever window is active, or none, so the modal report sits over it.
  TErrorForm form(details, std::move(trace), QApplication::activeWindow());
  form.exec();
  if (!form.exitChosen())
    return;
  // Errors while the program ends then go to ReportWhileEnding instead of another report; if the
  // application object is of another type the handler stays as it was.
  if (auto *application = qobject_cast<FaultbookApplication *>(QCoreApplication::instance()))
    application->setUnhandledErrorHandler(ReportWhileEnding);
  QCoreApplication::quit();
  QCoreApplication::processEvents();
}

void TErrorForm::MailBtnClick() {
  TRACE_ROUTINE("errorform", "TErrorForm.MailBtnClick");
  if (!reportMailer)
    return;
  // The report file goes to the private directory, or to the system temp folder when that is
  // empty.
  const QString directory = PrivateDirectory().isEmpty() ? QDir::tempPath() : PrivateDirectory();
  const ErrorReportEnvironment environment{QCoreApplication::applicationVersion(), CurrentUserId(), 0, DataDirectory(),
                                           directory};
  const QStringList lines =
      ErrorReportLines(details_, trace_, environment,
                       RegistryDumpLines(CurrentUserRegistry(), QLatin1String(ProductKey)), QDateTime::currentDateTime());
  QString error;
  // An empty path means writing failed, and error then holds the message shown to the user.
  const QString file = WriteErrorReportFile(directory, lines, &error);
  if (file.isEmpty()) {
    Ui().error(error);
    return;
  }
  Ui().inform(QStringLiteral(
      "You will now be shown the e-mail message with an attached diagnostic information file.  You may add any "
      "additional notes the body of the message, however, you should not remove the attached file as it contains "
      "important information required for troubleshooting by the technical support staff.  When you are ready, "
      "click the Send button to mail the message to the Faultbook technical support staff."));
  reportMailer(QStringLiteral("Faultbook Error Report"),
               QStringLiteral("This message contains the diagnostic information for the following error:\r\n") +
                   details_.description,
               file, this);
  // The file is deleted as soon as the mailer returns, so the mailer must be done with the
  // attachment by then.
  QFile::remove(file);
}
