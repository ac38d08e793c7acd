// The per-user settings store read from any file: a damaged file is set aside and the store
// starts empty; a store is written back, with one value changed, as a file that reads as the
// same keys and values with that change. The input is the file, then
// after NUL bytes the key, the value name and the text written.

#include "app/registry.h"
#include "app/settings_error.h"
#include "fuzz_input.h"

#include <QTemporaryDir>

namespace {

// Every key and value below `path`, in the store's order, one line each.
void Dump(RegistryStore &store, const QString &path, QStringList &lines) {
  const std::optional<RegistryKey> key = store.openKey(path, false);
  Expect(key.has_value(), "a listed key cannot be opened", path);
  lines << QStringLiteral("key ") + key->path();
  for (const QString &name : key->valueNames()) {
    const std::optional<RegistryValue> value = key->value(name);
    Expect(value.has_value(), "a listed value cannot be read", path + u'\\' + name);
    lines << QStringLiteral("value ") + name + QChar(0) + (value->isString() ? QStringLiteral("string ") : QStringLiteral("integer ")) +
                 value->toDisplayString();
  }
  for (const QString &subkey : key->subkeyNames())
    Dump(store, key->path() + u'\\' + subkey, lines);
}

// The keys and values of the store in `path`, as a process that has just started reads them.
QStringList Tree(const QString &path) {
  RegistryStore store(path);
  QStringList lines;
  Dump(store, QStringLiteral("\\"), lines);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A folder of its own for each input: damaged files set aside do not pile up.
  const QTemporaryDir directory;
  const QString path = directory.filePath(QStringLiteral("registry.txt"));
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QList<QByteArray> parts = bytes.split('\0');
  WriteInputFile(path, parts[0]);
  const QStringList texts = InputTexts(data, size);
  RegistryStore store(path);
  QStringList expected;
  try {
    std::optional<RegistryKey> key = store.openKey(texts.value(1), true);
    key->writeString(texts.value(2), texts.value(3));
    Dump(store, QStringLiteral("\\"), expected);
  } catch (const SettingsError &error) {
    Expect(!error.text().isEmpty(), "a refusal without a text");
    return 0;
  }
  QStringList stored;
  try {
    stored = Tree(path);
  } catch (const SettingsError &error) {
    Broken("a store written cannot be read", error.text());
  }
  Expect(stored == expected, "the store written reads as other keys or values",
         QStringLiteral("expected:\n") + expected.join(u'\n') + QStringLiteral("\nread:\n") + stored.join(u'\n'));
  RegistryStore reread(path);
  Expect(reread.openKey(texts.value(1), false)->readString(texts.value(2)) == texts.value(3),
         "the value written reads as another text", texts.value(3));
  return 0;
}
