/*
 * Converts between a Release record's memo fields and the ReleaseLists struct, one list entry per
 * memo line, and keeps the SevOrder rows that rank a release's severities. ListFields pairs each
 * struct member with its memo field, and both the reader and the writer walk it, so the two always
 * cover the same ten fields. MemoLines and MemoText are inverses for lines that contain no line
 * breaks.
 */
#include "data/release_lists.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/statements.h"

#include <utility>

namespace {

// The memo field of the release record that holds each list.
const std::pair<QStringList ReleaseLists::*, const char *> ListFields[] = {
    {&ReleaseLists::productStatus, "ProductList"}, {&ReleaseLists::programStatus, "ProgStatusList"},
    {&ReleaseLists::defectStatus, "StatusList"},   {&ReleaseLists::nature, "NatureList"},
    {&ReleaseLists::severity, "SeverityList"},     {&ReleaseLists::productColor, "ProdColor"},
    {&ReleaseLists::programColor, "ProgColor"},    {&ReleaseLists::statusColor, "StatusColor"},
    {&ReleaseLists::natureColor, "NatureColor"},   {&ReleaseLists::severityColor, "SeverityColor"},
};

}  // namespace

// "a\r\nb\r\n" is first turned into "a\nb\n" and split into {"a", "b", ""}; the final empty piece
// is dropped. An empty memo gives an empty list, and only one trailing empty line is removed, so
// "a\n\n" gives {"a", ""}.
QStringList MemoLines(const QString &memo) {
  QString text = memo;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // The closing line break leaves no line of its own.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Each line, the last included, ends with \r\n, so an empty list gives an empty memo and MemoLines
// reads back the same lines.
QString MemoText(const QStringList &lines) {
  QString text;
  for (const QString &line : lines)
    text += line + QLatin1String("\r\n");
  return text;
}

ReleaseLists ReadReleaseLists(const db::DataSet &release) {
  TRACE_ROUTINE("bugsubs", "ReadReleaseLists");
  ReleaseLists lists;
  // A closed set, an empty set or one with no current record gives all lists empty, not an error.
  if (!release.isOpen() || release.isEmpty() || release.recordNumber() < 0)
    return lists;
  for (const auto &[list, field] : ListFields)
    lists.*list = MemoLines(release.asString(QLatin1String(field)));
  return lists;
}

void WriteReleaseLists(db::Table &release, const ReleaseLists &lists) {
  TRACE_ROUTINE("bugsubs", "WriteReleaseLists");
  for (const auto &[list, field] : ListFields)
    release.setValue(QLatin1String(field), MemoText(lists.*list));
}

ReleaseLists ReadReleaseLists(const std::shared_ptr<db::Database> &database, const QString &product,
                              const QString &release) {
  TRACE_ROUTINE("bugsubs", "ReadReleaseListsOf");
  db::Table releases(database, QStringLiteral("release.db"));
  // Read-only, because this table is only searched.
  releases.setReadOnly(true);
  releases.open();
  if (!releases.findKey({product, release}))
    return {};
  return ReadReleaseLists(releases);
}

void PopulateSevOrderTable(const std::shared_ptr<db::Database> &database, const QString &product,
                           const QString &release, const QStringList &severities) {
  TRACE_ROUTINE("releaselists", "PopulateSevOrderTable");
  // Product and release are passed through FixQuote before being put inside the quoted literals of
  // the statement.
  database->execute(QStringLiteral("DELETE From SevOrder WHERE  (Product = '") + FixQuote(product) +
                    QStringLiteral("')") + QStringLiteral(" and (Release = '") + FixQuote(release) +
                    QStringLiteral("')"));
  db::Table sevOrder(database, QStringLiteral("sevorder.db"));
  sevOrder.open();
  // The rank is the list position plus one: {"High", "Low"} gives High 1 and Low 2. An empty list
  // leaves the release with no rows at all.
  for (int i = 0; i < severities.size(); ++i) {
    sevOrder.insert();
    sevOrder.setValue(QStringLiteral("Product"), product);
    sevOrder.setValue(QStringLiteral("Release"), release);
    sevOrder.setValue(QStringLiteral("Severity"), severities[i]);
    sevOrder.setValue(QStringLiteral("SevSort"), i + 1);
    sevOrder.post();
  }
}
