/*
 * Tests IniFile on the SettingsTest fixture's data directory. It reads a hand-written file by
 * Windows' rules, writes back only the keys changed and leaves every other byte, round-trips text
 * values and refuses what one line cannot hold. Saving merges with what another writer saved
 * meanwhile, and Latin-1 input survives a rewrite. A failed save leaves the old file, a damaged
 * file is kept aside, and an unreadable path is never written over. writeBytes and readBytes work
 * on raw bytes so line ends and encodings are compared exactly.
 */
#include "app/ini_file.h"
#include "app/settings_error.h"
#include "settings_fixture.h"
#include "tests/support/scripted_ui_services.h"

namespace {

using IniFileTest = SettingsTest;

// As a user or another program might leave it: CRLF line ends, comments, blanks around
// names and values, keys with blanks, unknown keys and sections, quoted values.
const QByteArray HandWritten =
    "; Faultbook shared options\r\n"
    "[Options]\r\n"
    "NewDefectIncrement = 2\r\n"
    "Notify Use Template=1\r\n"
    "  Notify Template  =  C:\\Templates\\notice file.txt  \r\n"
    "LogDefectChanges=5\r\n"
    "RenumberOnCopy=-1\r\n"
    "CopyAttachments=0\r\n"
    "Require Login=yes\r\n"
    "ProductTextCase=$2\r\n"
    "ReleaseTextCase=\r\n"
    "ProgramTextCase=99999999999\r\n"
    "Colour Scheme=Night\r\n"
    "Quoted=\"  padded  \"\r\n"
    "NewDefectIncrement=3\r\n"
    "\r\n"
    "[ Directories ]\r\n"
    "Attachment Location=\\\\server\\share\\Attach\r\n"
    "\r\n"
    "[Station Notes]\r\n"
    "; kept as it is\r\n"
    "Who=nobody\r\n";

// One string lookup: section and key as asked, and the text readString must return.
struct ReadCase {
  const char *section;
  const char *key;
  const char *expected;
};

// Section and key names match regardless of case, and blanks around names and values are dropped
// unless a value is quoted.
TEST_F(IniFileTest, ReadsAHandWrittenFileAsWindowsDoes) {
  writeBytes(iniFile(), HandWritten);
  const IniFile file(iniFile());
  const std::vector<ReadCase> strings = {
      {"Options", "Notify Template", "C:\\Templates\\notice file.txt"},
      {"OPTIONS", "notify use template", "1"},
      {"Options", "Colour Scheme", "Night"},
      {"Options", "Quoted", "  padded  "},
      {"Options", "ReleaseTextCase", ""},
      {"Directories", "Attachment Location", "\\\\server\\share\\Attach"},
      {"Station Notes", "Who", "nobody"},
  };
  for (const auto &c : strings) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(file.valueExists(c.section, c.key));
    EXPECT_EQ(file.readString(c.section, c.key, "absent"), QString::fromUtf8(c.expected));
  }
  // A comment line is never read as a key, in any section.
  EXPECT_EQ(file.readString("Options", "; Faultbook shared options", "absent"), "absent");
  EXPECT_EQ(file.readString("Options", "Missing", "absent"), "absent");
  EXPECT_FALSE(file.valueExists("Station Notes", "; kept as it is"));

  // With NewDefectIncrement written twice, the first line wins: 2, not 3.
  EXPECT_EQ(file.readInteger("Options", "NewDefectIncrement", 0), 2);  // the first of two
  // "$2" is read as hexadecimal.
  EXPECT_EQ(file.readInteger("Options", "ProductTextCase", 0), 2);     // hexadecimal
  EXPECT_EQ(file.readInteger("Options", "ReleaseTextCase", 7), 7);     // blank: the default
  // 99999999999 is beyond 2147483647, so the default comes back.
  EXPECT_EQ(file.readInteger("Options", "ProgramTextCase", 7), 7);     // beyond 32 bits
  EXPECT_EQ(file.readInteger("Options", "Colour Scheme", 7), 7);       // no number

  EXPECT_TRUE(file.readBool("Options", "Notify Use Template", false));
  EXPECT_TRUE(file.readBool("Options", "LogDefectChanges", false));  // any non-zero number
  EXPECT_TRUE(file.readBool("Options", "RenumberOnCopy", false));
  EXPECT_FALSE(file.readBool("Options", "CopyAttachments", true));
  // "yes" is not a number, so readBool returns whichever default it is given, as the next line
  // shows.
  EXPECT_FALSE(file.readBool("Options", "Require Login", false));  // no number: the default
  EXPECT_TRUE(file.readBool("Options", "Require Login", true));
}

TEST_F(IniFileTest, WritingChangesOnlyTheKeysWrittenAndKeepsEverythingElse) {
  writeBytes(iniFile(), HandWritten);
  IniFile file(iniFile());
  // "options" finds the existing [Options] section regardless of case, and false is written as 0.
  file.writeBool("options", "LogDefectChanges", false);
  file.writeInteger("Options", "NewDefectIncrement", 1);
  file.writeString("Directories", "Custom Reports", "/srv/reports");
  file.writeString("BDE", "NetFileDir", "");
  file.save();

  QByteArray expected = HandWritten;
  // A changed key's line is rewritten as plain name=value in place, and only the first
  // NewDefectIncrement line is touched.
  expected.replace("NewDefectIncrement = 2\r\n", "NewDefectIncrement=1\r\n");
  expected.replace("LogDefectChanges=5\r\n", "LogDefectChanges=0\r\n");
  // A new key goes right after the last key of its section, before the blank line that ends it.
  expected.replace("Attachment Location=\\\\server\\share\\Attach\r\n",
                   "Attachment Location=\\\\server\\share\\Attach\r\nCustom Reports=/srv/reports\r\n");
  // A new section is added at the end after a blank line, with the file's own CRLF line ends.
  expected += "\r\n[BDE]\r\nNetFileDir=\r\n";
  EXPECT_EQ(readBytes(iniFile()), expected);
}

TEST_F(IniFileTest, TextsReadBackAsWritten) {
  // Values with edge blanks, quotes, "=" and ";" and non-ASCII text must all read back unchanged.
  const QStringList texts = {"plain", "  leading and trailing  ", "\"in quotes\"", "'single'", "",
                             "a = b ; not a comment", QString::fromUtf8("Grüße")};
  IniFile file(iniFile());
  for (int i = 0; i < texts.size(); ++i)
    file.writeString("Options", QString("Text %1").arg(i), texts[i]);
  file.save();
  const IniFile reread(iniFile());
  for (int i = 0; i < texts.size(); ++i)
    EXPECT_EQ(reread.readString("Options", QString("Text %1").arg(i), "absent"), texts[i]);
  // A file IniFile creates gets LF line ends and no leading blank line.
  EXPECT_TRUE(readBytes(iniFile()).startsWith("[Options]\nText 0=plain\n"));
}

TEST_F(IniFileTest, RefusesWhatAnIniLineCannotHold) {
  IniFile file(iniFile());
  // A newline in a value, "=" in a key, "]" in a section name and a key starting with a blank each
  // throw SettingsError.
  EXPECT_THROW(file.writeString("Options", "Notify Template", "one\ntwo"), SettingsError);
  EXPECT_THROW(file.writeString("Options", "a=b", "x"), SettingsError);
  EXPECT_THROW(file.writeString("Opt]ions", "a", "x"), SettingsError);
  EXPECT_THROW(file.writeString("Options", " padded", "x"), SettingsError);
}

// Save rereads the file and applies only this object's own writes, so mine, loaded before theirs
// saved, keeps their Require Login and Their Key.
TEST_F(IniFileTest, SaveKeepsWhatAnotherStationWroteMeanwhile) {
  writeBytes(iniFile(), "[Options]\nRequire Login=0\n");
  IniFile mine(iniFile());
  IniFile theirs(iniFile());
  theirs.writeBool("Options", "Require Login", true);
  theirs.writeString("Options", "Their Key", "kept");
  theirs.save();
  mine.writeInteger("Options", "NewDefectIncrement", 3);
  mine.save();
  const IniFile reread(iniFile());
  EXPECT_TRUE(reread.readBool("Options", "Require Login", false));
  EXPECT_EQ(reread.readString("Options", "Their Key", ""), "kept");
  EXPECT_EQ(reread.readInteger("Options", "NewDefectIncrement", 0), 3);
}

TEST_F(IniFileTest, AFileFromWindowsInLatin1IsReadAndRewrittenWithoutLoss) {
  // 0xC4 alone is not valid UTF-8, so the line is read as Latin-1, giving "Ä".
  writeBytes(iniFile(), "[Options]\r\nNotify Template=C:\\Vorlagen\\\xc4nderung.txt\r\n");
  IniFile file(iniFile());
  EXPECT_EQ(file.readString("Options", "Notify Template", ""), QString::fromUtf8("C:\\Vorlagen\\Änderung.txt"));
  file.writeBool("Options", "Require Login", true);
  file.save();
  // After an unrelated write and save, the Latin-1 value still reads back the same.
  EXPECT_EQ(IniFile(iniFile()).readString("Options", "Notify Template", ""),
            QString::fromUtf8("C:\\Vorlagen\\Änderung.txt"));
}

TEST_F(IniFileTest, AFailedSaveLeavesTheFileWhole) {
  writeBytes(iniFile(), "[Options]\nRequire Login=1\n");
  IniFile file(iniFile());
  file.writeBool("Options", "Require Login", false);
  file.writeString("Options", "Notify Template", QString(4096, 'x'));
  {
    // A 1024-byte size limit makes writing the 4096-character value fail during save.
    ScopedFileSizeLimit limit(1024);
    EXPECT_THROW(file.save(), SettingsError);
  }
  // The original bytes are left exactly as they were.
  EXPECT_EQ(readBytes(iniFile()), QByteArray("[Options]\nRequire Login=1\n"));
  // No half-written copy is left; the lock file stays for the next save.
  EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), (QStringList{"FAULTBK.INI", "FAULTBK.INI.lock"}));
}

// A file cut short by a crash holds zero bytes: it is kept aside whole and the defaults
// serve; one that cannot be read serves the defaults too but is never written over.
TEST_F(IniFileTest, ADamagedFileIsKeptAsideAndAnUnreadableOneIsNotWrittenOver) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  // Sixteen zero bytes after valid text mark the file as damaged.
  const QByteArray damaged = QByteArray("[Options]\nRequire Login=1\n") + QByteArray(16, '\0');
  writeBytes(iniFile(), damaged);
  {
    IniFile file(iniFile());
    // The damaged file's contents are not used, so the default false comes back despite Require
    // Login=1.
    EXPECT_FALSE(file.readBool("Options", "Require Login", false));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(ui.messages()[0].text.contains(iniFile() + "\" is damaged"));
    // The damaged file is copied aside byte for byte.
    EXPECT_EQ(readBytes(iniFile() + ".damaged"), damaged);
    file.writeBool("Options", "Require Login", false);
    file.save();
    // Saving then writes a fresh file holding only the key written, with LF line ends.
    EXPECT_EQ(readBytes(iniFile()), QByteArray("[Options]\nRequire Login=0\n"));
  }

  const QString unreadable = root.filePath("data/unreadable/FAULTBK.INI");
  // A directory at the file's path makes it unreadable.
  QDir().mkpath(unreadable);  // a directory in its place cannot be read as a file
  IniFile file(unreadable);
  EXPECT_EQ(file.readInteger("Options", "NewDefectIncrement", 7), 7);
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_TRUE(ui.messages()[1].text.contains(unreadable + "\" could not be read"));
  file.writeInteger("Options", "NewDefectIncrement", 2);
  // Save refuses to write over the unreadable path, which stays a directory with no .damaged copy
  // beside it.
  EXPECT_THROW(file.save(), SettingsError);
  EXPECT_TRUE(QFileInfo(unreadable).isDir());
  EXPECT_FALSE(QFileInfo::exists(unreadable + ".damaged"));
}

// Windows writes "Unicode" INI files in UTF-16, which holds zero bytes: not damage.
TEST_F(IniFileTest, AUtf16FileIsNotTakenForDamage) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  // Eight bytes: the UTF-16 byte order mark FF FE followed by "[O]", each character followed by a
  // zero byte.
  const QByteArray utf16("\xFF\xFE[\0O\0]\0", 8);
  writeBytes(iniFile(), utf16);
  IniFile file(iniFile());
  EXPECT_TRUE(ui.messages().empty());
  // No warning is given and the file is left untouched.
  EXPECT_EQ(readBytes(iniFile()), utf16);
}

}  // namespace
