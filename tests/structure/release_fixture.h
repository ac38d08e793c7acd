#pragma once
// A station of its own for the release tests: settings stores and a data directory in
// temporary folders, scripted answers for every message, the default lists filled as
// at start, and a signed-in user whose rights and products each test chooses.

#include "app/ini_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/working_context.h"
#include "security/user_lock.h"
#include "security/user_rights.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

class ReleaseFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    stores.emplace(config.path());
    FillCustomLists();
    ResetCurrentUserRights();
    userSec.open();
    userLock.open();
    releaseTbl.open();
  }

  void TearDown() override {
    ReleaseUserLock(userLock);
    ResetCurrentUserRights();
    SetCurrentUserId({});
    stores.reset();
  }

  // Every right but those switched off, on the products given (none: all products).
  void signIn(const QStringList &products = {}, const QList<int> &withoutRights = {}) {
    QString rights(RightsLength, u'1');
    for (const int right : withoutRights)
      rights[right - 1] = u'0';
    userSec.insert();
    userSec.setValue("UserID", "tester");
    userSec.setValue("Rights", rights);
    userSec.setValue("AllProducts", products.isEmpty());
    userSec.setValue("Products", MemoText(products));
    userSec.post();
    SetCurrentUserId("tester");
    CheckUserSecurity(userSec, userLock);
  }

  // A stored release with the value lists given ("a\r\nb" memos), others empty.
  void addRelease(const QString &product, const QString &release, const QMap<QString, QString> &fields = {}) {
    db::Table releases(database, "release.db");
    releases.open();
    releases.insert();
    releases.setValue("Product", product);
    releases.setValue("Release", release);
    releases.setValue("Hidden", false);
    for (auto field = fields.begin(); field != fields.end(); ++field)
      releases.setValue(field.key(), field.value());
    releases.post();
  }

  void setSharedOption(const char *key, int value) {
    IniFile options(SharedOptionsFilePath(data.path()));
    options.writeInteger("Options", key, value);
    options.save();
  }

  // The stored record's field, read through a handle of its own.
  QString storedField(const QString &product, const QString &release, const QString &field) {
    db::Table releases(database, "release.db");
    releases.open();
    return releases.findKey({product, release}) ? releases.asString(field) : QStringLiteral("(no release)");
  }

  // "Minor=1" for each SevOrder row of the release, in key order.
  QStringList sevOrderRows(const QString &product, const QString &release) {
    db::Query rows(database, "Select Severity, SevSort From SevOrder Where (Product = '" +
                                 QString(product).replace("'", "''") + "') and (Release = '" + release +
                                 "') Order By SevSort");
    rows.open();
    QStringList found;
    for (; !rows.eof(); rows.next())
      found << rows.asString("Severity") + "=" + rows.asString("SevSort");
    return found;
  }

  QTemporaryDir config;
  std::optional<PrivateSettingsStores> stores;
  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  FixedUserFormats formats{"M/d/yyyy"};
  FixedWorkingContext context;
  db::Table userSec{database, "usersec.db"};
  db::Table userLock{database, "userlock.db"};
  db::Table releaseTbl{database, "release.db"};  // the main window's: the working context
};
