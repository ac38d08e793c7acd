#pragma once
// A data directory whose users have stored passwords, with scripted answers, and the
// older scrambled form of a password written by its layout.

#include "data/engine.h"
#include "security/passwords.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QString>

#include <gtest/gtest.h>

// The older stored form: positions 1 to L the shifted password, 78 the key, 79 the
// length plus one, the rest filler from the characters "!" to "`".
inline QString Scrambled(const QString &password, int key) {
  QString stored;
  for (int i = 0; i < 80; ++i)
    stored += QChar(33 + (i * 7) % 64);
  const int length = static_cast<int>(password.size());
  stored[77] = QChar(key);
  stored[78] = QChar(length + 1);
  for (int i = 1; i <= length; ++i) {
    int code = i + password[i - 1].unicode() + length + key;
    if (code > 126)
      code -= 95;
    stored[i - 1] = QChar(code);
  }
  return stored;
}

class PasswordFixture : public ::testing::Test {
protected:
  void addUser(const QString &id, const QString &storedPassword) {
    db::Table userSec(directory.database(), QStringLiteral("usersec.db"));
    userSec.open();
    userSec.insert();
    userSec.setValue("UserID", id);
    userSec.setValue("Rights", QString(128, u'1'));
    userSec.setValue("AllProducts", true);
    userSec.setValue("UserPassword", storedPassword);
    userSec.post();
  }
  QString storedPassword(const QString &id) const {
    db::Table userSec(directory.database(), QStringLiteral("usersec.db"));
    userSec.open();
    EXPECT_TRUE(userSec.findKey({id})) << id.toStdString();
    return userSec.asString("UserPassword");
  }

  TempDataDirectory directory;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};
