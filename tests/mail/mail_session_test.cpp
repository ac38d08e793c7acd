// The start-up log-on: no question while a server is set or mail is off; without a server
// the question, its answer stored, and no mail in this run whatever the answer.

#include "app/settings.h"
#include "mail/mail_session.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ConnectMAPI, AsksOnlyWhenMailIsOnWithoutAServer) {
  // Each case moves the data directory, so the old one is saved and put back after the loop.
  const QString savedDirectory = DataDirectory();
  const struct {
    const char *name;
    bool mailOn;
    bool serverSet;
    int answer;  // AskNone: no question expected
    bool enabled;
    // storedAfter is the MAPIServices setting once ConnectMAPI has run.
    bool storedAfter;
  } cases[] = {
      {"mail off", false, true, AskNone, false, false},
      {"a server set", true, true, AskNone, true, true},
      {"no server, Yes", true, false, AskYes, false, true},
      {"no server, No", true, false, AskNo, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh settings, a fresh data directory and fresh scripted dialogs, so no
    // answer or setting carries over.
    QTemporaryDir folder;
    PrivateSettingsStores stores(folder.path());
    QDir().mkpath(folder.filePath("data"));
    SetDataDirectory(folder.filePath("data"));
    ScriptedUiServices ui;
    UiServicesInstaller installer(ui);
    WriteSetting(reg::MAPIServices, c.mailOn);
    if (c.serverSet) {
      WriteSetting(reg::SMTPHost, QStringLiteral("mail.example.org"));
      WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
    }
    LoadPreferences();
    // An answer is queued only when a question is expected.
    if (c.answer != AskNone)
      ui.queueAnswer(c.answer);
    ConnectMAPI();
    // Without a server mail stays off in this run even after Yes; the answer only decides whether
    // MAPIServices stays on for later runs.
    EXPECT_EQ(MAPIEnabled(), c.enabled);
    EXPECT_EQ(ReadSetting(reg::MAPIServices), c.storedAfter);
    if (c.answer == AskNone) {
      EXPECT_TRUE(ui.messages().empty());
    } else {
      ASSERT_EQ(ui.messages().size(), 1u);
      EXPECT_EQ(ui.messages()[0].caption, "Error Initializing E-Mail Services");
      EXPECT_TRUE(ui.messages()[0].text.endsWith(
          "Do you want Faultbook to try to use E-Mail messaging services in the future?"));
    }
  }
  SetDataDirectory(savedDirectory);
  // Restores mail to off, since a case with a server leaves it enabled.
  SetMAPIEnabled(false);
}

}  // namespace
