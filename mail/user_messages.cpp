/*
 * Stores and hands out messages between users through the Messages table, keyed by user, date and
 * time sent. PendingMessages and GetNextMessage find the user's earliest row through
 * SeekFirstMessage, and GetNextMessage reads and deletes that row inside one transaction.
 * SendNewMessage posts one row per recipient in a transaction of its own. GetActiveUserList reads
 * the UserLock table and keeps the users whose record is locked.
 */
#include "mail/user_messages.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"

#include <algorithm>

namespace {

const QString UserIdField = QStringLiteral("User ID");
const QString DateSentField = QStringLiteral("Date Sent");
const QString TimeSentField = QStringLiteral("Time Sent");

// Stands on the user's earliest row when there is one. Keys compare as stored, so the
// rows of "Bob" and "bobby" never stand between "bob" and its own.
bool SeekFirstMessage(db::Table &messages, const QString &userId) {
  const QString user = userId.trimmed();
  messages.findNearest({user, QVariant(), QVariant()});
  // findNearest may land on another user's row or past the end, so the ID must be compared again.
  return !messages.eof() && messages.asString(UserIdField).trimmed() == user;
}

}  // namespace

bool PendingMessages(db::Table &messages, const QString &userId) {
  TRACE_ROUTINE("bugsubs", "PendingMessages");
  // Another station's commit in progress: the next poll looks again, rather than wait.
  const db::Database::NoWaitReads noWait(*messages.database());
  try {
    return SeekFirstMessage(messages, userId);
  } catch (const db::EngineError &error) {
    // Only a busy database is answered with no; any other engine error reaches the caller.
    if (error.code() != db::ErrBusy)
      throw;
    return false;
  }
}

std::optional<TUserMessage> GetNextMessage(db::Table &messages, const QString &userId) {
  TRACE_ROUTINE("bugsubs", "GetNextMessage");
  if (!SeekFirstMessage(messages, userId))
    return std::nullopt;
  db::Database::Transaction transaction(*messages.database());
  // Read again under the write lock: what was seen before may be gone.
  if (!SeekFirstMessage(messages, userId))
    return std::nullopt;
  TUserMessage message{MemoLines(messages.asString(QStringLiteral("Message"))).join(QLatin1Char('\n')),
                       messages.asDate(DateSentField), messages.asTime(TimeSentField),
                       messages.asString(QStringLiteral("Sender"))};
  messages.deleteRecord();
  transaction.commit();
  return message;
}

void SendNewMessage(db::Table &messages, const QString &sender, const QStringList &recipients,
                    const QStringList &lines, const QDateTime &sent) {
  TRACE_ROUTINE("bugsubs", "SendNewMessage");
  QStringList users;
  // Example: recipients {" ann", "ann", "", "bob"} give users {"ann", "bob"}.
  for (const QString &recipient : recipients)
    if (const QString user = recipient.trimmed(); !user.isEmpty() && !users.contains(user))
      users << user;
  db::Database::Transaction transaction(*messages.database());
  for (const QString &user : users) {
    for (QDateTime at = sent;; at = at.addMSecs(1)) {
      messages.insert();
      messages.setValue(UserIdField, user);
      messages.setValue(DateSentField, at.date());
      messages.setValue(TimeSentField, at.time());
      messages.setValue(QStringLiteral("Sender"), sender);
      messages.setValue(QStringLiteral("Message"), MemoText(lines));
      // A taken key makes the loop retry one millisecond later: a second message to ann at
      // 10:00:00.000 is stored at 10:00:00.001.
      if (messages.postUnlessKeyTaken())
        break;
    }
  }
  transaction.commit();
}

QStringList GetActiveUserList(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("TUserListForm", "GetActiveUserList");
  db::Query rows(database, QStringLiteral("SELECT UserID FROM UserLock"));
  rows.open();
  QStringList users;
  for (; !rows.eof(); rows.next()) {
    const QString user = rows.asString(QStringLiteral("UserID"));
    // Every UserLock row is read, but only users whose record is locked right now are listed.
    if (database->recordLocked(QStringLiteral("UserLock"), {user}))
      users << user;
  }
  std::sort(users.begin(), users.end(), [](const QString &a, const QString &b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    // Case-insensitive order with case-sensitive order as the tie-break: "Bob", then "bob", then
    // "carl".
    return order != 0 ? order < 0 : a < b;
  });
  return users;
}
