/*
 * Builds two catalogues of setting rules and checks values given as text against them. The
 * per-user list takes most entries from the reg descriptors, whose key, name and default it
 * copies, and adds window-state, recent-item, column and tool names built in loops. The shared
 * list comes from the ini descriptors, with the INI section as the key. Each list is built on its
 * first request, kept in a function-local static and handed out by reference. The lookups scan a
 * list without regard to letter case, and ParseSettingValue turns text into a RegistryValue or
 * throws SettingsError with the reason.
 */
#include "app/settings_catalogue.h"

#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "base/call_trace.h"

namespace {

// Key and name are read as Latin-1 and the default as UTF-8. The numeric bounds stay zero, and a
// maxLength of 0 lets a text of any length through.
SettingRule text(const RegText &setting, int maxLength = 0) {
  return {QString::fromLatin1(setting.key), QString::fromLatin1(setting.name), SettingKind::Text,
          QString::fromUtf8(setting.defaultValue), 0, 0, 1, maxLength};
}

// The default becomes decimal text through QString::number. With the default step of 1, every
// whole number from minimum to maximum passes.
SettingRule integer(const RegInt &setting, qint32 minimum, qint32 maximum, qint32 step = 1) {
  return {QString::fromLatin1(setting.key), QString::fromLatin1(setting.name), SettingKind::Integer,
          QString::number(setting.defaultValue), minimum, maximum, step, 0};
}

// The range is 0 to 1, and the default is written as "1" or "0", the same form ParseSettingValue
// stores for a boolean.
SettingRule flag(const RegBool &setting) {
  return {QString::fromLatin1(setting.key), QString::fromLatin1(setting.name), SettingKind::Boolean,
          setting.defaultValue ? QStringLiteral("1") : QStringLiteral("0"), 0, 1, 1, 0};
}

// Builds rules for values that have no descriptor, so their default text is empty. The name is a
// QString so that the loops can pass names with a number in them.
SettingRule named(const char *key, const QString &name, SettingKind kind, qint32 minimum = 0, qint32 maximum = 0,
                  int maxLength = 0) {
  return {QString::fromLatin1(key), name, kind, QString(), minimum, maximum, 1, maxLength};
}

// Order matters: find returns the first rule that matches, so an earlier entry hides any later one
// with the same key and name.
std::vector<SettingRule> registryRules() {
  using namespace bounds;
  std::vector<SettingRule> rules{
      text(reg::UserID, 64),
      text(reg::DatabaseLocation),
      text(reg::LastFilter, 40),
      flag(reg::FitGridWidth),
      flag(reg::ReleaseSelectorShowHidden),
      flag(reg::CopySelectorShowHidden),
      integer(reg::AttachmentListStyle, 0, 3),
      flag(reg::ShowAttachmentPaths),
      integer(reg::PreviewZoom, 0, 6),
      integer(reg::DefaultDefectPage, 0, 5),
      integer(reg::ProgramColor, 0, 1),
      integer(reg::DefectColor, 0, 3),
      integer(reg::MultiSelectStyle, 0, 1),
      flag(reg::OverdueBold),
      flag(reg::DefectsOnStartup),
      flag(reg::ShowByRelease),
      integer(reg::ImageCaptureType, 1, 2),
      integer(reg::ImageCaptureQuality, 1, 100),
      flag(reg::MAPIServices),
      flag(reg::StatusNotify),
      flag(reg::RevertNotify),
      flag(reg::MessagePolling),
      integer(reg::MessagePollingDelay, MessagePollingDelayMin, MessagePollingDelayMax),
      flag(reg::NotifyNewDefect),
      flag(reg::NotifyDefectStatusChanged),
      flag(reg::NotifyDefectSaved),
      text(reg::SMTPHost, 200),
      integer(reg::SMTPPort, PortMin, PortMax),
      integer(reg::SMTPSecurity, 0, 2),
      text(reg::SMTPUser, 200),
      text(reg::MailFromAddress, 200),
      text(reg::MailFromName, 80),
      integer(reg::MailTimeout, 5, 600),
      text(reg::MailCAFile),
      text(reg::SupportAddress, 200),
      integer(reg::InboxProtocol, 0, 2),
      text(reg::InboxHost, 200),
      integer(reg::InboxPort, PortMin, PortMax),
      integer(reg::InboxSecurity, 0, 2),
      text(reg::InboxUser, 200),
      text(reg::InboxFolder, 200),
      text(reg::DefaultFindPath),
      text(reg::DefaultAttachPath),
      text(reg::DefaultPrintPath),
      flag(reg::AutoRefreshDisplay),
      integer(reg::RefreshDisplayDelay, RefreshDisplayDelayMin, RefreshDisplayDelayMax),
      integer(reg::MinimumNewDefectNumber, 0, MinimumDefectNumberMax),
      flag(reg::AskUpdateProgram),
      flag(reg::NoAskUpdateProgram),
      flag(reg::UseHTMLHelp),
      text(reg::SubmitRecipient, 200),
      text(reg::RetrieveURL, 200),
      flag(reg::RemoteReceivePolling),
      integer(reg::RemoteReceivePollingDelay, ReceivePollingDelayMin, ReceivePollingDelayMax, 5),
      flag(reg::AllowRemoteUpdates),
      text(reg::FTPHost, 200),
      integer(reg::FTPPort, PortMin, PortMax),
      text(reg::FTPUserID, 40),
      text(reg::FTPProxy, 200),
      integer(reg::FTPProxyPort, PortMin, PortMax),
      text(reg::FTPDirectory, 200),
      text(reg::FTPFileName, 40),
      flag(reg::HostPublishPolling),
      integer(reg::HostPublishPollingDelay, PublishPollingDelayMin, PublishPollingDelayMax),
      integer(reg::PostScope, 0, 2),
      text(reg::WebSubmitUserID, 16),
      flag(reg::UseLKSScript),
      flag(reg::UseUserScript),
      integer(reg::ChartLabels, 0, 4),
      integer(reg::LegendLabels, 0, 2),
      flag(reg::UserColors),
      integer(reg::ChartNature, 0, 1000),
      flag(reg::View3D),
  };
  // The remembered state of the main window, read at start.
  const auto display = [&rules](const char *name, SettingKind kind, qint32 minimum = 0, qint32 maximum = 0,
                                int maxLength = 0) {
    // Every rule added through this lambda sits under regkey::Display.
    rules.push_back(named(regkey::Display, QString::fromLatin1(name), kind, minimum, maximum, maxLength));
  };
  display("Last Product", SettingKind::Text, 0, 0, 20);
  display("Last Release", SettingKind::Text, 0, 0, 20);
  display("Last Program", SettingKind::Text, 0, 0, 60);
  // The signed range lets a remembered window position be negative.
  for (const char *place : {"Last X-Pos", "Last Y-Pos"})
    display(place, SettingKind::Integer, -100000, 100000);
  for (const char *size : {"Last Width", "Last Height", "Split Pos", "Release Selector Width"})
    display(size, SettingKind::Integer, 0, 100000);
  display("Last Window State", SettingKind::Integer, 0, 2);
  for (const char *flag : {"Split Mode", "Show Release Selector", "Last Defect Sort Asc", "Last Program Sort Asc"})
    display(flag, SettingKind::Boolean, 0, 1);
  for (const char *field : {"Last Defect Sort Field", "Last Program Sort Field"})
    display(field, SettingKind::Text, 0, 0, 40);
  // The bound is inclusive, giving five slots, 0 to 4, with three names each: 15 rules from "MRU
  // Product 0" to "MRU Description 4".
  for (int n = 0; n <= 4; ++n) {
    rules.push_back(named(regkey::Recent, QStringLiteral("MRU Product %1").arg(n), SettingKind::Text, 0, 0, 20));
    rules.push_back(named(regkey::Recent, QStringLiteral("MRU Release %1").arg(n), SettingKind::Text, 0, 0, 20));
    rules.push_back(named(regkey::Recent, QStringLiteral("MRU Description %1").arg(n), SettingKind::Text, 0, 0, 40));
  }
  // The bound is inclusive: eleven widths each for program and defect columns, numbered 0 to 10,
  // 22 rules in all.
  for (int n = 0; n <= 10; ++n) {
    rules.push_back(named(regkey::Columns, QStringLiteral("Program Col %1 Width").arg(n), SettingKind::Integer, 0, 10000));
    rules.push_back(named(regkey::Columns, QStringLiteral("Defect Col %1 Width").arg(n), SettingKind::Integer, 0, 10000));
  }
  for (int n = 0; n <= 4; ++n) {
    rules.push_back(named(regkey::Tools, QStringLiteral("Tool Description %1").arg(n), SettingKind::Text, 0, 0, 40));
    // The program, directory and parameters entries have maxLength 0, so they take text of any
    // length; only the description is limited to 40.
    rules.push_back(named(regkey::Tools, QStringLiteral("Tool Program %1").arg(n), SettingKind::Text));
    rules.push_back(named(regkey::Tools, QStringLiteral("Tool Directory %1").arg(n), SettingKind::Text));
    rules.push_back(named(regkey::Tools, QStringLiteral("Tool Parameters %1").arg(n), SettingKind::Text));
  }
  return rules;
}

// For shared options the rule's key holds the INI section and its name holds the INI key.
SettingRule option(const IniText &setting) {
  return {QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), SettingKind::Text,
          QString::fromUtf8(setting.defaultValue), 0, 0, 1, 0};
}

// The minimum is always 0; only the maximum is given, for example 2 for the text-case options.
SettingRule option(const IniInt &setting, qint32 maximum) {
  return {QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), SettingKind::Integer,
          QString::number(setting.defaultValue), 0, maximum, 1, 0};
}

SettingRule option(const IniBool &setting) {
  return {QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), SettingKind::Boolean,
          setting.defaultValue ? QStringLiteral("1") : QStringLiteral("0"), 0, 1, 1, 0};
}

std::vector<SettingRule> sharedRules() {
  return {option(ini::NewDefectIncrement, 3), option(ini::ProductTextCase, 2), option(ini::ReleaseTextCase, 2),
          option(ini::ProgramTextCase, 2),   option(ini::LogDefectChanges),   option(ini::RenumberOnCopy),
          option(ini::UseShortAttachmentNames), option(ini::CopyAttachments), option(ini::NotifyUseTemplate),
          option(ini::NotifyTemplate),       option(ini::NotifyListChanges),  option(ini::RequireLogin),
          option(ini::AttachmentLocation),   option(ini::CustomReports),      option(ini::NetFileDir)};
}

// A null key matches any key, so only the name decides. The pointer returned points into the
// vector, and the callers here pass the function-local statics, which live until the program ends.
const SettingRule *find(const std::vector<SettingRule> &rules, const QString *key, const QString &name) {
  for (const SettingRule &rule : rules)
    if ((!key || rule.key.compare(*key, Qt::CaseInsensitive) == 0) && rule.name.compare(name, Qt::CaseInsensitive) == 0)
      return &rule;
  return nullptr;
}

}  // namespace

const std::vector<SettingRule> &RegistrySettingRules() {
  // The static is built on the first call only; C++ makes that first build thread-safe.
  static const std::vector<SettingRule> rules = registryRules();
  return rules;
}

const std::vector<SettingRule> &SharedOptionRules() {
  static const std::vector<SettingRule> rules = sharedRules();
  return rules;
}

const SettingRule *FindRegistrySetting(const QString &key, const QString &name) {
  TRACE_ROUTINE("settings", "FindRegistrySetting");
  QString trimmed = key;
  // Leading backslashes are dropped so that "\\Display" finds the rules kept under "Display".
  while (trimmed.startsWith(QLatin1Char('\\')))
    trimmed.remove(0, 1);
  return find(RegistrySettingRules(), &trimmed, name);
}

const SettingRule *FindSharedOption(const QString &name) {
  TRACE_ROUTINE("settings", "FindSharedOption");
  // No key is given, so the section plays no part in the match.
  return find(SharedOptionRules(), nullptr, name);
}

RegistryValue ParseSettingValue(const SettingRule &rule, const QString &text) {
  TRACE_ROUTINE("settings", "ParseSettingValue");
  switch (rule.kind) {
  case SettingKind::Boolean: {
    // Trimming and lowering the case make " Yes " and "TRUE" acceptable.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("yes"))
      return RegistryValue(1);
    if (word == QLatin1String("0") || word == QLatin1String("false") || word == QLatin1String("no"))
      return RegistryValue(0);
    throw SettingsError(QStringLiteral("\"%1\" takes 1 or 0 (true or false), not \"%2\".").arg(rule.name, text));
  }
  case SettingKind::Integer: {
    bool ok = false;
    // The text is parsed as 64-bit, so "2147483648" fails the range check rather than wrapping.
    // The step is counted from the minimum: for the remote polling delay (5 to 1440, step 5), 15
    // gives (15-5)%5 = 0 and passes, while 12 gives 2 and is refused.
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok || number < rule.minimum || number > rule.maximum || (number - rule.minimum) % rule.step != 0)
      throw SettingsError(QStringLiteral("\"%1\" takes a whole number from %2 to %3%4, not \"%5\".")
                              .arg(rule.name)
                              .arg(rule.minimum)
                              .arg(rule.maximum)
                              .arg(rule.step > 1 ? QStringLiteral(" in steps of %1").arg(rule.step) : QString())
                              .arg(text));
    // Checked against qint32 bounds above, so the cast keeps the value.
    return RegistryValue(qint32(number));
  }
  case SettingKind::Text:
    // A line break in either form is refused before the length check.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
      throw SettingsError(QStringLiteral("\"%1\" takes one line of text.").arg(rule.name));
    // The size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as two toward maxLength.
    if (rule.maxLength > 0 && text.size() > rule.maxLength)
      throw SettingsError(QStringLiteral("\"%1\" takes at most %2 characters; \"%3\" has %4.")
                              .arg(rule.name)
                              .arg(rule.maxLength)
                              .arg(text)
                              .arg(text.size()));
    return RegistryValue(text);
  }
  // Reached only when kind holds a value outside the three enumerators; the text is then stored
  // unchecked.
  return RegistryValue(text);
}
