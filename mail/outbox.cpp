/*
 * Keeps the outbox on disk. Each notice is an indented JSON file ending ".notice", and each job a
 * compact JSON file ending ".job"; both live in folders readable by the user alone. putAs writes a
 * notice whole through QSaveFile, and putJob writes a job under a hidden name and then renames it.
 * composeJobs turns each job into a notice through NoticeOfSave. send composes the jobs, tries
 * each due notice, and then either removes it or rewrites it with a later nextTry. Both hold each
 * file through HeldNotice's exclusive flock, and file names begin with their creation time, so a
 * listing by name runs oldest first.
 */
#include "mail/outbox.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "data/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString NoticeSuffix = QStringLiteral(".notice");
const QString JobSuffix = QStringLiteral(".job");
constexpr qint64 FirstRetrySeconds = 60;
constexpr qint64 LongestRetrySeconds = 3600;

QJsonArray Array(const QStringList &list) {
  return QJsonArray::fromStringList(list);
}

// A value that is no array gives an empty list, and an item that is no string gives an empty
// string.
QStringList List(const QJsonValue &value) {
  QStringList list;
  for (const QJsonValue &item : value.toArray())
    list << item.toString();
  return list;
}

// The dates are written in ISO form with milliseconds, the same format Decoded parses them with.
QByteArray Encoded(const OutboxNotice &notice) {
  QJsonObject object{{QStringLiteral("subject"), notice.mail.subject},
                     {QStringLiteral("body"), notice.mail.body},
                     {QStringLiteral("to"), Array(notice.mail.to)},
                     {QStringLiteral("bcc"), Array(notice.mail.bcc)},
                     {QStringLiteral("queued"), notice.queued.toString(Qt::ISODateWithMs)},
                     {QStringLiteral("attempts"), notice.attempts},
                     {QStringLiteral("nextTry"), notice.nextTry.toString(Qt::ISODateWithMs)},
                     {QStringLiteral("lastAnswer"), notice.lastAnswer}};
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Only a parse error or a document that is not an object fails. A missing field gives an empty
// string, zero or an invalid QDateTime, and send tries a notice with an invalid nextTry at once.
std::optional<OutboxNotice> Decoded(const QString &id, const QByteArray &bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return std::nullopt;
  const QJsonObject object = document.object();
  OutboxNotice notice;
  notice.id = id;
  notice.mail.subject = object.value(QStringLiteral("subject")).toString();
  notice.mail.body = object.value(QStringLiteral("body")).toString();
  notice.mail.to = List(object.value(QStringLiteral("to")));
  notice.mail.bcc = List(object.value(QStringLiteral("bcc")));
  notice.queued = QDateTime::fromString(object.value(QStringLiteral("queued")).toString(), Qt::ISODateWithMs);
  notice.attempts = object.value(QStringLiteral("attempts")).toInt();
  notice.nextTry = QDateTime::fromString(object.value(QStringLiteral("nextTry")).toString(), Qt::ISODateWithMs);
  notice.lastAnswer = object.value(QStringLiteral("lastAnswer")).toString();
  return notice;
}

// The defect number is stored as a string. KeyOf reads it back with toLongLong, which gives 0 for
// text that is not a number.
QJsonObject KeyObject(const DefectKey &key) {
  return {{QStringLiteral("product"), key.product},
          {QStringLiteral("release"), key.release},
          {QStringLiteral("program"), key.program},
          {QStringLiteral("defect"), QString::number(key.defect)}};
}

DefectKey KeyOf(const QJsonValue &value) {
  const QJsonObject object = value.toObject();
  return {object.value(QStringLiteral("product")).toString(), object.value(QStringLiteral("release")).toString(),
          object.value(QStringLiteral("program")).toString(),
          object.value(QStringLiteral("defect")).toString().toLongLong()};
}

QByteArray EncodedJob(const NoticeJob &job) {
  const NotifySwitches &w = job.switches;
  const QJsonObject switches{{QStringLiteral("mailEnabled"), w.mailEnabled},
                             {QStringLiteral("notify"), w.notify},
                             {QStringLiteral("revert"), w.revert},
                             {QStringLiteral("onNew"), w.onNew},
                             {QStringLiteral("onStatusChange"), w.onStatusChange},
                             {QStringLiteral("onSave"), w.onSave},
                             {QStringLiteral("listChanges"), w.listChanges},
                             {QStringLiteral("useTemplate"), w.useTemplate},
                             {QStringLiteral("templateFile"), w.templateFile}};
  const QJsonObject object{{QStringLiteral("dataDirectory"), job.dataDirectory},
                           {QStringLiteral("key"), KeyObject(job.saved.key)},
                           {QStringLiteral("original"), KeyObject(job.saved.original)},
                           {QStringLiteral("status"), job.saved.status},
                           {QStringLiteral("originalStatus"), job.saved.originalStatus},
                           {QStringLiteral("isNew"), job.saved.isNew},
                           {QStringLiteral("transactionId"), job.saved.transactionId},
                           {QStringLiteral("switches"), switches},
                           {QStringLiteral("userId"), job.userId}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A flag missing from the file reads as false, not as the default NotifySwitches gives it.
std::optional<NoticeJob> DecodedJob(const QByteArray &bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  if (!document.isObject())
    return std::nullopt;
  const QJsonObject o = document.object();
  const QJsonObject w = o.value(QStringLiteral("switches")).toObject();
  const auto flag = [&](const char *name) { return w.value(QLatin1String(name)).toBool(); };
  NoticeJob job;
  job.dataDirectory = o.value(QStringLiteral("dataDirectory")).toString();
  job.saved = {KeyOf(o.value(QStringLiteral("key"))), KeyOf(o.value(QStringLiteral("original"))),
               o.value(QStringLiteral("status")).toString(), o.value(QStringLiteral("originalStatus")).toString(), o.value(QStringLiteral("isNew")).toBool(),
               o.value(QStringLiteral("transactionId")).toString()};
  // These values fill the fields in the order they are declared in NotifySwitches. A new switch
  // needs its place here, in EncodedJob, and in that struct.
  job.switches = {flag("mailEnabled"), flag("notify"),      flag("revert"),      flag("onNew"),
                  flag("onStatusChange"), flag("onSave"),  flag("listChanges"), flag("useTemplate"),
                  w.value(QStringLiteral("templateFile")).toString()};
  job.userId = o.value(QStringLiteral("userId")).toString();
  return job;
}

// A name that sorts as the files were made, several in one millisecond too.
QString NewFileName(const QDateTime &at, const QString &suffix) {
  // The shape is 17 timestamp digits, a dash, six counter digits, a dash, the UUID, then the
  // suffix. The counter, taken modulo a million, orders the names this process makes in one
  // millisecond. The UUID keeps the names of different processes apart.
  static std::atomic<int> sequence{0};
  return at.toString(QStringLiteral("yyyyMMddHHmmsszzz-")) +
         QStringLiteral("%1-").arg(sequence++ % 1000000, 6, 10, QLatin1Char('0')) +
         QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
}

bool MakePrivateFolder(const QString &folder, QString *error) {
  // Once a run: a save leaving its notice should cost it as little as can be.
  static QSet<QString> made;
  static QMutex guard;
  const QMutexLocker locked(&guard);
  // The existence check means a folder removed during the run is made again, not taken as made.
  if (made.contains(folder) && QFileInfo::exists(folder))
    return true;
  // Mode 0700 is set each time the folder is made or found missing, also when mkpath found it
  // already there.
  if (QDir().mkpath(folder) &&
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    made.insert(folder);
    return true;
  }
  if (error)
    *error = QStringLiteral("The outbox folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder));
  return false;
}

// Writes the notice whole under its id, readable by the user alone.
bool Write(const QString &folder, const OutboxNotice &notice, QString *error) {
  // QSaveFile writes a temporary file beside the target, and commit puts it in the target's place.
  // A reader therefore finds the old notice or the new one, never part of one.
  QSaveFile file(QDir(folder).filePath(notice.id));
  if (!file.open(QIODevice::WriteOnly)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  // The folder is the user's alone already; the file is too.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (file.write(Encoded(notice)) < 0 || !file.commit()) {
    if (error)
      *error = file.errorString();
    return false;
  }
  return true;
}

// A notice file held for sending: locked, so that no other program of the user sends it
// meanwhile, and still the file of its name (not one another program removed after
// sending it).
class HeldNotice {
public:
  explicit HeldNotice(const QString &path) {
    // O_NOFOLLOW refuses a symbolic link in the file's place. A file that cannot be opened is
    // simply not held.
    descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor_ < 0)
      return;
    struct stat opened, named;
    // The lock does not block: a file another program holds is skipped, not waited for. The inode
    // and device of the open file are compared with those the name points to now, so a file
    // removed or replaced after opening counts as not held.
    held_ = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor_, &opened) == 0 &&
            ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev;
  }
  // Closing the descriptor also releases the flock.
  ~HeldNotice() {
    if (descriptor_ >= 0)
      ::close(descriptor_);
  }
  HeldNotice(const HeldNotice &) = delete;
  HeldNotice &operator=(const HeldNotice &) = delete;
  bool held() const { return held_; }
  // Reads through the held descriptor, starting at its beginning, not through the name again.
  // DontCloseHandle leaves closing to the destructor. An empty result decodes as unreadable.
  QByteArray bytes() const {
    QFile file;
    if (!file.open(descriptor_, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
      return {};
    return file.readAll();
  }

private:
  int descriptor_ = -1;
  bool held_ = false;
};

}  // namespace

QString OutboxFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("faultbook/outbox"));
}

QString NoticeJobFolder() {
  // Outside a desktop session there is no runtime directory: the jobs go beside the notices.
  const QString runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                              ? QString()
                              : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty())
    return QDir(OutboxFolder()).filePath(QStringLiteral("jobs"));
  return QDir(runtime).filePath(QStringLiteral("faultbook-notice-jobs"));
}

// For example, attempts 1 gives 60, 2 gives 120 and 3 gives 240 seconds. At 7 the delay would
// reach 3840, so the loop stops and the result is cut to 3600; attempts 0 also gives 60.
qint64 RetryDelaySeconds(int attempts) {
  qint64 delay = FirstRetrySeconds;
  for (int i = 1; i < attempts && delay < LongestRetrySeconds; ++i)
    delay *= 2;
  return std::min(delay, LongestRetrySeconds);
}

// jobFolder_ stays empty here, so jobs() resolves NoticeJobFolder() again on every call.
Outbox::Outbox() : folder_(OutboxFolder()) {}

// The job folder is fixed here, under the given folder.
Outbox::Outbox(QString folder)
    : folder_(std::move(folder)), jobFolder_(QDir(folder_).filePath(QStringLiteral("jobs"))) {}

QString Outbox::jobs() const {
  return jobFolder_.isEmpty() ? NoticeJobFolder() : jobFolder_;
}

QString Outbox::put(const OutgoingMail &mail, QString *error) {
  TRACE_ROUTINE("mail", "Outbox.put");
  return putAs(NewFileName(QDateTime::currentDateTimeUtc(), NoticeSuffix), mail, error);
}

// nextTry equals queued, so the next send tries the notice at once. The id is also the file name;
// composeJobs passes one made from its job's name, so composing the same job again overwrites the
// file.
QString Outbox::putAs(const QString &id, const OutgoingMail &mail, QString *error) {
  if (!MakePrivateFolder(folder_, error))
    return {};
  OutboxNotice notice;
  notice.queued = QDateTime::currentDateTimeUtc();
  notice.nextTry = notice.queued;
  notice.id = id;
  notice.mail = mail;
  return Write(folder_, notice, error) ? notice.id : QString();
}

bool Outbox::putJob(const NoticeJob &job, QString *error) {
  TRACE_ROUTINE("mail", "Outbox.putJob");
  const QString folder = jobs();
  if (!MakePrivateFolder(folder, error))
    return false;
  // Written under a name no reader lists, then renamed: a job is there whole or not at
  // all.
  const QString name = NewFileName(QDateTime::currentDateTimeUtc(), JobSuffix);
  // The leading dot makes the file hidden, and entryList without QDir::Hidden skips it. Readers
  // listing jobs therefore never see a partial one.
  const QString partial = QDir(folder).filePath(QLatin1Char('.') + name);
  QFile file(partial);
  // flush only hands the bytes to the system; nothing here syncs them to the disk.
  if (!file.open(QIODevice::WriteOnly) || file.write(EncodedJob(job)) < 0 || !file.flush()) {
    if (error)
      *error = file.errorString();
    file.remove();
    return false;
  }
  file.close();
  if (!QFile::rename(partial, QDir(folder).filePath(name))) {
    if (error)
      *error = QStringLiteral("The notice could not be stored in \"%1\".").arg(QDir::toNativeSeparators(folder));
    QFile::remove(partial);
    return false;
  }
  return true;
}

int Outbox::composeJobs() {
  TRACE_ROUTINE("mail", "Outbox.composeJobs");
  const QDir folder(jobs());
  // One database is kept per data directory, opened at its first job and reused for the rest of
  // the pass.
  std::map<QString, std::shared_ptr<db::Database>> databases;
  int done = 0;
  for (const QString &name : folder.entryList({QLatin1Char('*') + JobSuffix}, QDir::Files, QDir::Name)) {
    const QString path = folder.filePath(name);
    // A job held by another program is left to that program.
    const HeldNotice held(path);
    if (!held.held())
      continue;
    const std::optional<NoticeJob> job = DecodedJob(held.bytes());
    // An unreadable job stays in the folder and is met again in every later pass.
    if (!job) {
      DebugLog(QStringLiteral("Notice job ") + name + QStringLiteral(" cannot be read; it is left as it is."));
      continue;
    }
    try {
      std::shared_ptr<db::Database> &database = databases[job->dataDirectory];
      if (!database)
        database = db::Database::open(job->dataDirectory);
      const std::optional<OutgoingMail> notice =
          NoticeOfSave(database, job->saved, job->switches, true, job->userId);
      // Named after its job: composed again after a crash, it replaces itself.
      QString error;
      const QString id = name.chopped(JobSuffix.size()) + NoticeSuffix;
      // A job whose rules give no notice still counts as done and is removed. Only a notice that
      // could not be written keeps its job.
      if (notice && putAs(id, *notice, &error).isEmpty()) {
        DebugLog(QStringLiteral("Notice job ") + name + QStringLiteral(" waits: ") + error);
        continue;
      }
    } catch (const db::EngineError &error) {
      // A database that cannot be opened or read keeps the job for a later pass.
      DebugLog(QStringLiteral("Notice job ") + name + QStringLiteral(" waits: ") + error.text());
      continue;
    }
    // The job is removed while still locked, after its notice is on disk. A crash before this
    // point composes the job again into the same notice id.
    QFile::remove(path);
    ++done;
  }
  return done;
}

QList<OutboxNotice> Outbox::notices() const {
  QList<OutboxNotice> notices;
  const QDir folder(folder_);
  // Files are read here without locks. A file rewritten by send is replaced whole, so the read
  // finds the old content or the new.
  for (const QString &id : folder.entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(id));
    if (!file.open(QIODevice::ReadOnly))
      continue;  // sent and removed meanwhile
    if (const std::optional<OutboxNotice> notice = Decoded(id, file.readAll()))
      notices << *notice;
  }
  return notices;
}

bool Outbox::empty() const {
  // Hidden partial jobs are not counted, so one still being written does not make the outbox
  // non-empty.
  return count() == 0 && QDir(jobs()).entryList({QLatin1Char('*') + JobSuffix}, QDir::Files).isEmpty();
}

int Outbox::count() const {
  return int(QDir(folder_).entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files).size());
}

bool Outbox::discard(const QString &id) {
  TRACE_ROUTINE("mail", "Outbox.discard");
  // Only a plain notice name in this folder is accepted; a name with a slash or another suffix is
  // refused.
  if (!id.endsWith(NoticeSuffix) || id.contains(QLatin1Char('/')))
    return false;
  const QString path = QDir(folder_).filePath(id);
  const HeldNotice held(path);
  // The file is removed only while held, so a notice that another program is sending cannot be
  // discarded under it.
  return held.held() && QFile::remove(path);
}

OutboxSendResult Outbox::send(const MailServer &server, bool all, const QDateTime &now) {
  TRACE_ROUTINE("mail", "Outbox.send");
  OutboxSendResult result;
  // The notice list below is read once. Notices composed by the later calls inside the loop go out
  // at the next send.
  composeJobs();
  const QDir folder(folder_);
  bool first = true;
  for (const QString &id : folder.entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files, QDir::Name)) {
    // std::exchange returns true only for the first notice, where the jobs were composed just
    // before the loop.
    if (!std::exchange(first, false))
      composeJobs();
    const QString path = folder.filePath(id);
    const HeldNotice held(path);
    if (!held.held())
      continue;  // another program of the user is sending it, or sent it
    std::optional<OutboxNotice> notice = Decoded(id, held.bytes());
    if (!notice) {
      DebugLog(QStringLiteral("Outbox notice ") + id + QStringLiteral(" cannot be read; it is left as it is."));
      continue;
    }
    // Unless all is set, a notice is tried only once its nextTry has passed, or when nextTry
    // cannot be read.
    if (!all && notice->nextTry.isValid() && notice->nextTry > now)
      continue;
    const MailResult sent = SendMailMessage(server, notice->mail);
    if (sent.sent) {
      // A mail that some recipients refused, or that named invalid ones, still counts as sent;
      // those recipients are only logged.
      if (!sent.refused.isEmpty() || !sent.invalid.isEmpty())
        DebugLog(QStringLiteral("Notice ") + id + QStringLiteral(" sent; ") + MailResultText(sent));
      QFile::remove(path);
      ++result.sent;
      continue;
    }
    // For example, the third failed try sets attempts to 3 and nextTry to now plus 240 seconds.
    ++notice->attempts;
    notice->lastAnswer = sent.reply;
    notice->nextTry = now.addSecs(RetryDelaySeconds(notice->attempts));
    result.answers << sent.reply;
    QString error;
    // If this write fails, the file keeps its old attempts and nextTry, and the notice is tried
    // again at a later send.
    if (!Write(folder_, *notice, &error))
      DebugLog(QStringLiteral("Outbox notice ") + id + QStringLiteral(" could not be updated: ") + error);
  }
  // waiting counts every notice file left afterwards, including those composed during this call.
  result.waiting = count();
  return result;
}
