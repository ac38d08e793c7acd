// The Setup menu's windows opened from the main window.

#include "tests/mainwin/gui/main_form_fixture.h"

#include "security/gui/access_form.h"
#include "tests/support/gui/modal_driver.h"

#include <QListWidget>
#include <QToolBar>

namespace {

TEST_F(MainFormTest, UserAccessOpensTheAccessWindowForAnAdministrator) {
  seedRelease();
  TMainForm &f = start();  // the first user of the installation holds every right
  ASSERT_TRUE(UserHasRights(Right::Security));
  ui.clearRecord();
  // The action is looked up by object name. The test needs it enabled and also present among the
  // main toolbar's actions, so an administrator can reach it from either place.
  QAction *access = item("UserAccessBtn");
  ASSERT_NE(access, nullptr);
  EXPECT_TRUE(access->isEnabled());
  EXPECT_TRUE(f.findChild<QToolBar *>("ToolbarMain")->actions().contains(access));

  bool opened = false;
  // The handler must be registered before trigger(), because the access window runs modally and
  // only this handler can inspect and close it. opened stays false if a window of another type
  // appears.
  WhenModalShown([&](QWidget &modal) {
    opened = qobject_cast<TAccessForm *>(&modal) != nullptr;
    auto *users = modal.findChild<QListWidget *>("UserList");
    ASSERT_TRUE(users);
    EXPECT_EQ(users->currentItem()->text(), "Faultbook Admin");
    EXPECT_TRUE(modal.findChild<QPushButton *>("NewBtn")->isEnabled());
    modal.findChild<QPushButton *>("CloseBtn")->click();
  });
  access->trigger();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

}  // namespace
