// "Favorite Tools" and "Tool Information" as a user works them: the list stored compact
// after every change, the menu told each time, and the messages of a list that is full
// or has no selection.

#include "app/settings.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/tools/stored_tools.h"
#include "tools/favorite_tools.h"
#include "tools/gui/tool_form.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts from five stored tools, "One" to "Five", with programs under /opt, so every
// slot is taken and the list is full. The settings live in a store inside a temporary folder, and
// the UI services are scripted so the test can read back the messages shown.
class ToolFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    QList<FavoriteTool> tools;
    for (const char *name : {"One", "Two", "Three", "Four", "Five"})
      tools << FavoriteTool{name, QStringLiteral("/opt/%1").arg(name), "", ""};
    PutTools(tools);
  }
  // Finds the list by its object name and assumes the form has a child named "ToolList".
  static QListWidget &list(QWidget &form) { return *form.findChild<QListWidget *>("ToolList"); }
  // Fills the next "Tool Information" window and presses OK, or Cancel.
  static void answerEdit(const QString &description, const QString &program, bool ok = true) {
    // The answer must be registered before the button that opens the window is pressed. The
    // handler then fills in the window once it shows and closes it.
    WhenModalShown([=](QWidget &modal) {
      modal.findChild<QLineEdit *>("Desc")->setText(description);
      modal.findChild<QLineEdit *>("ProgName")->setText(program);
      if (ok)
        static_cast<TToolEditForm &>(modal).OKBtnClick();
      else
        static_cast<QDialog &>(modal).reject();
    });
  }

  // Members are built in the order they are declared. The folder must come before the stores kept
  // inside it, and the services must come before the installer that puts them in place.
  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath("settings")};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  // Counts the calls of the callback the form is given, which the form makes each time the menu is
  // to be rebuilt.
  int menuUpdates = 0;
};

TEST_F(ToolFormTest, RemovingToolsKeepsTheOthersInOrderInTheFirstSlots) {
  TToolForm form([this] { ++menuUpdates; });
  // Row 2 is "Three". Removing it moves "Four" and "Five" up into slots 2 and 3 and leaves slot 4
  // empty.
  list(form).setCurrentRow(2);
  form.RemoveBtnClick();
  EXPECT_EQ(StoredToolDescriptions(), (QStringList{"One", "Two", "Four", "Five", ""}));
  EXPECT_EQ(menuUpdates, 1);
  // Selects the last row each time, rows 3, 2, 1 and then 0, until all five slots are empty.
  for (int left = 4; left > 0; --left) {
    list(form).setCurrentRow(left - 1);  // the last one each time
    form.RemoveBtnClick();
  }
  EXPECT_EQ(StoredToolDescriptions(), (QStringList{"", "", "", "", ""}));
  EXPECT_FALSE(form.findChild<QPushButton *>("RemoveBtn")->isEnabled());
  // The button is disabled, so the handler is called directly. The form's own check then answers
  // with a message instead of removing anything.
  form.RemoveBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "A tool has not been selected for removal.");
}

TEST_F(ToolFormTest, ASixthToolIsRefusedAndAnEditCancelledChangesNothing) {
  TToolForm form([this] { ++menuUpdates; });
  // All five slots are taken, so Add refuses with a message before any window opens.
  form.AddBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text,
            "You already have five tools.  Please remove some tools from the list before adding new ones.");

  list(form).setCurrentRow(1);
  answerEdit("Renamed", "/opt/renamed", false);
  form.EditBtnClick();
  EXPECT_EQ(StoredToolDescriptions()[1], "Two");
  EXPECT_EQ(menuUpdates, 1);  // the menu is rebuilt all the same

  answerEdit("Renamed", "/opt/renamed");
  form.EditBtnClick();
  EXPECT_EQ(StoredToolDescriptions()[1], "Renamed");
  EXPECT_EQ(list(form).item(1)->text(), "Renamed");
}

TEST_F(ToolFormTest, AToolNeedsADescriptionAndAProgram) {
  // With no stored tools, Add opens the window for a new tool.
  PutTools({});
  TToolForm form([this] { ++menuUpdates; });
  WhenModalShown([this](QWidget &modal) {
    auto &edit = static_cast<TToolEditForm &>(modal);
    modal.findChild<QLineEdit *>("Desc")->setText("Editor");
    edit.OKBtnClick();
    // Only the description is filled in. OK refuses with a message and keeps the window open, so
    // the handler can go on and fill in the program.
    EXPECT_EQ(ui.messages().back().text, "You must enter a Program and a Description.");
    EXPECT_TRUE(modal.isVisible());
    modal.findChild<QLineEdit *>("ProgName")->setText(" ");  // blanks count as filled in
    edit.OKBtnClick();
  });
  form.AddBtnClick();
  EXPECT_EQ(StoredToolDescriptions()[0], "Editor");
}

}  // namespace
