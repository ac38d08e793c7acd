#pragma once
// One station of the soak: a process of its own on the shared data directory, doing
// what users do through the program's own routines until a deadline, and writing what
// it did to a journal the coordinator reads afterwards (also after a SIGKILL).
//
// Journal lines (one write each, so a kill leaves whole lines):
//   try DEFECT VALUE      about to save the station's counter on a shared defect
//   ok DEFECT VALUE       that save committed
//   fail DEFECT VALUE     that save did not commit
//   saved                 another save committed (a new defect, a status change)
//   refused               a record or program another station held stopped the work
//   read ROWS             the defect listing was read whole
//   wait MS AT            a wait of MS for the write lock, ended at AT (ms since the epoch)
//   span KIND START END   an operation of that kind ran from START to END
//   error TEXT            an engine error that is no refusal
//   end                   the station reached its deadline

#include <QString>

namespace soak {

inline constexpr const char *Product = "Faultbook";
inline constexpr const char *Release = "5.0";
inline constexpr const char *CopyRelease = "Copies";
inline constexpr const char *SharedProgram = "module000.exe";
inline constexpr int SharedDefects = 6;
// The programs where stations make, change, copy and delete defects.
inline constexpr int FirstChurnProgram = 10;
inline constexpr int ChurnPrograms = 10;
// The program of several thousand defects that a station copies and deletes whole.
inline constexpr const char *BulkProgram = "bulk000.exe";
inline constexpr int BulkDefects = 3000;

enum class StationWork {
  Mix,       // everything users do, the soak
  Saves,     // new defects and counter edits only, for saves per second
  Programs,  // the bulk program copied whole into the copy release, and the copy deleted
  Hostile,   // links and FIFOs planted in Attach/, named by attachments of the churn defects
};

// The text words of the works, as a station's command line gives them.
QString WorkName(StationWork work);
StationWork WorkNamed(const QString &name);

// A file of a user's own, outside the data directory, that the hostile station's links
// point to: nothing any station does may read, copy or delete it.
QString PrivateFile(const QString &dataDirectory);

struct StationRun {
  QString dataDirectory;
  int index = 0;
  qint64 deadlineMs = 0;  // since the epoch
  quint32 seed = 0;
  StationWork work = StationWork::Mix;
  QString journal;
};

// The line of a station's counter in a shared defect's workaround notes.
QString CounterLine(int station, qint64 value);
// The counter of `station` in notes; 0 without a line.
qint64 CounterIn(const QString &notes, int station);

QString ChurnProgram(int station);

// Runs the station until its deadline; the process's exit status.
int RunStation(const StationRun &run);

}  // namespace soak
