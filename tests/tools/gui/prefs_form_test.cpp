// The preferences window as a user works it: the controls that follow their boxes, the
// shared options kept for the Security right, OK's checks and notices, and what OK stores
// (every per-user value; of the shared options only what changed).

#include "app/data_directory.h"
#include "app/ini_file.h"
#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tools/gui/prefs_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh data directory in a temporary folder, set as the current one with
// preferences loaded, private settings stores, the file secret store chosen through
// FAULTBK_SECRET_STORE, and a scripted UI that records messages and beeps.
class PrefsFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The directory must exist before it is set as current and before preferences are loaded from
    // it.
    CreateDataDirectory(dataDir());
    SetDataDirectory(dataDir());
    LoadPreferences();
  }
  QString dataDir() const { return folder.filePath("data"); }
  // The shared options file of this data directory, whose bytes the tests compare before and after
  // OK.
  QString iniFile() const { return SharedOptionsFilePath(dataDir()); }
  template <typename Control> Control &control(QWidget &form, const char *name) {
    auto *found = form.findChild<Control *>(QString::fromLatin1(name));
    // A missing control fails the test with its object name in the message.
    EXPECT_TRUE(found) << name;
    return *found;
  }
  QCheckBox &box(QWidget &form, const char *name) { return control<QCheckBox>(form, name); }
  static QByteArray bytes(const QString &path) {
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, so a comparison still works before the
    // file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath("settings")};
  ScopedEnvironmentVariable secrets{"FAULTBK_SECRET_STORE", QStringLiteral("file")};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(PrefsFormTest, WithoutTheSecurityRightTheSharedOptionsAreDisabledButTheDirectoriesAreNot) {
  // E-mail services are stored as on before each form opens, the starting point for unticking and
  // reticking the e-mail box below.
  WriteSetting(reg::MAPIServices, true);
  // Each form is built once without and once with the Security right, passed to the constructor.
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "with right 57" : "without it");
    TPrefsForm form(right);
    for (const char *name : {"RenumberChk", "LogChangesChk", "ShortNamesChk", "CopyAttachmentsChk", "RequireLoginChk",
                             "DefectIncrement", "ProductCase", "ReleaseCase", "ProgramCase", "UseNotifyTemplateChk",
                             "NotifyListChangesChk"})
      EXPECT_EQ(control<QWidget>(form, name).isEnabled(), right) << name;
    // Ticking the e-mail box again does not open the shared template options.
    box(form, "MAPIChk").setChecked(false);
    box(form, "MAPIChk").setChecked(true);
    // After the e-mail box is unticked and ticked again, the template box still follows the right
    // alone.
    EXPECT_EQ(box(form, "UseNotifyTemplateChk").isEnabled(), right);
    // The directory fields stay editable with or without the right.
    for (const char *name : {"AttachmentPath", "ReportPath", "DatabasePath"})
      EXPECT_TRUE(control<QWidget>(form, name).isEnabled()) << name;
  }
}

TEST_F(PrefsFormTest, BoxesThatLeadOthers) {
  TPrefsForm form(true);
  QCheckBox &byRelease = box(form, "ShowByReleaseChk");
  QCheckBox &startup = box(form, "StartupDefectChk");
  // Showing by release forces the startup defect box ticked and disabled; unticking it enables the
  // box again.
  byRelease.setChecked(true);
  EXPECT_TRUE(startup.isChecked());
  EXPECT_FALSE(startup.isEnabled());
  byRelease.setChecked(false);
  EXPECT_TRUE(startup.isEnabled());

  QCheckBox &ask = box(form, "AskUpdateProgramChk");
  QCheckBox &noAsk = box(form, "NoAskUpdateProgramChk");
  // The two update boxes exclude each other: ticking one unticks the other, in either order.
  ask.setChecked(true);
  noAsk.setChecked(true);
  EXPECT_FALSE(ask.isChecked());
  ask.setChecked(true);
  EXPECT_FALSE(noAsk.isChecked());

  // The poll delay follows the message polling box and the post scope follows the post box.
  EXPECT_TRUE(control<QSpinBox>(form, "PollDelay").isEnabled());
  box(form, "MsgPollChk").setChecked(false);
  EXPECT_FALSE(control<QSpinBox>(form, "PollDelay").isEnabled());
  EXPECT_FALSE(control<QComboBox>(form, "PostScope").isEnabled());
  box(form, "PostChk").setChecked(true);
  EXPECT_TRUE(control<QComboBox>(form, "PostScope").isEnabled());
}

TEST_F(PrefsFormTest, OkWithNothingChangedShowsNoMessageAndLeavesTheSharedOptionsAsTheyAre) {
  // Read before the form opens, so any write to the shared file on OK shows as a difference.
  const QByteArray before = bytes(iniFile());
  TPrefsForm form(true);
  form.OKBtnClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(bytes(iniFile()), before);
  // Per-user values are written on OK even when nothing changed, while the shared file stays byte
  // for byte the same.
  EXPECT_TRUE(SettingExists(reg::MessagePollingDelay));  // every per-user value written
}

TEST_F(PrefsFormTest, AnotherStationsChangeMadeWhileTheWindowWasOpenSurvivesOk) {
  TPrefsForm form(true);
  // Another station saves Require Login after this form loaded its options; OK writes only the
  // changed LogDefectChanges, so the other value survives.
  IniFile other(iniFile());
  other.writeBool("Options", "Require Login", true);
  other.save();
  box(form, "LogChangesChk").setChecked(true);
  // A per-user change, checked below in the per-user settings.
  control<QSpinBox>(form, "DisplayRefreshDelay").setValue(120);
  form.OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Some changes in Preferences will not take effect until Faultbook is restarted.");
  const IniFile options(iniFile());
  EXPECT_TRUE(options.readBool("Options", "Require Login", false));
  EXPECT_TRUE(options.readBool("Options", "LogDefectChanges", false));
  EXPECT_EQ(ReadSetting(reg::RefreshDisplayDelay), 120);
}

TEST_F(PrefsFormTest, ADatabaseLocationTypedInIsStoredForTheNextStartOnly) {
  const QString elsewhere = folder.filePath("elsewhere");
  CreateDataDirectory(elsewhere);
  TPrefsForm form(true);
  // The typed location is stored for the next start, while this run's data directory, its shared
  // options and its attachment path stay those of dataDir.
  control<QLineEdit>(form, "DatabasePath").setText(elsewhere);
  box(form, "LogChangesChk").setChecked(true);
  form.OKBtnClick();
  // Reloading shows what OK persisted.
  LoadPreferences();
  EXPECT_EQ(ReadSetting(reg::DatabaseLocation), elsewhere);
  EXPECT_EQ(DataDirectory(), dataDir());
  EXPECT_TRUE(Prefs().logDefectChanges);  // written into this run's FAULTBK.INI
  EXPECT_FALSE(IniFile(SharedOptionsFilePath(elsewhere)).readBool("Options", "LogDefectChanges", false));
  EXPECT_EQ(Prefs().attachmentLocation, dataDir() + "/Attach");
}

TEST_F(PrefsFormTest, PortsTakeDigitsOnlyAndARangeTheWindowChecksBeforeStoringAnything) {
  TPrefsForm form(true);
  QLineEdit &port = control<QLineEdit>(form, "FTPPort");
  port.clear();
  // Keys 2, x and 1 are sent one by one: the letter is refused with one beep, leaving "21".
  for (const QChar key : QStringLiteral("2x1")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(&port, &press);
  }
  EXPECT_EQ(port.text(), "21");
  EXPECT_EQ(ui.beeps().size(), 1u);

  // 70000 is above the port range; the poll delay change shows whether anything was stored.
  port.setText("70000");
  control<QSpinBox>(form, "PollDelay").setValue(30);
  form.OKBtnClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "The FTP Port must be a number from 1 to 65535.");
  // OK stopped at the port check, so no per-user value was written.
  EXPECT_FALSE(SettingExists(reg::MessagePollingDelay));
}

TEST_F(PrefsFormTest, ALongPasswordSetFromAScriptIsNeverStoredCut) {
  // 64 characters stored through the secret store before the form opens; OK on an unrelated change
  // must keep the password whole.
  const QString longPassword(64, 'p');
  WriteSecret(secret::FTPPassword, longPassword);
  TPrefsForm form(true);
  box(form, "OverdueBoldChk").setChecked(true);
  form.OKBtnClick();
  EXPECT_EQ(ReadSecret(secret::FTPPassword), longPassword);
}

TEST_F(PrefsFormTest, TheFtpPasswordGoesToTheSecretStoreNeverIntoTheSettings) {
  TPrefsForm form(true);
  control<QLineEdit>(form, "FTPPassword").setText("t0p secret");
  form.OKBtnClick();
  EXPECT_EQ(ReadSecret(secret::FTPPassword), "t0p secret");
  // The per-user settings file must not contain the password text.
  EXPECT_FALSE(bytes(CurrentUserRegistry().filePath()).contains("t0p secret"));
  // A second form reads the password back from the secret store.
  TPrefsForm again(true);
  EXPECT_EQ(control<QLineEdit>(again, "FTPPassword").text(), "t0p secret");
}

TEST_F(PrefsFormTest, TheEMailBoxAsksForARestartInsteadOfTheGeneralNotice) {
  TPrefsForm form(true);
  // With the e-mail box changed, the restart advice replaces the general notice, so only one
  // message is shown.
  box(form, "MAPIChk").setChecked(true);
  box(form, "OverdueBoldChk").setChecked(true);
  form.OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "It is strongly recommended that you shutdown and restart Faultbook after changing "
                                   "the status of E-Mail Services.");
}

}  // namespace
