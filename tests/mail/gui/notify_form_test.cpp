// "Set Notification": visiting a status makes its rule, the controls edit it, and a rule
// another station holds is shown read-only.

#include "data/release_lists.h"
#include "mail/gui/notify_form.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The fixture adds release 2.0 of "Bob's" with three statuses; the apostrophe exercises the
// queries keyed by that product.
class NotifyFormTest : public ::testing::Test {
protected:
  NotifyFormTest() {
    InsertRecord(data.database(), "Release",
                 {{"Product", "Bob's"}, {"Release", "2.0"}, {"StatusList", MemoText({"Open", "Fixed", "Closed"})}});
  }
  // "Program|Status|Active|Recipients|AssignedTo|ReportedBy" of every rule, in key order.
  QStringList rules() {
    // Booleans read back as 0 or 1, and rows are ordered by program, then status.
    return QueryColumn(data.database(),
                       "SELECT Program || '|' || Status || '|' || Active || '|' || Recipients || '|' || AssignedTo "
                       "|| '|' || ReportedBy FROM Notify ORDER BY Program, Status");
  }

  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
};

TEST_F(NotifyFormTest, VisitingStatusesMakesTheirRulesAndTheControlsEditThem) {
  {
    TNotifyForm form(data.database(), "Bob's", "2.0", "App.exe");
    form.show();
    auto *statuses = form.findChild<QListWidget *>("StatusList");
    ASSERT_EQ(statuses->count(), 3);
    // The rule made for the first status starts out active.
    EXPECT_TRUE(form.findChild<QCheckBox *>("ActiveChk")->isChecked());
    // These edits belong to Open, the current row when the form opens; the typed line break is a
    // plain newline here.
    form.findChild<QPlainTextEdit *>("RecipientMemo")->setPlainText("lead@example.org\nRita");
    form.findChild<QCheckBox *>("AssignedToChk")->setChecked(true);
    // Leaving Open for Closed stores Open's edits and makes Closed's rule, which is then edited.
    statuses->setCurrentRow(2);
    form.findChild<QCheckBox *>("ActiveChk")->setChecked(false);
    form.findChild<QCheckBox *>("ReportedByChk")->setChecked(true);
    // Fixed is only visited, so its rule is made with the defaults: active, no recipients, no
    // people.
    statuses->setCurrentRow(1);
    // Returning to Fixed and closing stores Closed's edits too.
    form.CloseBtnClick();
  }
  // The recipients are stored with CRLF after each line, including the last, and the rows are
  // sorted by status.
  EXPECT_EQ(rules(), (QStringList{"App.exe|Closed|0||0|1", "App.exe|Fixed|1||0|0",
                                  "App.exe|Open|1|lead@example.org\r\nRita\r\n|1|0"}));

  // Opened again, the rule shows as stored.
  TNotifyForm again(data.database(), "Bob's", "2.0", "App.exe");
  again.show();
  EXPECT_EQ(again.findChild<QPlainTextEdit *>("RecipientMemo")->toPlainText(), "lead@example.org\nRita");
  EXPECT_TRUE(again.findChild<QCheckBox *>("AssignedToChk")->isChecked());
}

TEST_F(NotifyFormTest, ARuleAnotherStationHoldsIsReadOnly) {
  // A release-level rule, with the empty program, for Open.
  InsertRecord(data.database(), "Notify", {{"Product", "Bob's"}, {"Release", "2.0"}, {"Program", ""},
                                           {"Status", "Open"}, {"Active", true}, {"Recipients", "held@example.org"},
                                           {"AssignedTo", false}, {"ReportedBy", false}});
  TestStation other(data.path());
  // The other station holds the edit lock on that exact rule.
  ASSERT_EQ(other.run({"edit", "Notify", "Bob's", "2.0", "", "Open"}), "ok");
  {
    // An empty program selects the release-level rules, the same level as the held one.
    TNotifyForm form(data.database(), "Bob's", "2.0", QString());
    form.show();
    EXPECT_FALSE(form.findChild<QCheckBox *>("ActiveChk")->isEnabled());
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>("RecipientMemo")->isReadOnly());
    // The lock label says who holds the rule; only its being non-empty is checked.
    EXPECT_FALSE(form.findChild<QLabel *>("LockLbl")->text().isEmpty());
    form.findChild<QListWidget *>("StatusList")->setCurrentRow(1);
    // Fixed is not held, so its controls are enabled again.
    EXPECT_TRUE(form.findChild<QCheckBox *>("ActiveChk")->isEnabled());
    form.CloseBtnClick();
  }
  // The held rule is unchanged and the visited Fixed got a default rule at the same level.
  EXPECT_EQ(rules(), (QStringList{"|Fixed|1||0|0", "|Open|1|held@example.org|0|0"}));
}

}  // namespace
