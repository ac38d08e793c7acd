#include "exchange/packed_files.h"

#include "base/call_trace.h"
#include "base/unique_fd.h"
#include "app/temp_files.h"
#include "blkpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

struct Transform {
  int16_t (*function)(const char *source, const char *destination);
  const char *done;            // "packed", "unpacked"
  const char *libraryFailure;  // why the library answers 1, and what to do
};

const Transform Packing{compress_file, "packed", "it could not be read, or the disk is full"};
const Transform Unpacking{decompress_file, "unpacked",
                          "it is damaged or not a packed file, or the disk is full. Retrieve it again"};

[[noreturn]] void Fail(const QString &shown, const Transform &t, QString why) {
  if (!why.endsWith(QLatin1Char('.')))
    why += QLatin1Char('.');
  throw PackedFileError(QStringLiteral("The file \"%1\" could not be %2: %3 The file was left as it was.")
                            .arg(shown, QLatin1String(t.done), why));
}

// Writes the result beside the file, so that it lies on the same file system and one
// rename replaces the file: until then the file is untouched. The folder may be one that
// others can write, so the temporary file is reached only through the descriptor that
// made it, and it takes the file's place only while its name still holds it.
void TransformInPlace(const QString &path, const Transform &t) {
  TRACE_ROUTINE("packed_files", "TransformInPlace");
  const QString shown = QDir::toNativeSeparators(path);
  const QFileInfo info(path);
  struct stat original;
  if (!info.isFile() || ::stat(QFile::encodeName(path).constData(), &original) != 0)
    Fail(shown, t, QStringLiteral("there is no such file"));

  QString temp;
  UniqueFd made;
  try {
    int descriptor = -1;
    temp = GetLKSTempFileName(info.absolutePath(), &descriptor);
    made.reset(descriptor);
  } catch (const TempFileError &e) {
    Fail(shown, t, e.text());
  }
  const auto failWithTemp = [&](const QString &why) {
    QFile::remove(temp);
    Fail(shown, t, why);
  };
  // The library writes to a file name; this one names the file the descriptor holds,
  // whatever has been put under the temporary name meanwhile.
  const QByteArray written = "/proc/self/fd/" + QByteArray::number(made.get());
  if (t.function(QFile::encodeName(path).constData(), written.constData()) != 0)
    failWithTemp(QLatin1String(t.libraryFailure));
  if (::fchmod(made.get(), original.st_mode & 0777) != 0)
    failWithTemp(QStringLiteral("its permissions could not be given to the result (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
  struct stat result;
  struct stat named;
  if (::fstat(made.get(), &result) != 0 || ::lstat(QFile::encodeName(temp).constData(), &named) != 0 ||
      result.st_dev != named.st_dev || result.st_ino != named.st_ino)
    failWithTemp(QStringLiteral("its temporary file \"%1\" was replaced by another while it was written. Check who "
                                "else writes to that folder")
                     .arg(QDir::toNativeSeparators(temp)));
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
    failWithTemp(QStringLiteral("it could not be replaced (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

void CompressDefectFile(const QString &path) {
  TRACE_ROUTINE("packed_files", "CompressDefectFile");
  TransformInPlace(path, Packing);
}

void DecompressDefectFile(const QString &path) {
  TRACE_ROUTINE("packed_files", "DecompressDefectFile");
  TransformInPlace(path, Unpacking);
}
