// Passwords kept apart from the settings: in an owner-only file where no secret service
// runs, and in the desktop's secret service where one does (that case runs under a
// session bus with a keyring of its own, see CMakeLists.txt).

#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "app/startup.h"
#include "settings_fixture.h"

#include <sys/stat.h>

namespace {

// Each case runs against the store FAULTBK_SECRET_STORE chooses.
void ExpectWritesReadsListsAndRemoves() {
  WriteSecret(secret::FTPPassword, QStringLiteral(" pass word ÿ\"{} "));
  WriteSecret(QStringLiteral("Inbox Password"), QStringLiteral("second"));
  EXPECT_EQ(ReadSecret(secret::FTPPassword), QStringLiteral(" pass word ÿ\"{} "));
  EXPECT_EQ(SecretNames(), (QStringList{"FTP Password", "Inbox Password"}));
  WriteSecret(secret::FTPPassword, QString());
  EXPECT_EQ(ReadSecret(secret::FTPPassword), QString());
  EXPECT_EQ(SecretNames(), QStringList{"Inbox Password"});
  WriteSecret(QStringLiteral("Inbox Password"), QString());
}

class FileSecretStoreTest : public SettingsTest {
protected:
  QString secretsFile() const { return root.filePath("user/secrets.json"); }
  ScopedEnvironmentVariable place{"FAULTBK_SECRET_STORE", QStringLiteral("file")};
};

TEST_F(FileSecretStoreTest, KeepsSecretsInAFileOnlyTheUserMayRead) {
  ExpectWritesReadsListsAndRemoves();
  WriteSecret(secret::FTPPassword, QStringLiteral("hunter2"));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(secretsFile()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_FALSE(readBytes(userStoreFile()).contains("hunter2"));
}

TEST_F(FileSecretStoreTest, ALinkPlantedInThePlaceOfTheFileIsNeitherReadNorFollowed) {
  const QString elsewhere = root.filePath("elsewhere.json");
  writeBytes(elsewhere, "{\"FTP Password\": \"planted\"}");
  QDir().mkpath(root.filePath("user"));
  ASSERT_TRUE(QFile::link(elsewhere, secretsFile()));
  EXPECT_THROW(ReadSecret(secret::FTPPassword), SettingsError);
  EXPECT_THROW(WriteSecret(secret::FTPPassword, QStringLiteral("new")), SettingsError);
  EXPECT_EQ(readBytes(elsewhere), "{\"FTP Password\": \"planted\"}");
}

TEST_F(FileSecretStoreTest, AnOldPasswordInTheSettingsMovesOnceAndIsClearedThere) {
  OpenProductKey(regkey::Remote, true)->writeString("FTP Password", "from-settings");
  MoveRegistryValuesIntoCategories();
  EXPECT_EQ(ReadSecret(secret::FTPPassword), "from-settings");
  EXPECT_FALSE(SettingExists(regkey::Remote, "FTP Password"));
  EXPECT_FALSE(readBytes(userStoreFile()).contains("from-settings"));

  // One stored in the secret store since is the newer: an old copy found later is dropped.
  OpenProductKey(regkey::Remote, true)->writeString("FTP Password", "stale");
  MoveRegistryValuesIntoCategories();
  EXPECT_EQ(ReadSecret(secret::FTPPassword), "from-settings");
  EXPECT_FALSE(SettingExists(regkey::Remote, "FTP Password"));
}

TEST_F(FileSecretStoreTest, WhenTheSecretStoreCannotTakeItThePasswordStaysInTheSettings) {
  writeBytes(secretsFile(), "not json");
  OpenProductKey(regkey::Remote, true)->writeString("FTP Password", "kept");
  MoveRegistryValuesIntoCategories();
  EXPECT_EQ(OpenProductKey(regkey::Remote, false)->readString("FTP Password"), "kept");
}

// Runs only where the test has a secret service of its own (FAULTBK_SECRET_STORE=desktop).
TEST_F(SettingsTest, DesktopSecretServiceKeepsTheSecrets) {
  if (qEnvironmentVariable("FAULTBK_SECRET_STORE") != QLatin1String("desktop"))
    GTEST_SKIP() << "no secret service of the test's own";
  EXPECT_EQ(SecretStorePlace(), "the desktop's secret service");
  ExpectWritesReadsListsAndRemoves();
  EXPECT_FALSE(QFileInfo::exists(root.filePath("user/secrets.json")));
}

}  // namespace
