#pragma once
// What the soak checks in the data directory once every station has ended, each as one
// line of the closing figures.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace soak {

struct Invariant {
  QString what;
  bool held = true;
  QStringList faults;  // the first few, for the printout
};

// Per shared defect and station: the values its counter may hold. The last committed
// value, and the value of a save under way when the station was killed (it may have
// committed or not).
using CounterExpectations = QMap<QPair<qint64, int>, QList<qint64>>;

struct CheckInputs {
  QString dataDirectory;
  int stations = 0;
  CounterExpectations counters;
  int kills = 0;
};

struct CheckResult {
  QList<Invariant> invariants;
  int reservationsLeft = 0;  // number reservations of new defects a kill cut short
};

CheckResult CheckDataDirectory(const CheckInputs &inputs);

}  // namespace soak
