/*
 * Keeps the run's mail switch in one file-scope flag and sets it at start-up from the
 * mail-services preference and whether the station has a mail server set. ConnectMAPI is the
 * windowed log-on: when no server is found it asks the user and stores the answer for later runs.
 * ConnectMAPIQuietly makes the same decision without asking or storing anything.
 */
#include "mail/mail_session.h"

#include "app/settings.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "mail/smtp_transport.h"

namespace {

bool mapiEnabled = false;

}  // namespace

bool MAPIEnabled() {
  return mapiEnabled;
}

void SetMAPIEnabled(bool enabled) {
  mapiEnabled = enabled;
}

void ConnectMAPI() {
  TRACE_ROUTINE("bugmain", "ConnectMAPI");
  // The flag takes the preference first, so with mail services off this returns at once with mail
  // off and asks nothing.
  mapiEnabled = Prefs().mapiServices;
  if (!mapiEnabled)
    return;
  DebugLog(QStringLiteral("MAPI Services are enabled in Preferences."));
  DebugLog(QStringLiteral("Check if MAPI installed."));
  if (StationMailServerWithoutPassword().available()) {
    DebugLog(QStringLiteral("MAPI installation detected."));
    return;
  }
  DebugLog(QStringLiteral("MAPI installation was not detected."));
  DebugLog(QStringLiteral("Could not connect to MAPI subsystem."));
  Ui().beep(BeepKind::Hand);
  // Whatever the answer, the flag is cleared below, so this run sends no mail; the answer only
  // decides the stored preference.
  const int answer = Ui().ask(
      QStringLiteral("An error occurred while logging on to the MAPI e-mail system.  ") + QStringLiteral("\r\n\r\n") +
          QStringLiteral("If you are sure you do NOT want to use E-Mail messaging services with Faultbook, you can "
                         "optionally ") +
          QStringLiteral("disable the E-Mail notification services offered by Faultbook so this warning will no "
                         "longer appear. ") +
          QStringLiteral("\r\n") +
          QStringLiteral("(You will still be able to activate E-Mail messaging at a later time through the "
                         "Setup/Preferences screen.)") +
          QStringLiteral("\r\n\r\n") +
          QStringLiteral("Do you want Faultbook to try to use E-Mail messaging services in the future?"),
      AskYes | AskNo, MessageKind::Error, QStringLiteral("Error Initializing E-Mail Services"));
  try {
    WriteSetting(reg::MAPIServices, answer == AskYes);
  } catch (const SettingsError &error) {
    Ui().error(error.text());
  }
  mapiEnabled = false;
}

void ConnectMAPIQuietly() {
  TRACE_ROUTINE("bugmain", "ConnectMAPIQuietly");
  // The short-circuit of && looks up the server only when the preference is on.
  mapiEnabled = Prefs().mapiServices && StationMailServerWithoutPassword().available();
}
