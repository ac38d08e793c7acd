#pragma once
// The views of a release as records: listing, naming, writing and deleting them. A
// record is always found by its key (product, release, name), so a write never lands
// on another view, and a view another station deleted meanwhile is written anew.

#include "data/view_filter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
}

// The names of the release's views, as the selector lists them.
QStringList ReadViewNames(const std::shared_ptr<db::Database> &database, const QString &product,
                          const QString &release);

// What is wrong with a name typed for a new view (after trimming): empty, or wider
// than the record's name field; nothing when it will do.
std::optional<QString> ViewNameProblem(const QString &name);

// Writes the criteria into view (product, release, name): its record when it exists,
// else a new one. An engine error (10241 while another station writes the same view)
// passes to the caller and nothing is written.
void WriteView(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
               const QString &name, const ViewFilter &filter);

// Deletes view (product, release, name); false when it was already gone.
bool DeleteView(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                const QString &name);

// The question before a delete.
QString DeleteViewQuestion(const QString &name);
