// The favourite tools as stored and started: compact slots written in one change, and a
// tool started without a shell, its parameters reaching it literally.

#include "app/registry.h"
#include "app/settings.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/tools/stored_tools.h"
#include "tools/favorite_tools.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Each test gets private settings stores in a temporary folder and a scripted UI that records
// messages and opened documents in place of showing them.
class FavoriteToolsTest : public ::testing::Test {
protected:
  // Writes one numbered slot's four values straight into the product's Tools key, so a test can
  // lay out gaps the tools code would not leave.
  void writeSlot(int slot, const FavoriteTool &tool) {
    RegistryKey key = *OpenProductKey(regkey::Tools, true);
    key.writeString(QStringLiteral("Tool Description %1").arg(slot), tool.description);
    key.writeString(QStringLiteral("Tool Program %1").arg(slot), tool.program);
    key.writeString(QStringLiteral("Tool Directory %1").arg(slot), tool.directory);
    key.writeString(QStringLiteral("Tool Parameters %1").arg(slot), tool.parameters);
  }

  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath("settings")};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(FavoriteToolsTest, ToolsStoredWithGapsMoveUpInTheirOrder) {
  writeSlot(1, {"Editor", "/usr/bin/editor", "/tmp/", ""});
  writeSlot(3, {"Diff", "/usr/bin/diff", "", "-u"});
  writeSlot(4, {"", "/usr/bin/orphan", "", ""});  // no description: an empty slot
  // UpdateToolSlots compacts the slots: Editor and Diff become slots 1 and 2, and the
  // description-less slot 4 counts as empty and is dropped.
  const QList<FavoriteTool> tools = UpdateToolSlots();
  ASSERT_EQ(tools.size(), 2);
  EXPECT_EQ(tools[1], (FavoriteTool{"Diff", "/usr/bin/diff", "", "-u"}));
  // Five slots are stored, the three after Diff left with empty descriptions.
  EXPECT_EQ(StoredToolDescriptions(), (QStringList{"Editor", "Diff", "", "", ""}));
  FavoriteTool emptied;
  // Slot 4 held the orphan program; reading it back as a default tool shows its program was
  // cleared along with its description.
  GetTool(4, emptied);
  EXPECT_EQ(emptied, FavoriteTool());
}

TEST(SplitToolParameters, SplitsAsAShellWouldWithoutExpandingAnything) {
  // Each case pairs a parameter string with the words expected: quotes group and vanish, a
  // backslash escapes the next character, while $, backticks and wildcards stay literal, and an
  // unterminated quote runs to the end.
  const struct {
    const char *parameters;
    QStringList words;
  } cases[] = {
      {"a \"b c\" ;$(x)", {"a", "b c", ";$(x)"}},
      {"  one   two  ", {"one", "two"}},
      {"'it''s' \"say \\\"hi\\\"\" back\\ slash", {"its", "say \"hi\"", "back slash"}},
      {"$HOME `id` *.txt", {"$HOME", "`id`", "*.txt"}},
      {"\"\" x", {"", "x"}},
      {"\"unterminated quote", {"unterminated quote"}},
      {"", {}},
  };
  for (const auto &c : cases) {
    // Names the failing case's input in the message.
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(SplitToolParameters(QString::fromUtf8(c.parameters)), c.words);
  }
}

TEST_F(FavoriteToolsTest, AProgramGetsItsParametersLiterallyInItsWorkingDirectory) {
  const QString record = folder.filePath("record.txt");
  ScopedEnvironmentVariable target("FB_RECORD_FILE", record);
  const QString directory = folder.filePath("work dir");
  QDir().mkpath(directory);
  // The parameters carry a shell command substitution; split literally they give four words, and
  // the recorder writes its working directory and then each argument on a line of its own to the
  // file named by FB_RECORD_FILE.
  ASSERT_TRUE(StartFavoriteTool({"Recorder", FB_ARGUMENT_RECORDER, directory, "a \"b c\" ;$(touch pwned)"}));
  const QDeadlineTimer deadline(10000);
  // The tool starts asynchronously, so the record file is polled for up to 10 s.
  while (!QFile::exists(record) && !deadline.hasExpired())
    QThread::msleep(20);
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), (directory + "\na\nb c\n;$(touch\npwned)\n").toStdString());
  // No "pwned" file in the working directory shows that no shell ran the $(...).
  EXPECT_FALSE(QFile::exists(directory + "/pwned"));
  EXPECT_TRUE(ui.messages().empty());
}

// The program's current directory is the data directory, which other users can write:
// a program planted there under a tool's bare name never runs.
TEST_F(FavoriteToolsTest, ABareNameIsNeverTakenFromTheCurrentDirectory) {
  const QString shared = folder.filePath("shared");
  QDir().mkpath(shared);
  ASSERT_TRUE(QFile::copy(FB_ARGUMENT_RECORDER, shared + "/planted-tool"));
  const QString record = folder.filePath("record.txt");
  ScopedEnvironmentVariable target("FB_RECORD_FILE", record);
  const QString saved = QDir::currentPath();
  // The current directory holds the planted copy only for the two calls and is restored before any
  // check.
  QDir::setCurrent(shared);
  const bool started = StartFavoriteTool({"Planted", "planted-tool", "", ""});
  const bool startedByPath = StartFavoriteTool({"Planted", "./planted-tool", "", ""});
  QDir::setCurrent(saved);
  // Both the bare name and the "./" path are refused.
  EXPECT_FALSE(started);
  EXPECT_FALSE(startedByPath);
  // Gives a wrongly started copy time to write its record file before its absence is checked.
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(record));
  // One message per refused start, with status 2.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].text, "The specified file \"planted-tool\" could not be opened (Status: 2).");
  // The same name in the tool's own directory is the user's choice.
  EXPECT_TRUE(StartFavoriteTool({"Mine", "planted-tool", shared, ""}));
}

TEST_F(FavoriteToolsTest, ADocumentIsOpenedByTheDesktopAndAMissingProgramIsReported) {
  const QString notes = folder.filePath("notes.txt");
  QFile file(notes);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // A file that is not a program is handed to the desktop, which records only the file's path.
  EXPECT_TRUE(StartFavoriteTool({"Notes", notes, "", "--ignored"}));
  EXPECT_EQ(ui.openedDocuments(), QStringList{notes});

  const QString missing = folder.filePath("gone/tool");
  // A program path that does not exist fails with one message naming the path.
  EXPECT_FALSE(StartFavoriteTool({"Gone", missing, "", ""}));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "The specified file \"" + missing + "\" could not be opened (Status: 2).");
}

}  // namespace
