#include "tests/support/scripted_ui_services.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(ScriptedUiServicesTest, RecordsTextsAndAnswersFromTheQueueWhileInstalled) {
  ScriptedUiServices ui;
  {
    // The inner block bounds the installation, so the calls after it reach the silent services
    // instead.
    UiServicesInstaller installer(ui);
    ui.queueAnswer(AskNo);
    ui.queueDialogResult("/tmp/chosen.txt");
    ui.queueText("Pat Doe");
    // A queued nullopt is handed back as is, so the second askText yields no text.
    ui.queueText(std::nullopt);
    Ui().warn("A defect has not been selected.");
    EXPECT_EQ(Ui().ask("Save current template?", AskYes | AskNo | AskCancel), AskNo);
    EXPECT_EQ(Ui().pickSaveFile("Save Template", "", "Template Files (*.txt)"), "/tmp/chosen.txt");
    EXPECT_EQ(Ui().askText("New Resource", "Resource Name", ""), "Pat Doe");
    EXPECT_EQ(Ui().askText("New Resource", "Resource Name", "x"), std::nullopt);
    Ui().beep(BeepKind::Asterisk);
    // The busy cursor's destructor runs at the closing brace, which is why the depth reads 0
    // below.
    ScopedBusyCursor busy;
    EXPECT_EQ(ui.busyDepth(), 1);
  }
  EXPECT_EQ(ui.busyDepth(), 0);
  // Only the warn and ask texts are collected here; captions and prompts go to dialogs() and
  // inputs().
  EXPECT_EQ(ui.texts(), QStringList({"A defect has not been selected.", "Save current template?"}));
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "A defect has not been selected."));
  EXPECT_TRUE(ui.shown(MessageKind::Confirmation, "Save current template?"));
  EXPECT_EQ(ui.dialogs().at(0).caption, "Save Template");
  ASSERT_EQ(ui.inputs().size(), 2u);
  EXPECT_EQ(ui.inputs()[1].prompt, "Resource Name");
  EXPECT_EQ(ui.inputs()[1].initial, "x");
  EXPECT_EQ(ui.beeps(), std::vector<BeepKind>({BeepKind::Asterisk}));
  // Uninstalled: the silent services answer with the first button and record nothing.
  EXPECT_EQ(Ui().ask("Anything?", AskYes | AskNo), AskYes);
  EXPECT_EQ(ui.messages().size(), 2u);
}

TEST(ScriptedUiServicesTest, FailsLoudlyOnAMissingOrUnusedAnswer) {
  ScriptedUiServices ui;
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui.ask("Delete the defect?", AskYes | AskNo), AskNo),
                          "came with no answer queued");
  EXPECT_NONFATAL_FAILURE(ui.pickFolder("Locate Faultbook Database", "", "/"), "came with no result queued");
  EXPECT_NONFATAL_FAILURE(ui.askText("New Resource", "Resource Name", ""), "came with no text queued");
  // The failure comes from the destructor of a ScriptedUiServices that still holds a queued item.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiServices unused;
        unused.queueAnswer(AskYes);
      },
      "never asked for");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiServices unused;
        unused.queueText("Pat Doe");
      },
      "never asked for");
}

}  // namespace
