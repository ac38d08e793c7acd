/*
 * Implements the program's user-interface services on Qt, with every box and dialog opened over
 * the active window. ask and the file, folder and text dialogs first check that no write
 * transaction is open. inform, warn and error all go through ask, which rings the bell and then
 * builds a QMessageBox from the kind and the button flags. The pressed button is mapped back to an
 * Ask flag through one table. Busy marks nest through a depth counter, so the wait cursor is set
 * once and restored once.
 */
#include "app/gui/qt_ui_services.h"

#include "base/call_trace.h"
#include "base/invariant.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>

namespace {

// The sound that goes before a message box of each kind.
BeepKind SoundOf(MessageKind kind) {
  switch (kind) {
  case MessageKind::Information:
    return BeepKind::Asterisk;
  case MessageKind::Warning:
  case MessageKind::Error:
    return BeepKind::Exclamation;
  case MessageKind::Confirmation:
    return BeepKind::Question;
  }
  // Reached only for a value outside the enumerators, since every case above returns.
  return BeepKind::Default;
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
  case MessageKind::Information:
    return QMessageBox::Information;
  case MessageKind::Warning:
    return QMessageBox::Warning;
  case MessageKind::Error:
    return QMessageBox::Critical;
  case MessageKind::Confirmation:
    return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Pairs one Ask flag with the Qt standard button that stands for it; buttonPairs is read in both
// directions.
struct ButtonPair {
  int ask;
  QMessageBox::StandardButton qt;
};

// Each Ask flag appears once, so a pressed button maps back to exactly one flag.
constexpr ButtonPair buttonPairs[] = {
    {AskOk, QMessageBox::Ok},       {AskCancel, QMessageBox::Cancel}, {AskYes, QMessageBox::Yes},
    {AskNo, QMessageBox::No},       {AskAbort, QMessageBox::Abort},   {AskRetry, QMessageBox::Retry},
    {AskIgnore, QMessageBox::Ignore},
};

// An empty caption falls back to ApplicationTitle. Example: with buttons = AskYes | AskNo, Yes and
// No are added; pressing No makes exec return QMessageBox::No, which the second loop maps back to
// AskNo.
int ShowMessageBox(MessageKind kind, const QString &text, int buttons, const QString &caption) {
  TRACE_ROUTINE("qtuiservices", "ShowMessageBox");
  QMessageBox box(IconOf(kind), caption.isEmpty() ? QString::fromLatin1(ApplicationTitle) : caption, text,
                  QMessageBox::NoButton,
                  QApplication::activeWindow());
  for (const auto &pair : buttonPairs)
    if (buttons & pair.ask)
      box.addButton(pair.qt);
  // A result that matches none of the table's buttons falls through to the refusing answer below.
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto &pair : buttonPairs)
    if (pressed == pair.qt)
      return pair.ask;
  // Closed by the window's close box: the refusing answer among those offered.
  return (buttons & AskCancel) ? AskCancel : (buttons & AskNo) ? AskNo : AskNone;
}

// Every other station's writes would wait on what is shown while this station holds a
// write transaction: a fault of the caller, logged where it happens.
void NoteShownOutsideTransactions() {
  FB_CHECK(!WriteTransactionOpen());
}

}  // namespace

void QtUiServices::inform(const QString &text) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.inform");
  // One OK button with the information icon; the answer is not used.
  ask(text, AskOk, MessageKind::Information);
}

void QtUiServices::warn(const QString &text) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.warn");
  ask(text, AskOk, MessageKind::Warning);
}

void QtUiServices::error(const QString &text) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.error");
  ask(text, AskOk, MessageKind::Error);
}

int QtUiServices::ask(const QString &text, int buttons, MessageKind kind, const QString &caption) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.ask");
  NoteShownOutsideTransactions();
  beep(SoundOf(kind));
  // A zero button set is treated as AskOk alone.
  return ShowMessageBox(kind, text, buttons ? buttons : int(AskOk), caption);
}

void QtUiServices::beep(BeepKind) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.beep");
  // The desktop offers one bell; every kind of sound rings it.
  QApplication::beep();
}

QString QtUiServices::pickFolder(const QString &caption, const QString &prompt, const QString &startFolder) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.pickFolder");
  NoteShownOutsideTransactions();
  QFileDialog dialog(QApplication::activeWindow(), caption, startFolder);
  dialog.setObjectName(QStringLiteral("BrowseFolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  // With DontUseNativeDialog the dialog is built from Qt widgets, so its layout is there for the
  // prompt to be added below.
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // What the folder is for, under the folders; the chosen one shows in the name box.
  if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    // Goes in a new row under everything else, spanning all columns; if the layout is not a grid,
    // the prompt is not shown at all.
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // Cancel, or an accept with nothing selected, gives an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

QString QtUiServices::pickOpenFile(const QString &caption, const QString &startFolder, const QString &filter) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.pickOpenFile");
  NoteShownOutsideTransactions();
  // Qt's static file dialogs return an empty string, or an empty list, when cancelled.
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder, filter);
}

QStringList QtUiServices::pickOpenFiles(const QString &caption, const QString &startFolder,
                                        const QString &filter) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.pickOpenFiles");
  NoteShownOutsideTransactions();
  return QFileDialog::getOpenFileNames(QApplication::activeWindow(), caption, startFolder, filter);
}

QString QtUiServices::pickSaveFile(const QString &caption, const QString &startPath, const QString &filter) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.pickSaveFile");
  NoteShownOutsideTransactions();
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, startPath, filter);
}

std::optional<QString> QtUiServices::askText(const QString &caption, const QString &prompt, const QString &initial) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.askText");
  NoteShownOutsideTransactions();
  // ok tells a cancel from an accepted empty entry: a cancel gives nullopt, an empty entry gives
  // an empty string.
  bool ok = false;
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, initial, &ok);
  if (!ok)
    return std::nullopt;
  return text;
}

bool QtUiServices::openDocument(const QString &path) {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.openDocument");
  // QDesktopServices hands documents to the same opener where a desktop runs, and to
  // nothing at all on the offscreen platform; started here it is the same everywhere.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

// Calls nest: begin, begin, end keeps the wait cursor, and only the second end restores it, so
// only the outermost pair touches the override cursor.
void QtUiServices::beginBusy() {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.beginBusy");
  if (busyDepth_++ == 0)
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::endBusy() {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.endBusy");
  // An unmatched endBusy is ignored rather than driving the depth negative and restoring a cursor
  // that was never set.
  if (busyDepth_ == 0)
    return;
  if (--busyDepth_ == 0)
    QApplication::restoreOverrideCursor();
}

void QtUiServices::processEvents() {
  TRACE_ROUTINE("qtuiservices", "QtUiServices.processEvents");
  // Lets pending events, such as repaints, run during long work on the GUI thread.
  QApplication::processEvents();
}
