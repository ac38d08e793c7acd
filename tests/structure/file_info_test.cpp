/*
 * Checks the file-information helpers with a scripted UI: the filter text passed to the file
 * dialog must match character for character. GetFileInfo must return the chosen file's name, its
 * size in bytes as text, and a non-empty date and time, or nothing when the dialog is cancelled.
 */
#include "structure/file_info.h"

#include "tests/support/scripted_ui_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileInfoTest, TheDialogsFiltersInTheFileDialogsForm) {
  EXPECT_EQ(FileInformationFilter(),
            "Program Files  (*.exe) (*.EXE *.exe);;Dynamic Link Libraries  (*.dll) (*.DLL *.dll);;"
            "Batch Files  (*.bat) (*.BAT *.bat);;Help Files  (*.hlp) (*.HLP *.hlp);;"
            "Documenation Files (*.doc) (*.DOC *.doc);;Database Files (*.DB *.db *.MDB *.mdb *.DAT *.dat);;"
            "All Files  (*.*) (*)");
}

TEST(FileInfoTest, FindGivesTheChosenFileOrNothingWhenCancelled) {
  ScriptedUiServices ui;
  UiServicesInstaller installer(ui);
  QTemporaryDir folder;
  const QString path = folder.filePath("tool.dll");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abc");
  file.close();

  ui.queueDialogResult(path);
  // This empty result is the second call's Cancel.
  ui.queueDialogResult({});
  const std::optional<FileDetails> chosen = GetFileInfo();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->fileName, path);
  // Three bytes were written.
  EXPECT_EQ(chosen->size, "3");
  EXPECT_FALSE(chosen->date.isEmpty());
  EXPECT_FALSE(chosen->time.isEmpty());
  EXPECT_FALSE(GetFileInfo());
  EXPECT_EQ(ui.dialogs().at(0).caption, "File Information");
}

}  // namespace
