#include "mail/outbox.h"

#include "base/call_trace.h"
#include "base/debug_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString NoticeSuffix = QStringLiteral(".notice");
constexpr qint64 FirstRetrySeconds = 60;
constexpr qint64 LongestRetrySeconds = 3600;

QJsonArray Array(const QStringList &list) {
  return QJsonArray::fromStringList(list);
}

QStringList List(const QJsonValue &value) {
  QStringList list;
  for (const QJsonValue &item : value.toArray())
    list << item.toString();
  return list;
}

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

// Writes the notice whole under its id, readable by the user alone.
bool Write(const QString &folder, const OutboxNotice &notice, QString *error) {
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
  explicit HeldNotice(const QString &path) : path_(path) {
    descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor_ < 0)
      return;
    struct stat opened, named;
    held_ = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor_, &opened) == 0 &&
            ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev;
  }
  ~HeldNotice() {
    if (descriptor_ >= 0)
      ::close(descriptor_);
  }
  HeldNotice(const HeldNotice &) = delete;
  HeldNotice &operator=(const HeldNotice &) = delete;
  bool held() const { return held_; }
  QByteArray bytes() const {
    QFile file;
    if (!file.open(descriptor_, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
      return {};
    return file.readAll();
  }

private:
  QString path_;
  int descriptor_ = -1;
  bool held_ = false;
};

}  // namespace

QString OutboxFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("faultbook/outbox"));
}

qint64 RetryDelaySeconds(int attempts) {
  qint64 delay = FirstRetrySeconds;
  for (int i = 1; i < attempts && delay < LongestRetrySeconds; ++i)
    delay *= 2;
  return std::min(delay, LongestRetrySeconds);
}

Outbox::Outbox(QString folder) : folder_(std::move(folder)) {}

QString Outbox::put(const OutgoingMail &mail, QString *error) {
  TRACE_ROUTINE("mail", "Outbox.put");
  if (!QDir().mkpath(folder_) ||
      !QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    if (error)
      *error = QStringLiteral("The outbox folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder_));
    return {};
  }
  OutboxNotice notice;
  notice.queued = QDateTime::currentDateTimeUtc();
  notice.nextTry = notice.queued;
  // Names sort as the notices were put, several in one millisecond too.
  static std::atomic<int> sequence{0};
  notice.id = notice.queued.toString(QStringLiteral("yyyyMMddHHmmsszzz-")) +
              QStringLiteral("%1-").arg(sequence++ % 1000000, 6, 10, QLatin1Char('0')) +
              QUuid::createUuid().toString(QUuid::WithoutBraces) + NoticeSuffix;
  notice.mail = mail;
  return Write(folder_, notice, error) ? notice.id : QString();
}

QList<OutboxNotice> Outbox::notices() const {
  QList<OutboxNotice> notices;
  const QDir folder(folder_);
  for (const QString &id : folder.entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(id));
    if (!file.open(QIODevice::ReadOnly))
      continue;  // sent and removed meanwhile
    if (const std::optional<OutboxNotice> notice = Decoded(id, file.readAll()))
      notices << *notice;
  }
  return notices;
}

int Outbox::count() const {
  return int(QDir(folder_).entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files).size());
}

bool Outbox::discard(const QString &id) {
  TRACE_ROUTINE("mail", "Outbox.discard");
  if (!id.endsWith(NoticeSuffix) || id.contains(QLatin1Char('/')))
    return false;
  const QString path = QDir(folder_).filePath(id);
  const HeldNotice held(path);
  return held.held() && QFile::remove(path);
}

OutboxSendResult Outbox::send(const MailServer &server, bool all, const QDateTime &now) {
  TRACE_ROUTINE("mail", "Outbox.send");
  OutboxSendResult result;
  const QDir folder(folder_);
  for (const QString &id : folder.entryList({QLatin1Char('*') + NoticeSuffix}, QDir::Files, QDir::Name)) {
    const QString path = folder.filePath(id);
    const HeldNotice held(path);
    if (!held.held())
      continue;  // another program of the user is sending it, or sent it
    std::optional<OutboxNotice> notice = Decoded(id, held.bytes());
    if (!notice) {
      DebugLog(QStringLiteral("Outbox notice ") + id + QStringLiteral(" cannot be read; it is left as it is."));
      continue;
    }
    if (!all && notice->nextTry.isValid() && notice->nextTry > now)
      continue;
    const MailResult sent = SendMailMessage(server, notice->mail);
    if (sent.sent) {
      if (!sent.refused.isEmpty() || !sent.invalid.isEmpty())
        DebugLog(QStringLiteral("Notice ") + id + QStringLiteral(" sent; ") + MailResultText(sent));
      QFile::remove(path);
      ++result.sent;
      continue;
    }
    ++notice->attempts;
    notice->lastAnswer = sent.reply;
    notice->nextTry = now.addSecs(RetryDelaySeconds(notice->attempts));
    result.answers << sent.reply;
    QString error;
    if (!Write(folder_, *notice, &error))
      DebugLog(QStringLiteral("Outbox notice ") + id + QStringLiteral(" could not be updated: ") + error);
  }
  result.waiting = count();
  return result;
}
