#pragma once
// New defect numbers. A number is unique within its numbering scope ([Options]
// NewDefectIncrement of FAULTBK.INI): the next one is computed and taken by an insert
// inside one write transaction, so two stations never share one: through
// ReserveDefectNumber for copies and imports, through ReserveNewDefect, which also locks
// the number before it writes it, for a new defect.

#include "data/defect_key.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Database;
class LockSet;
}

// A defect number has at most nine digits.
inline constexpr qint64 MaxDefectNumber = 999999999;

struct DefectNumbering {
  // 0: unique among all defects; 1: within a product; 2: within a release; 3: within a program.
  int scope = 0;
  // "Minimum New Defect Number": no new defect gets a lower number.
  qint64 minimum = 0;
};

// The numbering of this run's preferences.
DefectNumbering NumberingFromPreferences();

// The highest number in the scope of (product, release, program) plus one, raised to
// the minimum. Reads one row.
qint64 GetNextDefect(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering, const QString &product,
                     const QString &release, const QString &program);

// A Defect record with these four key values exists.
bool DefectExists(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// The key under which a reservation of `number` is stored: the key parts outside the
// scope are empty, so that the reservation counts in GetNextDefect of every context
// that shares the scope.
DefectKey ReservationKey(const DefectNumbering &numbering, const QString &product, const QString &release,
                         const QString &program, qint64 number);

// Takes the next free number of the scope: computes it and calls `insertUnder(number)`
// in one write transaction, which commits when the insert returns. A key violation
// (a record that came in under that number meanwhile) tries again with a new number;
// any other engine error passes to the caller with nothing written. ErrInvalidValue
// when the next number would have more than nine digits.
qint64 ReserveDefectNumber(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering, const QString &product,
                           const QString &release, const QString &program,
                           const std::function<void(qint64 number)> &insertUnder);

// A new defect's reservation: a Defect record under ReservationKey of a number. Its
// record lock is taken before the number is written and held while `hold` lives, so
// that no station takes the reservation for one left behind before the defect's editor
// holds the record itself.
struct NewDefectReservation {
  DefectKey key;  // the defect's own key is the context's with the same number
  std::unique_ptr<db::LockSet> hold;
};

// Reserves the next free number of the scope for a new defect. First the scope's
// reservations that no process holds any more are cleared (a station stopped between
// the reservation and the first save, which writes the Defect, Origin, Workarnd and
// Correct records together), with the group, customer and attachment rows given to
// them, so that their numbers come free. ErrInvalidValue when the next number would
// have more than nine digits; other engine errors pass to the caller.
NewDefectReservation ReserveNewDefect(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering,
                                      const QString &product, const QString &release, const QString &program);

// Deletes the attachment, group and customer rows given to a new defect (under its own
// key) before its first save, inside the caller's transaction, so that its number, handed
// out again, comes without them. The stored files, for removal after the commit.
QStringList DeleteRowsGivenBeforeSave(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// Gives a reservation's number back: deletes the Defect record under `reservation`
// (ReserveNewDefect's key, with its empty parts), and nothing else.
void DiscardReservation(const std::shared_ptr<db::Database> &database, const DefectKey &reservation);
