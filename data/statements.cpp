/*
 * Builds the SQL texts for the main window's program and defect lists and for its pick lists by
 * joining strings. MakeSQL is the main path. It chooses the tables and joins, then adds the
 * product, release, program and defect conditions. Next it appends the active view's criteria and
 * sort from the view filter code. Last, the working context's column sort may replace the Order By
 * through UpdateOrderByClause. FindOrderBy finds an existing Order By outside quotes, both for
 * that replacement and for the final defect-order check.
 */
#include "data/statements.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "data/conversion_errors.h"
#include "data/engine.h"
#include "data/view_filter.h"

#include <QRegularExpression>
#include "data/working_context.h"

// Scans left to right, keeping the quote character that is open. Outside quotes it tests the next
// eight characters, so the first unquoted match wins. Example: in "... (Release = 'Order By
// Phone') Order By Defect", the quoted text passes while quote is set, and the position of the
// later Order By is returned.
int FindOrderBy(const QString &statement) {
  TRACE_ROUTINE("bugsubs", "FindOrderBy");
  QChar quote;
  for (int i = 0; i < statement.size(); ++i) {
    const QChar c = statement[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();  // a doubled quote closes and opens again
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (QStringView(statement).mid(i, 8).compare(u"order by", Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

namespace {

// A defect number stands in a statement without quotes, so it must be one.
QString DefectNumberText(const QString &defect) {
  // Surrounding blanks are dropped, then at least one character must remain and every one must be
  // an ASCII digit. So " 42 " gives "42", while "4a", "-3" or a text of blanks throws
  // ConversionError quoting the text as given.
  const QString number = defect.trimmed();
  bool whole = !number.isEmpty();
  for (QChar c : number)
    whole = whole && c >= u'0' && c <= u'9';
  if (!whole)
    throw ConversionError(QStringLiteral("\"") + defect + QStringLiteral("\" is not a valid defect number."));
  return number;
}

}  // namespace

QString FixQuote(const QString &text) {
  TRACE_ROUTINE("bugsubs", "FixQuote");
  QString fixed = text;
  // Doubling is how an SQL literal holds a quote: O'Brien becomes O''Brien, so the value cannot
  // end the literal early.
  fixed.replace(QLatin1Char('\''), QLatin1String("''"));
  return fixed;
}

namespace {

// Which optional tables the defect statement joins. They are computed once so that the select
// list, the From list and the join conditions all agree.
struct ViewJoins {
  bool groups = false;
  bool customers = false;
};

}  // namespace

QString MakeSQL(const std::shared_ptr<db::Database> &database, ListKind kind, const QString &product,
                const QString &release, const QString &program, const QString &defect) {
  TRACE_ROUTINE("bugsubs", "MakeSQL");
  // The active view is sought in the current release; one that is not there adds nothing.
  const std::optional<ViewFilter> view = FindViewFilter(database, CurProduct(), CurRelease(), CurViewFilter());
  // Both flags stay false without a view. ViewCriteriaSQL tests the same two methods, so its
  // Groups.GroupName and CustDef.Customer conditions appear exactly when these tables are in the
  // From list.
  const ViewJoins joins{view && view->joinsGroups(), view && view->joinsCustomers()};
  QString sql;
  // The program list reads Program alone. The defect list is an implicit join of Defect, Origin,
  // Correct and Program, with SevOrder attached by Left Join; the matching join conditions are
  // added after the key conditions below.
  if (kind == ListKind::Program) {
    sql = QStringLiteral("Select all * from Program Where ");
  } else {
    sql = QStringLiteral("Select Defect.*, Origin.\"Report Date\", Origin.Technician, Correct.Programmer, "
                         "Correct.Tester, Correct.\"Testing Date\", Program.Status, SevOrder.SevSort ");
    if (joins.groups)
      sql += QStringLiteral(", Groups.GroupName ");
    if (joins.customers)
      sql += QStringLiteral(", CustDef.Customer ");
    // A severity the release's list lacks (imported, renamed, older data) still lists its
    // defect, ranked after the known ones.
    sql += QStringLiteral("From Defect, Origin, Correct, Program Left Join SevOrder On ((Defect.Product = "
                          "SevOrder.Product) and (Defect.Release = SevOrder.Release) and (Defect.Severity = "
                          "SevOrder.Severity)) ");
    if (joins.groups)
      sql += QStringLiteral(", Groups ");
    if (joins.customers)
      sql += QStringLiteral(", CustDef ");
    sql += QStringLiteral("Where ");
  }

  // The key conditions always open the Where, so every later clause, each view clause included,
  // begins with "and". Example: product O'Neil, release 2, no program or defect gives " (Product =
  // 'O''Neil') and (Release = '2')".
  sql += QStringLiteral(" (Product = '") + FixQuote(product) + QStringLiteral("')");
  if (!release.isEmpty())
    sql += QStringLiteral(" and (Release = '") + FixQuote(release) + QStringLiteral("')");
  if (!program.isEmpty())
    sql += QStringLiteral(" and (Program = '") + FixQuote(program) + QStringLiteral("')");
  // Only a non-empty defect is checked, so a text made only of blanks still reaches
  // DefectNumberText and throws.
  if (!defect.isEmpty())
    sql += QStringLiteral(" and (Defect = ") + DefectNumberText(defect) + QStringLiteral(") ");

  if (kind == ListKind::Defect) {
    sql += QStringLiteral(" And ");
    sql += QStringLiteral("(Defect.Product = Origin.Product) and (Defect.Release = Origin.Release) and ");
    sql += QStringLiteral("(Defect.Program = Origin.Program) and (Defect.Defect = Origin.Defect) and ");
    sql += QStringLiteral("(Defect.Product = Correct.Product) and (Defect.Release = Correct.Release) and ");
    sql += QStringLiteral("(Defect.Program = Correct.Program) and (Defect.Defect = Correct.Defect) and ");
    sql += QStringLiteral("(Defect.Product = Program.Product) and (Defect.Release = Program.Release) and ");
    sql += QStringLiteral("(Defect.Program = Program.Program) ");
    if (joins.groups) {
      sql += QStringLiteral(" And ");
      sql += QStringLiteral("(Defect.Product = Groups.Product) and (Defect.Release = Groups.Release) and ");
      sql += QStringLiteral("(Defect.Program = Groups.Program) and (Defect.Defect = Groups.Defect) ");
    }
    if (joins.customers) {
      sql += QStringLiteral(" And ");
      sql += QStringLiteral("(Defect.Product = CustDef.Product) and (Defect.Release = CustDef.Release) and ");
      sql += QStringLiteral("(Defect.Program = CustDef.Program) and (Defect.Defect = CustDef.Defect) ");
    }
  }

  // View criteria apply to both kinds; the view's own sort applies only to the defect list. Since
  // ViewSortSQL always returns an Order By, a defect list with a view never reaches the
  // Defect.Defect fallback below.
  if (view) {
    sql += ViewCriteriaSQL(*view, kind, {CurrentDate(), Context().minimumNewDefectNumber()});
    if (kind == ListKind::Defect)
      sql += ViewSortSQL(*view);
  }

  // A column sort replaces the view's; a defect list always has an order.
  const ColumnSort sort = kind == ListKind::Defect ? Context().defectSort() : Context().programSort();
  // A null database skips the field check and takes the stored sort as it is. Otherwise a sort
  // naming an unknown table or field is ignored, and the view's order stays.
  if (!sort.field.isEmpty() && (!database || IsListSortField(database, kind, sort.field)))
    sql = UpdateOrderByClause(sql, sort.field, sort.ascending);
  // The fallback keeps the direction of the column sort, even when its field was empty or
  // rejected.
  if (kind == ListKind::Defect && FindOrderBy(sql) < 0)
    sql = UpdateOrderByClause(sql, QStringLiteral("Defect.Defect"), sort.ascending);
  return sql;
}

bool IsListSortField(const std::shared_ptr<db::Database> &database, ListKind kind, const QString &field) {
  TRACE_ROUTINE("bugsubs", "IsListSortField");
  // The pattern takes a table name, a dot, and then either a double-quoted name or a plain word.
  // Origin."Report Date" gives Origin and Report Date; Defect.Priority gives Defect and Priority;
  // a bare Priority fails.
  static const QRegularExpression form(QStringLiteral(R"re(^(\w+)\.(?:"([^"]+)"|(\w+))$)re"));
  const QRegularExpressionMatch parts = form.match(field);
  if (!parts.hasMatch())
    return false;
  // A program list sort may name only Program; a defect list sort may name any table MakeSQL can
  // put in its From list.
  const QStringList tables = kind == ListKind::Program
                                 ? QStringList{QStringLiteral("Program")}
                                 : QStringList{QStringLiteral("Defect"), QStringLiteral("Origin"),
                                               QStringLiteral("Correct"), QStringLiteral("Program"),
                                               QStringLiteral("SevOrder"), QStringLiteral("Groups"),
                                               QStringLiteral("CustDef")};
  if (!tables.contains(parts.captured(1), Qt::CaseInsensitive))
    return false;
  // The defect grid names every column after Defect, its partners' fields too.
  const QString name = parts.captured(2).isEmpty() ? parts.captured(3) : parts.captured(2);
  // The field is sought in every listed table, not only the named one, ignoring case; the first
  // match ends the search.
  for (const QString &table : tables)
    for (const db::FieldDef &def : database->fieldDefs(table))
      if (def.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
  return false;
}

namespace {

// The severity's place in the release's list; a severity the list lacks comes after
// the known ones, whichever way the list is sorted.
QString SeverityRank() {
  return QStringLiteral("SevOrder.SevSort Is Null, SevOrder.SevSort");
}

}  // namespace

QString UpdateOrderByClause(const QString &statement, const QString &field, bool ascending) {
  TRACE_ROUTINE("bugsubs", "UpdateOrderByClause");
  // Only the exact text Defect."Severity" is mapped to the rank, so severity sorts by its place in
  // the list instead of by its text.
  const QString orderField = field == QLatin1String("Defect.\"Severity\"") ? SeverityRank() : field;
  QString sql = statement;
  // Everything from the first unquoted Order By onward is cut, so the Order By must be the
  // statement's last clause, as MakeSQL builds it. Example: "... Where (Product = 'A') Order By
  // Program" with Program.Status descending gives "... Where (Product = 'A') Order By
  // Program.Status DESC ".
  const int orderBy = FindOrderBy(sql);
  if (orderBy >= 0)
    sql.truncate(orderBy);
  return sql.trimmed() + QStringLiteral(" Order By ") + orderField +
         (ascending ? QStringLiteral(" ASC ") : QStringLiteral(" DESC "));
}

QString AddSortFieldSQL(const QString &sortName, bool descending) {
  TRACE_ROUTINE("bugsubs", "AddSortFieldSQL");
  // Names are matched exactly, case included. Each text ends in a comma so that ViewSortSQL can
  // join up to three and drop the last one. Example: Priority descending gives " Priority  Desc
  // ,".
  static const struct {
    const char16_t *name;
    QString text;
  } sortTexts[] = {
      {u"Program", QStringLiteral("Program ")},
      {u"Defect Number", QStringLiteral("Defect ")},
      {u"Status", QStringLiteral(" Status ")},
      {u"Nature", QStringLiteral(" Nature ")},
      {u"Severity", u' ' + SeverityRank() + u' '},
      {u"Priority", QStringLiteral(" Priority ")},
      {u"Assigned To", QStringLiteral(" AssignedTo ")},
      {u"Programmer", QStringLiteral(" Correct.Programmer ")},
      {u"Tester", QStringLiteral(" Correct.Tester ")},
      {u"Date Reported", QStringLiteral(" Origin.\"Report Date\" ")},
      {u"Fixed Date", QStringLiteral(" Defect.\"ActCompDate\" ")},
      {u"Tested Date", QStringLiteral(" Correct.\"Testing Date\" ")},
  };
  for (const auto &entry : sortTexts)
    if (sortName == QStringView(entry.name))
      return entry.text + (descending ? QStringLiteral(" Desc") : QString()) +
             QStringLiteral(" ,");
  return {};  // "(none)", or a name no view editor offers
}

QString ReleaseListSQL(const QString &product, bool includeHidden) {
  TRACE_ROUTINE("bugsubs", "ReleaseListSQL");
  QString sql = QStringLiteral("Select Release from Release where Product = '") + FixQuote(product) +
                QStringLiteral("'");
  // Hidden releases are left out unless asked for, and the list is sorted by release name.
  if (!includeHidden)
    sql += QStringLiteral(" And Hidden = FALSE ");
  return sql + QStringLiteral(" Order By Release");
}

QString ProgramListSQL(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "ProgramListSQL");
  return QStringLiteral("Select Program from Program where Product in ('") + FixQuote(product) +
         QStringLiteral("') and Release in ('") + FixQuote(release) + QStringLiteral("')");
}

// Reads the current product and release from the working context instead of taking them as
// arguments.
QString FilterListSQL() {
  TRACE_ROUTINE("bugsubs", "FilterListSQL");
  return QStringLiteral("Select Filters.\"Filter Name\" from Filters where Product in ('") +
         FixQuote(CurProduct()) + QStringLiteral("') and Release in ('") + FixQuote(CurRelease()) +
         QStringLiteral("')");
}

QString ResourceListSQL() {
  TRACE_ROUTINE("bugsubs", "ResourceListSQL");
  return QStringLiteral("Select ResourceName from Resource Order By ResourceName");
}

QString ReleaseCondition(const QString &product, const QString &release) {
  // Starts with WHERE, so it is appended directly after a statement's single table name.
  return QStringLiteral(" WHERE ") + QStringLiteral(" (Product = '") + FixQuote(product) + QStringLiteral("')") +
         QStringLiteral(" and (Release = '") + FixQuote(release) + QStringLiteral("')");
}

QString DefectCondition(const DefectKey &key) {
  // The defect number comes from an integer through QString::number, so unlike MakeSQL's defect
  // text it needs no digit check.
  return ReleaseCondition(key.product, key.release) + QStringLiteral(" and (Program = '") + FixQuote(key.program) +
         QStringLiteral("')") + QStringLiteral(" and (Defect = ") + QString::number(key.defect) + QStringLiteral(") ");
}
