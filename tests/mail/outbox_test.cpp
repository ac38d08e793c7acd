// The outbox: notices wait while the server cannot take them, are tried again after a
// growing pause, and each is delivered once the server takes it.

#include "mail/outbox.h"

#include "tests/support/smtp_recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

OutgoingMail Notice(const QString &subject) {
  OutgoingMail mail;
  mail.subject = subject;
  mail.body = "body of " + subject;
  mail.to = {"lead@example.org"};
  mail.bcc = {"acme@example.org"};
  return mail;
}

MailServer Server(int port) {
  MailServer server;
  server.host = "127.0.0.1";
  server.port = port;
  server.security = MailSecurity::None;
  server.fromAddress = "tracker@example.org";
  server.timeoutSeconds = 5;
  return server;
}

TEST(RetryDelaySeconds, AMinuteDoublingToAnHour) {
  const std::pair<int, qint64> cases[] = {{1, 60}, {2, 120}, {3, 240}, {6, 1920}, {7, 3600}, {40, 3600}};
  for (const auto &[attempts, seconds] : cases)
    EXPECT_EQ(RetryDelaySeconds(attempts), seconds) << attempts;
}

TEST(Outbox, NoticesWaitForTheServerAndAreEachDeliveredOnce) {
  QTemporaryDir home;
  Outbox outbox(home.filePath("outbox"));
  for (const char *subject : {"first", "second", "third"})
    ASSERT_FALSE(outbox.put(Notice(subject)).isEmpty());
  // The user's alone: nobody else may read what the notices say.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(home.filePath("outbox")).permissions() & others, 0);
  EXPECT_EQ(QFileInfo(QDir(home.filePath("outbox")).entryInfoList(QDir::Files).value(0)).permissions() & others, 0);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const OutboxSendResult down = outbox.send(Server(1), false, now);  // nothing listens there
  EXPECT_EQ(down.sent, 0);
  EXPECT_EQ(down.waiting, 3);
  ASSERT_EQ(down.answers.size(), 3);
  const QList<OutboxNotice> waiting = outbox.notices();
  ASSERT_EQ(waiting.size(), 3);
  EXPECT_EQ(waiting[0].mail.subject, "first");
  EXPECT_EQ(waiting[2].mail.bcc, QStringList{"acme@example.org"});
  EXPECT_EQ(waiting[0].attempts, 1);
  EXPECT_FALSE(waiting[0].lastAnswer.isEmpty());
  EXPECT_EQ(waiting[0].nextTry, now.addSecs(60));

  SmtpRecorder recorder;
  // Not yet their time: nothing is tried.
  EXPECT_EQ(outbox.send(Server(recorder.port()), false, now.addSecs(30)).sent, 0);
  EXPECT_EQ(recorder.received().size(), 0);
  const OutboxSendResult up = outbox.send(Server(recorder.port()), false, now.addSecs(61));
  EXPECT_EQ(up.sent, 3);
  EXPECT_EQ(up.waiting, 0);
  ASSERT_EQ(recorder.received().size(), 3);
  EXPECT_EQ(recorder.received()[0].recipients, (QStringList{"lead@example.org", "acme@example.org"}));
  EXPECT_TRUE(recorder.received()[1].text().startsWith("body of second"));
  EXPECT_EQ(outbox.count(), 0);
  EXPECT_EQ(outbox.send(Server(recorder.port()), true).sent, 0);
  EXPECT_EQ(recorder.received().size(), 3);
}

TEST(Outbox, ADiscardedNoticeIsNeverSent) {
  QTemporaryDir home;
  Outbox outbox(home.filePath("outbox"));
  const QString kept = outbox.put(Notice("kept"));
  const QString dropped = outbox.put(Notice("dropped"));
  EXPECT_TRUE(outbox.discard(dropped));
  EXPECT_FALSE(outbox.discard(dropped));
  EXPECT_FALSE(outbox.discard("../" + kept));
  SmtpRecorder recorder;
  EXPECT_EQ(outbox.send(Server(recorder.port())).sent, 1);
  ASSERT_EQ(recorder.received().size(), 1);
  EXPECT_EQ(recorder.received()[0].header("Subject"), "kept");
}

}  // namespace
