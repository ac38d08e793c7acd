// The background sender empties the outbox once the server takes the notices, and says
// how many wait.

#include "app/settings.h"
#include "mail/gui/outbox_sender.h"
#include "mail/mail_session.h"
#include "mail/outbox.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/smtp_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Processes events in slices of at most 20 ms until done() holds or 20 seconds pass; it does not
// fail by itself, the checks after it do.
void WaitUntil(const std::function<bool()> &done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(OutboxSender, SendsQueuedNoticesInTheBackgroundAndTellsHowManyWait) {
  QTemporaryDir folder;
  PrivateSettingsStores stores(folder.path());
  WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
  WriteSetting(reg::SMTPPort, 1);  // nothing listens there yet
  WriteSetting(reg::SMTPSecurity, 0);
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
  // Mail is switched on so the sender works, and switched off at the end so later tests do not
  // inherit it.
  SetMAPIEnabled(true);
  OutgoingMail notice;
  notice.to = {"lead@example.org"};
  for (const char *subject : {"first", "second"}) {
    notice.subject = QString::fromLatin1(subject);
    // put returns a non-empty string when the notice was queued.
    ASSERT_FALSE(Outbox().put(notice).isEmpty());
  }
  QList<int> told;
  {
    OutboxSender sender;
    QObject::connect(&sender, &OutboxSender::waitingChanged, [&](int count) { told << count; });
    // The first round, started without a call, fails on port 1 and reports the two waiting notices
    // once.
    WaitUntil([&] { return !told.isEmpty() && !sender.sending(); });
    EXPECT_EQ(told, QList<int>{2});

    SmtpRecorder recorder;
    WriteSetting(reg::SMTPPort, recorder.port());
    notice.subject = "third";
    ASSERT_FALSE(Outbox().put(notice).isEmpty());
    sender.sendNow();
    sender.sendNow(true);  // while the first round runs: every notice, after it
    // The last report must be 0 and no round may be running, so both requested rounds have ended.
    WaitUntil([&] { return told.last() == 0 && !sender.sending(); });
    EXPECT_EQ(told.last(), 0);
    // All three go out, the two that failed earlier among them.
    EXPECT_EQ(recorder.received().size(), 3);
  }
  SetMAPIEnabled(false);
  // Checked after the sender is destroyed: nothing is left in the outbox.
  EXPECT_EQ(Outbox().count(), 0);
}

}  // namespace
