#include "structure/defect_cascade.h"

#include "app/base/call_trace.h"
#include "app/base/ui_services.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/attachments.h"
#include "defects/defect_numbering.h"
#include "structure/defect_groups.h"
#include "structure/key_conditions.h"

#include <QFileInfo>

#include <functional>
#include <optional>
#include <vector>

namespace {

const QStringList KeyFields{QStringLiteral("Product"), QStringLiteral("Release"), QStringLiteral("Program"),
                            QStringLiteral("Defect")};
// The defect's own records, one each at most.
const QStringList DefectRecordTables{QStringLiteral("Defect"), QStringLiteral("Origin"), QStringLiteral("Workarnd"),
                                     QStringLiteral("Correct")};
// The rows that follow a moved defect.
const QStringList MovedRowTables{QStringLiteral("Attach"), QStringLiteral("Groups"), QStringLiteral("CustDef"),
                                 QStringLiteral("DefChgs"), QStringLiteral("CallHdr")};


// The existing ones of a defect's four records, each held in edit on a handle of its
// own, and so locked for every other station and data set until it is deleted, re-keyed
// and committed, or let go with the handle.
class HeldRecords {
public:
  HeldRecords(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
    TRACE_ROUTINE("bugsubs", "HeldRecords.Create");
    for (const QString &table : DefectRecordTables) {
      auto record = std::make_unique<db::Table>(database, table);
      record->open();
      if (!record->findKey(KeyValues(key)))
        continue;
      record->edit();
      held_.push_back(std::move(record));
    }
  }

  void deleteAll() {
    TRACE_ROUTINE("bugsubs", "HeldRecords.deleteAll");
    for (const auto &record : held_)
      record->deleteRecord();
  }

  void rekey(const DefectKey &to) {
    TRACE_ROUTINE("bugsubs", "HeldRecords.rekey");
    const QVariantList values = KeyValues(to);
    for (const auto &record : held_) {
      for (int i = 0; i < KeyFields.size(); ++i)
        record->setValue(KeyFields[i], values[i]);
      record->post();
    }
  }

private:
  std::vector<std::unique_ptr<db::Table>> held_;
};

// Deletes a held defect with its rows, inside the caller's transaction; the stored
// files its attachments named are returned for removal after the commit.
QStringList DeleteHeldDefect(const std::shared_ptr<db::Database> &database, HeldRecords &records,
                             const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteHeldDefect");
  records.deleteAll();
  QStringList storageFiles = DeleteAttachments(database, key);
  DeleteGroupDtl(database, key);
  DeleteCustDefects(database, key);
  DeleteHistory(database, key);
  return storageFiles;
}

void MoveDetailRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                              const DefectKey &from, const DefectKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveDetailRelatedRecords");
  database->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Product = '") + FixQuote(to.product) +
                    QStringLiteral("', Release = '") + FixQuote(to.release) + QStringLiteral("', Program = '") +
                    FixQuote(to.program) + QStringLiteral("', Defect = ") + QString::number(to.defect) +
                    DefectCondition(from));
}

}  // namespace

void DeleteDetailRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteDetailRelatedRecords");
  database->execute(QStringLiteral("DELETE From ") + table + DefectCondition(key));
}

void DeleteGroupDtl(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteGroupDtl");
  DeleteDetailRelatedRecords(database, QStringLiteral("groups"), key);
}

void DeleteCustDefects(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteCustDefects");
  DeleteDetailRelatedRecords(database, QStringLiteral("custdef"), key);
}

void DeleteHistory(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteHistory");
  DeleteDetailRelatedRecords(database, QStringLiteral("defchgs"), key);
}

// Runs a cascade whole or not at all: `change` takes its locks, writes in one
// transaction that it commits, and returns the stored files it let go, which are
// removed after that. An engine error has undone everything and shows its message.
bool RunWhole(const std::shared_ptr<db::Database> &database, const std::function<QStringList()> &change) {
  TRACE_ROUTINE("bugsubs", "RunWhole");
  QStringList storageFiles;
  try {
    storageFiles = change();
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
  RemoveUnusedStorageFiles(database, Prefs().attachmentLocation, storageFiles);
  return true;
}

bool DeleteDetail(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteDetail");
  return RunWhole(database, [&] {
    HeldRecords records(database, key);
    db::Database::Transaction transaction(*database);
    const QStringList storageFiles = DeleteHeldDefect(database, records, key);
    transaction.commit();
    return storageFiles;
  });
}

bool MoveDefect(const std::shared_ptr<db::Database> &database, const DefectKey &from, const DefectKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveDefect");
  // Onto its own key the overwrite question would offer to delete the defect itself.
  if (from == to)
    return true;
  if (!ProgramExists(database, to.product, to.release, to.program)) {
    Ui().inform(QStringLiteral("Product \"") + to.product + QStringLiteral("\", Release \"") + to.release +
                QStringLiteral("\", Program \"") + to.program +
                QStringLiteral("\" does not exist.  Defects cannot be moved until a Program entry exists."));
    return false;
  }
  const bool overwrite = DefectExists(database, to);
  if (overwrite &&
      Ui().ask(QStringLiteral("Defect #") + QString::number(to.defect) + QStringLiteral(" already exists for Product \"") +
                   to.product + QStringLiteral("\", Release \"") + to.release + QStringLiteral("\", Program \"") +
                   to.program + QStringLiteral("\".  Do you want to overwrite it?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return false;

  return RunWhole(database, [&] {
    HeldRecords source(database, from);
    std::optional<HeldRecords> target;
    if (overwrite)
      target.emplace(database, to);
    db::Database::Transaction transaction(*database);
    QStringList storageFiles;
    if (target)
      storageFiles = DeleteHeldDefect(database, *target, to);
    source.rekey(to);
    for (const QString &table : MovedRowTables)
      MoveDetailRelatedRecords(database, table, from, to);
    AddMissingGroupHeaders(database, to);
    transaction.commit();
    return storageFiles;
  });
}
