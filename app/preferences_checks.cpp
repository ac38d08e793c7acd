/*
 * Checks the texts of the preferences window's boxes before anything is stored, and turns a spin
 * box's text into its number. ValidatePreferences evaluates every check up front as pairs of a
 * failure flag and a message, kept in the window's order, then returns the message of the last one
 * that fails. SpinBoxValue parses the text and clamps it.
 */
#include "app/preferences_checks.h"

#include "app/settings_catalogue.h"
#include "base/call_trace.h"

#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

bool blank(const QString &text) {
  return text.trimmed().isEmpty();
}

// Digits only (the boxes take no other key) that fit `maximum`; a blank text has its
// own message.
bool outOfRange(const QString &text, qint64 minimum, qint64 maximum) {
  // A blank text counts as in range, so a blank box gets only its own blank message and not this
  // one as well.
  if (blank(text))
    return false;
  bool ok = false;
  const qint64 number = text.trimmed().toLongLong(&ok);
  // A text that does not parse counts as out of range, for instance "12a". A negative text such as
  // "-5" parses but falls below a minimum of 0.
  return !ok || number < minimum || number > maximum;
}

}  // namespace

QString ValidatePreferences(const PreferencesEntries &e) {
  TRACE_ROUTINE("prefs", "TPrefsForm.ValidateFields");
  using namespace bounds;
  // The position of each pair matters, because a later failure replaces an earlier one. The path
  // existence check also requires a non-blank path, so a blank path gets only the blank message.
  const std::vector<std::pair<bool, QString>> checks{
      {blank(e.databasePath), QStringLiteral("The database path cannot be blank.")},
      {!blank(e.databasePath) && !QFileInfo(e.databasePath.trimmed()).isDir(),
       QStringLiteral("The database path does not exist.  Please enter a valid directory.")},
      {blank(e.messageInterval),
       QStringLiteral("The Message Polling Interval must be at least %1 seconds.").arg(MessagePollingDelayMin)},
      {blank(e.receiveInterval),
       QStringLiteral("The Remote Submission Polling Interval must be at least %1 minutes.").arg(ReceivePollingDelayMin)},
      {blank(e.refreshInterval),
       QStringLiteral("The Display Refresh Interval must be at least %1 seconds.").arg(RefreshDisplayDelayMin)},
      {blank(e.minimumDefectNumber), QStringLiteral("The Minimum New Defect Number cannot be blank.")},
      {blank(e.ftpPort), QStringLiteral("The FTP Port number cannot be blank.")},
      {blank(e.proxyPort), QStringLiteral("The FTP Proxy Port number cannot be blank.")},
      {blank(e.postingInterval),
       QStringLiteral("The Automatic Database Posting Interval must be at least %1 minutes.").arg(PublishPollingDelayMin)},
      {e.useHostedScript && blank(e.hostedUserID),
       QStringLiteral("The User ID cannot be blank if LKS is hosting your remote web submit script.")},
      // The ranges the window's own checks leave open.
      {outOfRange(e.minimumDefectNumber, 0, MinimumDefectNumberMax),
       QStringLiteral("The Minimum New Defect Number must be a whole number from 0 to %1.").arg(MinimumDefectNumberMax)},
      {outOfRange(e.ftpPort, PortMin, PortMax),
       QStringLiteral("The FTP Port must be a number from %1 to %2.").arg(PortMin).arg(PortMax)},
  };
  QString message;
  // Every failing check overwrites the message, so the last failure in the list wins. When nothing
  // fails, the message stays empty.
  for (const auto &[fails, text] : checks)
    if (fails)
      message = text;
  return message;
}

int SpinBoxValue(const QString &text, int minimum, int maximum) {
  bool ok = false;
  const qint64 number = text.trimmed().toLongLong(&ok);
  // An empty or non-numeric text, such as "abc", gives the lower bound.
  if (!ok)
    return minimum;
  // Clamping in 64 bits before narrowing means a text like "99999999999" with a maximum of 100
  // gives 100, not a wrapped int.
  return int(std::clamp<qint64>(number, minimum, maximum));
}
