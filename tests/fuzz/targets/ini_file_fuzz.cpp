// FAULTBK.INI read from any file and changed: every value reads without harm, a value
// written reads back as written, and the values that were not written read as before.
// The input is the file, then after NUL bytes the section, the key and the text written.

#include "app/ini_file.h"
#include "app/settings_error.h"
#include "fuzz_input.h"

#include <QTemporaryDir>

#include <utility>

namespace {

// Section and key names the file seems to hold, by a rough reading of its lines.
std::vector<std::pair<QString, QString>> NamesIn(const QString &text) {
  std::vector<std::pair<QString, QString>> names;
  QString section;
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.contains(u']'))
      section = trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
    else if (trimmed.contains(u'='))
      names.emplace_back(section, trimmed.left(trimmed.indexOf(u'=')).trimmed());
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A folder of its own for each input: damaged files set aside do not pile up.
  const QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("FAULTBK.INI"));
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QByteArray contents = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
  WriteInputFile(path, contents);
  const QStringList texts = InputTexts(data, size);
  const QString section = texts.value(1), key = texts.value(2), value = texts.value(3);
  const QString absent = QStringLiteral("\x01 absent");

  IniFile ini(path);
  auto names = NamesIn(QString::fromUtf8(contents) + u'\n' + QString::fromLatin1(contents));
  names.emplace_back(section, key);
  QStringList before;
  for (const auto &[s, k] : names) {
    before << ini.readString(s, k, absent);
    ini.readInteger(s, k, 7);
    ini.readBool(s, k, true);
    Expect(ini.valueExists(s, k) == (before.back() != absent), "a value that is there and not", s + u'/' + k);
  }
  try {
    ini.writeString(section, key, value);
    ini.save();
  } catch (const SettingsError &error) {
    Expect(!error.text().isEmpty(), "a refusal without a text");
    return 0;
  }
  const IniFile reread(path);
  Expect(reread.readString(section, key, absent) == value, "the value written reads as another text",
         section + u'/' + key + QStringLiteral(": \"") + value + QStringLiteral("\" read as \"") +
             reread.readString(section, key, absent) + u'"');
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    const auto &[s, k] = names[i];
    if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
      continue;
    Expect(reread.readString(s, k, absent) == before[int(i)], "a value not written reads differently",
           s + u'/' + k + QStringLiteral(": \"") + before[int(i)] + QStringLiteral("\" now \"") +
               reread.readString(s, k, absent) + u'"');
  }
  return 0;
}
