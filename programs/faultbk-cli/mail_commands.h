#pragma once
// Mail from a script: a test mail through the station's server, and a defect's Detail
// report mailed to addresses given or to the customers who reported it. And a message
// left for running users, from the tool's user. A send that failed is refused with the
// server's answer.

#include "data/defect_key.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
}

QStringList MailTestCommand(const QString &address);
QStringList MailCustomersCommand(const std::shared_ptr<db::Database> &database, const DefectKey &key);
QStringList MailDefectCommand(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                              const QStringList &to, const QString &subject);
void MessageCommand(const std::shared_ptr<db::Database> &database, const QStringList &to, const QString &text);
// The outbox of change notices: "list" (id, queued, failed tries, subject, last answer),
// "send" (every waiting notice, now) or "discard ID".
QStringList OutboxCommand(const QStringList &words);
