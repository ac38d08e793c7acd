#pragma once
// Messages between the users running the program. A message is one row of Messages per
// recipient, keyed by recipient, date and time sent; the recipient's running copy reads
// its rows earliest first and deletes each before showing it, so the table holds only
// what is still undelivered. Who is running is read from the user locks.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

struct TUserMessage {
  QString message;  // the text, its lines parted by "\n"
  QDate dateSent;
  QTime timeSent;
  QString sender;
};

// Whether a message waits for the user (the exact user ID, letter case too, blanks
// around it aside). Reads one row and takes no lock, so polling costs the others nothing;
// waits for no other station either: while one commits, the answer is no, for now.
bool PendingMessages(db::Table &messages, const QString &userId);

// The user's earliest message, its row deleted before it is returned; none when nothing
// waits. Read and delete are one transaction, so a message is handed out once.
std::optional<TUserMessage> GetNextMessage(db::Table &messages, const QString &userId);

// One row for each recipient (trimmed, each once, in the order given), all sent at
// `sent` (the program's clock), in one transaction. Where another message to the user
// has that very millisecond, the row takes the next free one: no message is lost.
void SendNewMessage(db::Table &messages, const QString &sender, const QStringList &recipients,
                    const QStringList &lines, const QDateTime &sent = QDateTime::currentDateTime());

// The users whose program is running (holding their user lock), in name order. Only
// asks about the locks, so a station starting meanwhile never fails to take its own.
QStringList GetActiveUserList(const std::shared_ptr<db::Database> &database);
