#pragma once
// Every value the program stores, with the rule a new value must keep: its kind, the
// range of a number, the length of a text. The preferences window's controls take their
// bounds from here, and faultbk-cli's settings and options commands check a value
// against the same rule, refusing what the window would clamp or filter.

#include <QString>
#include <QStringList>

#include <vector>

class RegistryValue;

enum class SettingKind { Text, Integer, Boolean };

struct SettingRule {
  QString key;   // below the product key, or the FAULTBK.INI section
  QString name;
  SettingKind kind = SettingKind::Text;
  QString defaultText;   // as `settings get` prints a value that is not stored
  qint32 minimum = 0;    // Integer
  qint32 maximum = 0;
  qint32 step = 1;
  int maxLength = 0;     // Text; 0: any length
};

// The per-user values and the shared options; names as the catalogue has them.
const std::vector<SettingRule> &RegistrySettingRules();
const std::vector<SettingRule> &SharedOptionRules();

// The rule of a value, the key and name matched without regard to letter case; null when
// the catalogue has none.
const SettingRule *FindRegistrySetting(const QString &key, const QString &name);
const SettingRule *FindSharedOption(const QString &name);  // by key name; the section is the rule's

// A value given as text, checked against its rule: the value to store (booleans as 1 or
// 0, from 1, 0, true, false, yes or no). SettingsError with the reason otherwise.
RegistryValue ParseSettingValue(const SettingRule &rule, const QString &text);

// The bounds of the numbers the preferences window edits.
namespace bounds {
inline constexpr qint32 MessagePollingDelayMin = 3, MessagePollingDelayMax = 60;
inline constexpr qint32 ReceivePollingDelayMin = 5, ReceivePollingDelayMax = 1440;  // minutes, steps of 5
inline constexpr qint32 RefreshDisplayDelayMin = 15, RefreshDisplayDelayMax = 86400;
inline constexpr qint32 PublishPollingDelayMin = 5, PublishPollingDelayMax = 1440;  // minutes
inline constexpr qint32 PortMin = 1, PortMax = 65535;
inline constexpr qint32 MinimumDefectNumberMax = 2147483647;
}  // namespace bounds
