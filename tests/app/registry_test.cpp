/*
 * Exercises the file-backed registry store that holds the program's settings. A RegistryStore is
 * bound to one file, openKey returns an optional RegistryKey, and each write through that key
 * reaches the file. Most tests write through one store, then read back through a fresh
 * RegistryStore on the same file, the way the next run would. Other tests cover moving and copying
 * values between keys and stores, batching writes with RegistryStore::Update, and setting aside a
 * damaged file with one warning. The rest check owner-only permissions, what a failed write leaves
 * behind, and the two global stores the fixture points at userStoreFile() and machineStoreFile().
 */
#include "app/registry.h"
#include "app/settings_error.h"
#include "settings_fixture.h"
#include "tests/support/scripted_ui_services.h"

#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

#include <climits>

namespace {

using RegistryTest = SettingsTest;

// One round-trip entry: label only names the case in SCOPED_TRACE output, while name and value are
// written under one key and must read back equal, type included.
struct RoundTripCase {
  const char *label;
  QString name;
  RegistryValue value;
};

// Every value is read back from a fresh store on the same file, as the next run would.
TEST_F(RegistryTest, ValuesKeepTheirTypeAndEveryCharacterAcrossRuns) {
  // The order here is also the expected valueNames() order, so the unnamed value "" must come back
  // last. "0123" must stay a string rather than become 123. The name and text that mimic a value
  // line and a key header must be escaped by the store, not read back as file structure.
  const std::vector<RoundTripCase> cases = {
      {"digits stay a string", "Minimum", RegistryValue("0123")},
      {"empty string", "Empty", RegistryValue("")},
      {"line breaks, tab, quotes, backslashes", "Text", RegistryValue("a\r\nb\tc \"q\" C:\\dir\\ end ")},
      {"control characters", "Control", RegistryValue(QString("x") + QChar(1) + QChar(0x1f) + QChar(0x7f))},
      {"non-ASCII", "Ümlaut", RegistryValue(QString::fromUtf8("Grüße, 日本"))},
      {"text that looks like a value line", "\"x\" = integer 5", RegistryValue("] [\\Software]")},
      {"smallest integer", "Min", RegistryValue(qint32(INT_MIN))},
      {"largest integer", "Max", RegistryValue(qint32(INT_MAX))},
      {"zero", "Zero", RegistryValue(qint32(0))},
      {"unnamed value", "", RegistryValue(qint32(-1))},
  };
  {
    // The writing store lives in its own scope so it is destroyed before the second store reads
    // the file.
    RegistryStore store(userStoreFile());
    // Dereferencing is safe here only because create is true, which makes openKey return a key.
    RegistryKey key = *store.openKey("\\Software\\Larkspur, Inc.\\Faultbook\\Types", true);
    for (const auto &c : cases)
      key.writeValue(c.name, c.value);
  }
  RegistryStore next(userStoreFile());
  // The same path without its leading backslash must reach the key written with one.
  const auto key = next.openKey("Software\\Larkspur, Inc.\\Faultbook\\Types", false);
  ASSERT_TRUE(key);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const auto value = key->value(c.name);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, c.value);
  }
  QStringList names;
  for (const auto &c : cases)
    names << c.name;
  // The comparison is exact, so every name, including the empty one, must survive, and no extra
  // name may appear.
  EXPECT_EQ(key->valueNames(), names);  // in the order written
}

// Typed readers refuse a value of the other type by throwing SettingsError instead of converting
// it.
TEST_F(RegistryTest, ReadersNeverConvertBetweenStringsAndIntegers) {
  RegistryStore store(userStoreFile());
  RegistryKey key = *store.openKey("\\K", true);
  key.writeString("Number as text", "0123");
  key.writeInteger("Flag", 7);
  EXPECT_THROW(key.readInteger("Number as text"), SettingsError);
  EXPECT_THROW(key.readBool("Number as text"), SettingsError);
  EXPECT_THROW(key.readString("Flag"), SettingsError);
  // readBool accepts an integer: 7 reads as true.
  EXPECT_TRUE(key.readBool("Flag"));  // any non-zero integer
  // A missing value with a default returns that default and does not throw, and asking for it does
  // not create it.
  EXPECT_EQ(key.readString("Missing", "default"), "default");
  EXPECT_EQ(key.readInteger("Missing", 42), 42);
  EXPECT_FALSE(key.valueExists("Missing"));
}

// Key paths and value names match without regard to case, but the stored spelling is the one first
// written.
TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  RegistryStore store(userStoreFile());
  store.openKey("\\Software\\Faultbook\\Display", true)->writeInteger("Split Pos", 10);
  RegistryKey other = *store.openKey("\\SOFTWARE\\faultbook\\DISPLAY", false);
  other.writeInteger("SPLIT POS", 20);
  // Writing "SPLIT POS" replaced the value 10 with 20, yet the name keeps the spelling "Split
  // Pos".
  EXPECT_EQ(other.valueNames(), QStringList{"Split Pos"});
  EXPECT_EQ(other.readInteger("split pos"), 20);
  // The subkey keeps the spelling "Faultbook", not the "faultbook" used when it was later opened.
  EXPECT_EQ(store.openKey("\\Software", false)->subkeyNames(), QStringList{"Faultbook"});
}

// Opening without create neither makes the key nor touches the disk, so the file must not exist
// afterwards.
TEST_F(RegistryTest, OpenWithoutCreateFindsNothingAndWritesNothing) {
  RegistryStore store(userStoreFile());
  EXPECT_FALSE(store.openKey("\\Software\\Nothing", false));
  EXPECT_FALSE(store.keyExists("\\Software"));
  EXPECT_FALSE(QFileInfo::exists(userStoreFile()));
  // With create the key is made and stored even though it holds no values.
  ASSERT_TRUE(store.openKey("\\Software\\Empty", true));
  // An empty key is kept too.
  RegistryStore next(userStoreFile());
  EXPECT_TRUE(next.keyExists("\\Software\\Empty"));
}

// Deleting is case-insensitive and reports whether something was removed. Deleting a key takes its
// whole subtree, and sibling keys are left alone.
TEST_F(RegistryTest, DeletesValuesAndWholeKeys) {
  RegistryStore store(userStoreFile());
  RegistryKey display = *store.openKey("\\P\\Display", true);
  display.writeString("Last Filter", "Open bugs");
  display.writeString("Last Product", "Widgets");
  store.openKey("\\P\\Display\\Deeper", true)->writeInteger("n", 1);
  store.openKey("\\P\\Columns", true)->writeInteger("Program Col 0 Width", 80);

  // "last filter" matches "Last Filter", so the first delete returns true and the second finds
  // nothing.
  EXPECT_TRUE(display.deleteValue("last filter"));
  EXPECT_FALSE(display.deleteValue("Last Filter"));
  // The key still has "Last Product" and the subkey "Deeper"; both go with it.
  EXPECT_TRUE(store.deleteKey("\\P\\Display"));
  EXPECT_FALSE(store.deleteKey("\\P\\Display"));

  RegistryStore next(userStoreFile());
  EXPECT_FALSE(next.keyExists("\\P\\Display"));
  EXPECT_FALSE(next.keyExists("\\P\\Display\\Deeper"));
  EXPECT_EQ(next.openKey("\\P\\Columns", false)->readInteger("Program Col 0 Width"), 80);
}

// moveValue creates the destination key as needed, keeps the value's type, and returns false
// without creating anything when the source value or key is missing.
TEST_F(RegistryTest, MoveValueKeepsTypeAndSkipsMissingValues) {
  RegistryStore store(machineStoreFile());
  RegistryKey product = *store.openKey("\\P", true);
  product.writeString("User ID", "0042");
  product.writeInteger("Split Pos", 120);

  EXPECT_TRUE(store.moveValue("\\P", "User ID", "\\P\\Settings", "User ID"));
  EXPECT_TRUE(store.moveValue("\\P", "Split Pos", "\\P\\Display", "Split Pos"));
  // The value is missing, so this returns false.
  EXPECT_FALSE(store.moveValue("\\P", "Last Product", "\\P\\Display", "Last Product"));
  EXPECT_FALSE(store.moveValue("\\Absent", "x", "\\Elsewhere", "x"));
  // A failed move must not create its destination key.
  EXPECT_FALSE(store.keyExists("\\Elsewhere"));

  RegistryStore next(machineStoreFile());
  // Both moved values are gone from the source key, leaving it with no names.
  EXPECT_TRUE(next.openKey("\\P", false)->valueNames().isEmpty());
  EXPECT_EQ(next.openKey("\\P\\Settings", false)->value("User ID"), RegistryValue("0042"));
  EXPECT_EQ(next.openKey("\\P\\Display", false)->value("Split Pos"), RegistryValue(qint32(120)));

  // A rename within one key replaces a value already under the new name.
  RegistryKey messaging = *next.openKey("\\P\\Messaging", true);
  // A move within one key over an existing name keeps the moved value 0, replaces the 1, and
  // leaves only one name.
  messaging.writeInteger("Notify Defect Status ChangedData", 0);
  messaging.writeInteger("Notify Defect Status Changed", 1);
  EXPECT_TRUE(next.moveValue("\\P\\Messaging", "Notify Defect Status ChangedData", "\\P\\Messaging",
                             "Notify Defect Status Changed"));
  EXPECT_EQ(messaging.valueNames(), QStringList{"Notify Defect Status Changed"});
  EXPECT_EQ(messaging.readInteger("Notify Defect Status Changed"), 0);
}

// RegMoveValue takes the value name first, then source and destination key paths, and acts on
// CurrentUserRegistry only; the machine store must stay without the product key.
TEST_F(RegistryTest, RegMoveValueWorksOnTheUsersStore) {
  CurrentUserRegistry().openKey(ProductKey, true)->writeString("Database Location", "/srv/faultbook");
  RegMoveValue("Database Location", ProductKey, QString(ProductKey) + "\\Database");
  RegistryStore reread(userStoreFile());
  EXPECT_EQ(reread.openKey(QString(ProductKey) + "\\Database", false)->readString("Database Location"),
            "/srv/faultbook");
  EXPECT_FALSE(reread.openKey(ProductKey, false)->valueExists("Database Location"));
  EXPECT_FALSE(LocalMachineRegistry().keyExists(ProductKey));
}

// CopyRegistryTree copies every subkey of the source path, including an empty one, into another
// store. It overwrites a value already there (6 becomes 2) and leaves the source untouched.
TEST_F(RegistryTest, CopyTreeCopiesEveryKeyAndLeavesTheSource) {
  RegistryStore machine(machineStoreFile());
  machine.openKey("\\P", true)->writeString("Top", "1");
  machine.openKey("\\P\\Preferences\\General", true)->writeInteger("Preview Zoom", 2);
  machine.openKey("\\P\\Preferences\\Remote", true)->writeString("FTP Port", "21");
  machine.openKey("\\P\\Empty", true);
  RegistryStore user(userStoreFile());
  user.openKey("\\P\\Preferences\\General", true)->writeInteger("Preview Zoom", 6);

  CopyRegistryTree(machine, "\\P", user, "\\P");

  RegistryStore reread(userStoreFile());
  EXPECT_EQ(reread.openKey("\\P", false)->value("Top"), RegistryValue("1"));
  EXPECT_EQ(reread.openKey("\\P\\Preferences\\General", false)->value("Preview Zoom"), RegistryValue(qint32(2)));
  EXPECT_EQ(reread.openKey("\\P\\Preferences\\Remote", false)->value("FTP Port"), RegistryValue("21"));
  EXPECT_TRUE(reread.keyExists("\\P\\Empty"));
  EXPECT_EQ(machine.openKey("\\P", false)->readString("Top"), "1");
}

// Each write merges into the file's current contents rather than saving the writer's older copy,
// so changes from either store survive.
TEST_F(RegistryTest, TwoProcessesOfOneUserSeeAndKeepEachOthersChanges) {
  // Two stores on one file stand for two running programs of the same user.
  RegistryStore first(userStoreFile());
  RegistryStore second(userStoreFile());
  RegistryKey firstKey = *first.openKey("\\P\\Recent", true);
  firstKey.writeString("MRU Product 0", "Widgets");
  RegistryKey secondKey = *second.openKey("\\P\\Recent", false);
  // The second store sees the first store's write, so reads pick up changes made to the file by
  // another store.
  EXPECT_EQ(secondKey.readString("MRU Product 0"), "Widgets");
  secondKey.writeString("MRU Product 1", "Gadgets");
  // first has not read second's change; the reread still lists all three names, in the order
  // written.
  firstKey.writeString("MRU Product 2", "Gizmos");  // written over a file it had not read

  RegistryStore reread(userStoreFile());
  EXPECT_EQ(reread.openKey("\\P\\Recent", false)->valueNames(),
            (QStringList{"MRU Product 0", "MRU Product 1", "MRU Product 2"}));
}

// While an Update is alive, writes stay in memory; the file is written once when the Update ends,
// also when it ends through an exception.
TEST_F(RegistryTest, AnUpdateWritesItsChangesOnceAtItsEndAndKeepsThemOnFailure) {
  RegistryStore store(userStoreFile());
  {
    RegistryStore::Update update(store);
    store.openKey("\\P\\Display", true)->writeInteger("Split Pos", 1);
    store.openKey("\\P\\Display", true)->writeInteger("Last Width", 2);
    // Two writes have been made, yet the file has not been created, because the Update defers
    // saving.
    EXPECT_FALSE(QFileInfo::exists(userStoreFile()));
  }
  // Ending the Update's scope saves both values.
  EXPECT_EQ(RegistryStore(userStoreFile()).openKey("\\P\\Display", false)->valueNames().size(), 2);

  EXPECT_THROW(
      {
        RegistryStore::Update update(store);
        store.openKey("\\P\\Display", true)->writeInteger("Last Height", 3);
        throw std::runtime_error("window went away");
      },
      std::runtime_error);
  // The Update unwound by the exception still saved "Last Height".
  EXPECT_TRUE(RegistryStore(userStoreFile()).openKey("\\P\\Display", false)->valueExists("Last Height"));
}

// A store that cannot be used is kept aside whole, the user warned; the run goes on
// with the defaults and the next change makes a fresh store.
TEST_F(RegistryTest, ADamagedOrUnreadableFileIsKeptAsideAndTheDefaultsServe) {
  const QByteArray damaged = "# store\n[\\P]\n\"Good\" = integer 1\n\"Bad\" = float 1.5\n";
  // spoil makes the store file unusable in one way, and told is the reason the warning must give
  // right after the quoted path.
  struct Case {
    const char *label;
    std::function<void(const QString &)> spoil;
    const char *told;
  } cases[] = {
      {"damaged", [&](const QString &path) { writeBytes(path, damaged); }, "is damaged at line 4"},
      {"unreadable", [](const QString &path) { QDir().mkpath(path); }, "could not be read"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedUiServices ui;
    UiServicesInstaller installed(ui);
    // Each case uses its own subdirectory, so the two cases never share a file or a kept copy.
    const QString path = root.filePath(QStringLiteral("%1/registry.txt").arg(c.label));
    c.spoil(path);
    RegistryStore store(path);

    EXPECT_FALSE(store.keyExists("\\P"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    const QString warning = ui.messages()[0].text;
    // The warning must name the path in quotes followed by the reason, and the name the file was
    // kept under.
    EXPECT_TRUE(warning.contains(path + "\" " + c.told)) << warning.toStdString();
    EXPECT_TRUE(warning.contains("kept as \"" + path + ".damaged\"")) << warning.toStdString();
    // Only the damaged case leaves a file to compare; in the unreadable case the spoiled path was
    // a directory.
    if (QFileInfo(path + ".damaged").isFile()) {
      EXPECT_EQ(readBytes(path + ".damaged"), damaged);
    }

    // The first change after the warning makes a fresh store at the original path. The kept copy
    // stays, and no second warning is shown.
    store.openKey("\\P", true)->writeInteger("New", 1);
    RegistryStore next(path);
    EXPECT_EQ(next.openKey("\\P", false)->valueNames(), QStringList{"New"});
    EXPECT_TRUE(QFileInfo::exists(path + ".damaged"));
    EXPECT_EQ(ui.messages().size(), 1u);  // told once
  }
}

// Returns the permission bits, setuid, setgid and sticky included through the 07777 mask, or 0
// when stat fails, so a missing path fails every comparison against 0700 or 0600.
mode_t ModeOf(const QString &path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The store may hold passwords: whatever the umask, its directories and file are the
// user's alone, also a file an older version left open to others.
TEST_F(RegistryTest, TheStoreIsMadeForItsOwnerAlone) {
  // umask 0 would leave new files open to everyone, so any restriction seen must come from the
  // store itself; the old mask is restored at the end.
  const mode_t savedMask = ::umask(0);
  const QString path = root.filePath("config/faultbook/registry.txt");
  {
    RegistryStore store(path);
    store.openKey("\\P", true)->writeInteger("Value", 1);
  }
  // Both missing parent directories are created owner-only, not just the last one.
  EXPECT_EQ(ModeOf(root.filePath("config")), 0700u);
  EXPECT_EQ(ModeOf(root.filePath("config/faultbook")), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);

  ::chmod(QFile::encodeName(path).constData(), 0644);
  RegistryStore(path).openKey("\\P", true)->writeInteger("Value", 2);
  EXPECT_EQ(ModeOf(path), 0600u);
  ::umask(savedMask);
}

// Each damaged file gets a new kept name, ".damaged" then ".damaged.2", so an earlier copy is
// never overwritten.
TEST_F(RegistryTest, AKeptCopyIsNeverReplacedByTheNext) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  for (const QByteArray &bytes : {QByteArray("first damage\n"), QByteArray("second damage\n")}) {
    writeBytes(userStoreFile(), bytes);
    // The store rejects each file and moves it aside, which is why the original path is gone at
    // the end.
    EXPECT_FALSE(RegistryStore(userStoreFile()).keyExists("\\P"));
  }
  EXPECT_EQ(readBytes(userStoreFile() + ".damaged"), QByteArray("first damage\n"));
  EXPECT_EQ(readBytes(userStoreFile() + ".damaged.2"), QByteArray("second damage\n"));
  EXPECT_FALSE(QFileInfo::exists(userStoreFile()));
}

// A write that fails part way through must leave the previous file byte for byte and no extra file
// beside it.
TEST_F(RegistryTest, AFailedWriteLeavesTheStoredFileWhole) {
  RegistryStore store(userStoreFile());
  store.openKey("\\P", true)->writeString("Kept", "yes");
  const QByteArray before = readBytes(userStoreFile());
  {
    // Under a 1024-byte file size limit, a 4096-character value cannot be written, and the write
    // throws SettingsError.
    ScopedFileSizeLimit limit(1024);
    EXPECT_THROW(store.openKey("\\P", true)->writeString("Lost", QString(4096, 'x')), SettingsError);
  }
  EXPECT_EQ(readBytes(userStoreFile()), before);
  EXPECT_FALSE(RegistryStore(userStoreFile()).openKey("\\P", false)->valueExists("Lost"));
  EXPECT_EQ(QDir(QFileInfo(userStoreFile()).absolutePath()).entryList(QDir::Files),
            QStringList{"registry.txt"});  // no half-written file left beside it
}

// The two global stores write to the fixture's two files, and a value written to one does not
// appear in the other.
TEST_F(RegistryTest, TheStoresFollowTheirEnvironmentVariables) {
  CurrentUserRegistry().openKey(ProductKey, true)->writeInteger("Here", 1);
  LocalMachineRegistry().openKey(ProductKey, true)->writeInteger("There", 1);
  EXPECT_TRUE(QFileInfo::exists(userStoreFile()));
  EXPECT_TRUE(QFileInfo::exists(machineStoreFile()));
  EXPECT_FALSE(CurrentUserRegistry().openKey(ProductKey, false)->valueExists("There"));
}

}  // namespace
