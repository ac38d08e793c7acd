/*
 * Keeps the program's single busy notice in a QPointer, so every check sees null once the window
 * is gone. CreateCalcMsgForm replaces the window and registers a closer used by the error report.
 * BusyNotice fills and shows the window on construction and closes it on destruction.
 * DestroyCalcMsgForm unregisters the closer and then deletes the window.
 */
#include "app/gui/calc_msg_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_placement.h"
#include "app/gui/error_report_form.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The QPointer clears itself when the widget is deleted, whether by its owner or here, so no check
// below reaches a deleted window.
QPointer<TCalcMsgForm> calcMsgForm;

}  // namespace

TCalcMsgForm::TCalcMsgForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  TRACE_ROUTINE("calcmsg", "TCalcMsgForm.FormCreate");
  setObjectName(QStringLiteral("CalcMsgForm"));
  auto *frame = new QFrame;
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(2);
  MsgLabel = new QLabel;
  MsgLabel->setAlignment(Qt::AlignCenter);
  auto *inner = new QVBoxLayout(frame);
  inner->addWidget(MsgLabel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  setMinimumSize(300, 60);
}

void TCalcMsgForm::setCaption(const QString &caption) {
  TRACE_ROUTINE("calcmsg", "TCalcMsgForm.setCaption");
  setWindowTitle(caption);
}

void TCalcMsgForm::setMessage(const QString &text) {
  TRACE_ROUTINE("calcmsg", "TCalcMsgForm.setMessage");
  MsgLabel->setText(text);
}

QString TCalcMsgForm::message() const {
  return MsgLabel->text();
}

void TCalcMsgForm::showNotice() {
  TRACE_ROUTINE("calcmsg", "TCalcMsgForm.FormActivate");
  adjustSize();
  QRect ownerFrame;
  if (parentWidget())
    ownerFrame = parentWidget()->window()->frameGeometry();
  else if (QScreen *screen = this->screen())
    ownerFrame = screen->availableGeometry();
  // Centred on the owner's whole window frame, or on the screen's available area when there is no
  // owner.
  move(CentredOn(ownerFrame, size()));
  show();
  raise();
  // Only this window's own pending layout and show work, then paint: no other events.
  QCoreApplication::sendPostedEvents(this);
  MsgLabel->repaint();
}

void CreateCalcMsgForm(QWidget *owner) {
  TRACE_ROUTINE("calcmsg", "CreateCalcMsgForm");
  // Deleting null does nothing, so a first call and a repeated call take the same path.
  delete calcMsgForm;
  calcMsgForm = new TCalcMsgForm(owner);
  // The closer reads the QPointer each time it runs, so it does nothing once the window has been
  // deleted.
  SetBusyNoticeCloser([] {
    if (calcMsgForm)
      calcMsgForm->close();
  });
}

TCalcMsgForm *CalcMsgForm() {
  return calcMsgForm;
}

void DestroyCalcMsgForm() {
  TRACE_ROUTINE("calcmsg", "DestroyCalcMsgForm");
  // The closer is unregistered first, and calcMsgForm turns null by itself when the delete goes
  // through.
  SetBusyNoticeCloser({});
  delete calcMsgForm;
}

BusyNotice::BusyNotice(const QString &caption, const QString &text) {
  TRACE_ROUTINE("calcmsg", "BusyNotice.Show");
  // Before CreateCalcMsgForm, or after DestroyCalcMsgForm, nothing is shown, and the destructor
  // has nothing to close.
  if (!calcMsgForm)
    return;
  calcMsgForm->setCaption(caption);
  calcMsgForm->setMessage(text);
  calcMsgForm->showNotice();
}

BusyNotice::~BusyNotice() {
  TRACE_ROUTINE("calcmsg", "BusyNotice.Close");
  if (calcMsgForm)
    calcMsgForm->close();
}
