/*
 * Keeps the INI file as a list of text lines and answers each read by scanning them, so comments,
 * unknown entries and line ends survive a rewrite. Each write is applied to the lines at once and
 * also recorded in writes_. save takes a lock file, reads the file anew, replays the recorded
 * writes onto what is now on disk and writes the result atomically, so changes other stations
 * saved meanwhile are kept. load records whether the file had a UTF-8 byte order mark and CRLF
 * line ends, so that save writes them back the same way.
 */
#include "app/ini_file.h"

#include "app/atomic_write.h"
#include "base/call_trace.h"
#include "app/damaged_settings.h"
#include "app/settings_error.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <limits>
#include <fcntl.h>
#include <optional>

namespace {

const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");

// Text never holds a zero byte (but for UTF-16, which starts with its byte order mark);
// a file cut short by a crash often ends in them.
bool damaged(const QByteArray &bytes) {
  const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  return !utf16 && bytes.contains('\0');
}

enum class LineKind { Other, Section, Value };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  QString name;   // section or key, trimmed
  QString value;  // trimmed, quotes not yet removed
};

// Blank and ';' lines, a '[' with no ']', and lines with no '=' or with an empty key all parse as
// Other and are skipped. Example: "  Color = 3 " gives Value, name "Color", value "3"; "[Main] x"
// gives Section "Main", and the text after ']' is dropped.
ParsedLine parse(const QString &line) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
    return {};
  if (trimmed.startsWith(QLatin1Char('['))) {
    const int close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
      return {};
    return {LineKind::Section, trimmed.mid(1, close - 1).trimmed(), {}};
  }
  const int equals = trimmed.indexOf(QLatin1Char('='));
  if (equals <= 0)
    return {};
  return {LineKind::Value, trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Both ends must be the same quote character: 'a' and "a" qualify, "a' does not, and a lone quote
// is too short.
bool quotedPair(const QString &value) {
  return value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
         value.back() == value.front();
}

// The line index of the key's value in the first section of that name.
std::optional<int> findValue(const QStringList &lines, const QString &section, const QString &key) {
  bool inSection = false;
  for (int i = 0; i < lines.size(); ++i) {
    const ParsedLine line = parse(lines[i]);
    if (line.kind == LineKind::Section) {
      if (inSection)
        return std::nullopt;  // only the first section of a name counts
      inSection = sameName(line.name, section);
    } else if (inSection && line.kind == LineKind::Value && sameName(line.name, key)) {
      return i;
    }
  }
  return std::nullopt;
}

// Accepts one sign, then "$" or "0x" for hexadecimal. Example: "-$1F" gives -31, while "--5" and
// "0x-5" give nullopt because a second sign is refused before toLongLong.
std::optional<qint64> parseInteger(const QString &text) {
  QString digits = text.trimmed();
  bool negative = false;
  if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
    negative = digits.front() == QLatin1Char('-');
    digits.remove(0, 1);
  }
  int base = 10;
  if (digits.startsWith(QLatin1Char('$'))) {
    base = 16;
    digits.remove(0, 1);
  } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    digits.remove(0, 2);
  }
  if (digits.isEmpty() || digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))
    return std::nullopt;
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok, base);
  if (!ok)
    return std::nullopt;
  return negative ? -value : value;
}

// Refuses names that would read back differently: blanks at the ends would be trimmed, '=' or ']'
// would split the line, and a leading ';' or '[' would make it a comment or a section.
void checkName(const QString &what, const QString &name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || trimmed != name || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
      name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(']')) || name.startsWith(QLatin1Char(';')) ||
      name.startsWith(QLatin1Char('[')))
    throw SettingsError(QStringLiteral("The %1 name \"%2\" cannot be stored in an INI file.").arg(what, name));
}

}  // namespace

IniFile::IniFile(const QString &path) : path_(path) {
  TRACE_ROUTINE("ini_file", "IniFile.Create");
  try {
    load();
  } catch (const SettingsError &error) {
    // Reading goes on with the defaults; save() reads again and refuses.
    lines_.clear();
    lost_ = true;
    WarnSettingsFallback(error.text() +
                         QStringLiteral(" Meanwhile Faultbook goes on with the default shared options and cannot "
                                        "save changes to them."));
  }
}

void IniFile::load() {
  TRACE_ROUTINE("ini_file", "IniFile.Load");
  QFile file(path_);
  // A missing file is read as an empty one, not as an error; save then starts from empty lines.
  if (!file.exists()) {
    lines_.clear();
    crlf_ = byteOrderMark_ = false;
    return;
  }
  if (!file.open(QIODevice::ReadOnly))
    throw SettingsError(QStringLiteral("The options file \"%1\" could not be read (%2). Check that you may read it.")
                            .arg(QDir::toNativeSeparators(path_), file.errorString()));
  QByteArray bytes = file.readAll();
  // keepDamagedFile moves the file aside and leaves the lines empty; it throws only when the file
  // is still in place.
  if (damaged(bytes)) {
    keepDamagedFile();
    return;
  }
  byteOrderMark_ = bytes.startsWith(Utf8ByteOrderMark);
  if (byteOrderMark_)
    bytes.remove(0, Utf8ByteOrderMark.size());
  // Invalid UTF-8 falls back to Latin-1, which maps every byte to a character, so decoding itself
  // cannot fail.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError())
    text = QString::fromLatin1(bytes);
  // A single CRLF anywhere in the file makes save end every line with CRLF.
  crlf_ = text.contains(QLatin1String("\r\n"));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Example: "a=1\nb=2\n" splits into "a=1", "b=2" and "", and the empty last piece is removed
  // below.
  lines_ = text.split(QLatin1Char('\n'));
  if (!lines_.isEmpty() && lines_.back().isEmpty())
    lines_.removeLast();  // the end of the last line, not an empty line
}

void IniFile::keepDamagedFile() {
  TRACE_ROUTINE("ini_file", "IniFile.KeepDamagedFile");
  lines_.clear();
  lost_ = true;
  crlf_ = byteOrderMark_ = false;
  QString problem;
  // A non-empty result is the path the damaged file was moved to; on failure, problem holds the
  // reason.
  const QString kept = KeepDamagedFile(path_, &problem);
  if (!kept.isEmpty()) {
    WarnSettingsFallback(QStringLiteral("The options file \"%1\" is damaged. It was kept as \"%2\", and Faultbook goes "
                                        "on with the default shared options: set them again in the preferences "
                                        "window, or copy what you need from the kept file.")
                             .arg(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(kept)));
    return;
  }
  if (QFile::exists(path_))  // else another station moved it aside a moment ago
    throw SettingsError(QStringLiteral("The options file \"%1\" is damaged, and it could not be moved aside (%2). "
                                       "Check that you may write in its directory.")
                            .arg(QDir::toNativeSeparators(path_), problem));
}

bool IniFile::heldAsWritten() const {
  return !lost_ && (QFile::exists(path_) || !QFile::exists(path_ + QStringLiteral(".damaged")));
}

bool IniFile::sectionExists(const QString &section) const {
  TRACE_ROUTINE("ini_file", "IniFile.SectionExists");
  for (const QString &text : lines_) {
    const ParsedLine line = parse(text);
    if (line.kind == LineKind::Section && sameName(line.name, section))
      return true;
  }
  return false;
}

bool IniFile::valueExists(const QString &section, const QString &key) const {
  TRACE_ROUTINE("ini_file", "IniFile.ValueExists");
  return findValue(lines_, section, key).has_value();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &absent) const {
  TRACE_ROUTINE("ini_file", "IniFile.ReadString");
  const auto index = findValue(lines_, section, key);
  if (!index)
    return absent;
  // Only a matching pair of quotes is stripped: "a b" in quotes reads as a b, while a value with
  // only an opening quote keeps it.
  QString value = parse(lines_[*index]).value;
  if (quotedPair(value))
    value = value.mid(1, value.size() - 2);
  return value;
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 absent) const {
  TRACE_ROUTINE("ini_file", "IniFile.ReadInteger");
  // A missing key reads as an empty string, which parseInteger rejects, so absent is returned; so
  // is a value outside the 32-bit range, such as 3000000000.
  const auto value = parseInteger(readString(section, key, QString()));
  if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
    return absent;
  return qint32(*value);
}

bool IniFile::readBool(const QString &section, const QString &key, bool absent) const {
  TRACE_ROUTINE("ini_file", "IniFile.ReadBool");
  // absent is passed through as 1 or 0, so a missing or non-integer value returns absent
  // unchanged; "2" reads as true.
  return readInteger(section, key, absent ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
  TRACE_ROUTINE("ini_file", "IniFile.WriteString");
  checkName(QStringLiteral("section"), section);
  checkName(QStringLiteral("key"), key);
  if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
    throw SettingsError(QStringLiteral("The value of \"%1\" holds a line break, which an INI file cannot store.").arg(key));
  // Example: " x" is written in double quotes because reading would trim its blank; 'a' is wrapped
  // in double quotes too, so reading strips only the outer pair.
  const bool needsQuotes = value.trimmed() != value || quotedPair(value);
  const Write write{section, key, needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value};
  // Applied to lines_ now so that reads see the new value at once, and recorded in writes_ so save
  // can replay it onto the file as it is then.
  apply(lines_, write);
  writes_.push_back(write);
}

void IniFile::writeInteger(const QString &section, const QString &key, qint32 value) {
  TRACE_ROUTINE("ini_file", "IniFile.WriteInteger");
  writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
  TRACE_ROUTINE("ini_file", "IniFile.WriteBool");
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::apply(QStringList &lines, const Write &write) {
  TRACE_ROUTINE("ini_file", "IniFile.Apply");
  // An existing key keeps the spelling of its name in the file; only the value part is replaced.
  if (const auto index = findValue(lines, write.section, write.key)) {
    lines[*index] = parse(lines[*index]).name + QLatin1Char('=') + write.value;
    return;
  }
  const QString newLine = write.key + QLatin1Char('=') + write.value;
  // After the last line of the first section of that name that is not blank.
  int sectionStart = -1;
  // lastFilled starts at the section header, so an empty section gets the key right under it;
  // blank lines after the section's last entry stay below the new key.
  int lastFilled = -1;
  for (int i = 0; i < lines.size(); ++i) {
    const ParsedLine line = parse(lines[i]);
    if (line.kind == LineKind::Section) {
      // The next section header ends the first matching section, the same rule findValue keeps:
      // only the first section of a name counts.
      if (sectionStart >= 0)
        break;
      if (sameName(line.name, write.section))
        sectionStart = lastFilled = i;
    } else if (sectionStart >= 0 && !lines[i].trimmed().isEmpty()) {
      lastFilled = i;
    }
  }
  if (sectionStart >= 0) {
    lines.insert(lastFilled + 1, newLine);
    return;
  }
  // A blank line is put between filled text and a new section; an empty file gets none.
  if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
    lines.append(QString());
  lines.append(QLatin1Char('[') + write.section + QLatin1Char(']'));
  lines.append(newLine);
}

void IniFile::save() {
  TRACE_ROUTINE("ini_file", "IniFile.Save");
  // Stations save one at a time, each into the file as the one before left it.
  const QString lockPath = path_ + QStringLiteral(".lock");
  // The lock is held on a separate file, so the options file itself can be replaced atomically
  // while the lock is held. F_OFD_SETLKW waits until a write lock on the whole lock file (l_start
  // and l_len zero) is granted.
  const RegularFile lock = OpenRegularFile(lockPath, O_RDWR | O_CREAT, LinkRule::Refuse);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (!lock.fd || ::fcntl(lock.fd.get(), F_OFD_SETLKW, &whole) != 0)
    throw SettingsError(QStringLiteral("The options file \"%1\" could not be locked for writing (%2). Check that you "
                                       "may write in its folder.")
                            .arg(QDir::toNativeSeparators(path_), lock.fd ? SystemErrorText(errno) : lock.why));
  // load replaces lines_ with the file as it is now, under the lock, and replaying the writes on
  // it keeps other stations' saved changes. If load throws, writes_ is left as it was.
  const std::vector<Write> writes = writes_;
  load();
  for (const Write &write : writes)
    apply(lines_, write);
  writes_.clear();

  const QString lineEnd = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString text;
  // Every line, the last one included, gets a line end, the counterpart of load dropping the final
  // empty piece.
  for (const QString &line : lines_)
    text += line + lineEnd;
  QByteArray bytes = text.toUtf8();
  if (byteOrderMark_)
    bytes.prepend(Utf8ByteOrderMark);
  QString problem;
  if (!WriteFileAtomically(path_, bytes, &problem))
    throw SettingsError(QStringLiteral("The options file \"%1\" could not be written (%2). Check that you may write there.")
                            .arg(QDir::toNativeSeparators(path_), problem));
}
