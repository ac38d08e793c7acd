#include "structure/copy_cascade.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/release_lists.h"
#include "structure/defect_cascade.h"
#include "structure/defect_groups.h"
#include "structure/key_conditions.h"
#include "structure/release_setup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {



// The record copy rule: a new row of `target` with every value of the source's current
// row that is not null (auto-increment fields take fresh values), then `keys` over them.
void CopyRecord(const db::DataSet &source, db::Table &target, const QMap<QString, QVariant> &keys) {
  target.insert();
  try {
    for (const db::FieldDef &field : target.fieldDefs()) {
      if (field.type == db::FieldType::AutoInc || keys.contains(field.name) || !source.hasField(field.name) ||
          source.isNull(field.name))
        continue;
      target.setValue(field.name, source.value(field.name));
    }
    for (auto key = keys.begin(); key != keys.end(); ++key)
      target.setValue(key.key(), key.value());
    target.post();
  } catch (...) {
    target.cancel();
    throw;
  }
}

QMap<QString, QVariant> DefectKeyValues(const DefectKey &key) {
  return {{QStringLiteral("Product"), key.product},
          {QStringLiteral("Release"), key.release},
          {QStringLiteral("Program"), key.program},
          {QStringLiteral("Defect"), key.defect}};
}

// Replaces the rows of a per-program table (Program, Notify) at `to` with copies of
// those at `from`.
void ReplaceProgramRows(const std::shared_ptr<db::Database> &database, const QString &table, const ProgramKey &from,
                        const ProgramKey &to) {
  database->execute(QStringLiteral("DELETE From ") + table + ProgramCondition(to));
  db::Query rows(database,
                 QStringLiteral("Select * from ") + table + ProgramCondition(from));
  rows.open();
  db::Table copies(database, table);
  copies.open();
  for (; !rows.eof(); rows.next())
    CopyRecord(rows, copies,
               {{QStringLiteral("Product"), to.product},
                {QStringLiteral("Release"), to.release},
                {QStringLiteral("Program"), to.program}});
}

// The rows of a source defect, table by table.
class SourceRows {
public:
  virtual ~SourceRows() = default;
  virtual const DefectKey &key() const = 0;
  // Passes each row of `table` of the defect to `each`.
  virtual void forEach(const QString &table, const std::function<void(const db::DataSet &)> &each) = 0;
};

// A defect's rows read by a query of their own a table.
class QueriedRows final : public SourceRows {
public:
  QueriedRows(const std::shared_ptr<db::Database> &database, const DefectKey &key) : database_(database), key_(key) {}
  const DefectKey &key() const override { return key_; }
  void forEach(const QString &table, const std::function<void(const db::DataSet &)> &each) override {
    db::Query rows(database_, QStringLiteral("Select * from ") + table + DefectCondition(key_));
    rows.open();
    for (; !rows.eof(); rows.next())
      each(rows);
  }

private:
  std::shared_ptr<db::Database> database_;
  DefectKey key_;
};

// The rows of the defects of a program held whole, read once a table and passed on for
// the selected defect: one query a table for the program instead of one a defect.
class ProgramRows final : public SourceRows {
public:
  ProgramRows(const std::shared_ptr<db::Database> &database, const ProgramKey &program)
      : database_(database), key_{program.product, program.release, program.program, 0} {}
  void select(qint64 defect) { key_.defect = defect; }
  // Reads the tables now rather than when first asked for.
  void readAhead(const QStringList &tables) {
    for (const QString &table : tables)
      if (tables_.find(table) == tables_.end())
        tables_.emplace(table, read(table));
  }
  const DefectKey &key() const override { return key_; }
  void forEach(const QString &table, const std::function<void(const db::DataSet &)> &each) override {
    auto found = tables_.find(table);
    if (found == tables_.end())
      found = tables_.emplace(table, read(table)).first;
    TableRows &rows = *found->second;
    for (const int row : rows.byDefect.value(key_.defect)) {
      rows.query.moveTo(row);
      each(rows.query);
    }
  }

private:
  struct TableRows {
    explicit TableRows(const std::shared_ptr<db::Database> &database, const QString &sql) : query(database, sql) {}
    db::Query query;
    QHash<qint64, QList<int>> byDefect;  // the record numbers of each defect's rows
  };

  std::unique_ptr<TableRows> read(const QString &table) const {
    auto rows = std::make_unique<TableRows>(
        database_, QStringLiteral("Select * from ") + table +
                       ProgramCondition({key_.product, key_.release, key_.program}));
    rows->query.open();
    for (int row = 0; !rows->query.eof(); rows->query.next(), ++row)
      rows->byDefect[rows->query.asInteger(QStringLiteral("Defect"))] << row;
    return rows;
  }

  std::shared_ptr<db::Database> database_;
  DefectKey key_;
  std::map<QString, std::unique_ptr<TableRows>> tables_;
};

// The target tables a copy writes, each opened once for every defect it serves.
class TargetTables {
public:
  explicit TargetTables(const std::shared_ptr<db::Database> &database) : database_(database) {}
  db::Table &operator[](const QString &table) {
    auto found = tables_.find(table);
    if (found == tables_.end()) {
      found = tables_.emplace(table, std::make_unique<db::Table>(database_, table)).first;
      found->second->open();
    }
    return *found->second;
  }

private:
  std::shared_ptr<db::Database> database_;
  std::map<QString, std::unique_ptr<db::Table>> tables_;
};

// Copies every row of `table` of the source defect to the target defect.
template <typename EachCopied>
void CopyDefectRows(TargetTables &tables, const QString &table, SourceRows &source, EachCopied eachCopied) {
  source.forEach(table, [&](const db::DataSet &row) { eachCopied(row, tables[table]); });
}

// Whether the target may hold rows of `defect`; without a reading, it may.
bool MayHoldRows(const DefectNumbersInUse *target, qint64 defect) { return !target || target->has(defect); }

// The source program record copied into the target release, replacing one there, with
// the program's notification rules.
void CopyProgramRecord(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                       const ReleaseKey &target, const QString &program) {
  TRACE_ROUTINE("bugsubs", "CopyProgramRecord");
  if (!ProgramExists(database, source.product, source.release, program))
    throw db::EngineError(db::ErrGeneral, QStringLiteral("Unable to locate program \"") + program +
                                                     QStringLiteral("\"."));
  ReplaceProgram(database, {source.product, source.release, program}, {target.product, target.release, program});
}

// Copies the row of a one-row-per-defect table ("Defect", "Origin"...) of `source` to
// `target` by the record copy rule. Not renumbering, a row at `target` is replaced;
// renumbering, the copy takes the next free number of target's scope, reserved through
// ReserveDefectNumber. The number used; nullopt when the source row is not there.
std::optional<qint64> CopyDefect(const std::shared_ptr<db::Database> &database, const QString &table,
                                 SourceRows &source, TargetTables &tables, const DefectKey &target, bool renumber,
                                 const DefectNumbering &numbering) {
  TRACE_ROUTINE("bugsubs", "CopyDefect");
  std::optional<qint64> copied;
  source.forEach(table, [&](const db::DataSet &row) {
    db::Table &copies = tables[table];
    if (!renumber) {
      if (copies.findKey(KeyValues(target)))
        copies.deleteRecord();
      CopyRecord(row, copies, DefectKeyValues(target));
      copied = target.defect;
      return;
    }
    copied = ReserveDefectNumber(database, numbering, target.product, target.release, target.program,
                                 [&](qint64 number) {
                                   DefectKey numbered = target;
                                   numbered.defect = number;
                                   CopyRecord(row, copies, DefectKeyValues(numbered));
                                 });
  });
  return copied;
}

// The stored copies for the attachment rows a unit copies, made before its transaction
// opens: a large file copied inside it would hold every station's writes meanwhile.
// Each row takes the copy made for it by its defect and stored file, in reading order.
class PreparedCopies {
public:
  struct Copy {
    QString name;     // the name claimed in the store; empty when none could be
    bool made = false;
    QString refusal;  // why the stored file is not read (StoredFileRefused); empty when read
  };

  // Notes the attachment rows of the source's selected defect that name a stored copy
  // of ours; a file attached where it lies is the user's own, and stays shared.
  void plan(SourceRows &source) {
    source.forEach(QStringLiteral("Attach"), [&](const db::DataSet &row) {
      const QString fileName = row.asString(QStringLiteral("FileName"));
      const QString stored = row.asString(QStringLiteral("StorageFile"));
      if (!stored.isEmpty() && stored != fileName)
        planned_.append({source.key().defect, fileName, stored});
    });
  }
  bool pending() const { return !planned_.isEmpty(); }

  // Copies the planned files, with no transaction open.
  void make(const AttachmentStore &store) {
    for (const Planned &planned : std::exchange(planned_, {})) {
      Copy copy;
      try {
        copy.made = CopyStorageFile(planned.fileName, planned.stored, store, copy.name);
      } catch (const StoredFileRefused &refused) {
        copy.refusal = refused.text();
      }
      if (copy.made)
        made_ << copy.name;
      copies_[{planned.defect, planned.stored}].append(copy);
    }
  }

  // The copy made for the next row of `defect` naming `stored`; nullopt when none was
  // planned for it: a row another station added since they were read.
  std::optional<Copy> take(qint64 defect, const QString &stored) {
    QList<Copy> &copies = copies_[{defect, stored}];
    if (copies.isEmpty())
      return std::nullopt;
    const Copy copy = copies.takeFirst();
    if (copy.made)
      taken_ << copy.name;
    return copy;
  }
  // The copies rows took: theirs once the transaction commits.
  QStringList taken() const { return taken_; }
  // Once the rows are committed: the copies no row took go.
  void removeUntaken() {
    for (const QString &file : std::as_const(made_))
      if (!taken_.contains(file))
        QFile::remove(file);
  }
  // Once the rows are rolled back: every copy goes.
  void removeAll() {
    for (const QString &file : std::as_const(made_))
      QFile::remove(file);
  }

private:
  struct Planned {
    qint64 defect;
    QString fileName;
    QString stored;
  };
  QList<Planned> planned_;
  QMap<std::pair<qint64, QString>, QList<Copy>> copies_;
  QStringList made_;
  QStringList taken_;
};

// What one unit of a copy does with files, around its transaction.
struct CopiedFiles {
  PreparedCopies copies;  // made before the transaction, taken by the rows written
  QStringList released;   // stored files an overwritten defect named: removed after the commit
  QStringList warnings;   // shown once the transaction has ended
};

// The four row copiers: each replaces the target defect's rows of its table with copies
// of the source defect's; `targetHasRows` false, the caller knows there are none. An
// attachment copy gets a stored file of its own; when that cannot be made, the copy
// names the source's stored file and a warning says so. A stored file the store does
// not read (StoredFileRefused) stops the copy with an engine error. CopyGroups adds the target
// release's GroupHdr row for a group it lacks.
void CopyAttachments(const std::shared_ptr<db::Database> &database, SourceRows &source, TargetTables &tables,
                     const DefectKey &target, CopiedFiles &files, bool targetHasRows) {
  TRACE_ROUTINE("bugsubs", "CopyAttachments");
  if (targetHasRows)
    files.released << DeleteAttachments(database, target);
  CopyDefectRows(tables, QStringLiteral("Attach"), source, [&](const db::DataSet &row, db::Table &copies) {
    const QString fileName = row.asString(QStringLiteral("FileName"));
    const QString stored = row.asString(QStringLiteral("StorageFile"));
    QMap<QString, QVariant> keys = DefectKeyValues(target);
    // A file attached where it lies is the user's own, and stays shared.
    if (!stored.isEmpty() && stored != fileName) {
      const std::optional<PreparedCopies::Copy> copy = files.copies.take(source.key().defect, stored);
      if (!copy)
        throw db::EngineError(db::ErrGeneral,
                              QStringLiteral("The attachments of defect #%1 changed while it was copied, and the "
                                             "copy stopped there. Copy it again.")
                                  .arg(source.key().defect));
      // A row naming a file the store does not read is not copied, nor shared further:
      // the defect's copy ends here and its transaction takes back what it wrote.
      if (!copy->refusal.isEmpty())
        throw db::EngineError(db::ErrGeneral,
                              copy->refusal +
                                  QStringLiteral(" Defect #%1 was not copied, and the copy stopped there. Have the "
                                                 "storage file replaced by the attached document, or remove that "
                                                 "attachment from the defect, and copy again.")
                                      .arg(source.key().defect));
      if (copy->made)
        keys.insert(QStringLiteral("StorageFile"), copy->name);
      else
        files.warnings << QStringLiteral("The attachment storage file ") + DoubleQuoted(stored) +
                              QStringLiteral(" could not be copied to ") + DoubleQuoted(copy->name) +
                              QStringLiteral(".");
    }
    CopyRecord(row, copies, keys);
  });
}

void CopyCustDefects(const std::shared_ptr<db::Database> &database, SourceRows &source, TargetTables &tables,
                     const DefectKey &target, bool targetHasRows) {
  TRACE_ROUTINE("bugsubs", "CopyCustDefects");
  if (targetHasRows)
    DeleteCustDefects(database, target);
  CopyDefectRows(tables, QStringLiteral("CustDef"), source,
                 [&](const db::DataSet &row, db::Table &copies) { CopyRecord(row, copies, DefectKeyValues(target)); });
}

void CopyGroups(const std::shared_ptr<db::Database> &database, SourceRows &source, TargetTables &tables,
                const DefectKey &target, bool targetHasRows) {
  TRACE_ROUTINE("bugsubs", "CopyGroups");
  if (targetHasRows)
    DeleteGroupDtl(database, target);
  db::Table &headers = tables[QStringLiteral("GroupHdr")];
  CopyDefectRows(tables, QStringLiteral("Groups"), source, [&](const db::DataSet &row, db::Table &copies) {
    CopyRecord(row, copies, DefectKeyValues(target));
    EnsureGroupHeader(headers, target.product, target.release, row.asString(QStringLiteral("GroupName")));
  });
}

void CopyHistory(const std::shared_ptr<db::Database> &database, SourceRows &source, TargetTables &tables,
                 const DefectKey &target, bool targetHasRows) {
  TRACE_ROUTINE("bugsubs", "CopyHistory");
  if (targetHasRows)
    DeleteHistory(database, target);
  CopyDefectRows(tables, QStringLiteral("DefChgs"), source,
                 [&](const db::DataSet &row, db::Table &copies) { CopyRecord(row, copies, DefectKeyValues(target)); });
}

// One defect family copied, inside the caller's transaction and under its locks. The
// new number; nullopt (and a warning) when the source defect is gone. `known`, when
// given, lists the numbers in use in the target program and learns the copy's.
std::optional<qint64> CopyFamily(const std::shared_ptr<db::Database> &database, SourceRows &source,
                                 TargetTables &tables, const ReleaseKey &target, const QString &program,
                                 const DefectCopyRules &rules, CopiedFiles &files, DefectNumbersInUse *known = nullptr) {
  TRACE_ROUTINE("bugsubs", "CopyFamily");
  DefectKey copy{target.product, target.release, program, source.key().defect};
  bool exists = false;
  source.forEach(QStringLiteral("Defect"), [&exists](const db::DataSet &) { exists = true; });
  if (!exists) {
    files.warnings << QStringLiteral("The source defect #") + QString::number(copy.defect) +
                          QStringLiteral(" could not be located and was not copied.");
    return std::nullopt;
  }
  // Replaced whole, so that no record of the old defect stays beside the copy.
  if (!rules.renumber && MayHoldRows(known, copy.defect))
    files.released << DeleteDefectRows(database, copy);
  copy.defect = *CopyDefect(database, QStringLiteral("Defect"), source, tables, copy, rules.renumber, rules.numbering);
  // Not renumbering, the old defect's rows went above.
  const bool targetHasRows = rules.renumber && MayHoldRows(known, copy.defect);
  if (known)
    known->add(copy.defect);
  for (const QString &table : DefectRecordTables().mid(1))
    CopyDefect(database, table, source, tables, copy, false, rules.numbering);
  CopyAttachments(database, source, tables, copy, files, targetHasRows);
  CopyCustDefects(database, source, tables, copy, targetHasRows);
  CopyGroups(database, source, tables, copy, targetHasRows);
  CopyHistory(database, source, tables, copy, targetHasRows);
  return copy.defect;
}

// Runs one unit of a copy in a transaction of its own, the stored copies `plan` asks
// for made before it opens. An engine error rolls it back, removes those copies and
// passes on; after a commit the files let go are removed. The warnings are shown either way.
template <typename Plan, typename Write>
auto RunUnit(const std::shared_ptr<db::Database> &database, const AttachmentStore &store, Plan plan, Write write) {
  CopiedFiles files;
  auto showWarnings = [&files] {
    for (const QString &warning : files.warnings)
      Ui().warn(warning);
  };
  plan(files.copies);
  files.copies.make(store);
  try {
    db::Database::Transaction transaction(*database);
    auto result = write(files);
    transaction.commit();
    files.copies.removeUntaken();
    RemoveUnusedStorageFiles(database, store.directory, files.released);
    showWarnings();
    return result;
  } catch (...) {
    files.copies.removeAll();
    showWarnings();
    throw;
  }
}

// Copies of many defects, each whole, written in transactions of about BatchMs each,
// and between them a pause as long (Database::letWaitingIn) for every waiting station to
// take the database and write in turn.
class CopyBatches {
public:
  static constexpr qint64 BatchMs = 50;

  CopyBatches(const std::shared_ptr<db::Database> &database, const AttachmentStore &store)
      : database_(database), store_(store) {}
  ~CopyBatches() {
    // Left by an error: what the batch wrote is not committed, so its files go.
    if (transaction_)
      RemoveCreated();
  }
  CopyBatches(const CopyBatches &) = delete;
  CopyBatches &operator=(const CopyBatches &) = delete;

  // One unit (a defect family, or a run of them) in a savepoint of the batch, the stored
  // copies `plan` asks for made first with the batch committed. An engine error undoes
  // that unit, commits the units before it and passes on.
  template <typename Plan, typename Write>
  void copy(Plan plan, Write write) {
    CopiedFiles files;
    plan(files.copies);
    if (files.copies.pending())
      pause();
    files.copies.make(store_);
    if (!transaction_) {
      transaction_.emplace(*database_);
      started_.start();
    }
    try {
      db::Database::Transaction unit(*database_);
      write(files);
      unit.commit();
    } catch (const db::EngineError &) {
      files.copies.removeAll();
      warnings_ << files.warnings;
      finish();
      throw;
    }
    files.copies.removeUntaken();
    created_ << files.copies.taken();
    released_ << files.released;
    warnings_ << files.warnings;
    if (started_.elapsed() >= BatchMs)
      pause();
  }

  // Commits what the batch holds and lets waiting stations in: files are never copied,
  // nor long reads made, while the batch's transaction is open.
  void pause() {
    if (!transaction_)
      return;
    finish();
    database_->letWaitingIn();
  }

  // Commits what the batch holds, removes the files it let go and shows its warnings.
  void finish() {
    if (transaction_) {
      try {
        transaction_->commit();
      } catch (...) {
        RemoveCreated();
        transaction_.reset();
        throw;
      }
      transaction_.reset();
      RemoveUnusedStorageFiles(database_, store_.directory, released_);
    }
    created_.clear();
    released_.clear();
    for (const QString &warning : std::exchange(warnings_, {}))
      Ui().warn(warning);
  }

private:
  void RemoveCreated() {
    for (const QString &created : created_)
      QFile::remove(created);
    created_.clear();
  }

  std::shared_ptr<db::Database> database_;
  AttachmentStore store_;
  std::optional<db::Database::Transaction> transaction_;
  QElapsedTimer started_;
  QStringList created_;
  QStringList released_;
  QStringList warnings_;
};

// A run of defect families of the source program copied under the same numbers: the
// target's defects of those numbers deleted whole (their calls stay) and the copies
// made by one statement a table for the whole run, then row by row the attachments
// (each with a stored file of its own) and the groups (with the target release's group
// headers), which only some defects have.
void CopyFamilyRun(const std::shared_ptr<db::Database> &database, ProgramRows &source, TargetTables &tables,
                   const ReleaseKey &target, const QString &program, const QList<qint64> &numbers,
                   const DefectNumbersInUse &known, CopiedFiles &files) {
  TRACE_ROUTINE("bugsubs", "CopyFamilyRun");
  const ProgramKey to{target.product, target.release, program};
  QList<qint64> replaced;
  for (const qint64 number : numbers)
    if (known.has(number))
      replaced << number;
  if (!replaced.isEmpty())
    files.released << DeleteDefectsWhere(database, to.product, to.release, ProgramCondition(to) + DefectsAmong(replaced));
  const DefectKey &from = source.key();
  const QVariantList among(numbers.begin(), numbers.end());
  // Attachments and groups go row by row below.
  for (const QString &table : DefectRecordTables() + DefectRowTables())
    if (table != QLatin1String("Attach") && table != QLatin1String("Groups"))
      database->copyRows(table, {from.product, from.release, program}, {to.product, to.release, to.program},
                         among);
  for (const qint64 number : numbers) {
    source.select(number);
    const DefectKey copy{to.product, to.release, to.program, number};
    CopyAttachments(database, source, tables, copy, files, false);
    CopyGroups(database, source, tables, copy, false);
  }
}

// A program copied under the caller's locks: its record and rules, then, when asked,
// its defects, each whole, through `batches`. `beforeDefects(n)` is told before the next
// n defects; false stops there, and the answer is then false.
bool CopyProgramWritten(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                        const ReleaseKey &target, const QString &program, bool withDefects,
                        const DefectCopyRules &rules, CopyBatches &batches,
                        const std::function<bool(int)> &beforeDefects) {
  TRACE_ROUTINE("bugsubs", "CopyProgramWritten");
  const auto noFiles = [](PreparedCopies &) {};
  if (!withDefects) {
    batches.copy(noFiles, [&](CopiedFiles &) { CopyProgramRecord(database, source, target, program); });
    return true;
  }
  // Both programs are held whole, so the source's rows and the target's numbers stay as
  // read here: read with no transaction of the copy open, so that other stations write
  // meanwhile. A renumbering copy reads every table of a defect row by row; a run by
  // statement only the attachments and groups.
  batches.pause();
  DefectNumbersInUse known(database, {target.product, target.release, program});
  ProgramRows rows(database, {source.product, source.release, program});
  rows.readAhead(rules.renumber ? DefectRecordTables() + DefectRowTables()
                                : QStringList{QStringLiteral("Attach"), QStringLiteral("Groups")});
  const QList<qint64> numbers = ProgramDefects(database, {source.product, source.release, program});
  TargetTables tables(database);
  batches.copy(noFiles, [&](CopiedFiles &) { CopyProgramRecord(database, source, target, program); });
  if (rules.renumber) {
    // Each copy takes the next free number of its scope: one by one.
    for (const qint64 number : numbers) {
      if (!beforeDefects(1))
        return false;
      rows.select(number);
      batches.copy([&](PreparedCopies &copies) { copies.plan(rows); },
                   [&](CopiedFiles &files) { CopyFamily(database, rows, tables, target, program, rules, files, &known); });
    }
    return true;
  }
  for (qsizetype next = 0; next < numbers.size(); next += DefectsPerRun) {
    const QList<qint64> run = numbers.mid(next, DefectsPerRun);
    if (!beforeDefects(int(run.size())))
      return false;
    const auto planRun = [&](PreparedCopies &copies) {
      for (const qint64 number : run) {
        rows.select(number);
        copies.plan(rows);
      }
    };
    batches.copy(planRun, [&](CopiedFiles &files) {
      CopyFamilyRun(database, rows, tables, target, program, run, known, files);
    });
  }
  return true;
}

// Tells the progress of the next `count` defects: whether to go on.
bool TellProgress(const CopyProgress &progress, int &done, int count, int total) {
  const bool goOn = !progress || progress(done, total);
  done += count;
  return goOn;
}


// One defect copied as one unit under the caller's locks. A program the target lacks
// comes with it when the defect keeps its program's name.
std::optional<qint64> DuplicateUnit(const std::shared_ptr<db::Database> &database, const DefectKey &source,
                                    const ReleaseKey &target, const QString &program, const DefectCopyRules &rules) {
  QueriedRows rows(database, source);
  return RunUnit(database, rules.store, [&](PreparedCopies &copies) { copies.plan(rows); }, [&](CopiedFiles &files) {
    if (program == source.program && DefectExists(database, source) &&
        !ProgramExists(database, target.product, target.release, program))
      CopyProgramRecord(database, {source.product, source.release}, target, program);
    TargetTables tables(database);
    return CopyFamily(database, rows, tables, target, program, rules, files);
  });
}

const QString SameReleaseWarning = QStringLiteral("The source release and the target release cannot be the same.");

}  // namespace

DefectCopyRules DefectCopyRulesOfRun() {
  TRACE_ROUTINE("bugsubs", "DefectCopyRulesOfRun");
  return {Prefs().renumberOnCopy, NumberingFromPreferences(), AttachmentStoreOfRun()};
}

void CopyNotify(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target,
                const QString &program) {
  TRACE_ROUTINE("bugsubs", "CopyNotify");
  ReplaceProgramRows(database, QStringLiteral("Notify"), {source.product, source.release, program},
                     {target.product, target.release, program});
}

void ReplaceProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to) {
  TRACE_ROUTINE("bugsubs", "ReplaceProgram");
  ReplaceProgramRows(database, QStringLiteral("Program"), from, to);
  ReplaceProgramRows(database, QStringLiteral("Notify"), from, to);
}

std::optional<qint64> DuplicateDefect(const std::shared_ptr<db::Database> &database, const DefectKey &source,
                                      const ReleaseKey &target, const DefectCopyRules &rules,
                                      const QString &targetProgram) {
  TRACE_ROUTINE("bugsubs", "DuplicateDefect");
  const QString program = targetProgram.isEmpty() ? source.program : targetProgram;
  try {
    db::LockSet locks(*database);
    locks.addRecord(QStringLiteral("Program"), {target.product, target.release, program});
    LockDefectRecords(locks, source);
    if (!rules.renumber)
      LockDefectRecords(locks, {target.product, target.release, program, source.defect});
    return DuplicateUnit(database, source, target, program, rules);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return std::nullopt;
  }
}

CopyResult CopyProgram(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                       const ReleaseKey &target, const QString &program, bool withDefects,
                       const DefectCopyRules &rules, const CopyProgress &progress) {
  TRACE_ROUTINE("bugsubs", "CopyProgram");
  if (source == target) {
    Ui().warn(SameReleaseWarning);
    return CopyResult::Refused;
  }
  // Checked before the target is touched, so that a source gone meanwhile costs nothing.
  if (!ProgramExists(database, source.product, source.release, program)) {
    Ui().error(QStringLiteral("Unable to locate program \"") + program + QStringLiteral("\"."));
    return CopyResult::Refused;
  }
  try {
    db::LockSet locks(*database);
    locks.addProgram(target.product, target.release, program);
    if (withDefects)
      locks.addProgram(source.product, source.release, program);
    else
      locks.addRecord(QStringLiteral("Program"), {source.product, source.release, program});
    const int total = withDefects ? int(ProgramDefects(database, {source.product, source.release, program}).size()) : 0;
    int done = 0;
    CopyBatches batches(database, rules.store);
    const bool whole = CopyProgramWritten(database, source, target, program, withDefects, rules, batches,
                                          [&](int count) { return TellProgress(progress, done, count, total); });
    batches.finish();
    if (progress && whole)
      progress(total, total);
    return whole ? CopyResult::Copied : CopyResult::Cancelled;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return CopyResult::Refused;
  }
}

CopyResult CopyPrograms(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                        const ReleaseKey &target, bool withDefects, const DefectCopyRules &rules,
                        const CopyProgress &progress) {
  TRACE_ROUTINE("bugsubs", "CopyPrograms");
  if (source == target) {
    Ui().warn(SameReleaseWarning);
    return CopyResult::Refused;
  }
  db::Query listed(database, QStringLiteral("Select Program from Program") +
                                 ReleaseCondition(source.product, source.release) +
                                 QStringLiteral(" Order By Program"));
  listed.open();
  QStringList programs;
  for (; !listed.eof(); listed.next())
    programs << listed.asString(QStringLiteral("Program"));
  try {
    // Every program of both releases is taken before the first write, so that a lock
    // held elsewhere stops the command whole.
    db::LockSet locks(*database);
    for (const QString &program : programs) {
      locks.addProgram(source.product, source.release, program);
      locks.addProgram(target.product, target.release, program);
    }
    db::Query counted(database, QStringLiteral("Select Count(*) as Defects from Defect") +
                                    ReleaseCondition(source.product, source.release));
    counted.open();
    const int total = withDefects ? int(counted.asInteger(QStringLiteral("Defects"))) : 0;
    int done = 0;
    // One run of batches for the whole release, so that its pauses come however the
    // defects are spread over the programs.
    CopyBatches batches(database, rules.store);
    for (const QString &program : programs) {
      if (!CopyProgramWritten(database, source, target, program, withDefects, rules, batches,
                              [&](int count) { return TellProgress(progress, done, count, total); })) {
        batches.finish();
        return CopyResult::Cancelled;
      }
    }
    batches.finish();
    if (progress)
      progress(total, total);
    return CopyResult::Copied;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return CopyResult::Refused;
  }
}

CopyResult CopyDefects(const std::shared_ptr<db::Database> &database, const ReleaseKey &current,
                       const ReleaseKey &target, const QList<DefectKey> &marked, const DefectCopyRules &rules) {
  TRACE_ROUTINE("bugsubs", "CopyDefects");
  if (current == target) {
    Ui().warn(SameReleaseWarning);
    return CopyResult::Refused;
  }
  try {
    db::LockSet locks(*database);
    QSet<QString> programs;
    for (const DefectKey &defect : marked) {
      if (!programs.contains(defect.program)) {
        programs.insert(defect.program);
        locks.addRecord(QStringLiteral("Program"), {target.product, target.release, defect.program});
      }
      LockDefectRecords(locks, defect);
      if (!rules.renumber)
        LockDefectRecords(locks, {target.product, target.release, defect.program, defect.defect});
    }
    for (const DefectKey &defect : marked)
      DuplicateUnit(database, defect, target, defect.program, rules);
    return CopyResult::Copied;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return CopyResult::Refused;
  }
}

namespace {

QMap<QString, QVariant> ReleaseKeyValues(const ReleaseKey &key) {
  return {{QStringLiteral("Product"), key.product}, {QStringLiteral("Release"), key.release}};
}

// Copies the source release's rows of a release-wide table named by `nameField`; a
// target row of the same name is replaced, or, not replacing, keeps the copy out.
bool CopyNamedReleaseRows(const std::shared_ptr<db::Database> &database, const QString &table,
                          const QString &nameField, const ReleaseKey &source, const ReleaseKey &target, bool replace) {
  TRACE_ROUTINE("bugsubs", "CopyNamedReleaseRows");
  try {
    db::Database::Transaction transaction(*database);
    db::Query rows(database, QStringLiteral("Select * from ") + table +
                                 ReleaseCondition(source.product, source.release));
    rows.open();
    db::Table copies(database, table);
    copies.open();
    for (; !rows.eof(); rows.next()) {
      if (copies.findKey({target.product, target.release, rows.value(nameField)})) {
        if (!replace)
          continue;
        copies.deleteRecord();
      }
      CopyRecord(rows, copies, ReleaseKeyValues(target));
    }
    transaction.commit();
    return true;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
}

}  // namespace

bool ReleaseHasPrograms(const std::shared_ptr<db::Database> &database, const ReleaseKey &release) {
  TRACE_ROUTINE("bugsubs", "ReleaseHasPrograms");
  db::Query programs(database, QStringLiteral("Select Product, Release, Program From Program Where Product = '") +
                                   FixQuote(release.product) + QStringLiteral("' and Release = '") +
                                   FixQuote(release.release) + QStringLiteral("'"));
  programs.open();
  return !programs.isEmpty();
}

void CopyReleaseInfo(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                     const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyReleaseInfo");
  db::Query from(database, QStringLiteral("Select * from Release") + ReleaseCondition(source.product, source.release));
  from.open();
  db::Table to(database, QStringLiteral("Release"));
  to.open();
  if (from.isEmpty() || !to.findKey({target.product, target.release}))
    return;
  to.edit();
  try {
    for (const db::FieldDef &field : to.fieldDefs())
      if (field.name != QLatin1String("Product") && field.name != QLatin1String("Release") &&
          from.hasField(field.name) && !from.isNull(field.name))
        to.setValue(field.name, from.value(field.name));
    to.post();
  } catch (...) {
    to.cancel();
    throw;
  }
}

void CopyReqdFields(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                    const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyReqdFields");
  database->execute(QStringLiteral("DELETE From reqdflds") + ReleaseCondition(target.product, target.release));
  db::Query rows(database, QStringLiteral("Select * from ReqdFlds") + ReleaseCondition(source.product, source.release));
  rows.open();
  db::Table copies(database, QStringLiteral("ReqdFlds"));
  copies.open();
  for (; !rows.eof(); rows.next())
    CopyRecord(rows, copies, ReleaseKeyValues(target));
}

bool CopyReleaseSetup(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                      const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyReleaseSetup");
  if (source == target) {
    Ui().error(QStringLiteral("The cannot copy from the same release you are copying into."));
    return false;
  }
  try {
    db::LockSet locks(*database);
    locks.addRelease(target.product, target.release);
    locks.addRecord(QStringLiteral("Release"), {source.product, source.release});
    // Checked again under the lock: a program added meanwhile would keep its defects'
    // severities out of step with the copied list.
    if (ReleaseHasPrograms(database, target)) {
      Ui().error(QStringLiteral("The selected release already has existing programs and/or defects.  You can only "
                                "copy the release setup into an empty release."));
      return false;
    }
    db::Database::Transaction transaction(*database);
    CopyReleaseInfo(database, source, target);
    CopyReqdFields(database, source, target);
    CopyNotify(database, source, target, QString());
    db::Query severities(database, QStringLiteral("Select SeverityList from Release") +
                                       ReleaseCondition(target.product, target.release));
    severities.open();
    PopulateSevOrderTable(database, target.product, target.release,
                          MemoLines(severities.asString(QStringLiteral("SeverityList"))));
    transaction.commit();
    return true;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
}

bool CopyReports(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyReports");
  return CopyNamedReleaseRows(database, QStringLiteral("Reports"), QStringLiteral("Report Name"), source, target, true);
}

bool CopyFilters(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyFilters");
  return CopyNamedReleaseRows(database, QStringLiteral("Filters"), QStringLiteral("Filter Name"), source, target, true);
}

bool CopyGroupHdrs(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target) {
  TRACE_ROUTINE("bugsubs", "CopyGroupHdrs");
  return CopyNamedReleaseRows(database, QStringLiteral("GroupHdr"), QStringLiteral("GroupName"), source, target, false);
}
