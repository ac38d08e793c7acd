/*
 * Gathers e-mail addresses from the resource and customer tables and a defect's customers from
 * CustDef, writes a defect's Detail report (built-in report 14) as a text file in a temporary
 * folder of its own, and mails it. MailDefectToCustomers and MailDefectReport each build an
 * OutgoingMail and hand it to SendWithDetailReport. That function makes a DefectReportFile,
 * attaches the report's path and sends the mail. The report object lives only for that call, and
 * its QTemporaryDir takes the folder and the report with it when the call returns.
 */
#include "mail/defect_mailing.h"

#include "app/startup.h"
#include "app/temp_files.h"
#include "base/call_trace.h"
#include "data/engine.h"
#include "data/statements.h"
#include "reports/listing_file.h"
#include "reports/listing_printer.h"
#include "reports/listing_reports.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Report 14, the Defect Detail.
constexpr int DefectDetailReport = 14;

// Only the file name is looked at, so a full stop in a folder name is left alone. The three
// characters after the name's first full stop are replaced and anything after them is kept:
// "dir.x/a.TMP" gives "dir.x/a.TXT", "a.TMP.bak" gives "a.TXT.bak", and "a.b" gives "a.TXT".
QString withExtension(const QString &fileName, const char *extension) {
  const QFileInfo file(fileName);
  const QString name = file.fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot < 0)
    return fileName;
  const QString changed = name.left(dot + 1) + QLatin1String(extension) + name.mid(dot + 4);
  // The directory is the part of the path before the name, with its separator, so the result keeps
  // the path's own form.
  const QString directory = fileName.left(fileName.size() - name.size());
  return directory + changed;
}

// A folder of the mailing's own, in the private directory where the program has one.
QString mailingFolderTemplate() {
  // QTemporaryDir replaces the trailing XXXXXX with random characters, so each mailing gets a new
  // folder. The system temporary directory is used when there is no private directory.
  const QString base = PrivateDirectory().isEmpty() ? QDir::tempPath() : PrivateDirectory();
  return QDir(base).filePath(QStringLiteral("faultbook-mail-XXXXXX"));
}

}  // namespace

// Reads the resource table, then the customer table, each in the order the table gives. Only rows
// whose trimmed EMailAddr is not blank are kept. Each entry holds the trimmed address and the name
// from ResourceName or Customer, and it is marked as a customer only for the second table.
QList<AddressBookEntry> AddressBookEntries(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("mail", "AddressBookEntries");
  QList<AddressBookEntry> entries;
  for (const auto &[table, key, customer] : {std::tuple{"resource.db", "ResourceName", false},
                                             std::tuple{"customer.db", "Customer", true}}) {
    db::Table rows(database, QString::fromLatin1(table));
    rows.setReadOnly(true);
    rows.open();
    for (; !rows.eof(); rows.next()) {
      const QString address = rows.asString(QStringLiteral("EMailAddr")).trimmed();
      if (!address.isEmpty())
        entries.append({rows.asString(QString::fromLatin1(key)), address, customer});
    }
  }
  return entries;
}

// Looks the resource up by its key. The address comes back untrimmed and may be blank when the row
// has none.
QString GetResourceEMail(const std::shared_ptr<db::Database> &database, const QString &resource) {
  TRACE_ROUTINE("mail", "GetResourceEMail");
  db::Table resources(database, QStringLiteral("resource.db"));
  resources.setReadOnly(true);
  resources.open();
  return resources.findKey({resource}) ? resources.asString(QStringLiteral("EMailAddr")) : QString();
}

// Customers with no row are skipped without notice. An address is tested trimmed but appended as
// stored. Nothing already in `addresses` is removed, and duplicates are not merged.
void GetCustomerEMail(const std::shared_ptr<db::Database> &database, const QStringList &customers,
                      QStringList &addresses) {
  TRACE_ROUTINE("mail", "GetCustomerEMail");
  db::Table table(database, QStringLiteral("customer.db"));
  table.setReadOnly(true);
  table.open();
  for (const QString &customer : customers) {
    if (!table.findKey({customer}))
      continue;
    const QString address = table.asString(QStringLiteral("EMailAddr"));
    if (!address.trimmed().isEmpty())
      addresses << address;
  }
}

QStringList GetDefectCustomers(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("mail", "GetDefectCustomers");
  // Each text key goes through FixQuote before it is put between quotes; the defect number goes in
  // as a plain number.
  db::Query query(database, QStringLiteral("Select Customer from CustDef where Product = '") + FixQuote(key.product) +
                                QStringLiteral("' and Release = '") + FixQuote(key.release) +
                                QStringLiteral("' and Program = '") + FixQuote(key.program) +
                                QStringLiteral("' and Defect = ") + QString::number(key.defect));
  query.open();
  QStringList customers;
  for (; !query.eof(); query.next())
    customers << query.asString(QStringLiteral("Customer"));
  return customers;
}

QString ConvertTMPtoTXT(const QString &fileName) {
  return withExtension(fileName, "TXT");
}

QString ConvertTMPtoRTF(const QString &fileName) {
  return withExtension(fileName, "RTF");
}

// On failure path_ stays empty and error_ holds the reason. This happens when the folder cannot be
// made, when no temporary name can be had, or when WriteListing fails, since WriteListing is given
// error_ for its reason.
DefectReportFile::DefectReportFile(const std::shared_ptr<db::Database> &database, const QString &product,
                                   const QString &release, const QList<std::pair<QString, qint64>> &defects)
    : folder_(mailingFolderTemplate()) {
  TRACE_ROUTINE("mail", "DefectReportFile");
  if (!folder_.isValid()) {
    error_ = QStringLiteral("No folder for the mailing's report could be made: %1.").arg(folder_.errorString());
    return;
  }
  try {
    const QString temporary = GetLKSTempFileName(folder_.path());
    // The report goes under the temporary name with its extension changed to TXT, for example
    // "LKS1A2.TMP" becomes "LKS1A2.TXT" inside the mailing's folder.
    const QString text = ConvertTMPtoTXT(temporary);
    ReportRun run;
    run.database = database;
    run.product = product;
    run.release = release;
    run.defects = defects;
    const BuiltInReport &report = *FindBuiltInReport(DefectDetailReport);
    TListingPrinter printer;
    // path_ is set only when WriteListing reports success, so an empty path() always comes with a
    // reason.
    if (WriteListing(printer, ListingFormat::Text, text, [&](TListingPrinter &p) { RunListingReport(report, run, p); },
                     &error_))
      path_ = text;
  } catch (const TempFileError &failure) {
    error_ = failure.text();
  }
}

namespace {

// The defect's Detail report attached to the mail; not sent, with the reason, when the
// report could not be written.
MailResult SendWithDetailReport(const MailServer &server, const std::shared_ptr<db::Database> &database,
                                const DefectKey &key, OutgoingMail mail) {
  // The report exists only until this function returns, so SendMailMessage must have finished with
  // the attachment by then; the folder is deleted afterwards.
  const DefectReportFile report(database, key.product, key.release, {{key.program, key.defect}});
  if (report.path().isEmpty()) {
    MailResult result;
    result.reply = report.error();
    return result;
  }
  // The report is the only attachment; any attachments already in the mail are replaced.
  mail.attachments = {report.path()};
  return SendMailMessage(server, mail);
}

}  // namespace

MailResult MailDefectToCustomers(const MailServer &server, const std::shared_ptr<db::Database> &database,
                                 const DefectKey &key) {
  TRACE_ROUTINE("mail", "MailDefectToCustomers");
  QStringList addresses;
  // Customers found in CustDef but missing from the customer table, or without an address, are
  // dropped here.
  GetCustomerEMail(database, GetDefectCustomers(database, key), addresses);
  // A mail to nobody cannot be sent: say so instead of sending it.
  if (addresses.isEmpty()) {
    MailResult result;
    result.reply = QStringLiteral("No customer who reported defect #%1 has an e-mail address, so nothing was sent.")
                       .arg(key.defect);
    return result;
  }
  const QString number = QString::number(key.defect);
  OutgoingMail mail;
  mail.subject = QStringLiteral("Faultbook Defect Detail Report for Defect #") + number;
  mail.body = QStringLiteral("The attached document contains the current detail report for defect #") + number +
              QStringLiteral(", an issue which you have reported.");
  // The customers go only in Bcc and To stays empty, so no customer sees another's address.
  mail.bcc = addresses;
  return SendWithDetailReport(server, database, key, mail);
}

// The subject and To list are used as given. The body stays empty, and an empty To list is not
// checked here.
MailResult MailDefectReport(const MailServer &server, const std::shared_ptr<db::Database> &database,
                            const DefectKey &key, const QStringList &to, const QString &subject) {
  TRACE_ROUTINE("mail", "MailDefectReport");
  OutgoingMail mail;
  mail.subject = subject;
  mail.to = to;
  return SendWithDetailReport(server, database, key, mail);
}
