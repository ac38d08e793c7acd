#pragma once
// A data directory as the oldest layout of the tables left it: fields the program added
// later missing, narrower widths, the Error field a number, the old yes-or-no rights of
// UserSec and the product data inside Customer; the tables and indexes added later
// missing. A few records stand in the tables the upgrade rewrites.

#include <QString>

// What the fixture's records are, for the checks after the upgrade.
namespace oldest {
inline constexpr char Product[] = "Widgets";
inline constexpr char ReleaseWithSeverities[] = "1.0";  // severities Low, Medium, High
inline constexpr char ReleaseWithoutSeverities[] = "2.0";
}  // namespace oldest

// Makes `directory` (an empty folder) such a data directory. `withoutField` leaves that
// old UserSec field out too ("SecurityEdit"), so the upgrade of the rights fails.
void CreateOldestLayoutDirectory(const QString &directory, const QString &withoutField = {});
