#pragma once
// What the fuzz targets share: an input read as texts, and a broken promise reported
// as a crash, so that libFuzzer keeps the input that shows it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input's parts between NUL bytes, each read as UTF-8.
inline QStringList InputTexts(const uint8_t *data, size_t size) {
  QStringList texts;
  for (const QByteArray &part : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
    texts << QString::fromUtf8(part);
  return texts;
}

// Stops the run with `what` and the texts that show it.
[[noreturn]] inline void Broken(const char *what, const QString &detail = {}) {
  std::fprintf(stderr, "FUZZ: %s\n%s\n", what, detail.toUtf8().constData());
  std::abort();
}

inline void Expect(bool holds, const char *what, const QString &detail = {}) {
  if (!holds)
    Broken(what, detail);
}

// The file a target reads, holding `contents` and nothing else.
inline void WriteInputFile(const QString &path, const QByteArray &contents) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    Broken("the input's file cannot be written", path);
  file.write(contents);
}
