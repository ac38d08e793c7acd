#pragma once
// Mailing defects: the addresses of resources and of a defect's customers, and the
// Defect Detail report sent as a text attachment, to addresses given or to the
// customers who reported the defect (Bcc, so none sees another's address).

#include "data/defect_key.h"
#include "mail/smtp_transport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace db {
class Database;
}

// An address the compose window offers: a resource's or a customer's.
struct AddressBookEntry {
  QString name;
  QString address;
  bool customer = false;
};
// Every resource and customer with an address, resources first, each in name order.
QList<AddressBookEntry> AddressBookEntries(const std::shared_ptr<db::Database> &database);

// The resource's address; empty when there is no such resource.
QString GetResourceEMail(const std::shared_ptr<db::Database> &database, const QString &resource);
// Appends the address of each customer found with one that is not blank, untrimmed, in
// the order given.
void GetCustomerEMail(const std::shared_ptr<db::Database> &database, const QStringList &customers,
                      QStringList &addresses);
// The customers who reported the defect, in the order the table gives them.
QStringList GetDefectCustomers(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// "LKS1A2.TMP" -> "LKS1A2.TXT" (or .RTF): the three characters after the first full stop
// of the file name; a name without one is returned as it is.
QString ConvertTMPtoTXT(const QString &fileName);
QString ConvertTMPtoRTF(const QString &fileName);

// The Defect Detail report of some defects of one release, written as text into a
// folder of its own that only the user may read; the folder and the report go with the
// object, on every path.
class DefectReportFile {
public:
  DefectReportFile(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                   const QList<std::pair<QString, qint64>> &defects);
  // The report's path; empty when it could not be written, with the reason in error().
  QString path() const { return path_; }
  QString error() const { return error_; }

private:
  QTemporaryDir folder_;
  QString path_;
  QString error_;
};

// The subject of a mailed Detail report unless the sender gives another.
inline constexpr char DefectReportSubject[] = "Faultbook Defect Report";

// Sends the defect's Detail report to the customers who reported it, as Bcc. Not sent,
// with the reason, when none of them has an address.
MailResult MailDefectToCustomers(const MailServer &server, const std::shared_ptr<db::Database> &database,
                                 const DefectKey &key);

// Sends the defect's Detail report to the addresses given, with an empty body.
MailResult MailDefectReport(const MailServer &server, const std::shared_ptr<db::Database> &database,
                            const DefectKey &key, const QStringList &to, const QString &subject);
