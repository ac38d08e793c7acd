// "Mail Server" as a user fills it in: the settings stored, the password only in the
// secret store, an unusable From address refused, and the test mail sent as the window
// stands.

#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "mail/gui/mail_server_form.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/smtp_recorder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own settings folder, the secret store chosen by an environment variable, and
// scripted dialogs; members are built in declaration order, so folder exists before stores reads
// its path and ui before installer takes it.
class MailServerFormTest : public ::testing::Test {
protected:
  // The name must match a QLineEdit's object name in the form, since findChild's result is used
  // directly.
  static void fill(QWidget &form, const char *name, const QString &text) {
    form.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
  }

  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath("settings")};
  // FAULTBK_SECRET_STORE is set to "file" for the fixture's lifetime, so ReadSecret and the form
  // read the password from the store it selects.
  ScopedEnvironmentVariable secrets{"FAULTBK_SECRET_STORE", QStringLiteral("file")};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(MailServerFormTest, OkStoresTheServerAndKeepsThePasswordInTheSecretStore) {
  {
    TMailServerForm form;
    // Two addresses in From are refused by OK: the window stays open, one message starting "The
    // From address" is shown, and no server setting is written yet.
    fill(form, "FromAddress", "tracker@example.org, boss@example.org");
    form.OKBtnClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("The From address")) << ui.messages()[0].text.toStdString();
    EXPECT_FALSE(SettingExists(reg::SMTPHost));

    // After the refusal the same window is filled in properly; the earlier failed OK left nothing
    // stored that these checks would see.
    fill(form, "SMTPHost", "mail.example.org");
    fill(form, "SMTPUser", "tracker");
    fill(form, "SMTPPassword", "m@il pass");
    fill(form, "FromAddress", "tracker@example.org");
    form.findChild<QSpinBox *>("SMTPPort")->setValue(2525);
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  EXPECT_EQ(ReadSetting(reg::SMTPHost), "mail.example.org");
  EXPECT_EQ(ReadSetting(reg::SMTPPort), 2525);
  EXPECT_EQ(ReadSetting(reg::SMTPSecurity), 1);  // STARTTLS unless changed
  EXPECT_EQ(ReadSecret(secret::SMTPPassword), "m@il pass");
  // The raw bytes of the current user's settings file are searched, proving the password text was
  // written only to the secret store.
  QFile store(CurrentUserRegistry().filePath());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  EXPECT_FALSE(store.readAll().contains("m@il pass"));
  // A fresh form takes its password from the secret store, since the settings file holds none.
  TMailServerForm again;
  EXPECT_EQ(again.settings().smtp.password, "m@il pass");
}

// Nothing is clicked but the test button, so what is sent comes from the controls rather than from
// stored settings.
TEST_F(MailServerFormTest, TheTestMailGoesOutWithTheSettingsAsTheWindowHoldsThem) {
  SmtpRecorder recorder;
  TMailServerForm form;
  fill(form, "SMTPHost", "127.0.0.1");
  form.findChild<QSpinBox *>("SMTPPort")->setValue(recorder.port());
  // Index 0 matches the security value 0 the other tests use with the local recorder.
  form.findChild<QComboBox *>("SMTPSecurity")->setCurrentIndex(0);
  fill(form, "FromAddress", "tracker@example.org");
  // The queued text answers the question the test button asks, and becomes the single recipient
  // checked below.
  ui.queueText(QStringLiteral("ann@example.org"));
  form.SendTestBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Information);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("The mail was sent.")) << ui.messages()[0].text.toStdString();
  ASSERT_EQ(recorder.received().size(), 1);
  EXPECT_EQ(recorder.received()[0].recipients, QStringList{"ann@example.org"});
  EXPECT_FALSE(SettingExists(reg::SMTPHost));  // nothing stored by a test
}

}  // namespace
