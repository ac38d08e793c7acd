#pragma once
// One use of the defect editor, apart from its window: the four records of a defect
// (Defect, Origin, Workarnd, Correct) held in edit, and so locked for every other user,
// the texts the user sees and types for their fields, the customer and group lists,
// and the save, which writes the records, their history and the program's file
// information in one transaction: all of it or nothing.
//
// States: open (editable, or read-only when another user holds the defect) -> saved.
// A save that fails leaves the edit open with the user's texts, the old records stored
// and the locks taken again. A new defect is a reservation (defect_numbering.h) until
// its first save; discard() removes exactly that reservation and the attachment, group
// and customer rows given to it.

#include "data/defect_key.h"
#include "data/field_text.h"
#include "data/release_lists.h"
#include "defects/attachments.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

// What a save depends on beyond the records: the user and the preferences in force.
struct DefectEditInputs {
  std::function<bool(int)> hasRight;  // UserHasRights
  QString userId;
  bool logChanges = false;          // [Options] LogDefectChanges
  bool askUpdateProgram = false;    // "Ask Update Program"
  bool noAskUpdateProgram = false;  // "No Ask Update Program"
  AttachmentStore attachments;      // where a new defect's attachments go when it is given up
  NumberForm numbers = NumberForm::User;  // how typed decimals are written
};

// The inputs of this run: the signed-in user's rights and ID, the preferences.
DefectEditInputs DefectEditInputsOfRun();

// The key the user entered in the editor's header, as typed.
struct EnteredDefectKey {
  QString product;
  QString release;
  QString program;
  QString defect;
};

// What a save did.
struct DefectSaveResult {
  bool saved = false;           // false: a message stopped it and nothing was written
  bool keyTaken = false;        // stopped because another defect has the key entered
  QString transactionId;        // of the history records, empty without logging
  // The defect was saved under the opening key and must now move to this one (the
  // user changed the key); nothing when it stays.
  std::optional<DefectKey> moveTo;
};

class DefectEdit {
public:
  // An existing defect, found under `key`. When a lock is held elsewhere the edit is
  // read-only and lockMessage() holds the engine's message.
  DefectEdit(std::shared_ptr<db::Database> database, const DefectKey &key, DefectEditInputs inputs);
  // A new defect reserved under `reservation` (ReserveNewDefect), to be saved as `key`
  // (the working context with the reserved number); the new-defect defaults are set.
  DefectEdit(std::shared_ptr<db::Database> database, const DefectKey &key, const DefectKey &reservation,
             DefectEditInputs inputs);
  ~DefectEdit();  // lets go of the records (their locks) unsaved
  DefectEdit(const DefectEdit &) = delete;
  DefectEdit &operator=(const DefectEdit &) = delete;

  bool newDefect() const { return reservation_.has_value(); }
  bool readOnly() const { return readOnly_; }
  QString lockMessage() const { return lockMessage_; }
  const DefectKey &openingKey() const { return key_; }
  QString openingStatus() const { return openingStatus_; }
  bool saved() const { return saved_; }

  // Saving needs Modify for an existing defect, Create for a new one, and the records.
  bool saveAllowed() const;
  // A control of defect_fields.h, the key controls ("ProgName", "Defect", right 10) and
  // "MoveBtn" (right 10, existing defects), the customer and group lists' buttons
  // ("CustList" right 21, "GroupList" right 20) and "AttachBtn" (right 56, which also lets
  // files be dropped and captured): enabled when saving is allowed and the user holds its
  // right.
  bool controlEnabled(const QString &control) const;

  // The value lists of the defect's release, its product's releases and programs of
  // the release, the resources' names.
  const ReleaseLists &releaseLists() const { return lists_; }
  QStringList releases() const { return releases_; }
  QStringList programs() const { return programs_; }
  QStringList resources() const { return resources_; }

  // A field's text as shown: dates and times in the user's short formats, True/False.
  // Tables are those of DefectTables; fields their own names.
  QString text(const QString &table, const QString &field) const;
  // Changes a field's text. Refused (std::invalid_argument) for a field the record does
  // not have.
  void setText(const QString &table, const QString &field, const QString &text);
  // The same through a control of defect_fields.h.
  QString controlText(const QString &control) const;
  void setControlText(const QString &control, const QString &text);
  // Something on the Correction or Verification page or a fix date was changed.
  bool correctionChanged() const { return correctionChanged_; }

  // The automatic texts of a new defect: leaving the summary puts it into empty origin
  // notes; leaving the origin notes puts their first 80 characters, each one outside
  // the printable ASCII range as a blank, into a blank summary.
  void SummaryExit();
  void OriginNotesExit();

  // The defect has at least one attachment.
  bool hasAttachments() const;

  // The customers and groups of the defect, read again from the tables, and as they
  // were when the edit began.
  QStringList customers() const;
  QStringList groups() const;
  // Removes the defect's row of the customer or group at once.
  void removeCustomer(const QString &customer);
  void removeGroup(const QString &group);

  // The save steps: required fields (by the status now shown), the entered key, the
  // file-information question; then one transaction. Messages go through the
  // user-interface services. Texts that are no value of their field (ConversionError)
  // and engine errors pass to the caller with nothing written and the edit open.
  DefectSaveResult save(const EnteredDefectKey &entered);

  // Leaves a new defect unsaved: its reservation, as inserted, is deleted with the group
  // and customer rows given to it meanwhile, and the files attached to it with their
  // stored copies (and nothing else). Nothing to do for an
  // existing or saved defect.
  void discard();

private:
  struct Record {
    QString table;
    std::unique_ptr<db::Table> handle;
    bool exists = false;         // the record is stored (else it is inserted on save)
    QStringList fields;          // in field order
    QStringList opened;          // texts when the edit began (SaveFieldValues)
    QStringList shown;           // texts now
  };

  void Open(std::optional<DefectKey> reservation);
  void LockRecords();
  void ReadLists();
  void SetNewDefectDefaults();
  Record &RecordOf(const QString &table);
  const Record &RecordOf(const QString &table) const;
  int FieldIndex(const Record &record, const QString &field) const;
  QStringList ReadKeyedList(const QString &table, const QString &field) const;
  bool AskFileInformationUpdate(bool &updateProgram);
  void WriteRecords(const QString &transactionId);
  // Copies Correct's file information into the program's record; the engine's message
  // when another user holds that record.
  QString UpdateProgramFileInformation(const DefectKey &target);

  std::shared_ptr<db::Database> database_;
  DefectEditInputs inputs_;
  DefectKey key_;
  std::optional<DefectKey> reservation_;
  std::array<Record, 4> records_;
  bool readOnly_ = false;
  bool saved_ = false;
  QString lockMessage_;
  QString openingStatus_;
  bool correctionChanged_ = false;
  ReleaseLists lists_;
  QStringList releases_;
  QStringList programs_;
  QStringList resources_;
  QStringList openingCustomers_;
  QStringList openingGroups_;
};
