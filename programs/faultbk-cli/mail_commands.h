#pragma once
// Mail from a script: a test mail through the station's server, and a defect's Detail
// report mailed to the customers who reported it. A send that failed is refused with the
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
