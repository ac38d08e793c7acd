/*
 * Runs one soak station. RunStation points the application at the shared data directory, then a
 * Station opens the database and its journal and loops until the deadline. Each round first probes
 * the write lock with an empty transaction, then does one piece of work chosen by the station's
 * work kind and its seeded random generator, through the program's own editor, copy and delete
 * routines. Routines report into a StationUi installed for the process; Shown turns what it
 * collected into journal lines, and a locked-record engine error becomes a refused line. Every
 * journal entry is a single write, so the coordinator can read the journal after a kill.
 */
#include "soak_station.h"

#include "base/ui_services.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/working_context.h"
#include "defects/defect_edit.h"
#include "defects/defect_numbering.h"
#include "structure/copy_cascade.h"
#include "structure/defect_cascade.h"
#include "structure/program_cascade.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>

namespace soak {

// Gives one line per station, e.g. station 3 with value 7 gives S3=7; CounterIn and EditCounter
// both rely on this shape.
QString CounterLine(int station, qint64 value) { return QStringLiteral("S%1=%2").arg(station).arg(value); }

// Finds the station's line anywhere in the notes by an anchored multiline match that allows a
// trailing carriage return. For station 1, a line S10=5 does not match, because the equals sign
// must follow the station number directly. With no line, or empty notes, the counter is 0.
qint64 CounterIn(const QString &notes, int station) {
  const QRegularExpression line(QStringLiteral("^S%1=(\\d+)\r?$").arg(station), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(notes);
  return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The words must stay distinct, since WorkNamed maps back by comparing against them and they
// travel on a station's command line.
QString WorkName(StationWork work) {
  switch (work) {
  case StationWork::Mix: return QStringLiteral("mix");
  case StationWork::Saves: return QStringLiteral("saves");
  case StationWork::Programs: return QStringLiteral("programs");
  case StationWork::Hostile: return QStringLiteral("hostile");
  }
  return {};
}

// An unknown word falls back to Mix rather than failing.
StationWork WorkNamed(const QString &name) {
  for (const StationWork work : {StationWork::Mix, StationWork::Saves, StationWork::Programs, StationWork::Hostile})
    if (WorkName(work) == name)
      return work;
  return StationWork::Mix;
}

// Resolves to a private directory beside the data directory, not inside it, by cleaning the parent
// reference out of the path.
QString PrivateFile(const QString &dataDirectory) {
  return QDir::cleanPath(QDir(dataDirectory).filePath(QStringLiteral("../private/secret.key")));
}

// Spreads stations over the ChurnPrograms programs by remainder, zero-padded to three digits:
// station 3 gives module013.exe and station 12 gives module012.exe, so stations past the tenth
// share a program. The padding keeps the names ordered as text for the range query in
// RandomChurnDefect.
QString ChurnProgram(int station) {
  return QStringLiteral("module%1.exe").arg(FirstChurnProgram + station % ChurnPrograms, 3, 10, QLatin1Char('0'));
}

namespace {

// Converted once for the whole process from the header's Latin-1 constants.
const QString ProductName = QString::fromLatin1(Product);
const QString ReleaseName = QString::fromLatin1(Release);

// What the routines show: a locked record is a warning, any other engine error an error.
class StationUi final : public SilentUiServices {
public:
  // Only collected here; Shown interprets them after a routine returns, and run clears them at the
  // start of each round.
  void warn(const QString &text) override { warnings << text; }
  void error(const QString &text) override { errors << text; }
  void reset() {
    warnings.clear();
    errors.clear();
  }
  QStringList warnings, errors;
};

// Appends to the station's journal file through a raw descriptor, created with owner-only
// permissions and closed on exec. Append mode keeps the lines of earlier runs when a killed
// station is started again on the same file.
class Journal {
public:
  // On failure the descriptor stays negative, which run checks through isOpen before writing
  // anything.
  explicit Journal(const QString &path)
      : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
  ~Journal() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  void line(const QString &text) {
    QByteArray bytes = text.toUtf8();
    // Embedded newlines become spaces, so each call is exactly one journal line for the reader,
    // which splits on newlines.
    bytes.replace('\n', ' ');
    bytes.append('\n');
    // One write, so that a kill leaves whole lines only.
    if (::write(fd_, bytes.constData(), size_t(bytes.size())) != bytes.size())
      std::perror("journal");
  }

private:
  int fd_;
};

// Grants every right and logs changes, under a user id of the station's own. The attachment
// directory comes from DataDirectory, so RunStation must set the data directory before a Station
// is built.
DefectEditInputs StationInputs(int index) {
  DefectEditInputs inputs;
  inputs.hasRight = [](int) { return true; };
  inputs.userId = QStringLiteral("station%1").arg(index);
  inputs.logChanges = true;
  inputs.attachments.directory = QDir(DataDirectory()).filePath(QStringLiteral("Attach"));
  return inputs;
}

// The editor's save takes the key as entered text, so the defect number becomes a string.
EnteredDefectKey Entered(const DefectKey &key) {
  return {key.product, key.release, key.program, QString::number(key.defect)};
}

// Holds the station's connection, journal, editor inputs and copy rules, plus a random generator
// seeded from the run so that the same seed repeats the same choices.
class Station {
public:
  explicit Station(const StationRun &run)
      : run_(run), database_(db::Database::open(run.dataDirectory)), journal_(run.journal),
        inputs_(StationInputs(run.index)), random_(run.seed) {
    // Installs the station's UI services, so the routines report into ui_ for Shown and run to
    // read.
    InstallUiServices(&ui_);
    copyRules_.renumber = true;  // copies take numbers of their own: one numbering scope
    copyRules_.store = inputs_.attachments;
  }

  int run() {
    // Exit status 2 when the journal cannot be opened; the coordinator counts any nonzero exit as
    // a failed station.
    if (!journal_.isOpen())
      return 2;
    while (QDateTime::currentMSecsSinceEpoch() < run_.deadlineMs) {
      // Cleared every round, so Shown sees only what the current operation reported.
      ui_.reset();
      try {
        // Probed before each operation, so the wait figures sample the lock between operations.
        ProbeWriteLock();
        switch (run_.work) {
        // Half the rounds make a new defect, half edit a shared counter; no spans are journalled
        // for them, as only saves per second are measured.
        case StationWork::Saves: Roll(2) == 0 ? NewDefect() : EditCounter(); break;
        case StationWork::Mix: Mixed(); break;
        case StationWork::Programs: WholeProgram(); break;
        case StationWork::Hostile: Plant(); break;
        }
      } catch (const db::EngineError &error) {
        // Only engine errors are caught here. A locked record counts as a refusal and a record
        // gone meanwhile is ignored. Every other code is journalled as an error, which fails the
        // soak's first invariant.
        if (error.code() == db::ErrRecordLocked)
          journal_.line(QStringLiteral("refused"));
        else if (error.code() != db::ErrNoCurrentRecord)  // deleted by another station meanwhile
          journal_.line(QStringLiteral("error %1 %2").arg(error.code()).arg(error.text()));
      }
    }
    journal_.line(QStringLiteral("end"));
    return 0;
  }

private:
  // Uniform over 0 to sides - 1, so Roll(2) is a coin toss and Roll(100) a percentage.
  int Roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(random_); }

  // The operation, timed as a span of its kind, so that the waits of other stations
  // meanwhile can be laid at its door.
  template <typename Work>
  void Timed(const char *kind, Work work) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    // The span is journalled on both paths, and a failure is thrown on so that run can classify
    // it.
    try {
      work();
    } catch (...) {
      Span(kind, start);
      throw;
    }
    Span(kind, start);
  }
  void Span(const char *kind, qint64 start) {
    journal_.line(QStringLiteral("span %1 %2 %3").arg(QLatin1String(kind)).arg(start).arg(QDateTime::currentMSecsSinceEpoch()));
  }

  void Mixed() {
    // Per hundred rounds: 25 new defects, 25 counter edits, 10 status changes, 12 deletions, 5
    // defect copies, 5 program copies or deletions and 18 listings.
    const int dice = Roll(100);
    if (dice < 25)
      Timed("new-defect", [&] { NewDefect(); });
    else if (dice < 50)
      Timed("edit-defect", [&] { EditCounter(); });
    else if (dice < 60)
      Timed("change-status", [&] { ChangeStatus(); });
    else if (dice < 72)
      Timed("delete-defect", [&] { DeleteDefect(); });
    else if (dice < 77)
      Timed("copy-defect", [&] { CopyDefect(); });
    else if (dice < 82)
      Timed("copy-or-delete-small-program", [&] { CopyOrDeleteProgram(); });
    else
      Timed("read-listing", [&] { ReadListing(); });
  }

  // An empty write transaction: how long a save would wait for the database. Waits of
  // 10 ms and more are journalled with their end, the longest so far always.
  void ProbeWriteLock() {
    QElapsedTimer timer;
    timer.start();
    { db::Database::Transaction transaction(*database_); }
    const qint64 waited = timer.elapsed();
    // longestWaitMs_ starts at -1, so the first probe is always journalled, even at 0 ms. After
    // that, only waits of 10 ms or more, or a new longest, are journalled.
    if (waited >= 10 || waited > longestWaitMs_) {
      longestWaitMs_ = std::max(longestWaitMs_, waited);
      journal_.line(QStringLiteral("wait %1 %2").arg(waited).arg(QDateTime::currentMSecsSinceEpoch()));
    }
  }

  // A refusal or error the routine showed instead of throwing. A stored file that the
  // attachment store would not read (a planted link or FIFO) refuses its defect's copy,
  // and so does an attachment the hostile station added while the copy read the rows.
  void Shown() {
    // Counts as a refused file only when every error carries one of the two expected texts; a
    // single other error among them journals them all as an error.
    const bool refusedFile = !ui_.errors.isEmpty() &&
                             std::all_of(ui_.errors.begin(), ui_.errors.end(), [](const QString &text) {
                               return text.contains(QLatin1String("A stored copy is read only when it is a regular file")) ||
                                      text.contains(QLatin1String("changed while it was copied"));
                             });
    // Warnings alone, or a refused file, give one refused line; nothing is journalled when the
    // routine reported nothing.
    if (!ui_.errors.isEmpty() && !refusedFile)
      journal_.line(QStringLiteral("error ") + ui_.errors.join(QStringLiteral(" / ")));
    else if (!ui_.warnings.isEmpty() || refusedFile)
      journal_.line(QStringLiteral("refused"));
  }

  // The bulk program copied whole into the copy release, then that copy deleted whole.
  void WholeProgram() {
    const QString program = QString::fromLatin1(BulkProgram);
    const QString copies = QString::fromLatin1(CopyRelease);
    // Alternates by what exists: a present copy is deleted, otherwise the program is copied, so
    // successive rounds copy and delete in turn.
    if (ProgramExists(database_, ProductName, copies, program)) {
      Timed("delete-whole-program", [&] {
        if (!DeleteProgram(database_, {ProductName, copies, program}))
          Shown();
      });
    } else {
      Timed("copy-whole-program", [&] {
        if (CopyProgram(database_, {ProductName, ReleaseName}, {ProductName, copies}, program, true, copyRules_) !=
            CopyResult::Copied)
          Shown();
      });
    }
  }

  // As a hostile user of the shared directory would: a symbolic link to a user's own
  // file, or a FIFO, put in Attach/ and named as the stored copy of a new attachment of
  // a churn defect, for the copies and deletions of the other stations to meet.
  void Plant() {
    // Paces the hostile station to at most about twenty plants a second.
    QThread::msleep(50);
    const auto key = RandomChurnDefect();
    if (!key)
      return;
    // The name carries the station index and a running count, so planted names do not repeat
    // within one run of the station.
    const QString name = QDir(inputs_.attachments.directory)
                             .filePath(QStringLiteral("planted-%1-%2").arg(run_.index).arg(++planted_));
    const QByteArray path = QFile::encodeName(name);
    const bool link = Roll(2) == 0;
    // A link to the private file or a FIFO, chosen by a coin toss; if the file system refuses
    // either, the round ends with nothing journalled.
    if ((link ? ::symlink(QFile::encodeName(PrivateFile(run_.dataDirectory)).constData(), path.constData())
              : ::mkfifo(path.constData(), 0666)) != 0)
      return;
    Timed("plant-attachment", [&] {
      db::Database::Transaction transaction(*database_);
      // The defect may have been deleted since it was chosen; then the round ends without a
      // commit, and the planted entry is left unreferenced.
      if (!DefectExists(database_, *key))
        return;
      db::Table attach(database_, QStringLiteral("Attach"));
      attach.open();
      attach.insert();
      // The inserted row is cancelled before the error goes on, so the table is not left
      // mid-insert.
      try {
        SetDefectKey(attach, *key);
        // The displayed file name is only a label; StorageFile names the planted entry, which the
        // other stations' copies and deletions will meet.
        attach.setValue(QStringLiteral("FileName"), QStringLiteral("/home/pat/report-%1.log").arg(planted_));
        attach.setValue(QStringLiteral("StorageFile"), name);
        attach.post();
      } catch (...) {
        attach.cancel();
        throw;
      }
      transaction.commit();
    });
  }

  // Picks from the release's status list; with an empty list the status becomes an empty string.
  QString RandomStatus(const DefectEdit &edit) {
    const QStringList statuses = edit.releaseLists().defectStatus;
    return statuses.isEmpty() ? QString() : statuses.at(Roll(int(statuses.size())));
  }

  void NewDefect() {
    const QString program = ChurnProgram(run_.index);
    // reservedHold stays in scope until the function returns, across the save or the discard.
    const auto [reserved, reservedHold] = ReserveNewDefect(database_, DefectNumbering{}, ProductName, ReleaseName, program);
    const DefectKey key{ProductName, ReleaseName, program, reserved.defect};
    DefectEdit edit(database_, key, reserved, inputs_);
    try {
      edit.setControlText(QStringLiteral("Summary"), QStringLiteral("Station %1 found this").arg(run_.index));
      edit.SummaryExit();
      // A save that does not go through is discarded, and so is one interrupted by an error before
      // it is rethrown.
      if (edit.save(Entered(key)).saved)
        journal_.line(QStringLiteral("saved"));
      else
        edit.discard();
    } catch (...) {
      edit.discard();
      throw;
    }
  }

  // Adds one to the station's own counter in a shared defect's notes, with a status
  // change now and then: every station edits the same few records.
  void EditCounter() {
    // value returns 0 for an index past the end of the list, e.g. when fewer than SharedDefects
    // shared defects were read; that round is then skipped.
    const qint64 number = SharedNumbers().value(Roll(SharedDefects));
    if (number == 0)
      return;
    const DefectKey key{ProductName, ReleaseName, QString::fromLatin1(SharedProgram), number};
    DefectEdit edit(database_, key, inputs_);
    // A read-only editor means another station holds the record; that counts as a refusal.
    if (edit.readOnly()) {
      journal_.line(QStringLiteral("refused"));
      return;
    }
    const QString notesTable = QStringLiteral("Workarnd"), notes = QStringLiteral("Notes");
    const QString before = edit.text(notesTable, notes);
    // The new value is one above what the notes hold now, e.g. S2=4 in the notes gives 5 for
    // station 2.
    const qint64 value = CounterIn(before, run_.index) + 1;
    QStringList lines = before.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // The station's old line is dropped and the new one appended, so the notes hold at most one
    // line per station and keep the other stations' lines.
    lines.removeIf([&](const QString &line) { return line.startsWith(QStringLiteral("S%1=").arg(run_.index)); });
    lines << CounterLine(run_.index, value);
    edit.setText(notesTable, notes, lines.join(QLatin1Char('\n')));
    if (Roll(3) == 0)
      edit.setText(QStringLiteral("Defect"), QStringLiteral("Status"), RandomStatus(edit));
    // The try line goes out before the save, so a kill during the save leaves a pending value that
    // the checks accept as committed or not.
    journal_.line(QStringLiteral("try %1 %2").arg(number).arg(value));
    bool saved = false;
    try {
      saved = edit.save(Entered(key)).saved;
    } catch (...) {
      // An error during the save is journalled as fail before it is rethrown.
      journal_.line(QStringLiteral("fail %1 %2").arg(number).arg(value));
      throw;
    }
    journal_.line(QStringLiteral("%1 %2 %3").arg(saved ? QStringLiteral("ok") : QStringLiteral("fail")).arg(number).arg(value));
  }

  const QList<qint64> &SharedNumbers() {
    // Read once and cached; an empty result is queried again on the next call.
    if (sharedNumbers_.isEmpty()) {
      db::Query query(database_, QStringLiteral("Select Defect from Defect where Product = '%1' and Release = '%2' "
                                                "and Program = '%3' Order By Defect")
                                     .arg(ProductName, ReleaseName, QString::fromLatin1(SharedProgram)));
      query.open();
      for (; !query.eof(); query.next())
        sharedNumbers_ << query.asInteger(QStringLiteral("Defect"));
    }
    return sharedNumbers_;
  }

  // A defect of the programs where stations make and delete defects, chosen at random.
  std::optional<DefectKey> RandomChurnDefect() {
    // The range from the first to the last churn program by text comparison, which the zero-padded
    // names make match the numeric range.
    const QString from = ChurnProgram(0), to = ChurnProgram(ChurnPrograms - 1);
    db::Query query(database_, QStringLiteral("Select Program, Defect from Defect where Product = '%1' and "
                                              "Release = '%2' and Program >= '%3' and Program <= '%4'")
                                   .arg(ProductName, ReleaseName, from, to));
    query.open();
    QList<DefectKey> keys;
    for (; !query.eof(); query.next())
      keys << DefectKey{ProductName, ReleaseName, query.asString(QStringLiteral("Program")),
                        query.asInteger(QStringLiteral("Defect"))};
    if (keys.isEmpty())
      return std::nullopt;
    // Any defect of any churn program, not only the station's own, so stations contend on each
    // other's records.
    return keys.at(Roll(int(keys.size())));
  }

  void ChangeStatus() {
    const auto key = RandomChurnDefect();
    if (!key)
      return;
    DefectEdit edit(database_, *key, inputs_);
    if (edit.readOnly()) {
      journal_.line(QStringLiteral("refused"));
      return;
    }
    edit.setText(QStringLiteral("Defect"), QStringLiteral("Status"), RandomStatus(edit));
    if (edit.save(Entered(*key)).saved)
      journal_.line(QStringLiteral("saved"));
  }

  void DeleteDefect() {
    // A failed deletion is passed to Shown, which journals it as an error or a refusal.
    if (const auto key = RandomChurnDefect(); key && !DeleteDetail(database_, *key))
      Shown();
  }

  void CopyDefect() {
    // Copies go to the copy release under copyRules_, which give them numbers of their own.
    if (const auto key = RandomChurnDefect();
        key && !DuplicateDefect(database_, *key, {ProductName, QString::fromLatin1(CopyRelease)}, copyRules_))
      Shown();
  }

  // The station's program copied whole into the copy release, or that copy deleted.
  void CopyOrDeleteProgram() {
    const QString program = ChurnProgram(run_.index);
    const QString copies = QString::fromLatin1(CopyRelease);
    // The same copy-or-delete alternation as WholeProgram, here on the station's own churn
    // program.
    if (ProgramExists(database_, ProductName, copies, program)) {
      if (!DeleteProgram(database_, {ProductName, copies, program}))
        Shown();
    } else if (CopyProgram(database_, {ProductName, ReleaseName}, {ProductName, copies}, program, true,
                           copyRules_) != CopyResult::Copied) {
      Shown();
    }
  }

  void ReadListing() {
    WorkingContextValues values;
    values.product = ProductName;
    values.release = ReleaseName;
    values.showByRelease = true;
    FixedWorkingContext context(values);
    db::Query listing(database_, MakeSQL(database_, ListKind::Defect, ProductName, ReleaseName, {}, {}));
    listing.open();
    int rows = 0;
    for (; !listing.eof(); listing.next())
      ++rows;
    // Only the row count is journalled.
    journal_.line(QStringLiteral("read %1").arg(rows));
  }

  StationRun run_;
  std::shared_ptr<db::Database> database_;
  Journal journal_;
  DefectEditInputs inputs_;
  DefectCopyRules copyRules_;
  StationUi ui_;
  std::mt19937 random_;
  QList<qint64> sharedNumbers_;
  qint64 longestWaitMs_ = -1;
  int planted_ = 0;
};

}  // namespace

// The data directory is set before the Station is built, because StationInputs reads it for the
// attachment directory.
int RunStation(const StationRun &run) {
  SetDataDirectory(run.dataDirectory);
  Station station(run);
  return station.run();
}

}  // namespace soak
