#pragma once
// Change notices: whether a saved defect's change is told, to whom, and in what words.
// The rule of the defect's program and status decides first; when it names nobody, the
// release's rule for the status may stand in ("Revert to release recipients"). A rule
// names addresses or names (resolved through the resources, then the customers) and
// which of the people on the defect hear of it; the customers who reported the defect
// go as blind copies. The notice is the fixed layout, or a template with field tags,
// with the list of the save's field changes after it when asked for.

#include "data/defect_key.h"
#include "mail/outgoing_mail.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
}
class DefectEdit;

// The switches of the preferences that steer notices.
struct NotifySwitches {
  bool mailEnabled = false;     // "Enable E-Mail Notification Services"
  bool notify = true;           // "Enable global notifications"
  bool revert = true;           // "Revert to release recipients"
  bool onNew = true;            // "Notify on new defect"
  bool onStatusChange = true;   // "Notify on defect status change"
  bool onSave = true;           // "Notify on defect save"
  bool listChanges = false;     // "List field changes in notification."
  bool useTemplate = false;     // "Use notification template:"
  QString templateFile;
};
// The switches of this run: the loaded preferences and whether mail is on.
NotifySwitches NotifySwitchesOfRun();

// What a save hands over for its notice; the rest is read from the stored records.
struct SavedDefect {
  DefectKey key;             // as saved, after a move
  DefectKey original;        // as the editor opened it
  QString status;            // as saved: the rules of this status decide
  QString originalStatus;    // the status when the editor opened it
  bool isNew = false;
  QString transactionId;     // of the save's history records; empty without logging
};

// What the save of `edit` hands over, the defect saved as `savedAs` (after a move).
SavedDefect SavedDefectOf(const DefectEdit &edit, const DefectKey &savedAs, const QString &transactionId);

// A save of a defect in this status may notify at all: the program's rule is in force,
// or the release's is and "Revert to release recipients" is on; and notices are on.
bool NotifyActive(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                  const QString &status, const QString &program, const NotifySwitches &switches);

// The change a save tells ("New defect entry.", "Defect status changed.", "Defect
// saved."), or none: mail off, no rule in force, or the editor's box cleared.
std::optional<QString> NoticeChangeText(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                        const NotifySwitches &switches, bool notifyBox);

struct NoticeRecipients {
  QStringList to;
  QStringList bcc;
  bool empty() const { return to.isEmpty() && bcc.isEmpty(); }
};
// Whom the notice of the defect in this status reaches: the program rule's people, else
// (when it names nobody and reverting is on) the release rule's. Nobody when the program
// rule is not in force, or mail is off. A rule names someone with a recipient line, a
// person ticked or a customer's address; a name that is no resource or customer with an
// address is left out (and logged), and the others still receive the notice.
NoticeRecipients NotifyRecipients(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                                  const QString &status, const NotifySwitches &switches);

// The body made from a template file: each line with its field tags (any letter case)
// replaced, ended by "\r\n".
QString CreateNotificationMessage(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                  const QString &changeText, const QString &templateFile, const QString &userId);

// The notice of the save: subject, body (template or fixed layout, and the change list)
// and recipients; none when nothing is to be sent.
std::optional<OutgoingMail> NoticeOfSave(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                         const NotifySwitches &switches, bool notifyBox, const QString &userId);

// A save's notice still to be composed: what the save hands over, where, and the
// switches and user of that moment. The sender composes it from the stored records.
struct NoticeJob {
  QString dataDirectory;
  SavedDefect saved;
  NotifySwitches switches;
  QString userId;
};
