/*
 * Keeps the views of each release as records in the filters table, keyed by product, release and
 * name. ReadViewNames lists them with a query. WriteView and DeleteView find the one record by
 * that key through a table, and WriteViewFilter fills in the criteria fields. ViewNameProblem
 * checks a typed name against the width the table gives its name field.
 */
#include "views/view_store.h"

#include "base/call_trace.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "data/statements.h"

namespace {

const QString FilterTable = QStringLiteral("filters.DB");

}  // namespace

QStringList ReadViewNames(const std::shared_ptr<db::Database> &database, const QString &product,
                          const QString &release) {
  TRACE_ROUTINE("filters", "ReadViewNames");
  // The product and release go through FixQuote before being placed inside the quoted literals of
  // the statement.
  db::Query views(database, QStringLiteral("Select all * from Filters where Product in ('") + FixQuote(product) +
                                QStringLiteral("') and Release in ('") + FixQuote(release) + QStringLiteral("')"));
  views.open();
  QStringList names;
  for (views.first(); !views.eof(); views.next())
    names << views.asString(QStringLiteral("Filter Name"));
  return names;
}

std::optional<QString> ViewNameProblem(const QString &name) {
  TRACE_ROUTINE("filters", "ViewNameProblem");
  if (name.trimmed().isEmpty())
    return QStringLiteral("You must enter a valid name for this view.");
  const int width = db::TextFieldWidth(FilterTable, QStringLiteral("Filter Name"));
  // A width of zero or less sets no limit, so only the emptiness check applies. With a width of
  // 40, a trimmed name of 41 characters is refused.
  if (width > 0 && name.trimmed().size() > width)
    return QStringLiteral("A view name can be at most ") + QString::number(width) +
           QStringLiteral(" characters long.  Please enter a shorter name.");
  return std::nullopt;
}

void WriteView(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
               const QString &name, const ViewFilter &filter) {
  TRACE_ROUTINE("filters", "WriteView");
  db::Table views(database, FilterTable);
  views.open();
  // An existing record is edited and keeps its key. A missing one is inserted and given its three
  // key fields before the criteria are written.
  if (views.findKey({product, release, name})) {
    views.edit();
  } else {
    views.insert();
    views.setValue(QStringLiteral("Product"), product);
    views.setValue(QStringLiteral("Release"), release);
    views.setValue(QStringLiteral("Filter Name"), name);
  }
  // A failure while writing or posting cancels the pending edit or insert before the error passes
  // on, so the table is not left mid-change.
  try {
    WriteViewFilter(views, filter);
    views.post();
  } catch (...) {
    views.cancel();
    throw;
  }
}

bool DeleteView(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                const QString &name) {
  TRACE_ROUTINE("filters", "DeleteView");
  db::Table views(database, FilterTable);
  views.open();
  // A view that is already gone returns false and deletes nothing.
  if (!views.findKey({product, release, name}))
    return false;
  views.deleteRecord();
  return true;
}

QString DeleteViewQuestion(const QString &name) {
  return QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
}
