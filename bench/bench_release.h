#pragma once
// The large release the benchmarks read: a hundred programs and as many defects as
// asked for, each defect with its Origin and Correct rows, the severity order and the
// release record with its value and colour lists, written straight into a data
// directory's database.

#include <QString>

#include <sqlite3.h>
#include <functional>
#include <vector>

namespace bench {

inline constexpr const char *Product = "Faultbook";
inline constexpr const char *Release = "5.0";
inline constexpr int Programs = 100;

// The database file of a data directory.
QString DatabaseFile(const QString &dataDirectory);

// Fills the database file of a new data directory; the seconds it took.
double FillRelease(const QString &databaseFile, int defects);
// Makes the data directory `directory` as the first run does and fills it; the seconds the
// filling took.
double FillDataDirectory(const QString &directory, int defects);

// Ends the benchmark with SQLite's message when rc is an error.
void Check(int rc, sqlite3 *connection, const char *what);
void Exec(sqlite3 *connection, const char *sql);

double Median(std::vector<double> values);
// Seconds of one run of `work`, the median of `rounds` runs, each after `prepare`
// (outside the timing; nothing when empty).
double MedianSeconds(int rounds, const std::function<void()> &prepare, const std::function<void()> &work);

// Settings of this run only, under `folder`, never those of the person running it.
void UseOwnSettings(const QString &folder);

// Before the application object of a benchmark with windows: drawn off screen unless a
// platform is named, with settings of this run only under `folder`, never those of the
// person running it.
void PrepareWindowRun(const QString &folder);

}  // namespace bench
