// The compose window: what the user leaves in it is what goes out, and a mail that did
// not go out keeps the window open with the server's answer.

#include "app/settings.h"
#include "mail/gui/compose_form.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/smtp_recorder.h"
#include "tests/support/temp_data_directory.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The settings name the recorder's local port with security 0 and a From address, and the form is
// built only once they are in place, so both sends below come from one unchanged window.
TEST(ComposeForm, SendsWhatTheWindowHoldsAndStaysOpenWhenTheMailDidNotGo) {
  QTemporaryDir folder;
  PrivateSettingsStores stores(folder.path());
  ScriptedUiServices ui;
  UiServicesInstaller installer(ui);
  TempDataDirectory data;
  SmtpRecorder recorder;
  WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
  WriteSetting(reg::SMTPPort, recorder.port());
  WriteSetting(reg::SMTPSecurity, 0);
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));

  // Only the window and the settings change between the two clicks below, so the second send shows
  // that the first failure neither cleared the fields nor closed the window.
  TComposeForm form(data.database(), {"Faultbook Defect Report", "", {}, {}, {}});
  form.findChild<QLineEdit *>("To")->setText("ann@example.org; bob@example.org");
  form.findChild<QLineEdit *>("Bcc")->setText("boss@example.org");
  form.findChild<QPlainTextEdit *>("Body")->setPlainText("See the report.");
  WriteSetting(reg::SMTPPort, 1);  // nothing listens there
  // With port 1 set after the form was built, this click fails: the result stays other than
  // Accepted and exactly one message starts with "The mail was not sent: ".
  form.SendBtnClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("The mail was not sent: ")) << ui.messages()[0].text.toStdString();

  WriteSetting(reg::SMTPPort, recorder.port());
  // The same window is sent again once the recorder's port is back in the settings, with nothing
  // typed anew.
  form.SendBtnClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(recorder.received().size(), 1);
  const Received received = recorder.received()[0];
  // The Bcc address joins the envelope recipients but not the To header, and the "; "-separated To
  // text becomes two addresses written with ", " in the header.
  EXPECT_EQ(received.recipients, (QStringList{"ann@example.org", "bob@example.org", "boss@example.org"}));
  EXPECT_EQ(received.header("To"), "ann@example.org, bob@example.org");
  EXPECT_TRUE(received.text().startsWith("See the report."));
}

}  // namespace
