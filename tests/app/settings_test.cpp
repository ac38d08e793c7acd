/*
 * Tests loading and saving the program's preferences across two stores: the per-user registry
 * store, with its subkeys under the product key, and the shared options INI file in the data
 * directory. LoadPreferences fills Prefs() from both, falling back to catalogue defaults for
 * missing, wrongly typed or damaged values and warning through the UI services.
 * SavePreferences(edited, loaded, securityRight) writes values back, and for the shared file
 * writes only what differs from the loaded copy. ReadRegistryEntries and SaveDisplayState carry
 * window and view state between runs. Each test starts from the fixture's empty stores and data
 * directory.
 */
#include "base/debug_log.h"
#include "app/data_directory.h"
#include "app/display_state.h"
#include "app/ini_file.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "app/startup.h"
#include "tests/support/scripted_ui_services.h"
#include "settings_fixture.h"

#include <QVariant>

#include <functional>

namespace {

// One catalogued preference: the setting name for trace output, an accessor that pulls its field
// out of a Preferences as a QVariant, and the expected default. QVariant equality means the
// value's type has to match too.
struct DefaultCase {
  const char *setting;
  std::function<QVariant(const Preferences &)> value;
  QVariant expected;
};

// The catalogue's defaults, written out here from the catalogue itself.
std::vector<DefaultCase> CatalogueDefaults(const QString &dataDir) {
  // Only the two directory defaults depend on the data directory; the caller passes it so the
  // expected paths become dataDir plus "/Attach" and "/Report".
  return {
      {"Fit Grid Width", [](auto &p) { return QVariant(p.fitGridWidth); }, true},
      {"Preview Zoom", [](auto &p) { return QVariant(p.previewZoom); }, 4},
      {"Default Defect Page", [](auto &p) { return QVariant(p.defaultDefectPage); }, 0},
      {"Program Color", [](auto &p) { return QVariant(p.programColor); }, 0},
      {"Defect Color", [](auto &p) { return QVariant(p.defectColor); }, 0},
      {"MultiSelect Style", [](auto &p) { return QVariant(p.multiSelectStyle); }, 0},
      {"Overdue Bold", [](auto &p) { return QVariant(p.overdueBold); }, false},
      {"Defects on Startup", [](auto &p) { return QVariant(p.defectsOnStartup); }, false},
      {"Show By Release", [](auto &p) { return QVariant(p.showByRelease); }, false},
      {"Database Location", [](auto &p) { return QVariant(p.databaseLocation); }, QString()},
      {"MAPI Services", [](auto &p) { return QVariant(p.mapiServices); }, false},
      {"Status Notify", [](auto &p) { return QVariant(p.gpNotifyChk); }, true},
      {"Revert Notify", [](auto &p) { return QVariant(p.gpRevertChk); }, true},
      {"Message Polling", [](auto &p) { return QVariant(p.messagePolling); }, true},
      {"Message Polling Delay", [](auto &p) { return QVariant(p.messagePollingDelay); }, 3},
      {"Notify New Defect", [](auto &p) { return QVariant(p.gpNotifyNewDefectChk); }, true},
      {"Notify Defect Status Changed", [](auto &p) { return QVariant(p.gpNotifyStatusChgChk); }, true},
      {"Notify Defect Saved", [](auto &p) { return QVariant(p.gpNotifyDefectSaveChk); }, true},
      {"Default Find Path", [](auto &p) { return QVariant(p.defaultFindPath); }, QString()},
      {"Default Attach Path", [](auto &p) { return QVariant(p.defaultAttachPath); }, QString()},
      {"Default Print Path", [](auto &p) { return QVariant(p.defaultPrintPath); }, QString()},
      {"Auto Refresh Display", [](auto &p) { return QVariant(p.autoRefreshDisplay); }, false},
      {"Refresh Display Delay", [](auto &p) { return QVariant(p.refreshDisplayDelay); }, 60},
      {"Minimum New Defect Number", [](auto &p) { return QVariant(p.minimumNewDefectNumber); }, QString("0")},
      {"Ask Update Program", [](auto &p) { return QVariant(p.askUpdateProgram); }, false},
      {"No Ask Update Program", [](auto &p) { return QVariant(p.noAskUpdateProgram); }, false},
      {"Use HTML Help", [](auto &p) { return QVariant(p.useHTMLHelp); }, true},
      {"Submit Recipient", [](auto &p) { return QVariant(p.submitRecipient); }, QString()},
      {"Retrieve URL", [](auto &p) { return QVariant(p.retrieveURL); }, QString()},
      {"Remote Receive Polling", [](auto &p) { return QVariant(p.remoteReceivePolling); }, false},
      {"Remote Receive Polling Delay", [](auto &p) { return QVariant(p.remoteReceivePollingDelay); }, 60},
      {"Allow Remote Updates", [](auto &p) { return QVariant(p.allowRemoteUpdates); }, false},
      {"FTP Host", [](auto &p) { return QVariant(p.ftpHost); }, QString()},
      {"FTP Port", [](auto &p) { return QVariant(p.ftpPort); }, 21},
      {"FTP UserID", [](auto &p) { return QVariant(p.ftpUserID); }, QString()},
      {"FTP Proxy", [](auto &p) { return QVariant(p.ftpProxy); }, QString()},
      {"FTP Proxy Port", [](auto &p) { return QVariant(p.ftpProxyPort); }, 21},
      {"FTP Directory", [](auto &p) { return QVariant(p.ftpDirectory); }, QString()},
      {"FTP FileName", [](auto &p) { return QVariant(p.ftpFileName); }, QString()},
      {"Host Publish Polling", [](auto &p) { return QVariant(p.hostPublishPolling); }, false},
      {"Host Publish Polling Delay", [](auto &p) { return QVariant(p.hostPublishPollingDelay); }, 60},
      {"Post Scope", [](auto &p) { return QVariant(p.postScope); }, 0},
      {"Web Submit User ID", [](auto &p) { return QVariant(p.webSubmitUserID); }, QString()},
      {"Use LKS Script", [](auto &p) { return QVariant(p.useLKSScript); }, false},
      {"Use User Script", [](auto &p) { return QVariant(p.useUserScript); }, false},
      {"NewDefectIncrement", [](auto &p) { return QVariant(p.newDefectIncrement); }, 0},
      {"ProductTextCase", [](auto &p) { return QVariant(p.productTextCase); }, 0},
      {"ReleaseTextCase", [](auto &p) { return QVariant(p.releaseTextCase); }, 0},
      {"ProgramTextCase", [](auto &p) { return QVariant(p.programTextCase); }, 0},
      {"LogDefectChanges", [](auto &p) { return QVariant(p.logDefectChanges); }, false},
      {"RenumberOnCopy", [](auto &p) { return QVariant(p.renumberOnCopy); }, false},
      {"UseShortAttachmentNames", [](auto &p) { return QVariant(p.useShortAttachmentNames); }, false},
      {"CopyAttachments", [](auto &p) { return QVariant(p.copyAttachments); }, true},
      {"Notify Use Template", [](auto &p) { return QVariant(p.notifyUseTemplate); }, false},
      {"Notify Template", [](auto &p) { return QVariant(p.notifyTemplate); }, QString()},
      {"Notify List Changes", [](auto &p) { return QVariant(p.notifyListChanges); }, false},
      {"Require Login", [](auto &p) { return QVariant(p.requireLogin); }, false},
      {"Attachment Location", [](auto &p) { return QVariant(p.attachmentLocation); }, dataDir + "/Attach"},
      {"Custom Reports", [](auto &p) { return QVariant(p.customReports); }, dataDir + "/Report"},
  };
}

// Checks every catalogued default against the current Prefs(), so LoadPreferences must already
// have run.
void ExpectDefaults(const QString &dataDir) {
  for (const auto &c : CatalogueDefaults(dataDir)) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(c.value(Prefs()), c.expected);
  }
}

// Preferences in which every value differs from its default.
Preferences Changed(const QString &dataDir) {
  // Every field differs from its default, except fitGridWidth, so a round trip shows each value
  // really came from a store.
  Preferences p;
  p.fitGridWidth = true;  // no window writes it: it keeps its default
  p.previewZoom = 2;
  p.defaultDefectPage = 5;
  p.programColor = 1;
  p.defectColor = 3;
  p.multiSelectStyle = 1;
  p.overdueBold = true;
  p.defectsOnStartup = true;
  p.showByRelease = true;
  // The default is an empty string, so the data directory itself counts as a change.
  p.databaseLocation = dataDir;
  p.mapiServices = true;
  p.gpNotifyChk = false;
  p.gpRevertChk = false;
  p.messagePolling = false;
  p.messagePollingDelay = 45;
  p.gpNotifyNewDefectChk = false;
  p.gpNotifyStatusChgChk = false;
  p.gpNotifyDefectSaveChk = false;
  p.defaultFindPath = "/home/find";
  p.defaultAttachPath = "/home/attach";
  p.defaultPrintPath = "/home/print";
  p.autoRefreshDisplay = true;
  p.refreshDisplayDelay = 900;
  // Held as text but stored as an integer, as the round-trip test checks (5000).
  p.minimumNewDefectNumber = "5000";
  p.askUpdateProgram = true;
  p.noAskUpdateProgram = true;  // the window never ticks both; the store keeps what it is given
  p.useHTMLHelp = false;
  p.submitRecipient = "host@example.org";
  p.retrieveURL = "http://example.org/db.pak";
  p.remoteReceivePolling = true;
  p.remoteReceivePollingDelay = 15;
  p.allowRemoteUpdates = true;
  p.ftpHost = "ftp.example.org";
  p.ftpPort = 2121;
  p.ftpUserID = "poster";
  p.ftpProxy = "proxy";
  p.ftpProxyPort = 8021;
  p.ftpDirectory = "/pub";
  p.ftpFileName = "faultbk.pak";
  p.hostPublishPolling = true;
  p.hostPublishPollingDelay = 30;
  p.postScope = 2;
  p.webSubmitUserID = "webuser";
  p.useLKSScript = true;
  p.useUserScript = true;
  p.newDefectIncrement = 3;
  p.productTextCase = 1;
  p.releaseTextCase = 2;
  p.programTextCase = 1;
  p.logDefectChanges = true;
  p.renumberOnCopy = true;
  p.useShortAttachmentNames = true;
  p.copyAttachments = false;
  p.notifyUseTemplate = true;
  p.notifyTemplate = "/srv/templates/notice.txt";
  p.notifyListChanges = true;
  p.requireLogin = true;
  p.attachmentLocation = "/srv/attachments";
  p.customReports = "/srv/reports";
  return p;
}

// With nothing stored, loading gives every default and must not create either file.
TEST_F(SettingsTest, EveryPreferenceTakesItsDefaultWithEmptyStores) {
  LoadPreferences();
  ExpectDefaults(dataDir());
  EXPECT_FALSE(QFileInfo::exists(userStoreFile()));  // reading creates nothing
  EXPECT_FALSE(QFileInfo::exists(iniFile()));
}

// An existing product key without values, and INI entries that are empty or only spaces, also fall
// back to the defaults.
TEST_F(SettingsTest, AProductKeyWithoutValuesAndAnEmptyIniGiveTheDefaultsToo) {
  CurrentUserRegistry().openKey(QString(ProductKey) + "\\Preferences\\General", true);
  writeBytes(iniFile(), "[Options]\n[Directories]\nAttachment Location=\nCustom Reports=  \n");
  LoadPreferences();
  ExpectDefaults(dataDir());
}

// Settings owned by single windows, read through their typed descriptors, return their own
// defaults when nothing is stored.
TEST_F(SettingsTest, WindowsOwnValuesHaveTheirDefaults) {
  struct Case {
    RegInt setting;
    qint32 expected;
  };
  for (const Case &c : {Case{reg::AttachmentListStyle, 3}, Case{reg::ImageCaptureType, 2},
                        Case{reg::ImageCaptureQuality, 90}, Case{reg::ChartLabels, 1}, Case{reg::LegendLabels, 0},
                        Case{reg::ChartNature, 0}}) {
    SCOPED_TRACE(c.setting.name);
    EXPECT_EQ(ReadSetting(c.setting), c.expected);
  }
  EXPECT_FALSE(ReadSetting(reg::ShowAttachmentPaths));
  EXPECT_FALSE(ReadSetting(reg::ReleaseSelectorShowHidden));
  EXPECT_FALSE(ReadSetting(reg::UserColors));
  EXPECT_FALSE(ReadSetting(reg::View3D));
  EXPECT_EQ(ReadSetting(reg::LastFilter), "");
  EXPECT_EQ(ReadSetting(reg::UserID), "");
}

// Every value the window saves comes back equal after a reload, and is stored under the
// catalogue's type rather than as text.
TEST_F(SettingsTest, WhatThePreferencesWindowSavesLoadsBackUnchanged) {
  const Preferences changed = Changed(dataDir());
  // Passing default Preferences as the loaded copy makes every shared option count as changed, so
  // each one is written; true grants the security right.
  SavePreferences(changed, Preferences(), true);
  LoadPreferences();
  EXPECT_TRUE(Prefs() == changed);
  // "Fit Grid Width" is skipped because Changed leaves it at its default.
  for (const auto &c : CatalogueDefaults(dataDir())) {
    if (QString(c.setting) == "Fit Grid Width")
      continue;
    SCOPED_TRACE(c.setting);
    EXPECT_NE(c.value(Prefs()), c.expected);  // every value really came from a store
  }
  // Stored with the catalogue's types.
  const auto system = OpenProductKey(regkey::System, false);
  // The string "5000" is stored as integer 5000, and the booleans as integers 0 or 1.
  EXPECT_EQ(system->value("Minimum New Defect Number"), RegistryValue(qint32(5000)));
  EXPECT_EQ(OpenProductKey(regkey::General, false)->value("Overdue Bold"), RegistryValue(qint32(1)));
  EXPECT_EQ(OpenProductKey(regkey::Remote, false)->value("FTP Port"), RegistryValue(qint32(2121)));
  // In the shared INI file, booleans are stored as the text "1" or "0".
  const IniFile options(iniFile());
  EXPECT_EQ(options.readString("Options", "LogDefectChanges", ""), "1");
  EXPECT_EQ(options.readString("Options", "CopyAttachments", ""), "0");
}

// Saving keeps unknown lines and sections of the shared file, appends new keys to the end of their
// section, and writes to the current data directory's file, not to the newly typed database
// location.
TEST_F(SettingsTest, SavingKeepsUnknownSharedOptionsAndWritesTheCurrentDataDirectory) {
  writeBytes(iniFile(), "[Options]\n; site notes\nSite Colour=Blue\n[BDE]\nNetFileDir=/srv/net\n");
  Preferences p = Changed(dataDir());
  p.databaseLocation = root.filePath("elsewhere");  // typed in the window, not yet in use
  SavePreferences(p, Preferences(), true);
  const QString text = QString::fromUtf8(readBytes(iniFile()));
  // The comment and unknown key stay first, in their order, and NewDefectIncrement=3 follows them
  // directly.
  EXPECT_TRUE(text.startsWith("[Options]\n; site notes\nSite Colour=Blue\nNewDefectIncrement=3\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("[BDE]\nNetFileDir=/srv/net\n"));
  EXPECT_TRUE(text.contains("Notify Use Template=1\n"));
  EXPECT_FALSE(QFileInfo::exists(root.filePath("elsewhere/FAULTBK.INI")));
}

// Only shared options that differ between the edited and loaded copies are written, and
// NewDefectIncrement only with the security right. Values changed meanwhile by another station
// survive.
TEST_F(SettingsTest, OnlyTheSharedOptionsTheUserChangedAreWrittenAndOnlyWithTheSecurityRight) {
  writeBytes(iniFile(), "[Options]\nLogDefectChanges=0\nNewDefectIncrement=0\n");
  LoadPreferences();
  const Preferences loaded = Prefs();
  // Another station turns change logging on while this window is open.
  IniFile other(iniFile());
  other.writeBool("Options", "LogDefectChanges", true);
  other.save();

  // Nothing changed: the file stays as the other station left it.
  const QByteArray before = readBytes(iniFile());
  // The edited and loaded copies are the same, so nothing is written and the file stays
  // byte-identical.
  SavePreferences(loaded, loaded, true);
  EXPECT_EQ(readBytes(iniFile()), before);

  struct Case {
    const char *name;
    bool securityRight;
    int expectedIncrement;
  };
  // Without the right, the restricted increment stays 0 and the open attachment location is still
  // written; with it, both are written. Neither save touches the other station's LogDefectChanges.
  for (const Case &c : {Case{"without the Security right", false, 0}, Case{"with it", true, 2}}) {
    SCOPED_TRACE(c.name);
    Preferences edited = loaded;
    edited.newDefectIncrement = 2;                 // restricted
    edited.attachmentLocation = "/srv/attach";     // open to everyone
    SavePreferences(edited, loaded, c.securityRight);
    const IniFile options(iniFile());
    EXPECT_EQ(options.readInteger("Options", "NewDefectIncrement", -1), c.expectedIncrement);
    EXPECT_EQ(options.readString("Directories", "Attachment Location", ""), "/srv/attach");
    EXPECT_TRUE(options.readBool("Options", "LogDefectChanges", false));  // the other station's change
  }
}

// Loading forces defectsOnStartup on whenever showByRelease is on, even though false was stored.
TEST_F(SettingsTest, ShowByReleaseAlsoOpensTheDefectList) {
  WriteSetting(reg::ShowByRelease, true);
  WriteSetting(reg::DefectsOnStartup, false);
  LoadPreferences();
  EXPECT_TRUE(Prefs().showByRelease);
  EXPECT_TRUE(Prefs().defectsOnStartup);
}

// The status-change notice reads its own stored value: turning it off leaves the other two notices
// at their default true.
TEST_F(SettingsTest, StatusChangeNoticeFollowsItsOwnStoredValue) {
  WriteSetting(reg::NotifyDefectStatusChanged, false);
  LoadPreferences();
  EXPECT_FALSE(Prefs().gpNotifyStatusChgChk);
  EXPECT_TRUE(Prefs().gpNotifyNewDefectChk);
  EXPECT_TRUE(Prefs().gpNotifyDefectSaveChk);
  // Any non-zero integer is true.
  OpenProductKey(regkey::Messaging, true)->writeInteger("Notify Defect Status Changed", -7);
  LoadPreferences();
  EXPECT_TRUE(Prefs().gpNotifyStatusChgChk);
}

// An empty or all-space directory is saved as given, and the next load turns it into the data
// directory's own subfolder.
TEST_F(SettingsTest, BlankDirectoriesBecomeTheDataDirectorysOwn) {
  Preferences p;
  p.attachmentLocation = "";
  p.customReports = "   ";
  SavePreferences(p, Preferences(), true);
  LoadPreferences();
  EXPECT_EQ(Prefs().attachmentLocation, dataDir() + "/Attach");
  EXPECT_EQ(Prefs().customReports, dataDir() + "/Report");
}

// A value of the wrong type gets one warning each and its default, while correctly typed values
// still load. The store is not rewritten.
TEST_F(SettingsTest, AWronglyTypedValueIsReportedAndItsDefaultServes) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  WriteSetting(reg::PreviewZoom, 6);
  // Both values are strings where the catalogue stores integers.
  OpenProductKey(regkey::System, true)->writeString("Minimum New Defect Number", "0123");
  OpenProductKey(regkey::General, true)->writeString("Program Color", "3");

  LoadPreferences();

  EXPECT_EQ(Prefs().previewZoom, 6);
  EXPECT_EQ(Prefs().minimumNewDefectNumber, Preferences().minimumNewDefectNumber);
  EXPECT_EQ(Prefs().programColor, Preferences().programColor);
  // The warnings come in loading order: "Program Color", from the General key, before "Minimum New
  // Defect Number", from the System key.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_TRUE(ui.messages()[0].text.contains("Program Color")) << ui.messages()[0].text.toStdString();
  EXPECT_TRUE(ui.messages()[1].text.contains("Minimum New Defect Number"));
  EXPECT_EQ(ReadSetting(reg::PreviewZoom), 6);  // the store itself is left as it is
}

// Start-up reads both stores: a damaged one of either kind gives the catalogued defaults
// and a warning instead of an end, and is kept aside for the user.
TEST_F(SettingsTest, DamagedStoresGiveTheDefaultsAndAreKeptAside) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  WriteSetting(reg::PreviewZoom, 6);
  // Valid lines followed by 64 NUL bytes must make the whole shared file rejected, so Require
  // Login falls back to its default.
  writeBytes(iniFile(), QByteArray("[Options]\nRequire Login=1\n") + QByteArray(64, '\0'));
  QFile store(userStoreFile());
  ASSERT_TRUE(store.open(QIODevice::Append));
  // An unterminated quoted line is appended after a valid value, so the whole user store is
  // rejected and PreviewZoom 6 is lost.
  store.write("\"Broken\n");
  store.close();

  LoadPreferences();

  const Preferences defaults;
  EXPECT_EQ(Prefs().previewZoom, defaults.previewZoom);
  EXPECT_EQ(Prefs().requireLogin, defaults.requireLogin);
  // One warning per store, the registry store's first, each naming its kept ".damaged" copy.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_TRUE(ui.messages()[0].text.contains(userStoreFile() + ".damaged"));
  EXPECT_TRUE(ui.messages()[1].text.contains(iniFile() + ".damaged"));
  EXPECT_TRUE(QFileInfo::exists(userStoreFile() + ".damaged"));
  EXPECT_TRUE(readBytes(iniFile() + ".damaged").startsWith("[Options]\nRequire Login=1\n"));

  // The preferences window saves into fresh files.
  Preferences changed = Prefs();
  changed.requireLogin = true;
  changed.previewZoom = 5;
  // requireLogin and previewZoom differ from the loaded copy, so both are written, into files
  // created afresh, without further warnings.
  SavePreferences(changed, Prefs(), true);
  EXPECT_TRUE(IniFile(iniFile()).readBool("Options", "Require Login", false));
  EXPECT_EQ(ReadSetting(reg::PreviewZoom), 5);
  EXPECT_EQ(ui.messages().size(), 2u);
}

// 99999999999 does not fit the integer the value is stored as, so saving throws before either file
// is created.
TEST_F(SettingsTest, AMinimumDefectNumberBeyondAnIntegerIsRefusedBeforeAnythingIsStored) {
  Preferences p;
  p.minimumNewDefectNumber = "99999999999";
  EXPECT_THROW(SavePreferences(p, Preferences(), true), SettingsError);
  EXPECT_FALSE(QFileInfo::exists(userStoreFile()));
  EXPECT_FALSE(QFileInfo::exists(iniFile()));
}

// Writing an empty last filter deletes the value but keeps the Display key.
TEST_F(SettingsTest, TheLastViewIsWrittenAndDeleted) {
  WriteLastFilter("Open defects");
  EXPECT_EQ(ReadSetting(reg::LastFilter), "Open defects");
  WriteLastFilter("");
  EXPECT_FALSE(SettingExists(reg::LastFilter));
  EXPECT_TRUE(CurrentUserRegistry().keyExists(QString(ProductKey) + "\\Display"));
}

// An existing data-directory file whose name differs only in letter case is used, and
// SharedOptionsFilePath returns that spelling.
TEST_F(SettingsTest, AnIniFileInAnotherLetterCaseIsTheOneUsed) {
  writeBytes(dataDir() + "/faultbk.ini", "[Options]\nRequire Login=1\n");
  LoadPreferences();
  EXPECT_TRUE(Prefs().requireLogin);
  EXPECT_EQ(SharedOptionsFilePath(dataDir()), dataDir() + "/faultbk.ini");
}

// ReadRegistryEntries fills only what is stored. The window position needs both coordinates, so an
// X alone leaves it empty. Column widths come from names of the form "Program Col N Width", keyed
// by N.
TEST_F(SettingsTest, RegistryEntriesAtStartComeOnlyFromStoredValues) {
  // Before any write the product key is absent.
  EXPECT_FALSE(ReadRegistryEntries().productKeyExists);

  RegistryKey display = *OpenProductKey(regkey::Display, true);
  display.writeString("Last Product", "Widgets");
  display.writeInteger("Last X-Pos", 40);  // no Y: the place is not applied
  display.writeInteger("Last Width", 800);
  display.writeInteger("Last Height", 600);
  display.writeInteger("Last Window State", 2);
  display.writeString("Last Defect Sort Field", "Defect.\"Severity\"");
  display.writeInteger("Last Defect Sort Asc", 0);
  RegistryKey columns = *OpenProductKey(regkey::Columns, true);
  columns.writeInteger("Program Col 0 Width", 120);
  columns.writeInteger("Program Col 3 Width", 60);
  columns.writeInteger("Defect Col 10 Width", 30);
  WriteSetting(reg::UserID, "0042");
  WriteSetting(reg::MAPIServices, true);

  const RegistryEntries entries = ReadRegistryEntries();
  EXPECT_TRUE(entries.productKeyExists);
  EXPECT_EQ(entries.userId, "0042");
  EXPECT_EQ(entries.mapiServices, true);
  EXPECT_EQ(entries.lastProduct, "Widgets");
  EXPECT_EQ(entries.lastRelease, "");
  EXPECT_FALSE(entries.position);
  EXPECT_EQ(entries.size, QSize(800, 600));
  EXPECT_EQ(entries.windowState, 2);
  EXPECT_FALSE(entries.splitMode);
  EXPECT_EQ(entries.lastDefectSortField, QString("Defect.\"Severity\""));
  EXPECT_EQ(entries.lastDefectSortAsc, false);
  EXPECT_FALSE(entries.lastProgramSortField);
  EXPECT_EQ(entries.programColumnWidths, (QMap<int, int>{{0, 120}, {3, 60}}));
  EXPECT_EQ(entries.defectColumnWidths, (QMap<int, int>{{10, 30}}));
}

// A closing window's state with every field set. The column width lists become maps keyed from
// index 0 when saved.
DisplayState Closing(WindowShowState windowState) {
  DisplayState state;
  state.lastProduct = "Widgets";
  state.lastRelease = "2.0";
  state.lastProgram = "widget.exe";
  state.windowState = windowState;
  state.position = QPoint(10, 20);
  state.size = QSize(900, 700);
  state.splitMode = true;
  state.splitPos = 250;
  state.showReleaseSelector = false;
  state.releaseSelectorWidth = 180;
  state.defectSort = {"Defect.\"Status\"", false};
  state.programColumnWidths = {100, 50};
  state.defectColumnWidths = {70};
  return state;
}

// A normal window saves its state as 0, its place and size, and split mode as integer 1; the next
// read returns all of it.
TEST_F(SettingsTest, ClosingNormallySavesEverythingAndTheNextStartReadsIt) {
  SaveDisplayState(Closing(WindowShowState::Normal));
  const RegistryEntries entries = ReadRegistryEntries();
  EXPECT_EQ(entries.lastProduct, "Widgets");
  EXPECT_EQ(entries.lastRelease, "2.0");
  EXPECT_EQ(entries.lastProgram, "widget.exe");
  EXPECT_EQ(entries.position, QPoint(10, 20));
  EXPECT_EQ(entries.size, QSize(900, 700));
  EXPECT_EQ(entries.windowState, 0);
  EXPECT_EQ(entries.splitMode, true);
  EXPECT_EQ(entries.splitPos, 250);
  EXPECT_EQ(entries.showReleaseSelector, false);
  EXPECT_EQ(entries.releaseSelectorWidth, 180);
  EXPECT_EQ(entries.lastDefectSortField, QString("Defect.\"Status\""));
  EXPECT_EQ(entries.lastDefectSortAsc, false);
  EXPECT_EQ(entries.programColumnWidths, (QMap<int, int>{{0, 100}, {1, 50}}));
  EXPECT_EQ(entries.defectColumnWidths, (QMap<int, int>{{0, 70}}));
  EXPECT_EQ(OpenProductKey(regkey::Display, false)->value("Split Mode"), RegistryValue(qint32(1)));
}

// A maximised close stores state 2 but keeps the last normal position and size. A minimised close
// writes no state at all, so 2 remains.
TEST_F(SettingsTest, AMaximisedOrMinimisedWindowKeepsTheLastNormalPlace) {
  SaveDisplayState(Closing(WindowShowState::Normal));
  DisplayState maximised = Closing(WindowShowState::Maximized);
  maximised.position = QPoint(0, 0);
  maximised.size = QSize(1920, 1080);
  SaveDisplayState(maximised);
  RegistryEntries entries = ReadRegistryEntries();
  EXPECT_EQ(entries.position, QPoint(10, 20));
  EXPECT_EQ(entries.size, QSize(900, 700));
  EXPECT_EQ(entries.windowState, 2);

  SaveDisplayState(Closing(WindowShowState::Minimized));
  entries = ReadRegistryEntries();
  EXPECT_EQ(entries.windowState, 2);  // not written while minimised
  EXPECT_EQ(entries.position, QPoint(10, 20));
}

// A sort that is empty on close deletes both its field and its direction value, for the defect
// list and the program list alike.
TEST_F(SettingsTest, ClosingWithoutASortDeletesBothSortValues) {
  DisplayState state = Closing(WindowShowState::Normal);
  state.programSort = {"Program.\"Status\"", true};
  SaveDisplayState(state);
  state.defectSort = {};
  state.programSort = {};
  SaveDisplayState(state);
  const auto display = OpenProductKey(regkey::Display, false);
  for (const char *name : {"Last Defect Sort Field", "Last Defect Sort Asc", "Last Program Sort Field",
                           "Last Program Sort Asc"})
    EXPECT_FALSE(display->valueExists(name)) << name;
}

}  // namespace

namespace {

// A stored database location appears in Prefs() only. This run's data directory, shared options
// and default paths still come from the directory in use.
TEST_F(SettingsTest, AStoredDatabaseLocationIsReadButLeavesThisRunsDirectoryAndPathsAlone) {
  // As after the preferences window stored another location: it applies at the next start.
  const QString stored = root.filePath("stored");
  CreateDataDirectory(stored);
  IniFile options(stored + "/FAULTBK.INI");
  options.writeBool("Options", "LogDefectChanges", true);
  options.save();
  writeBytes(iniFile(), "[Options]\nRequire Login=1\n");
  WriteSetting(reg::DatabaseLocation, stored);

  LoadPreferences();
  EXPECT_EQ(DataDirectory(), dataDir());
  EXPECT_EQ(Prefs().databaseLocation, stored);
  // Require Login is set only in this run's file, and LogDefectChanges only in the stored
  // directory's file.
  EXPECT_TRUE(Prefs().requireLogin);        // this run's FAULTBK.INI
  EXPECT_FALSE(Prefs().logDefectChanges);   // not the stored directory's
  EXPECT_EQ(Prefs().attachmentLocation, dataDir() + "/Attach");
  EXPECT_EQ(Prefs().customReports, dataDir() + "/Report");
}

}  // namespace

namespace {

// In diagnostic mode loading logs its steps. Without a product key only the check and the INI step
// appear; once a value exists, the key-exists and done lines come between them.
TEST_F(SettingsTest, LoadingLogsItsStepsInDiagnosticMode) {
  const QString logDir = root.filePath("log");
  QDir().mkpath(logDir);
  ASSERT_TRUE(OpenDebugLogFile(logDir));
  LoadPreferences();  // no product key yet
  WriteSetting(reg::PreviewZoom, 1);
  LoadPreferences();
  CloseDebugLogFile();

  QStringList messages;
  for (const QString &line : QString::fromUtf8(readBytes(logDir + "/DebugLog.txt")).split('\n', Qt::SkipEmptyParts))
    messages << line.mid(line.indexOf("] ") + 2);
  EXPECT_EQ(messages, (QStringList{"Checking Faultbook Registry entries.", "Opening global settings INI file.",
                                   "Checking Faultbook Registry entries.", "Faultbook key exists -- reading preferences.",
                                   "Done reading preferences.", "Opening global settings INI file."}));
}

}  // namespace

namespace {

// Loading with an empty data directory throws std::logic_error rather than reading anything.
TEST_F(SettingsTest, LoadingWithoutADataDirectoryIsRefused) {
  SetDataDirectory("");
  EXPECT_THROW(LoadPreferences(), std::logic_error);
}

}  // namespace
