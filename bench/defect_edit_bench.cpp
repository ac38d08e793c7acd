// The defect editor on a large release, on the offscreen platform: a new defect's
// number computed and reserved; a new defect reserved, filled in and saved through
// DefectEdit with its history, beside the same rows written by hand against the SQLite
// C API in the same run; and the editor window opened on a defect and painted. Prints
// medians with their goals.
//
//   defect_edit_bench [DEFECTS] [ROUNDS]      (100000 defects, 5 rounds)

#include "bench_release.h"
#include "app/data_directory.h"
#include "app/settings.h"
#include "data/engine.h"
#include "defects/defect_edit.h"
#include "defects/defect_numbering.h"
#include "defects/gui/defect_info_form.h"
#include "structure/gui/copy_rel_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

const QString Product = QString::fromLatin1(bench::Product);
const QString Release = QString::fromLatin1(bench::Release);
// These values are typed into the editor and also written by hand, so both saves store the same
// text.
const QString Summary = QStringLiteral("The report window stops responding after a resize");
const QString ErrorNumber = QStringLiteral("E-1042");
const QString AssignedTo = QStringLiteral("Programmer 3");
const QString OperatingSystem = QStringLiteral("Linux");
const QString WorkaroundNotes = QStringLiteral("Close the report window before resizing the main window.");
const QString UserId = QStringLiteral("bench");

double Milliseconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

// Milliseconds of one run of `work`, the median of `rounds` runs, each followed by
// `after` outside the timing.
double MedianMs(int rounds, const std::function<void()> &work, const std::function<void()> &after = [] {}) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(Milliseconds(timer));
    // `after` runs once the time is taken, so cleanup such as deleting a reservation is not
    // counted.
    after();
  }
  return bench::Median(times);
}

void PrintGoal(const char *what, double ms, double goalMs, int rounds) {
  // A goal is missed when the median equals or exceeds it.
  std::printf("%s: %.2f ms (goal < %g ms, median of %d)%s\n", what, ms, goalMs, rounds,
              ms < goalMs ? "" : "  GOAL MISSED");
}

DefectEditInputs EveryRight() {
  DefectEditInputs inputs;
  // hasRight answers true for every number, so no round takes a path for a missing right.
  inputs.hasRight = [](int) { return true; };
  inputs.userId = UserId;
  // logChanges makes the editor's save write history, as the hand-written save writes its DefChgs
  // row.
  inputs.logChanges = true;
  return inputs;
}

QString ProgramOf(const std::shared_ptr<db::Database> &database, qint64 defect) {
  // Product and release are the benchmark's constants, so the text is built with arg rather than
  // bound.
  db::Query query(database, QStringLiteral("Select Program from Defect where Product = '%1' and Release = '%2' "
                                           "and Defect = %3")
                                .arg(Product, Release)
                                .arg(defect));
  query.open();
  return query.asString(QStringLiteral("Program"));
}

void DeleteDefectRecord(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  db::Table defects(database, QStringLiteral("Defect"));
  defects.open();
  // Nothing is deleted when no row has the key.
  if (defects.findKey({key.product, key.release, key.program, key.defect}))
    defects.deleteRecord();
}

int Count(const std::shared_ptr<db::Database> &database, const QString &sql) {
  db::Query query(database, sql);
  query.open();
  // The first column of the first row, which is the query's Count(*).
  return int(query.value(0).toLongLong());
}

// Like the fill's Insert, but it takes QString values and returns the first column, which the MAX
// query needs.
struct Statement {
  Statement(sqlite3 *connection, const QString &sql) : connection(connection) {
    bench::Check(sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr), connection,
                 "prepare");
  }
  ~Statement() { sqlite3_finalize(statement); }
  Statement &text(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // The UTF-8 bytes are local to this call, so SQLITE_TRANSIENT makes SQLite copy them before
    // utf8 goes.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement &integer(int index, qint64 value) {
    sqlite3_bind_int64(statement, index, value);
    return *this;
  }
  // Runs the statement; the first column of its row, 0 without one.
  qint64 run() {
    const int rc = sqlite3_step(statement);
    bench::Check(rc, connection, "step");
    const qint64 first = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_reset(statement);
    return first;
  }
  sqlite3 *connection;
  sqlite3_stmt *statement = nullptr;
};

// The rows of a new defect written by hand: the reservation in its own transaction as
// the editor takes it, then the save's rows in one transaction.
class HandWritten {
public:
  // The MAX query narrows with the scope: 0 takes every defect, 1 the product, 2 its release and 3
  // the program, each clause adding to the ones before. rekey moves the reserved row onto the real
  // product, release and program. The number stays unchanged, since ?4 appears only in its WHERE
  // clause.
  HandWritten(sqlite3 *connection, const DefectNumbering &numbering)
      : connection_(connection), numbering_(numbering),
        highest_(connection, QStringLiteral("SELECT MAX(Defect) FROM Defect") +
                                 (numbering.scope >= 1 ? QStringLiteral(" WHERE Product = ?1") : QString()) +
                                 (numbering.scope >= 2 ? QStringLiteral(" AND Release = ?2") : QString()) +
                                 (numbering.scope >= 3 ? QStringLiteral(" AND Program = ?3") : QString())),
        reserve_(connection, QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES (?,?,?,?)")),
        rekey_(connection, QStringLiteral("UPDATE Defect SET Product = ?1, Release = ?2, Program = ?3, Status = ?5, "
                                          "Nature = ?6, Severity = ?7, Priority = 1, Summary = ?8, Error = ?9, "
                                          "AssignedTo = ?10, Submitted = 0 WHERE Product = ?11 AND Release = ?12 "
                                          "AND Program = ?13 AND Defect = ?4")),
        origin_(connection, QStringLiteral("INSERT INTO Origin (Product, Release, Program, Defect, Network, "
                                           "\"Report Date\", Notes, \"Operating System\") VALUES (?,?,?,?,0,?,?,?)")),
        workaround_(connection,
                    QStringLiteral("INSERT INTO Workarnd (Product, Release, Program, Defect, Notes) VALUES (?,?,?,?,?)")),
        correct_(connection, QStringLiteral("INSERT INTO Correct (Product, Release, Program, Defect, EstProgHrs, "
                                            "ActProgHrs, EstTestHrs, ActTestHrs) VALUES (?,?,?,?,0,0,0,0)")),
        history_(connection, QStringLiteral("INSERT INTO DefChgs (Product, Release, Program, Defect, TransactionID, "
                                            "UpdateTime, FieldChanged, ChangeType, OriginalValue, CurrentValue, "
                                            "UserID) VALUES (?,?,?,?,?,?,'','Created','','',?)")) {}

  DefectKey reserve(const QString &program) {
    // BEGIN IMMEDIATE takes the write lock before the MAX is read, so no other connection can take
    // the same number between the read and the insert.
    bench::Exec(connection_, "BEGIN IMMEDIATE");
    // MAX over no rows yields one NULL, which sqlite3_column_int64 reads as 0; the first number is
    // then 1, unless numbering.minimum is higher.
    const qint64 number = std::max(highest_.text(1, Product).text(2, Release).text(3, program).run() + 1,
                                   numbering_.minimum);
    // The row is inserted under ReservationKey's key rather than the real one; save moves it
    // afterwards.
    const DefectKey reserved = ReservationKey(numbering_, Product, Release, program, number);
    reserve_.text(1, reserved.product).text(2, reserved.release).text(3, reserved.program).integer(4, number).run();
    bench::Exec(connection_, "COMMIT");
    return reserved;
  }

  void save(const DefectKey &reserved, const DefectKey &key, const QString &status, const QString &nature,
            const QString &severity) {
    // All of the save's rows go into one transaction, so the hand-written save pays for one
    // commit.
    bench::Exec(connection_, "BEGIN IMMEDIATE");
    // Parameters 11 to 13 find the reserved row, 1 to 3 give it the real product, release and
    // program, and 4 picks its number.
    rekey_.text(1, key.product).text(2, key.release).text(3, key.program).integer(4, key.defect).text(5, status)
        .text(6, nature).text(7, severity).text(8, Summary).text(9, ErrorNumber).text(10, AssignedTo)
        .text(11, reserved.product).text(12, reserved.release).text(13, reserved.program).run();
    // keyed fills parameters 1 to 4; 5 to 7 are this statement's remaining placeholders.
    keyed(origin_, key).text(5, QDate::currentDate().toString(Qt::ISODate)).text(6, Summary).text(7, OperatingSystem)
        .run();
    keyed(workaround_, key).text(5, WorkaroundNotes).run();
    keyed(correct_, key).run();
    // A braced, upper-case UUID serves as the transaction id, and the update time is given to the
    // millisecond.
    keyed(history_, key).text(5, QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
        .text(6, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
        .text(7, UserId).run();
    bench::Exec(connection_, "COMMIT");
  }

private:
  // Binds the four key columns, which are parameters 1 to 4 in each statement it is used with.
  static Statement &keyed(Statement &statement, const DefectKey &key) {
    return statement.text(1, key.product).text(2, key.release).text(3, key.program).integer(4, key.defect);
  }

  sqlite3 *connection_;
  DefectNumbering numbering_;
  Statement highest_, reserve_, rekey_, origin_, workaround_, correct_, history_;
};

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir folder;
  bench::PrepareWindowRun(folder.path());
  QApplication application(argc, argv);
  // At least one defect and one round, so the middle defect below and every median exist.
  const int defects = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100000);
  const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);

  const QString dataDirectory = folder.filePath(QStringLiteral("data"));
  const double fillSeconds = bench::FillDataDirectory(dataDirectory, defects);
  const QString databaseFile = bench::DatabaseFile(dataDirectory);
  std::printf("data directory: %d defects in %d programs of one release (filled in %.1f s)\n", defects,
              bench::Programs, fillSeconds);
  SetDataDirectory(dataDirectory);
  std::shared_ptr<db::Database> database = db::Database::open(dataDirectory);
  // The middle defect: with 100000 defects, (100000 + 1) / 2 is 50000, which lies in module000
  // because 50000 % 100 is 0.
  const DefectKey existing{Product, Release, ProgramOf(database, (defects + 1) / 2), (defects + 1) / 2};
  const QString program = existing.program;

  // The next number and its reservation; each reservation is deleted after its round,
  // outside the timing, so that every round counts over the same defects.
  std::printf("\nnew defect number, program %s (reservations deleted between rounds):\n", qPrintable(program));
  // Scope 0 and scope 3 are the two ends of the range that HandWritten's MAX query also covers.
  for (int scope : {0, 3}) {
    const DefectNumbering numbering{scope, 0};
    qint64 next = 0;
    const double counting = MedianMs(rounds, [&] { next = GetNextDefect(database, numbering, Product, Release, program); });
    DefectKey reserved;
    const double reserving = MedianMs(
        rounds, [&] { reserved = ReserveNewDefect(database, numbering, Product, Release, program).key; },
        [&] { DeleteDefectRecord(database, reserved); });
    // 64 bytes hold the longest label, "reserve new defect (scope 3)", with room to spare.
    char what[64];
    std::snprintf(what, sizeof what, "GetNextDefect (scope %d)", scope);
    PrintGoal(what, counting, 1, rounds);
    std::snprintf(what, sizeof what, "reserve new defect (scope %d)", scope);
    PrintGoal(what, reserving, 1, rounds);
    // next and reserved hold the last round's values.
    std::printf("  next number %lld, reserved %lld\n", static_cast<long long>(next),
                static_cast<long long>(reserved.defect));
  }

  // A new defect through the editor beside the same rows by hand, alternating; the
  // saved defects accumulate, two per round.
  const DefectNumbering numbering = NumberingFromPreferences();
  const DefectEditInputs inputs = EveryRight();
  sqlite3 *connection = nullptr;
  // A connection apart from the engine's, opened read-write without create, since the file already
  // exists from the fill.
  bench::Check(sqlite3_open_v2(databaseFile.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr),
               connection, "open");
  // Waits up to ten seconds for a lock, since the engine's connection works on the same file.
  sqlite3_busy_timeout(connection, 10000);
  // The engine's page cache, so that the two differ only in what the engine adds.
  bench::Exec(connection, "PRAGMA cache_size=-32768");
  {
    // The seven statements are prepared once, outside the rounds, so preparing them is never
    // timed.
    HandWritten hand(connection, numbering);
    std::vector<double> editorTimes, editorSaveTimes, handTimes, handSaveTimes;
    for (int round = 0; round < rounds; ++round) {
      QString status, nature, severity;
      QElapsedTimer timer, saveTimer;
      // The inner block ends before the time is read, so destroying the editor and reservedHold is
      // counted in the editor's time.
      timer.start();
      {
        const auto [reserved, reservedHold] = ReserveNewDefect(database, numbering, Product, Release, program);
        const DefectKey key{Product, Release, program, reserved.defect};
        DefectEdit edit(database, key, reserved, inputs);
        edit.setControlText(QStringLiteral("Summary"), Summary);
        edit.SummaryExit();
        edit.setControlText(QStringLiteral("ErrorNum"), ErrorNumber);
        edit.setControlText(QStringLiteral("AssignedTo"), AssignedTo);
        edit.setControlText(QStringLiteral("OperSys"), OperatingSystem);
        edit.setControlText(QStringLiteral("WNotes"), WorkaroundNotes);
        // saveTimer starts only here, so the save alone can be compared with the hand-written
        // save.
        saveTimer.start();
        const DefectSaveResult result =
            edit.save({key.product, key.release, key.program, QString::number(key.defect)});
        editorSaveTimes.push_back(Milliseconds(saveTimer));
        if (!result.saved) {
          std::fprintf(stderr, "the editor did not save the new defect\n");
          return 1;
        }
        // The status, nature and severity the editor stored are passed to the hand-written save,
        // so both paths write the same values.
        status = edit.text(QStringLiteral("Defect"), QStringLiteral("Status"));
        nature = edit.text(QStringLiteral("Defect"), QStringLiteral("Nature"));
        severity = edit.text(QStringLiteral("Defect"), QStringLiteral("Severity"));
      }
      editorTimes.push_back(Milliseconds(timer));

      // start restarts the same timer for the hand-written path.
      timer.start();
      // The hand-written reservation follows the editor's save, so its MAX sees the defect just
      // saved and takes the next number.
      const DefectKey reserved = hand.reserve(program);
      saveTimer.start();
      hand.save(reserved, {Product, Release, program, reserved.defect}, status, nature, severity);
      handSaveTimes.push_back(Milliseconds(saveTimer));
      handTimes.push_back(Milliseconds(timer));
    }
    // Each round saves two defects, one per path, so 2 × rounds Created history rows and 2 ×
    // rounds Workarnd rows are expected, with the reservations count at zero.
    const int saved = Count(database, QStringLiteral("Select Count(*) from DefChgs where ChangeType = 'Created'"));
    const int workarounds = Count(database, QStringLiteral("Select Count(*) from Workarnd"));
    const int reservations = Count(database, QStringLiteral("Select Count(*) from Defect where Product = ''"));
    // A mismatch only prints a warning; the timings are still printed.
    if (saved != 2 * rounds || workarounds != 2 * rounds || reservations != 0)
      std::printf("WARNING: %d history rows and %d Workarnd rows for %d saves, %d reservations left\n", saved,
                  workarounds, 2 * rounds, reservations);
    const double editor = bench::Median(editorTimes), editorSave = bench::Median(editorSaveTimes);
    const double handMs = bench::Median(handTimes), handSave = bench::Median(handSaveTimes);
    std::printf("\nnew defect saved with history, numbering scope %d (saved defects accumulate, two a round):\n",
                numbering.scope);
    std::printf("editor save, DefectEdit::save:                  %.2f ms (median of %d)\n", editorSave, rounds);
    std::printf("hand-written save, one transaction, C API:      %.2f ms (median of %d)\n", handSave, rounds);
    // The goal compares the save medians, not the whole new defect.
    std::printf("ratio editor save / hand-written: %.2f (goal: at most 1.50)%s\n", editorSave / handSave,
                editorSave / handSave <= 1.5 ? "" : "  GOAL MISSED");
    std::printf("whole new defect, editor: reserved, opened, five fields typed, saved: %.2f ms\n", editor);
    std::printf("whole new defect, hand-written: reserved, rows saved:                 %.2f ms (ratio %.2f)\n",
                handMs, editor / handMs);
  }
  // Closed before the window rounds, which use only the engine's connection.
  sqlite3_close(connection);

  // The editor window on an existing defect, from construction to its painted pixmap.
  TCopyRelForm chooser(database);
  std::vector<double> openings;
  // There are rounds + 1 openings: the first is reported on its own and dropped from the median,
  // which then covers rounds values as PrintGoal states.
  for (int round = 0; round <= rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    {
      // Opened on the middle defect with no reserved key and with every right granted.
      TDefectInfoForm form(database, existing, std::nullopt, chooser, DefectListLink{}, inputs);
      form.show();
      // grab paints the shown window into a pixmap, so the time includes the first paint.
      const QPixmap painted = form.grab();
      // Taken before the block ends, so destroying the window is not counted.
      openings.push_back(Milliseconds(timer));
      if (painted.isNull() || form.edit().readOnly())
        std::printf("WARNING: nothing painted or the defect opened read-only\n");
    }
    // Lets events left by the closed window run between rounds, outside the timing.
    QApplication::processEvents();
  }
  const double first = openings.front();
  openings.erase(openings.begin());
  std::printf("\neditor window on defect %lld of %s, opened and painted:\n", static_cast<long long>(existing.defect),
              qPrintable(program));
  std::printf("first opening in the process: %.1f ms\n", first);
  PrintGoal("editor window opened and painted", bench::Median(openings), 100, rounds);
  return 0;
}
