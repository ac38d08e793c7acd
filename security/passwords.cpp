#include "security/passwords.h"

#include "base/call_trace.h"

#include <crypt.h>
#include <string.h>

#include <cerrno>
#include <memory>

namespace {

// The older scrambled form: 80 characters; the key at 78, the password's length plus
// one at 79; positions after the password, and 80, random filler.
constexpr int ScrambledLength = 80;
constexpr int ScrambledKeyAt = 78;
constexpr int ScrambledLengthAt = 79;
constexpr int HighestScrambleKey = 96;

bool IsScrambleFiller(QChar c) { return c.unicode() >= 33 && c.unicode() <= 96; }

// libxcrypt's work area (about 32 KB), wiped when done since it held the phrase.
struct CryptArea {
  CryptArea() : data(std::make_unique<crypt_data>()) {}
  ~CryptArea() { explicit_bzero(data.get(), sizeof *data); }
  std::unique_ptr<crypt_data> data;
};

// Wipes a copy of the phrase when it goes.
struct Phrase {
  explicit Phrase(const QString &password) : bytes(password.toUtf8()) {}
  ~Phrase() { explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size())); }
  QByteArray bytes;
};

// The hash of `phrase` under `setting` (a fresh salt, or a stored hash to check
// against); nothing when the setting is no hash libxcrypt knows.
std::optional<QByteArray> Crypt(const Phrase &phrase, const QByteArray &setting) {
  TRACE_ROUTINE("passwords", "Crypt");
  CryptArea area;
  const char *hash = crypt_rn(phrase.bytes.constData(), setting.constData(), area.data.get(), sizeof *area.data);
  // A failed hash is null or starts with "*", a character no setting starts with.
  if (!hash || hash[0] == '*')
    return std::nullopt;
  return QByteArray(hash);
}

// Compares without stopping at the first difference, so the time taken says nothing
// about how much of a guess was right.
bool SameBytes(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size())
    return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

QString NormalisedPassword(const QString &password) {
  TRACE_ROUTINE("passwords", "NormalisedPassword");
  return password.trimmed().toUpper();
}

QString StoredPassword(const QString &password) {
  TRACE_ROUTINE("passwords", "StoredPassword");
  const Phrase phrase(NormalisedPassword(password));
  if (phrase.bytes.isEmpty())
    return {};
  if (phrase.bytes.contains('\0'))
    throw PasswordHashError("A password with a null character cannot be kept.");
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // yescrypt at libxcrypt's default cost, salted from the system's random source.
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
    throw PasswordHashError(std::string("No password salt could be made: ") + strerror(errno));
  const std::optional<QByteArray> hash = Crypt(phrase, QByteArray(setting));
  if (!hash)
    throw PasswordHashError(std::string("No password hash could be made: ") + strerror(errno));
  return QString::fromLatin1(*hash);
}

bool PasswordMatches(const QString &stored, const QString &typed) {
  TRACE_ROUTINE("passwords", "PasswordMatches");
  const QString normal = NormalisedPassword(typed);
  // The hash reads its phrase up to the first null, so "AB\0anything" would match "AB".
  if (normal.contains(QChar(0)))
    return false;
  if (stored.isEmpty())
    return normal.isEmpty();
  if (const std::optional<QString> scrambled = UnscrambledPassword(stored))
    return NormalisedPassword(*scrambled) == normal;
  const QByteArray setting = stored.toUtf8();
  const std::optional<QByteArray> hash = Crypt(Phrase(normal), setting);
  return hash && SameBytes(*hash, setting);
}

std::optional<QString> UnscrambledPassword(const QString &stored) {
  TRACE_ROUTINE("passwords", "UnscrambledPassword");
  if (stored.size() != ScrambledLength)
    return std::nullopt;
  const int key = stored[ScrambledKeyAt - 1].unicode();
  const int length = stored[ScrambledLengthAt - 1].unicode() - 1;
  if (key < 1 || key > HighestScrambleKey || length < 0 || length > PasswordMaxLength)
    return std::nullopt;
  for (int i = length; i < ScrambledKeyAt - 1; ++i)
    if (!IsScrambleFiller(stored[i]))
      return std::nullopt;
  if (!IsScrambleFiller(stored[ScrambledLength - 1]))
    return std::nullopt;
  QString password;
  for (int i = 1; i <= length; ++i) {
    int code = stored[i - 1].unicode() - length - i - key;
    if (code < 32)
      code += 95;
    if (code < 32 || code > 126)
      return std::nullopt;
    password += QChar(code);
  }
  return password;
}
