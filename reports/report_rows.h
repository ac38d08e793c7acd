#pragma once
// Small helpers the listing reports and the charts share for reading their rows.

#include <QString>

#include <memory>

namespace db {
class Database;
}

// The number of rows "Select ... From ... [Order By ...]" gives, counted by the engine
// rather than by reading every row.
qint64 CountRows(const std::shared_ptr<db::Database> &database, const QString &selectStatement);

// A field shown on one report line: its line breaks become blanks, so that a summary
// written over several lines does not break the listing's lines.
QString SingleLine(const QString &text);

// The share count of total in whole percent, a half rounded to the even number; 0 when
// total is 0.
int RoundedPercent(qint64 count, qint64 total);
