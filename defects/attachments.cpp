#include "defects/attachments.h"

#include "base/call_trace.h"
#include "base/invariant.h"
#include "base/ui_services.h"
#include "base/regular_file.h"
#include "app/settings.h"
#include "data/data_model.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/statements.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// FileSize is a 32-bit whole number.
constexpr qint64 LargestFileSize = 0x7FFFFFFF;
constexpr int ShortNameLength = 8;
// How much is copied before its write-back to disk is started.
constexpr size_t SyncStep = 8 << 20;

// Types the desktop starts rather than shows: programs, libraries, launchers,
// installers and scripts (the type database files each script type under
// application/x-executable).
const char *const RunTypes[] = {
    "application/x-desktop",
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-shellscript",
    "application/x-ms-dos-executable",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-java-archive",
};
// What is read of a file to tell its type by its content, as the type database does.
constexpr qint64 TypeSniffLength = 16384;

// The file name's parts: before its first full stop, and from its last one on.
struct NameParts {
  QString base;
  QString extension;
};

NameParts SplitName(const QString &fileName) {
  const int first = fileName.indexOf(QLatin1Char('.'));
  if (first < 0)
    return {fileName, {}};
  return {fileName.left(first), fileName.mid(fileName.lastIndexOf(QLatin1Char('.')))};
}

// The first candidate up to the limit that can be created new in the directory.
QString ClaimUniqueName(const QString &file, const QString &directory, int limit,
                        QString (*candidate)(const QString &, int)) {
  const QString fileName = QFileInfo(file).fileName();
  const QDir folder(directory);
  for (int n = 1; n <= limit; ++n) {
    const QString path = folder.absoluteFilePath(candidate(fileName, n));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST)
      throw AttachmentStoreError(QStringLiteral("No copy of ") + DoubleQuoted(file) +
                                 QStringLiteral(" could be stored in the attachment directory ") +
                                 DoubleQuoted(QDir::toNativeSeparators(folder.absolutePath())) + QStringLiteral(": ") +
                                 SystemErrorText(errno) +
                                 QStringLiteral(". Check that the directory exists and that you may write to it."));
  }
  return {};
}

// Opens a copy's source, which must be a regular file (OpenRegularFile) smaller than
// LargestFileSize. A stored copy is named by a row that every user of the data directory
// can write, so it is never reached through a symbolic link; a file the user picks to
// attach may be one.
RegularFile OpenRegularFile(const QString &path, LinkRule links) {
  TRACE_ROUTINE("attach", "OpenRegularFile");
  RegularFile source = OpenRegularFile(path, O_RDONLY, links);
  struct stat status;
  if (source.fd && ::fstat(source.fd.get(), &status) == 0 && status.st_size > LargestFileSize)
    return {UniqueFd(), QStringLiteral("it is 2 GB or larger"), true};
  return source;
}

// What a user is told about a stored file the store will not read.
QString RefusedStorageFileText(const QString &storageFile, const QString &why) {
  return QStringLiteral("The attachment storage file ") + DoubleQuoted(storageFile) +
         QStringLiteral(" cannot be copied: ") + why +
         QStringLiteral(". A stored copy is read only when it is a regular file smaller than 2 GB, never through a "
                        "symbolic link.");
}

// Fills `target` (new and empty) with the bytes of the open source `in` and puts them on
// disk. False with the reason when that fails. Never inside a write transaction: a large
// file would hold every station's writes while it is copied.
bool CopyFileContents(int in, const QString &target, QString &reason) {
  TRACE_ROUTINE("attach", "CopyFileContents");
  FB_ASSERT(!WriteTransactionOpen());
  // The name was just claimed; one put in its place meanwhile is not followed.
  const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (out < 0) {
    reason = SystemErrorText(errno);
    return false;
  }
  bool done = false;
  bool kernelCopy = true;
  std::vector<char> buffer;
  off_t written = 0;
  for (;;) {
    ssize_t copied = -1;
    if (kernelCopy) {
      copied = ::copy_file_range(in, nullptr, out, nullptr, SyncStep, 0);
      if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;  // across file systems, or not offered: read and write
        continue;
      }
    } else {
      buffer.resize(SyncStep);
      copied = ::read(in, buffer.data(), buffer.size());
      for (ssize_t put = 0; copied > 0 && put < copied;) {
        const ssize_t n = ::write(out, buffer.data() + put, size_t(copied - put));
        if (n < 0 && errno != EINTR) {
          copied = -1;
          break;
        }
        put += std::max<ssize_t>(n, 0);
      }
    }
    if (copied < 0 && errno == EINTR)
      continue;
    if (copied < 0) {
      reason = SystemErrorText(errno);
      break;
    }
    if (copied == 0 && kernelCopy && written == 0) {
      kernelCopy = false;  // some file systems copy nothing this way: read and write
      continue;
    }
    if (copied == 0) {
      done = true;
      break;
    }
    // Writing back what is copied while the copy goes on leaves little for the sync
    // at the end to wait for.
    ::sync_file_range(out, written, copied, SYNC_FILE_RANGE_WRITE);
    written += copied;
    if (written > LargestFileSize) {
      reason = QStringLiteral("it grew to 2 GB or more while it was copied");
      break;
    }
  }
  // A copy that came out shorter than its source is no copy.
  struct stat source_status;
  if (done && ::fstat(in, &source_status) == 0 && source_status.st_size != written) {
    reason = QStringLiteral("only %1 of its %2 bytes were copied").arg(written).arg(qint64(source_status.st_size));
    done = false;
  }
  // The row that names the copy is committed after this; the copy must be whole by then.
  if (done && ::fdatasync(out) != 0) {
    reason = SystemErrorText(errno);
    done = false;
  }
  if (::close(out) != 0 && done) {
    reason = SystemErrorText(errno);
    done = false;
  }
  return done;
}

// The new name in the directory on disk, so that a crash does not lose the entry.
void SyncDirectory(const QString &directory) {
  const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Whether a row names the file: by its text, or by a path that leads to that same file.
bool AttachmentNames(const std::shared_ptr<db::Database> &database, const QString &file, const struct stat &identity) {
  TRACE_ROUTINE("attach", "AttachmentNames");
  // Rows naming it by another path still end in its file name; those are resolved.
  const QString ending = FixQuote(QLatin1Char('%') + QFileInfo(file).fileName());
  db::Query rows(database, QStringLiteral("Select FileName, StorageFile from Attach where (StorageFile LIKE '") +
                               ending + QStringLiteral("') or (FileName LIKE '") + ending + QStringLiteral("')"));
  rows.open();
  for (; !rows.eof(); rows.next())
    for (const char *field : {"StorageFile", "FileName"}) {
      const QString named = rows.asString(QLatin1String(field));
      struct stat status;
      if (named == file || (::stat(QFile::encodeName(named).constData(), &status) == 0 &&
                            status.st_dev == identity.st_dev && status.st_ino == identity.st_ino))
        return true;
    }
  return false;
}

bool SameFile(const QString &a, const QString &b) {
  if (a == b)
    return true;
  const QString resolved = QFileInfo(a).canonicalFilePath();
  return !resolved.isEmpty() && resolved == QFileInfo(b).canonicalFilePath();
}

// Whether the desktop starts a file of this type rather than shows it.
bool IsRunType(const QMimeType &type) {
  if (type.name().startsWith(QLatin1String("text/x-script")))
    return true;
  // JSON is data, though the type database files it under the scripts.
  if (type.inherits(QStringLiteral("application/json")))
    return false;
  return std::any_of(std::begin(RunTypes), std::end(RunTypes),
                     [&type](const char *run) { return type.inherits(QLatin1String(run)); });
}

}  // namespace

int ShellOpenFile(const QString &path) {
  TRACE_ROUTINE("attach", "ShellOpenFile");
  int code = ShellOpenedCode;
  if (!QFileInfo(path).isFile())
    code = ShellFileNotFoundCode;
  else if (!Ui().openDocument(path))
    code = ShellNoProgramCode;
  if (code != ShellOpenedCode)
    WarnNotOpened(path, code);
  return code;
}

void WarnNotOpened(const QString &path, int code) {
  Ui().warn(QStringLiteral("The specified file ") + DoubleQuoted(path) + QStringLiteral(" could not be opened (Status: ") +
            QString::number(code) + QStringLiteral(")."));
}

AttachmentStore AttachmentStoreOfRun() {
  return {Prefs().attachmentLocation, Prefs().copyAttachments, Prefs().useShortAttachmentNames};
}

QString LongNameCandidate(const QString &fileName, int n) {
  const NameParts parts = SplitName(fileName);
  return parts.base + QLatin1Char('~') + QString::number(n) + parts.extension;
}

QString ShortNameCandidate(const QString &fileName, int n) {
  const NameParts parts = SplitName(fileName);
  const QString number = QLatin1Char('~') + QString::number(n);
  QString base = parts.base;
  base.remove(QLatin1Char(' '));
  return base.left(std::max<int>(0, ShortNameLength - int(number.size()))) + number + parts.extension;
}

QString GetUniqueLongName(const QString &file, const QString &directory, int limit) {
  TRACE_ROUTINE("attach", "GetUniqueLongName");
  return ClaimUniqueName(file, directory, limit, LongNameCandidate);
}

QString GetUniqueShortName(const QString &file, const QString &directory, int limit) {
  TRACE_ROUTINE("attach", "GetUniqueShortName");
  return ClaimUniqueName(file, directory, limit, ShortNameCandidate);
}

QString GetAttachmentFileName(const QString &file, const AttachmentStore &store, int limit) {
  TRACE_ROUTINE("attach", "GetAttachmentFileName");
  return store.shortNames ? GetUniqueShortName(file, store.directory, limit)
                          : GetUniqueLongName(file, store.directory, limit);
}

bool CopyStorageFile(const QString &fileName, const QString &storageFile, const AttachmentStore &store,
                     QString &copy) {
  TRACE_ROUTINE("attach", "CopyStorageFile");
  copy.clear();
  const RegularFile source = OpenRegularFile(storageFile, LinkRule::Refuse);
  if (source.refused)
    throw StoredFileRefused(RefusedStorageFileText(storageFile, source.why));
  try {
    copy = GetAttachmentFileName(fileName, store);
  } catch (const AttachmentStoreError &) {
    return false;
  }
  if (copy.isEmpty())
    return false;
  QString reason;
  if (!source.fd || copy.size() > db::TextFieldWidth(QStringLiteral("Attach"), QStringLiteral("StorageFile")) ||
      !CopyFileContents(source.fd.get(), copy, reason)) {
    QFile::remove(copy);
    return false;
  }
  SyncDirectory(QFileInfo(copy).absolutePath());
  return true;
}

AttachOutcome AttachFileToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                                 const QString &file, const AttachmentStore &store, int nameLimit) {
  TRACE_ROUTINE("attach", "AttachFileToDefect");
  const QFileInfo info(file);
  const QString path = info.absoluteFilePath();
  if (!info.isFile() || !info.isReadable()) {
    Ui().warn(QStringLiteral("The file ") + DoubleQuoted(path) +
              QStringLiteral(" cannot be attached: it is not a file that can be read."));
    return AttachOutcome::Refused;
  }
  if (info.size() > LargestFileSize) {
    Ui().warn(QStringLiteral("The file ") + DoubleQuoted(path) +
              QStringLiteral(" cannot be attached: it is 2 GB or larger, and attachments must be smaller."));
    return AttachOutcome::Refused;
  }
  const int fileNameWidth = db::TextFieldWidth(QStringLiteral("Attach"), QStringLiteral("FileName"));
  if (path.size() > fileNameWidth) {
    Ui().warn(QStringLiteral("The file ") + DoubleQuoted(path) +
              QStringLiteral(" cannot be attached: its full name is longer than %1 characters. Move or rename it "
                             "and attach it again.")
                  .arg(fileNameWidth));
    return AttachOutcome::Refused;
  }
  const QString alreadyAttached = QStringLiteral("A file by this name is already attached to this defect.");
  db::Table attach(database, QStringLiteral("Attach"));
  attach.open();
  if (attach.findKey(KeyValues(key) << path)) {
    Ui().inform(alreadyAttached);
    return AttachOutcome::AlreadyAttached;
  }

  QString storage = path;
  if (store.copyFiles) {
    try {
      storage = GetAttachmentFileName(path, store, nameLimit);
    } catch (const AttachmentStoreError &error) {
      Ui().warn(error.text());
      return AttachOutcome::Refused;
    }
    if (storage.isEmpty()) {
      Ui().error(QStringLiteral(
          "Too many duplicate file names.  This error can occur if you are using short file names and Faultbook "
          "was unable to create a unique short file name for the attached file because too many similarly named "
          "attachments already exist."));
      return AttachOutcome::Refused;
    }
    const int storageWidth = db::TextFieldWidth(QStringLiteral("Attach"), QStringLiteral("StorageFile"));
    if (storage.size() > storageWidth) {
      QFile::remove(storage);
      Ui().warn(QStringLiteral("The file ") + DoubleQuoted(path) +
                QStringLiteral(" cannot be attached: the full name of its copy in the attachment directory would be "
                               "longer than %1 characters. Choose a shorter Attachments Location or file name.")
                    .arg(storageWidth));
      return AttachOutcome::Refused;
    }
    const RegularFile source = OpenRegularFile(path, LinkRule::Follow);
    QString reason;
    if (!source.fd || !CopyFileContents(source.fd.get(), storage, reason)) {
      QFile::remove(storage);
      Ui().warn(QStringLiteral("The file ") + DoubleQuoted(path) + QStringLiteral(" could not be copied to ") +
                DoubleQuoted(storage) + QStringLiteral("."));
      return AttachOutcome::Refused;
    }
    SyncDirectory(QFileInfo(storage).absolutePath());
  }

  const QDateTime changed = info.lastModified();
  try {
    attach.insert();
    const QVariantList values = KeyValues(key);
    const char *const keyFields[] = {"Product", "Release", "Program", "Defect"};
    for (int i = 0; i < 4; ++i)
      attach.setValue(QLatin1String(keyFields[i]), values[i]);
    attach.setValue(QStringLiteral("FileName"), path);
    attach.setValue(QStringLiteral("FileDate"), changed.date());
    attach.setValue(QStringLiteral("FileTime"), QTime(changed.time().hour(), changed.time().minute(),
                                                      changed.time().second()));
    attach.setValue(QStringLiteral("FileSize"), info.size());
    attach.setValue(QStringLiteral("StorageFile"), storage);
    attach.post();
  } catch (const db::EngineError &error) {
    attach.cancel();
    if (storage != path)
      QFile::remove(storage);
    if (error.code() != db::ErrKeyViolation)
      throw;
    // Another station attached the same file in the meantime.
    Ui().inform(alreadyAttached);
    return AttachOutcome::AlreadyAttached;
  }
  return AttachOutcome::Attached;
}

QString AttachmentSizeText(qint64 bytes) {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(qint64(std::llround(double(bytes) / 1024.0 + 0.49))) + QStringLiteral("KB");
}

QString AttachmentModifiedText(const AttachmentEntry &entry) {
  const QLocale locale = QLocale::system();
  return locale.toString(entry.date, ShortDateFormat()) + QLatin1Char(' ') + ShortTimeText(entry.time);
}

QString AttachmentCaption(const AttachmentEntry &entry, bool fullPath) {
  return fullPath ? entry.fileName : QFileInfo(entry.fileName).fileName();
}

QString AttachmentTypeName(const AttachmentEntry &entry) {
  return QMimeDatabase().mimeTypeForFile(entry.storageFile).comment();
}

QList<AttachmentEntry> ReadAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("attach", "ReadAttachments");
  db::Query rows(database, QStringLiteral("Select StorageFile, FileName, FileDate, FileTime, FileSize From Attach "
                                          "Where Product in ('") +
                               FixQuote(key.product) + QStringLiteral("') And Release in ('") +
                               FixQuote(key.release) + QStringLiteral("') And Program in ('") +
                               FixQuote(key.program) + QStringLiteral("') And Defect in (") +
                               QString::number(key.defect) + QStringLiteral(")"));
  rows.open();
  QList<AttachmentEntry> entries;
  for (; !rows.eof(); rows.next())
    entries.append(AttachmentEntry{rows.asString(QStringLiteral("FileName")), rows.asString(QStringLiteral("StorageFile")),
                    rows.asInteger(QStringLiteral("FileSize")), rows.asDate(QStringLiteral("FileDate")),
                    rows.asTime(QStringLiteral("FileTime"))});
  return entries;
}

void SortAttachments(QList<AttachmentEntry> &entries, AttachmentColumn column, bool fullPath) {
  TRACE_ROUTINE("attach", "SortAttachments");
  const auto byText = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  std::stable_sort(entries.begin(), entries.end(), [&](const AttachmentEntry &a, const AttachmentEntry &b) {
    switch (column) {
    case AttachmentColumn::Name:
      return byText(AttachmentCaption(a, fullPath), AttachmentCaption(b, fullPath));
    case AttachmentColumn::Size:
      return a.size < b.size;
    case AttachmentColumn::Type:
      return byText(AttachmentTypeName(a), AttachmentTypeName(b));
    case AttachmentColumn::Modified:
      return std::pair(a.date, a.time) < std::pair(b.date, b.time);
    }
    return false;
  });
}

void RemoveAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                       const QStringList &fileNames, const AttachmentStore &store) {
  TRACE_ROUTINE("attach", "RemoveAttachments");
  db::Table attach(database, QStringLiteral("Attach"));
  attach.open();
  QStringList storageFiles;
  for (const QString &fileName : fileNames) {
    attach.refresh();
    if (!attach.findKey(KeyValues(key) << fileName)) {
      Ui().inform(QStringLiteral("The document ") + DoubleQuoted(fileName) + QStringLiteral(" was not found."));
      continue;
    }
    const QString storage = attach.asString(QStringLiteral("StorageFile"));
    try {
      attach.deleteRecord();
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
      continue;
    }
    // An attachment kept where the user had it is the user's file, not a copy of ours.
    if (!storage.isEmpty() && !SameFile(storage, fileName))
      storageFiles << storage;
  }
  RemoveUnusedStorageFiles(database, store.directory, storageFiles);
}

void AttachFilesToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                         const QStringList &files, const AttachmentStore &store) {
  TRACE_ROUTINE("attach", "AttachFilesToDefect");
  ScopedBusyCursor busy;
  for (const QString &file : files) {
    try {
      AttachFileToDefect(database, key, file, store);
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
}

QStringList DeleteAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("attach", "DeleteAttachments");
  QStringList storageFiles;
  for (const AttachmentEntry &entry : ReadAttachments(database, key))
    if (!entry.storageFile.isEmpty() && !SameFile(entry.storageFile, entry.fileName))
      storageFiles << entry.storageFile;
  database->execute(QStringLiteral("DELETE From attach") + DefectCondition(key));
  return storageFiles;
}

void RemoveUnusedStorageFiles(const std::shared_ptr<db::Database> &database, const QString &attachmentDirectory,
                              const QStringList &storageFiles) {
  TRACE_ROUTINE("attach", "RemoveUnusedStorageFiles");
  if (storageFiles.isEmpty())
    return;
  // The directory is opened once, not through a link, and each file is deleted by its
  // bare name in it: a link another user puts in the place of the directory or of a
  // file cannot turn a deletion to a file elsewhere.
  const QByteArray directoryName = QFile::encodeName(attachmentDirectory);
  const UniqueFd directory(::open(directoryName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat directoryStatus;
  if (!directory || ::fstat(directory.get(), &directoryStatus) != 0) {
    if (::lstat(directoryName.constData(), &directoryStatus) == 0 && S_ISLNK(directoryStatus.st_mode))
      Ui().warn(QStringLiteral("Stored copies no longer used were left in place: the attachment directory ") +
                DoubleQuoted(attachmentDirectory) +
                QStringLiteral(" is a symbolic link, and files are deleted only inside a real directory. If you did "
                               "not set up that link, tell whoever looks after the data directory."));
    return;  // otherwise there is no attachment directory, and no file of ours to remove
  }
  for (const QString &file : storageFiles) {
    const QFileInfo info(file);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
      continue;
    // The row may name the directory by another path; it must lead to the directory itself.
    struct stat folder;
    if (::stat(QFile::encodeName(info.path()).constData(), &folder) != 0 || folder.st_dev != directoryStatus.st_dev ||
        folder.st_ino != directoryStatus.st_ino)
      continue;
    struct stat status;
    if (::fstatat(directory.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        AttachmentNames(database, file, status))
      continue;
    ::unlinkat(directory.get(), name.constData(), 0);
  }
}

bool StorageFileFound(const AttachmentEntry &entry) {
  if (QFileInfo(entry.storageFile).isFile())
    return true;
  Ui().warn(QStringLiteral("The storage file for this attachment was not found.\n(") + DoubleQuoted(entry.storageFile) +
            QStringLiteral(") "));
  return false;
}

bool SaveAttachmentAs(const AttachmentEntry &entry, const QString &target) {
  TRACE_ROUTINE("attach", "SaveAttachmentAs");
  RegularFile opened = OpenRegularFile(entry.storageFile, LinkRule::Refuse);
  if (opened.refused) {
    Ui().warn(RefusedStorageFileText(entry.storageFile, opened.why));
    return false;
  }
  QFile source;
  QSaveFile copy(target);
  bool copied = opened.fd && source.open(opened.fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                copy.open(QIODevice::WriteOnly);
  for (qint64 total = 0; copied && !source.atEnd();) {
    const QByteArray block = source.read(1 << 20);
    total += block.size();
    copied = !block.isEmpty() && total <= LargestFileSize && copy.write(block) == block.size();
  }
  copied = copied && copy.commit();
  if (!copied) {
    copy.cancelWriting();
    Ui().warn(QStringLiteral("The file ") + DoubleQuoted(entry.fileName) + QStringLiteral(" could not be copied to ") +
              DoubleQuoted(target) + QStringLiteral("."));
    return false;
  }
  Ui().inform(QStringLiteral("The attachmed file ") + DoubleQuoted(entry.fileName) + QStringLiteral(" has been saved to ") +
              DoubleQuoted(target) + QStringLiteral("."));
  return true;
}

QString DesktopOpenRefusal(const QString &path) {
  TRACE_ROUTINE("attach", "DesktopOpenRefusal");
  const QFileInfo info(path);
  if (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther))
    return QStringLiteral("it is marked as executable, and the desktop may run it instead of showing it");
  const QMimeDatabase types;
  QList<QMimeType> seen = types.mimeTypesForFileName(info.fileName());
  // Its content too, read as a copy reads it: a FIFO put in its place cannot hold the station.
  RegularFile source = OpenRegularFile(path, LinkRule::Follow);
  if (source.refused)
    return source.why;
  QFile content;
  if (source.fd && content.open(source.fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    seen << types.mimeTypeForData(content.read(TypeSniffLength));
  for (const QMimeType &type : seen)
    if (IsRunType(type))
      return QStringLiteral("its type, %1 (%2), is one the desktop may run instead of showing")
          .arg(type.comment(), type.name());
  return {};
}

AttachmentOpening OpenAttachment(const AttachmentEntry &entry) {
  TRACE_ROUTINE("attach", "OpenAttachment");
  const QString refusal = QFileInfo(entry.storageFile).isFile() ? DesktopOpenRefusal(entry.storageFile) : QString();
  if (refusal.isEmpty())
    return ShellOpenFile(entry.storageFile) == ShellOpenedCode ? AttachmentOpening::Opened : AttachmentOpening::NotOpened;
  const int answer = Ui().ask(QStringLiteral("The attachment ") + DoubleQuoted(entry.fileName) +
                                  QStringLiteral(" was not opened: ") + refusal +
                                  QStringLiteral(". Do you want to save a copy with Save As... and look at it with a "
                                                 "program you choose?"),
                              AskYes | AskNo, MessageKind::Warning);
  return answer == AskYes ? AttachmentOpening::SaveInstead : AttachmentOpening::NotOpened;
}
