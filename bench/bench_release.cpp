/*
 * Writes a synthetic release straight into a data directory's SQLite database and times work for
 * the benchmarks. FillRelease opens its own connection and inserts the release record, the
 * programs, the severity order and one Defect, Origin and Correct row per defect. All of this runs
 * in one transaction through prepared statements that are reused row after row. MedianSeconds and
 * Median reduce repeated timings, and the settings helpers point configuration at the run's own
 * folder. Any SQLite error ends the process through Check.
 */
#include "bench_release.h"

#include "app/data_directory.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

void Check(int rc, sqlite3 *connection, const char *what) {
  // SQLITE_DONE and SQLITE_ROW are normal results of sqlite3_step, so they pass along with
  // SQLITE_OK.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(connection));
    std::exit(1);
  }
}

void Exec(sqlite3 *connection, const char *sql) {
  Check(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), connection, sql);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;  // no rounds asked for
  std::sort(values.begin(), values.end());
  // An even count gives the upper middle: four values give the third smallest.
  return values[values.size() / 2];
}

namespace {

// Ordered so that index s + 1 is the SevSort rank: Critical ranks 1 and Low ranks 4.
const char *const Severities[] = {"Critical", "High", "Medium", "Low"};

// One prepared statement reused for many rows: binds are chained, run steps and then resets it so
// the next row can bind again, and the statement is finalized with the object.
struct Insert {
  Insert(sqlite3 *connection, const char *sql) : connection(connection) {
    Check(sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr), connection, sql);
  }
  ~Insert() { sqlite3_finalize(statement); }
  Insert &text(int index, const QByteArray &value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as programName's result
    // may go before the step.
    sqlite3_bind_text(statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Insert &integer(int index, qint64 value) {
    sqlite3_bind_int64(statement, index, value);
    return *this;
  }
  Insert &real(int index, double value) {
    sqlite3_bind_double(statement, index, value);
    return *this;
  }
  void run() {
    Check(sqlite3_step(statement), connection, "insert");
    sqlite3_reset(statement);
  }
  sqlite3 *connection;
  sqlite3_stmt *statement = nullptr;
};

// Zero-padded to three digits: 7 gives module007.exe.
QByteArray programName(int n) { return QStringLiteral("module%1.exe").arg(n, 3, 10, QLatin1Char('0')).toUtf8(); }

// Dates cycle over 1500 days from the start of 2020, so large defect counts stay within about four
// years.
QByteArray isoDate(int dayOffset) { return QDate(2020, 1, 1).addDays(dayOffset % 1500).toString(Qt::ISODate).toUtf8(); }

}  // namespace

QString DatabaseFile(const QString &dataDirectory) {
  return QDir(dataDirectory).filePath(QStringLiteral("faultbk.sqlite"));
}

double FillRelease(const QString &databaseFile, int defects) {
  QElapsedTimer timer;
  timer.start();
  sqlite3 *connection = nullptr;
  Check(sqlite3_open(databaseFile.toUtf8().constData(), &connection), connection, "open");
  // One transaction for all rows, so the file is synced once at COMMIT rather than once per
  // insert.
  Exec(connection, "BEGIN");
  {
    Insert release(connection, "INSERT INTO Release (Product, Release, Description, StatusList, StatusColor, "
                               "NatureList, NatureColor, SeverityList, SeverityColor, ProgStatusList, ProgColor, "
                               "Hidden) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    // Each list is CR LF separated, and each colour list has one entry per item of the list bound
    // before it.
    release.text(1, Product).text(2, Release).text(3, "A large release").text(4, "Open\r\nClosed\r\n")
        .text(5, "9\r\n2\r\n").text(6, "Bug\r\nEnhancement\r\n").text(7, "1\r\n4\r\n")
        .text(8, "Critical\r\nHigh\r\nMedium\r\nLow\r\n").text(9, "12\r\n5\r\n6\r\n0\r\n")
        .text(10, "Approved\r\nPending\r\n").text(11, "2\r\n9\r\n").integer(12, 0).run();
    Insert program(connection, "INSERT INTO Program (Product, Release, Program, Description, Status) VALUES (?,?,?,?,?)");
    // Every third program, starting with module000, is Pending; the others are Approved.
    for (int p = 0; p < Programs; ++p)
      program.text(1, Product).text(2, Release).text(3, programName(p)).text(4, "A program of the release")
          .text(5, p % 3 ? "Approved" : "Pending").run();
    Insert severity(connection, "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES (?,?,?,?)");
    for (int s = 0; s < 4; ++s)
      severity.text(1, Product).text(2, Release).text(3, Severities[s]).integer(4, s + 1).run();

    Insert defect(connection,
                  "INSERT INTO Defect (Product, Release, Program, Defect, \"EXE Date\", \"EXE Time\", \"EXE Size\", "
                  "Status, Error, Nature, Severity, Priority, Summary, AssignedTo, AssignedDate, EstCompDate, "
                  "Selected, Submitted) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert origin(connection, "INSERT INTO Origin (Product, Release, Program, Defect, \"Original Release\", "
                              "\"Operating System\", Technician, \"Report Date\", Notes) VALUES (?,?,?,?,?,?,?,?,?)");
    Insert correct(connection, "INSERT INTO Correct (Product, Release, Program, Defect, Programmer, Tester, "
                               "\"Testing Date\", EstProgHrs, ActProgHrs, EstTestHrs, ActTestHrs) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    // Defect numbers run from 1 upward; d % Programs spreads them over the programs, so defect 100
    // lands in module000.
    for (int d = 1; d <= defects; ++d) {
      const QByteArray program = programName(d % Programs);
      // Every fifth defect is Closed, odd ones are Bugs, and the severity cycles with d % 4, so
      // every status, nature and severity occurs.
      defect.text(1, Product).text(2, Release).text(3, program).integer(4, d).text(5, isoDate(d)).text(6, "10:15:00")
          .integer(7, 1048576 + d).text(8, d % 5 ? "Open" : "Closed").text(9, QByteArray::number(d % 97))
          .text(10, d % 2 ? "Bug" : "Enhancement").text(11, Severities[d % 4]).integer(12, d % 999 + 1)
          .text(13, QStringLiteral("Defect %1: the report window stops responding after a resize").arg(d).toUtf8())
          .text(14, "Programmer " + QByteArray::number(d % 12)).text(15, isoDate(d + 3)).text(16, isoDate(d + 30))
          .integer(17, 0).integer(18, 0).run();
      origin.text(1, Product).text(2, Release).text(3, program).integer(4, d).text(5, Release).text(6, "Linux")
          .text(7, "Tester " + QByteArray::number(d % 7)).text(8, isoDate(d)).text(9, "Seen at the customer's site.")
          .run();
      correct.text(1, Product).text(2, Release).text(3, program).integer(4, d)
          .text(5, "Programmer " + QByteArray::number(d % 12)).text(6, "Tester " + QByteArray::number(d % 7))
          .text(7, isoDate(d + 40)).real(8, 4.5).real(9, 2.25).real(10, 1.5).integer(11, 0).run();
    }
  }
  // Leaving the block above has finalized every Insert, which sqlite3_close needs before it
  // releases the connection.
  Exec(connection, "COMMIT");
  sqlite3_close(connection);
  // The time is in seconds and includes the open and the commit.
  return timer.elapsed() / 1000.0;
}

double MedianSeconds(int rounds, const std::function<void()> &prepare, const std::function<void()> &work) {
  std::vector<double> times;
  // At least one round is run, so Median gets a value even when rounds is zero or negative.
  for (int round = 0; round < std::max(1, rounds); ++round) {
    if (prepare)
      prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(timer.nsecsElapsed() / 1e9);
  }
  return Median(times);
}

double FillDataDirectory(const QString &directory, int defects) {
  // The tables must exist first: FillRelease only inserts rows.
  CreateDataDirectory(directory);
  return FillRelease(DatabaseFile(directory), defects);
}

void UseOwnSettings(const QString &folder) {
  qputenv("FAULTBK_CONFIG_DIR", QFile::encodeName(QDir(folder).filePath(QStringLiteral("user"))));
  qputenv("FAULTBK_MACHINE_CONFIG_DIR", QFile::encodeName(QDir(folder).filePath(QStringLiteral("machine"))));
}

void PrepareWindowRun(const QString &folder) {
  // Set only when empty, so a platform the caller named is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  UseOwnSettings(folder);
}

}  // namespace bench
