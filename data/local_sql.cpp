/*
 * Translates one statement of the local SQL into SQLite text. TranslateLocalSql parses the text,
 * and a Translator that holds only the schema lookup walks the parsed tree, finding each table and
 * resolving each name against the scopes in force, and refusing unknown tables, fields and ALTER
 * types with EngineError. Expressions are rebuilt bottom-up as Sql pieces that carry SQLite's
 * binding strength, so an operand gets parentheses only where SQLite would group it differently.
 * Comparisons are rewritten where fields are stored differently from how they are written: blank
 * text against null, a blank Boolean as False, date and time literals in the field's stored form.
 * A top-level SELECT may also give a PagedSelect, the same rows with hidden _page columns that end
 * in row ids.
 */
#include "data/local_sql.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/local_sql_literals.h"
#include "data/local_sql_parser.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace db {

namespace {

using namespace localsql;

// A table of a FROM list (or the one table an UPDATE, DELETE or INSERT writes).
struct SourceTable {
  TableDef definition;
  QString alias;
  // The name the generated SQL uses for the table, so every qualified column and T.* is written
  // with the alias once one is given.
  QString reference() const { return alias.isEmpty() ? definition.name : alias; }
};

// The names a part of a statement can see: its own FROM list first, then the lists
// of the statements it is nested in. ORDER BY, GROUP BY and HAVING also see the
// result names given with AS.
struct Scope {
  std::vector<SourceTable> tables;
  // The scope of the enclosing statement for a subquery, null at the top level; resolveName walks
  // outward through it.
  const Scope *outer = nullptr;
  // Only aliases given with AS are added, so a field selected without AS never becomes a result
  // name.
  QStringList resultNames;
  // Set by select only after the select list and WHERE are translated, so those parts never see
  // result names.
  bool resultNamesVisible = false;
};

// A name resolved to a field of a table in scope, or to a result name (field null).
struct ResolvedColumn {
  // Null when the name is a result name; sql then holds the quoted result name alone.
  const FieldDef *field = nullptr;
  QString sql;
};

// Strips any number of enclosing parentheses, so ((a)) gives a.
const Expr &Unwrapped(const Expr &expr) {
  const Expr *inner = &expr;
  while (inner->kind == Expr::Kind::Paren)
    inner = inner->operands.front().get();
  return *inner;
}

bool IsText(const FieldDef *field) {
  return field && (field->type == FieldType::Text || field->type == FieldType::Memo);
}

bool IsBoolean(const FieldDef *field) {
  return field && field->type == FieldType::Boolean;
}

// COUNT, SUM, MIN, MAX or AVG anywhere in the expression: its statement gives one row
// per group, not the table's rows.
bool IsAggregate(const Expr &expr) {
  // The function name is compared as it stands with these upper-case names; operands are searched
  // recursively, so SUM(x) + 1 counts, and null operands are skipped.
  if (expr.kind == Expr::Kind::Function &&
      QStringList({QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                   QStringLiteral("AVG")})
          .contains(expr.text))
    return true;
  return std::any_of(expr.operands.begin(), expr.operands.end(),
                     [](const auto &operand) { return operand && IsAggregate(*operand); });
}

// True, False, 1 or 0.
bool IsTruthLiteral(const Expr &expr) {
  // Only the exact texts 0 and 1 count, so 1.0 or 01 are not truth literals.
  const Expr &inner = Unwrapped(expr);
  return inner.kind == Expr::Kind::Boolean ||
         (inner.kind == Expr::Kind::Number && (inner.text == QLatin1String("0") || inner.text == QLatin1String("1")));
}

bool IsTemporalField(const FieldDef *field) {
  return field && IsTemporal(field->type);
}

// Single quotes are doubled, so O'Brien becomes 'O''Brien'.
QString SqlString(const QString &value) {
  QString quoted = value;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Binding strength in SQLite, so that an operand is put in parentheses exactly where
// SQLite would otherwise group the statement differently from the way it was parsed.
enum Precedence { PrecOr = 1, PrecAnd, PrecNot, PrecCompare, PrecAdd, PrecMultiply, PrecConcat, PrecUnary, PrecPrimary };

// Any operator not listed here is treated as a comparison, which sends it through comparison().
int BinaryPrecedence(const QString &op) {
  if (op == QLatin1String("OR"))
    return PrecOr;
  if (op == QLatin1String("AND"))
    return PrecAnd;
  if (op == QLatin1String("+") || op == QLatin1String("-"))
    return PrecAdd;
  if (op == QLatin1String("*") || op == QLatin1String("/"))
    return PrecMultiply;
  if (op == QLatin1String("||"))
    return PrecConcat;
  return PrecCompare;
}

// A piece of SQLite text with the precedence of its outermost operator; literals, names, function
// calls and parenthesized forms keep PrecPrimary, so operand() never wraps them again.
struct Sql {
  QString text;
  int precedence = PrecPrimary;
};

class Translator {
public:
  explicit Translator(const SchemaLookup &schema) : schema_(schema) {}

  TranslatedStatement translate(const ParsedStatement &statement);

private:
  SourceTable sourceTable(const TableName &name, const QString &alias = {}) const;
  QString select(const SelectStatement &select, const Scope *outer, std::optional<PagedSelect> *paged = nullptr);
  QString fromList(const SelectStatement &select, Scope &scope);
  QString update(const ParsedStatement &statement, TranslatedStatement &result);
  QString insert(const ParsedStatement &statement, TranslatedStatement &result);
  void alterTable(const ParsedStatement &statement, TranslatedStatement &result);
  const FieldDef &targetField(const SourceTable &table, const ColumnName &column) const;

  Sql expr(const Expr &expr, const Scope &scope);
  QString operand(const Expr &expr, const Scope &scope, int parentPrecedence, bool rightSide = false);
  const SourceTable *qualifiedTable(const Scope &level, const QString &qualifier) const;
  std::optional<ResolvedColumn> resolveName(const Expr &name, const Scope &scope) const;
  const FieldDef *columnField(const Expr &expr, const Scope &scope) const;
  std::optional<QString> stringValue(const Expr &expr, const Scope &scope) const;
  QString valueFor(const Expr &value, const FieldDef *field, const Scope &scope);
  Sql comparison(const Expr &expr, const Scope &scope);
  Sql inList(const Expr &expr, const Scope &scope);
  int tableOf(const Expr &expr, const Scope &scope) const;
  bool meetsOneRowOf(const SelectStatement &select, const Scope &scope, int table) const;

  // Held by reference: the lookup must outlive the Translator, as it does in TranslateLocalSql,
  // where both live for one call.
  const SchemaLookup &schema_;
};

SourceTable Translator::sourceTable(const TableName &name, const QString &alias) const {
  TRACE_ROUTINE("localsql", "Translator.sourceTable");
  SourceTable table;
  // The SQL names the table by definition.name as findTable fills it, not by the name as the
  // statement spelled it.
  if (!schema_.findTable(name.name, table.definition))
    throw EngineError(ErrTableNotFound, QStringLiteral("The table %1 does not exist in the data directory.").arg(name.name));
  table.alias = alias;
  return table;
}

// Each kind adds one SQLite statement, except ALTER TABLE, which adds one per clause.
TranslatedStatement Translator::translate(const ParsedStatement &statement) {
  TRACE_ROUTINE("localsql", "Translator.translate");
  TranslatedStatement result;
  result.kind = statement.kind;
  switch (statement.kind) {
  case StatementKind::Select: result.sqliteStatements << select(*statement.select, nullptr, &result.paged); break;
  case StatementKind::Update: result.sqliteStatements << update(statement, result); break;
  case StatementKind::Insert: result.sqliteStatements << insert(statement, result); break;
  case StatementKind::Delete: {
    Scope scope;
    scope.tables.push_back(sourceTable(statement.table));
    result.table = scope.tables.front().definition.name;
    // The WHERE text, with its leading space, is kept in rowCondition as well as in the DELETE; it
    // is empty when every row goes.
    if (statement.where)
      result.rowCondition = QStringLiteral(" WHERE ") + expr(*statement.where, scope).text;
    result.sqliteStatements << QStringLiteral("DELETE FROM ") + QuoteIdentifier(result.table) + result.rowCondition;
    break;
  }
  case StatementKind::AlterTable: alterTable(statement, result); break;
  }
  return result;
}

QString Translator::select(const SelectStatement &select, const Scope *outer, std::optional<PagedSelect> *paged) {
  TRACE_ROUTINE("localsql", "Translator.select");
  Scope scope;
  scope.outer = outer;
  // The FROM list first: the select list and the conditions are read against it.
  const QString from = fromList(select, scope);

  QStringList items;
  for (const auto &item : select.items) {
    const Expr &value = *item.expr;
    // A bare * passes through; T.* must name a table of this FROM list alone, since qualifiedTable
    // is given only this level and not the outer scopes.
    if (value.kind == Expr::Kind::Star) {
      if (value.qualifier.isEmpty()) {
        items << QStringLiteral("*");
        continue;
      }
      const SourceTable *table = qualifiedTable(scope, value.qualifier);
      if (!table)
        throw EngineError(ErrTableNotFound, QStringLiteral("%1.* names no table of the statement's FROM list.").arg(value.qualifier));
      items << QuoteIdentifier(table->reference()) + QStringLiteral(".*");
      continue;
    }
    QString text = expr(value, scope).text;
    QString resultName = item.alias;
    // A plain field selected without AS still gets AS with the declared spelling, so summary or
    // D.Summary gives a result column named Summary; a result name or an unresolved quoted word
    // gets none.
    if (resultName.isEmpty() && Unwrapped(value).kind == Expr::Kind::Name)
      if (const FieldDef *field = columnField(value, scope))
        resultName = field->name;
    if (!resultName.isEmpty())
      text += QStringLiteral(" AS ") + QuoteIdentifier(resultName);
    if (!item.alias.isEmpty())
      scope.resultNames << item.alias;
    items << text;
  }

  QString sql = QStringLiteral("SELECT ");
  if (select.distinct)
    sql += QStringLiteral("DISTINCT ");
  else if (select.all)
    sql += QStringLiteral("ALL ");
  sql += items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
  // The WHERE is translated once, and the text is reused by the paged form below.
  const QString where = select.where ? expr(*select.where, scope).text : QString();
  if (select.where)
    sql += QStringLiteral(" WHERE ") + where;
  // Paging is asked for only at the top level, where translate passes paged; DISTINCT, grouping,
  // HAVING and aggregates merge rows, so any of them rules it out.
  const bool pageable = paged && !select.distinct && select.groupBy.empty() && !select.having &&
                        std::none_of(select.items.begin(), select.items.end(),
                                     [](const auto &item) { return IsAggregate(*item.expr); });

  // From here on, result names are visible and, at this level, are found before the fields of the
  // tables.
  scope.resultNamesVisible = true;
  if (!select.groupBy.empty()) {
    QStringList groups;
    for (const auto &group : select.groupBy)
      groups << expr(*group, scope).text;
    sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
  }
  if (select.having)
    sql += QStringLiteral(" HAVING ") + expr(*select.having, scope).text;
  QList<PagedSelect::Term> order;
  // A result name or a position means something else in a select list or a condition.
  bool orderOfExpressions = true;
  if (!select.orderBy.empty()) {
    QStringList orders;
    for (const auto &item : select.orderBy) {
      const Expr &term = Unwrapped(*item.expr);
      // One such term is enough to leave the statement without a paged form, though the ORDER BY
      // itself is still written.
      if (term.kind == Expr::Kind::Number ||
          (term.kind == Expr::Kind::Name && term.qualifier.isEmpty() &&
           scope.resultNames.contains(term.name, Qt::CaseInsensitive)))
        orderOfExpressions = false;
      // Each term is translated once and kept both in the ORDER BY and in the order given to the
      // paged form.
      order.append({expr(*item.expr, scope).text, item.descending});
      orders << order.constLast().sql + (item.descending ? QStringLiteral(" DESC") : QString());
    }
    sql += QStringLiteral(" ORDER BY ") + orders.join(QStringLiteral(", "));
  } else if (!outer && scope.tables.size() == 1 && select.groupBy.empty() && !select.having && !select.distinct &&
             std::none_of(select.items.begin(), select.items.end(),
                          [](const auto &item) { return IsAggregate(*item.expr); })) {
    // The rows of one table come in the order of its key, as a walk of the table gives
    // them; SQLite alone would give them in the order they were added.
    const SourceTable &table = scope.tables.front();
    // The primary index's fields, in key order and qualified with the table's alias or name,
    // become the order: a Defect keyed on Id gives ORDER BY "Defect"."Id". A table with no primary
    // index gets no ORDER BY, and order stays empty.
    for (const IndexDef &index : table.definition.indexes) {
      if (!index.primary)
        continue;
      QStringList keys;
      for (const QString &field : index.fields) {
        keys << QuoteIdentifier(table.reference()) + u'.' + QuoteIdentifier(field);
        order.append({keys.constLast(), false});
      }
      sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
  }
  // Example: for Defect D LEFT JOIN Product P ON P.Id = D.ProductId, where P's primary key is Id,
  // D.rowid is added, and P's is not, because meetsOneRowOf finds P's whole key fixed by D.
  if (pageable && orderOfExpressions) {
    // Row ids set apart the rows the order leaves equal: those of the first table, and of
    // each other table that may give a row of the tables before it more than one partner.
    for (int table = 0; table < int(scope.tables.size()); ++table)
      if (table == 0 || !meetsOneRowOf(select, scope, table))
        order.append({QuoteIdentifier(scope.tables[size_t(table)].reference()) + QStringLiteral(".rowid"), false});
    QStringList hidden;
    // Term i of the order is selected under the name _page<i>, after the visible items, so the
    // first order term is _page0.
    for (int i = 0; i < order.size(); ++i)
      hidden << order[i].sql + QStringLiteral(" AS ") + QuoteIdentifier(QStringLiteral("_page%1").arg(i));
    PagedSelect &reading = paged->emplace();
    // The paged select keeps ALL but never DISTINCT, which rules paging out, and has no ORDER BY;
    // its WHERE is wrapped in parentheses, so no condition joined to it with AND can regroup an OR
    // inside it.
    reading.select = QStringLiteral("SELECT ") + (select.all ? QStringLiteral("ALL ") : QString()) +
                     (items + hidden).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    if (select.where)
      reading.select += QStringLiteral(" WHERE (") + where + u')';
    reading.hasWhere = bool(select.where);
    reading.order = order;
  }
  return sql;
}

QString Translator::fromList(const SelectStatement &select, Scope &scope) {
  TRACE_ROUTINE("localsql", "Translator.fromList");
  // scope.tables follows the FROM order, so index i here is the i that tableOf, meetsOneRowOf and
  // the paged row ids use.
  for (const auto &item : select.from)
    scope.tables.push_back(sourceTable(item.table, item.alias));
  QString sql;
  for (size_t i = 0; i < select.from.size(); ++i) {
    const FromItem &item = select.from[i];
    const SourceTable &table = scope.tables[i];
    switch (item.join) {
    case JoinKind::First: break;
    case JoinKind::Comma: sql += QStringLiteral(", "); break;
    case JoinKind::Inner: sql += QStringLiteral(" INNER JOIN "); break;
    case JoinKind::Left: sql += QStringLiteral(" LEFT JOIN "); break;
    }
    // Written by its definition name, with AS and the alias when one was given, to match the
    // references that reference() produces.
    sql += QuoteIdentifier(table.definition.name);
    if (!table.alias.isEmpty())
      sql += QStringLiteral(" AS ") + QuoteIdentifier(table.alias);
    // ON conditions see the whole FROM list, as WHERE does.
    if (item.on)
      sql += QStringLiteral(" ON ") + expr(*item.on, scope).text;
  }
  return sql;
}

const FieldDef &Translator::targetField(const SourceTable &table, const ColumnName &column) const {
  TRACE_ROUTINE("localsql", "Translator.targetField");
  // A qualifier may be the table's own name in any case, or another name that findTable resolves
  // to the same table; any other qualifier is refused, even when it names a real table.
  if (!column.qualifier.isEmpty() && column.qualifier.compare(table.definition.name, Qt::CaseInsensitive) != 0) {
    TableDef named;
    if (!schema_.findTable(column.qualifier, named) || named.name != table.definition.name)
      throw EngineError(ErrSyntax, QStringLiteral("%1.%2 is not a field of the table %3 that the statement changes.")
                                       .arg(column.qualifier, column.name, table.definition.name));
  }
  // The lookup ignores case, and the reference returned points into table.definition, so it stays
  // valid only while that SourceTable lives.
  const FieldDef *field = table.definition.field(column.name);
  if (!field)
    throw EngineError(ErrFieldNotFound,
                      QStringLiteral("The field %1 does not exist in the table %2.").arg(column.name, table.definition.name));
  return *field;
}

QString Translator::update(const ParsedStatement &statement, TranslatedStatement &result) {
  TRACE_ROUTINE("localsql", "Translator.update");
  Scope scope;
  scope.tables.push_back(sourceTable(statement.table));
  const SourceTable &table = scope.tables.front();
  result.table = table.definition.name;
  QStringList assignments;
  for (const auto &assignment : statement.assignments) {
    // Each value goes through valueFor with its target field, so a date or time typed as text is
    // written in the field's stored form; the values may name fields of the updated table itself.
    const FieldDef &field = targetField(table, assignment.column);
    assignments << QuoteIdentifier(field.name) + QStringLiteral(" = ") + valueFor(*assignment.value, &field, scope);
  }
  if (statement.where)
    result.rowCondition = QStringLiteral(" WHERE ") + expr(*statement.where, scope).text;
  return QStringLiteral("UPDATE ") + QuoteIdentifier(result.table) + QStringLiteral(" SET ") +
         assignments.join(QStringLiteral(", ")) + result.rowCondition;
}

QString Translator::insert(const ParsedStatement &statement, TranslatedStatement &result) {
  TRACE_ROUTINE("localsql", "Translator.insert");
  const SourceTable table = sourceTable(statement.table);
  result.table = table.definition.name;
  QList<const FieldDef *> fields;
  // With no column list, every field is filled in its defined order, so the values must match that
  // count and order.
  if (statement.columns.empty()) {
    for (const auto &field : table.definition.fields)
      fields << &field;
  } else {
    for (const auto &column : statement.columns) {
      const FieldDef *field = &targetField(table, column);
      // Fields are compared by pointer, and the lookup ignores case, so naming Summary and then
      // summary is caught as the same field twice.
      if (fields.contains(field))
        throw EngineError(ErrSyntax, QStringLiteral("The field %1 is named twice in the INSERT.").arg(field->name));
      fields << field;
    }
  }
  // Three fields with two values gives "The INSERT into Defect gives 2 values for 3 fields." when
  // the table is Defect.
  if (fields.size() != int(statement.values.size()))
    throw EngineError(ErrSyntax, QStringLiteral("The INSERT into %1 gives %2 values for %3 fields.")
                                     .arg(result.table)
                                     .arg(statement.values.size())
                                     .arg(fields.size()));
  // The values see no table: a double-quoted word among them is a string.
  const Scope scope;
  QStringList names;
  QStringList values;
  for (int i = 0; i < fields.size(); ++i) {
    names << QuoteIdentifier(fields[i]->name);
    values << valueFor(*statement.values[i], fields[i], scope);
  }
  return QStringLiteral("INSERT INTO ") + QuoteIdentifier(result.table) + QStringLiteral(" (") +
         names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) +
         QLatin1Char(')');
}

void Translator::alterTable(const ParsedStatement &statement, TranslatedStatement &result) {
  TRACE_ROUTINE("localsql", "Translator.alterTable");
  const SourceTable table = sourceTable(statement.table);
  result.table = table.definition.name;
  const QString head = QStringLiteral("ALTER TABLE ") + QuoteIdentifier(result.table);
  // The fields as each clause finds them, the earlier clauses done.
  QStringList fields;
  for (const auto &field : table.definition.fields)
    fields << field.name;
  // Position of a name in the running list, ignoring case; -1 when absent.
  auto indexOf = [&fields](const QString &name) {
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  };
  for (const auto &clause : statement.alterClauses) {
    // The qualifier rule is the one targetField uses. The field is taken out of the running list,
    // so a later DROP of the same field fails and a later ADD may bring the name back.
    if (!clause.add) {
      const ColumnName &column = clause.column;
      if (!column.qualifier.isEmpty()) {
        TableDef named;
        if (!schema_.findTable(column.qualifier, named) || named.name != result.table)
          throw EngineError(ErrSyntax, QStringLiteral("DROP %1.%2 names another table than %3.")
                                           .arg(column.qualifier, column.name, result.table));
      }
      const int index = indexOf(column.name);
      if (index < 0)
        throw EngineError(ErrFieldNotFound,
                          QStringLiteral("The field %1 does not exist in the table %2.").arg(column.name, result.table));
      // The dropped name keeps its stored spelling from the list, whatever case the clause used.
      result.droppedFields << fields.takeAt(index);
      result.sqliteStatements << head + QStringLiteral(" DROP COLUMN ") + QuoteIdentifier(result.droppedFields.last());
      continue;
    }
    FieldDef field;
    field.name = clause.column.name;
    // The declaration is rebuilt from the parsed name and arguments, as char and 40 giving
    // char(40), and read by the same reader used on stored schemas, so only a type that can be
    // read back is accepted.
    QString declaration = clause.typeName;
    QStringList arguments;
    for (int argument : clause.typeArguments)
      arguments << QString::number(argument);
    if (!arguments.isEmpty())
      declaration += QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')');
    const auto refuseType = [&](const QString &why) {
      // refuseType always throws; typePosition counts from zero, so the message shows it plus one.
      throw EngineError(ErrSyntax, QStringLiteral("The field type %1 of %2 (position %3) %4.")
                                       .arg(declaration, field.name)
                                       .arg(clause.typePosition + 1)
                                       .arg(why));
    };
    if (!FieldTypeFromDeclaration(declaration, field))
      refuseType(QStringLiteral("is not a type of the local SQL"));
    // The written arguments are counted separately, since FieldTypeFromDeclaration turns a missing
    // argument into 0; every type outside the cases below, TIME included, must be written with no
    // arguments.
    const int argumentCount = clause.typeArguments.size();
    switch (field.type) {
    case FieldType::Text:
      if (argumentCount != 1 || field.size < 1 || field.size > 255)
        refuseType(QStringLiteral("needs a width from 1 to 255, as CHAR(40)"));
      break;
    case FieldType::Memo:
      // BLOB(200) and BLOB(200,1) both pass; a width over 240 or a second argument other than 1 is
      // refused.
      if (argumentCount < 1 || argumentCount > 2 || field.size < 1 || field.size > 240 ||
          (argumentCount == 2 && clause.typeArguments[1] != 1))
        refuseType(QStringLiteral("needs the bytes held in the record (1 to 240) and the memo subtype 1, as BLOB(200,1)"));
      break;
    case FieldType::Decimal:
      // DECIMAL(8,3) passes; DECIMAL(3,8) fails because the digits after the point would exceed
      // the digits in all.
      if (argumentCount != 2 || field.size < 1 || field.size > 32 || field.precision < 0 || field.precision > field.size)
        refuseType(QStringLiteral("needs its digits and digits after the point, as DECIMAL(8,3)"));
      break;
    // AutoInc is always refused, and because refuseType throws, control never falls into default.
    case FieldType::AutoInc: refuseType(QStringLiteral("cannot be added to a table that has records"));
    default:
      if (argumentCount != 0)
        refuseType(QStringLiteral("takes no width"));
      break;
    }
    // Checked against the fields as the earlier clauses left them, so a field dropped earlier in
    // the same statement may be added again.
    if (indexOf(field.name) >= 0)
      throw EngineError(ErrGeneral, QStringLiteral("The table %1 already has a field %2.").arg(result.table, field.name));
    // The name enters the list at once, so a second ADD of it in the same statement is refused.
    fields << field.name;
    result.addedFields << field;
    // ColumnDefinition adds the length CHECK that a Text column needs.
    result.sqliteStatements << head + QStringLiteral(" ADD COLUMN ") + ColumnDefinition(field);
  }
}

// The index in the statement's own FROM list of the table whose field a column name
// stands for; -1 for anything else.
int Translator::tableOf(const Expr &expr, const Scope &scope) const {
  const Expr &name = Unwrapped(expr);
  if (name.kind != Expr::Kind::Name)
    return -1;
  // The resolved SQL begins with the quoted reference of the table it came from, so a name that
  // resolves to a table of an outer scope, or to a result name, matches none and gives -1.
  const std::optional<ResolvedColumn> column = resolveName(name, scope);
  if (!column || !column->field)
    return -1;
  for (size_t table = 0; table < scope.tables.size(); ++table)
    if (column->sql.startsWith(QuoteIdentifier(scope.tables[table].reference()) + QLatin1Char('.')))
      return int(table);
  return -1;
}

// Whether each row of the other tables meets at most one row of the table: the
// conditions every row meets (the WHERE and ON clauses' terms joined by AND) set each
// field of its primary key equal to a constant or to a field of another table.
bool Translator::meetsOneRowOf(const SelectStatement &select, const Scope &scope, int table) const {
  std::vector<const Expr *> terms, open;
  // Terms are gathered with an explicit stack: each AND is split into its operands, while an OR, a
  // NOT or any other form stays one term and never fixes a key field.
  if (select.where)
    open.push_back(select.where.get());
  for (const FromItem &item : select.from)
    if (item.on)
      open.push_back(item.on.get());
  while (!open.empty()) {
    const Expr &term = Unwrapped(*open.back());
    open.pop_back();
    if (term.kind == Expr::Kind::Binary && term.text == QLatin1String("AND")) {
      for (const auto &operand : term.operands)
        open.push_back(operand.get());
    } else {
      terms.push_back(&term);
    }
  }
  // A string, number or Boolean literal counts as a constant, as does a field of another table of
  // this FROM list; a field of the same table, or of an outer query, does not.
  const auto constantOrOther = [&](const Expr &side) {
    const Expr &value = Unwrapped(side);
    if (value.kind == Expr::Kind::String || value.kind == Expr::Kind::Number || value.kind == Expr::Kind::Boolean)
      return true;
    const int other = tableOf(value, scope);
    return other >= 0 && other != table;
  };
  QSet<QString> fixed;
  for (const Expr *term : terms) {
    // Only = with two operands counts, with the table's field on either side, so P.Id =
    // D.ProductId and D.ProductId = P.Id both fix Id.
    if (term->kind != Expr::Kind::Binary || term->text != QLatin1String("=") || term->operands.size() != 2)
      continue;
    for (int side = 0; side < 2; ++side) {
      const Expr &own = *term->operands[size_t(side)];
      if (tableOf(own, scope) == table && constantOrOther(*term->operands[size_t(1 - side)]))
        fixed.insert(Unwrapped(own).name.toLower());
    }
  }
  // The first primary index decides; a table without one never counts as meeting one row, so it
  // keeps its row id in the paged order.
  for (const IndexDef &index : scope.tables[size_t(table)].definition.indexes) {
    if (!index.primary)
      continue;
    return std::all_of(index.fields.begin(), index.fields.end(),
                       [&](const QString &field) { return fixed.contains(field.toLower()); });
  }
  return false;
}

// The table of a FROM list that a qualifier names: by its alias, else by its own name
// or file name ("defect.db".Product).
const SourceTable *Translator::qualifiedTable(const Scope &level, const QString &qualifier) const {
  TRACE_ROUTINE("localsql", "Translator.qualifiedTable");
  // Aliases and names as written are tried first; only then does findTable decide, and its table
  // must be in this list. D.Summary and Defect.Summary therefore both find a Defect aliased D,
  // while a table outside the list gives null.
  for (const auto &table : level.tables)
    if (table.reference().compare(qualifier, Qt::CaseInsensitive) == 0)
      return &table;
  TableDef named;
  if (!schema_.findTable(qualifier, named))
    return nullptr;
  for (const auto &table : level.tables)
    if (table.definition.name == named.name)
      return &table;
  return nullptr;
}

// The field of a table in scope that a name stands for: the qualifier's table, or the
// first table of the innermost FROM list that has it. A double-quoted word that names
// nothing gives no column (it is a string); any other unknown name is an error.
std::optional<ResolvedColumn> Translator::resolveName(const Expr &name, const Scope &scope) const {
  TRACE_ROUTINE("localsql", "Translator.resolveName");
  // A qualified name is searched from the innermost level outward, and the first level holding the
  // qualifier's table decides: a missing field there is an error, not a reason to look further
  // out.
  if (!name.qualifier.isEmpty()) {
    for (const Scope *level = &scope; level; level = level->outer) {
      const SourceTable *table = qualifiedTable(*level, name.qualifier);
      if (!table)
        continue;
      const FieldDef *field = table->definition.field(name.name);
      if (!field)
        throw EngineError(ErrFieldNotFound, QStringLiteral("The field %1 does not exist in the table %2.")
                                                .arg(name.name, table->definition.name));
      return ResolvedColumn{field, QuoteIdentifier(table->reference()) + QLatin1Char('.') + QuoteIdentifier(field->name)};
    }
    throw EngineError(ErrTableNotFound,
                      QStringLiteral("%1.%2: %1 is no table or alias of the statement.").arg(name.qualifier, name.name));
  }
  // At each level, visible result names come before that level's tables, and tables are tried in
  // FROM order, so a result name hides a field of the same name.
  for (const Scope *level = &scope; level; level = level->outer) {
    if (level->resultNamesVisible)
      for (const auto &resultName : level->resultNames)
        if (resultName.compare(name.name, Qt::CaseInsensitive) == 0)
          return ResolvedColumn{nullptr, QuoteIdentifier(resultName)};
    for (const auto &table : level->tables)
      if (const FieldDef *field = table.definition.field(name.name))
        return ResolvedColumn{field, QuoteIdentifier(table.reference()) + QLatin1Char('.') + QuoteIdentifier(field->name)};
  }
  // A quoted word that names a table is refused rather than read as a string; one that names
  // nothing gives nullopt, which the callers read as a string.
  if (name.quoted) {
    TableDef table;
    if (schema_.findTable(name.name, table))
      throw EngineError(ErrSyntax, QStringLiteral("\"%1\" (position %2) names a table where a value belongs.")
                                       .arg(name.name)
                                       .arg(name.position + 1));
    return std::nullopt;
  }
  // The message depends on how many tables all the levels hold: none gives the hint to quote text,
  // one names that table, and more lists them all.
  QStringList tables;
  for (const Scope *level = &scope; level; level = level->outer)
    for (const auto &table : level->tables)
      tables << table.definition.name;
  if (tables.isEmpty())
    throw EngineError(ErrFieldNotFound, QStringLiteral("%1 (position %2) is not a value; write text between single quotes.")
                                            .arg(name.name)
                                            .arg(name.position + 1));
  if (tables.size() == 1)
    throw EngineError(ErrFieldNotFound,
                      QStringLiteral("The field %1 does not exist in the table %2.").arg(name.name, tables.front()));
  throw EngineError(ErrFieldNotFound, QStringLiteral("The field %1 does not exist in any table of the statement (%2).")
                                          .arg(name.name, tables.join(QStringLiteral(", "))));
}

// The field an operand is, when it is a plain (possibly parenthesized) field name.
const FieldDef *Translator::columnField(const Expr &expr, const Scope &scope) const {
  TRACE_ROUTINE("localsql", "Translator.columnField");
  const Expr &inner = Unwrapped(expr);
  if (inner.kind != Expr::Kind::Name)
    return nullptr;
  // Null for a result name or an unresolved quoted word; an unknown unquoted name throws from
  // resolveName instead.
  const auto column = resolveName(inner, scope);
  return column ? column->field : nullptr;
}

// The text of a string literal, or of a double-quoted word that names nothing.
std::optional<QString> Translator::stringValue(const Expr &expr, const Scope &scope) const {
  TRACE_ROUTINE("localsql", "Translator.stringValue");
  const Expr &inner = Unwrapped(expr);
  if (inner.kind == Expr::Kind::String)
    return inner.text;
  // A qualified quoted word is never a string, and the qualifier test comes first, so it is not
  // resolved here.
  if (inner.kind == Expr::Kind::Name && inner.quoted && inner.qualifier.isEmpty() && !resolveName(inner, scope))
    return inner.name;
  return std::nullopt;
}

// A value compared with or stored into `field`: date and time literals take the
// field's stored form.
QString Translator::valueFor(const Expr &value, const FieldDef *field, const Scope &scope) {
  TRACE_ROUTINE("localsql", "Translator.valueFor");
  // A temporal field may be null, as for BETWEEN on something other than a field; then, and for
  // any value that is not a string, expr translates the value unchanged.
  if (IsTemporalField(field))
    if (const auto text = stringValue(value, scope)) {
      // A blank literal, even spaces alone, becomes NULL instead of passing through
      // StoredTemporalLiteral.
      if (text->trimmed().isEmpty())
        return QStringLiteral("NULL");
      return SqlString(StoredTemporalLiteral(*text, *field));
    }
  return expr(value, scope).text;
}

QString Translator::operand(const Expr &expr, const Scope &scope, int parentPrecedence, bool rightSide) {
  const Sql sql = this->expr(expr, scope);
  // A looser operand is wrapped, and on the right side so is an equal one: for the tree of a - (b
  // - c) the right operand keeps its parentheses, while for (a - b) - c the left needs none.
  if (sql.precedence < parentPrecedence || (rightSide && sql.precedence == parentPrecedence))
    return QLatin1Char('(') + sql.text + QLatin1Char(')');
  return sql.text;
}

// A comparison; a blank text is the same whether the field holds '' or null, so
// "Program = ''" finds the records that apply to a whole release either way.
Sql Translator::comparison(const Expr &expr, const Scope &scope) {
  TRACE_ROUTINE("localsql", "Translator.comparison");
  const Expr &left = *expr.operands[0];
  const Expr &right = *expr.operands[1];
  const FieldDef *leftField = columnField(left, scope);
  const FieldDef *rightField = columnField(right, scope);
  const auto leftString = leftField ? std::nullopt : stringValue(left, scope);
  const auto rightString = rightField ? std::nullopt : stringValue(right, scope);
  // field is set only when one side is a field and the other a string literal or an unresolved
  // quoted word; for field = field or field = 5 it is null.
  const FieldDef *field = leftField && rightString ? leftField : rightField && leftString ? rightField : nullptr;
  const std::optional<QString> &literal = field == leftField ? rightString : leftString;
  // Only = gets the blank rewrite: Program = '' becomes ("Defect"."Program" = '' OR
  // "Defect"."Program" IS NULL), which is primary, so no parent wraps it again.
  if (field && literal && literal->isEmpty() && (IsText(field) || IsTemporalField(field)) &&
      expr.text == QLatin1String("=")) {
    const QString column = operand(field == leftField ? left : right, scope, PrecCompare);
    return {QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(column), PrecPrimary};
  }
  // The side facing the field goes through valueFor, so a date literal compared with a Date field
  // is written in the field's stored form; with no such pair both sides go through operand.
  QString leftSql = field && field == rightField ? valueFor(left, field, scope) : operand(left, scope, PrecCompare);
  // The right side passes rightSide, so a comparison nested on the right, a = (b = c), keeps its
  // parentheses.
  QString rightSql = field && field == leftField ? valueFor(right, field, scope) : operand(right, scope, PrecCompare, true);
  // A blank Boolean reads as False, so it compares as False too: "Hidden = FALSE"
  // lists the releases whose Hidden was never set.
  if (IsTruthLiteral(right) && IsBoolean(leftField))
    leftSql = QStringLiteral("coalesce(%1, 0)").arg(leftSql);
  else if (IsTruthLiteral(left) && IsBoolean(rightField))
    rightSql = QStringLiteral("coalesce(%1, 0)").arg(rightSql);
  // The result carries PrecCompare, so it needs no parentheses under AND or OR and keeps them
  // under arithmetic.
  return {leftSql + QLatin1Char(' ') + expr.text + QLatin1Char(' ') + rightSql, PrecCompare};
}

Sql Translator::inList(const Expr &expr, const Scope &scope) {
  TRACE_ROUTINE("localsql", "Translator.inList");
  const FieldDef *field = columnField(*expr.operands[0], scope);
  const QString subject = operand(*expr.operands[0], scope, PrecCompare);
  QStringList items;
  bool blankListed = false;
  // Operands after the first are the list items, the first being the subject.
  for (size_t i = 1; i < expr.operands.size(); ++i) {
    const auto text = stringValue(*expr.operands[i], scope);
    blankListed = blankListed || (text && text->isEmpty());
    // A blank item for a date or time field stays '' rather than going through valueFor, which
    // would make it NULL, and NULL never matches an IN list.
    if (text && text->isEmpty() && IsTemporalField(field))
      items << QStringLiteral("''");
    else
      items << (field ? valueFor(*expr.operands[i], field, scope) : operand(*expr.operands[i], scope, PrecCompare));
  }
  const QString list = subject + (expr.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                       items.join(QStringLiteral(", ")) + QLatin1Char(')');
  // With a blank item, a Text, Memo or temporal subject also matches NULL: Program IN ('', 'A')
  // gives ("Defect"."Program" IN ('', 'A') OR "Defect"."Program" IS NULL); NOT IN gets no such
  // rewrite.
  if (blankListed && !expr.negated && (IsText(field) || IsTemporalField(field)))
    return {QStringLiteral("(%1 OR %2 IS NULL)").arg(list, subject), PrecPrimary};
  return {list, PrecCompare};
}

Sql Translator::expr(const Expr &expr, const Scope &scope) {
  TRACE_ROUTINE("localsql", "Translator.expr");
  switch (expr.kind) {
  case Expr::Kind::String: return {SqlString(expr.text)};
  case Expr::Kind::Number:
  case Expr::Kind::Boolean: return {expr.text};
  case Expr::Kind::Null: return {QStringLiteral("NULL")};
  case Expr::Kind::Name: {
    const auto column = resolveName(expr, scope);
    // A quoted word that names nothing becomes a string literal: "open" with no field of that name
    // is written 'open'.
    return {column ? column->sql : SqlString(expr.name)};
  }
  case Expr::Kind::Star:
    throw EngineError(ErrSyntax, QStringLiteral("\"*\" (position %1) stands for fields only in the select list or COUNT(*).")
                                     .arg(expr.position + 1));
  // Parentheses from the source are kept, and the result counts as primary.
  case Expr::Kind::Paren: return {QLatin1Char('(') + this->expr(*expr.operands[0], scope).text + QLatin1Char(')')};
  case Expr::Kind::Unary: {
    if (expr.text == QLatin1String("NOT"))
      return {QStringLiteral("NOT ") + operand(*expr.operands[0], scope, PrecNot), PrecNot};
    // Parenthesized operands keep two signs from reading as a comment.
    return {expr.text + operand(*expr.operands[0], scope, PrecPrimary), PrecUnary};
  }
  case Expr::Kind::Binary: {
    const int precedence = BinaryPrecedence(expr.text);
    if (precedence == PrecCompare)
      return comparison(expr, scope);
    // "a || b * c" was read as a || (b * c): SQLite binds || tighter than * and +,
    // so such operands get their parentheses here.
    return {operand(*expr.operands[0], scope, precedence) + QLatin1Char(' ') + expr.text + QLatin1Char(' ') +
                operand(*expr.operands[1], scope, precedence, true),
            precedence};
  }
  case Expr::Kind::Function: {
    const Expr &argument = *expr.operands[0];
    // A star argument is written as * whatever the function; only the first operand is translated,
    // and the function name is written in lower case.
    const QString inner = argument.kind == Expr::Kind::Star ? QStringLiteral("*") : this->expr(argument, scope).text;
    return {expr.text.toLower() + QLatin1Char('(') + (expr.distinct ? QStringLiteral("DISTINCT ") : QString()) + inner +
            QLatin1Char(')')};
  }
  case Expr::Kind::Substring: {
    QStringList arguments;
    for (const auto &argument : expr.operands)
      arguments << this->expr(*argument, scope).text;
    // The operands are passed to substr in their parsed order.
    return {QStringLiteral("substr(") + arguments.join(QStringLiteral(", ")) + QLatin1Char(')')};
  }
  case Expr::Kind::InList: return inList(expr, scope);
  case Expr::Kind::InSelect:
    // The subquery gets this scope as its outer one, so it may name this statement's tables; it is
    // translated without a paged form.
    return {operand(*expr.operands[0], scope, PrecCompare) + (expr.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                select(*expr.select, &scope) + QLatin1Char(')'),
            PrecCompare};
  case Expr::Kind::Between: {
    // Both bounds go through valueFor with the subject's field, so date and time bounds take the
    // field's stored form; field is null when the subject is not a plain field.
    const FieldDef *field = columnField(*expr.operands[0], scope);
    return {operand(*expr.operands[0], scope, PrecCompare) + (expr.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                valueFor(*expr.operands[1], field, scope) + QStringLiteral(" AND ") + valueFor(*expr.operands[2], field, scope),
            PrecCompare};
  }
  case Expr::Kind::Like:
    return {operand(*expr.operands[0], scope, PrecCompare) + (expr.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                operand(*expr.operands[1], scope, PrecCompare, true),
            PrecCompare};
  case Expr::Kind::IsNull: {
    const FieldDef *field = columnField(*expr.operands[0], scope);
    const QString subject = operand(*expr.operands[0], scope, PrecCompare);
    // On Text or Memo, IS NULL also matches blank text and IS NOT NULL leaves it out, as blank
    // comparisons do; other fields, dates and times among them, keep the plain test.
    if (IsText(field))
      return {expr.negated ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(subject)
                           : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(subject)};
    return {subject + (expr.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), PrecCompare};
  }
  // EXISTS and scalar subqueries are translated with this scope as outer, like IN (SELECT ...).
  case Expr::Kind::Exists: return {QStringLiteral("EXISTS (") + select(*expr.select, &scope) + QLatin1Char(')')};
  case Expr::Kind::Subquery: return {QLatin1Char('(') + select(*expr.select, &scope) + QLatin1Char(')')};
  }
  return {};
}

}  // namespace

TranslatedStatement TranslateLocalSql(const QString &localSql, const SchemaLookup &schema) {
  TRACE_ROUTINE("localsql", "TranslateLocalSql");
  // Nothing is caught here: whatever parsing throws, and each EngineError raised while
  // translating, passes on to the caller.
  const ParsedStatement statement = ParseLocalSql(localSql);
  Translator translator(schema);
  return translator.translate(statement);
}

}  // namespace db
