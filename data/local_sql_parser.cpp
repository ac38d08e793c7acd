/*
 * Reads one statement of the local SQL into a ParsedStatement tree by recursive descent over the
 * tokens of the whole statement, which are made once up front. The Parser keeps a cursor into
 * those tokens, and parseStatement picks the statement kind by its first word. Expressions descend
 * by precedence from OR through AND, NOT, comparisons, sums and products down to signs and single
 * values. Two limits guard the stack and the translator: a nesting count raised for each
 * expression, NOT and sign being parsed, and a depth carried on every node and select. Every
 * syntax error is an EngineError ErrSyntax naming the token and its 1-based position.
 */
#include "data/local_sql_parser.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/local_sql_tokens.h"

#include <algorithm>

namespace db::localsql {

namespace {

// Words that end a clause, so they are never taken for an alias or a field name.
const char *const ReservedWords[] = {
    "SELECT", "FROM",  "WHERE",  "ORDER", "GROUP",  "HAVING", "BY",    "AS",      "ON",
    "JOIN",   "LEFT",  "RIGHT",  "INNER", "OUTER",  "FULL",   "CROSS", "NATURAL", "AND",
    "OR",     "NOT",   "IN",     "IS",    "LIKE",   "BETWEEN", "SET",  "VALUES",  "UNION",
    "INTO",   "ASC",   "DESC",   "ASCENDING", "DESCENDING", "DISTINCT", "ALL", "EXISTS",
    "ESCAPE", "UPDATE", "DELETE", "INSERT", "ALTER", "TABLE", "ADD", "DROP", "NULL", "TRUE",
    "FALSE",  "FOR",
};

// Only a Word token can be reserved; a quoted name never is.
bool IsReserved(const Token &token) {
  if (token.kind != TokenKind::Word)
    return false;
  for (const char *word : ReservedWords)
    if (token.isWord(word))
      return true;
  return false;
}

class Parser {
public:
  // All tokens are read before parsing starts, and the cursor begins at the first.
  explicit Parser(const QString &statement) : tokens_(Tokenize(statement)) {}

  ParsedStatement parseStatement();

private:
  // Looking past the end returns the last token, so look-ahead never reads out of range.
  const Token &peek(int ahead = 0) const {
    return tokens_[qMin(at_ + ahead, int(tokens_.size()) - 1)];
  }
  // The cursor never moves past the last token, so taking at the end keeps returning that token.
  const Token &take() {
    const Token &token = tokens_[at_];
    if (at_ + 1 < tokens_.size())
      ++at_;
    return token;
  }
  bool takeWord(const char *keyword) {
    if (!peek().isWord(keyword))
      return false;
    take();
    return true;
  }
  bool takeSymbol(const char *symbol) {
    if (!peek().isSymbol(symbol))
      return false;
    take();
    return true;
  }
  void expectWord(const char *keyword) {
    if (!takeWord(keyword))
      refuse(QStringLiteral("%1 expected").arg(QLatin1String(keyword)));
  }
  void expectSymbol(const char *symbol) {
    if (!takeSymbol(symbol))
      refuse(QStringLiteral("\"%1\" expected").arg(QLatin1String(symbol)));
  }
  // Reports the token under the cursor, with its position made 1-based, and what was expected
  // there.
  [[noreturn]] void refuse(const QString &expected) const {
    const Token &token = peek();
    throw EngineError(ErrSyntax, QStringLiteral("Syntax error at %1 (position %2): %3.")
                                     .arg(DescribeToken(token))
                                     .arg(token.position + 1)
                                     .arg(expected));
  }
  bool atName() const {
    return peek().kind == TokenKind::QuotedName || (peek().kind == TokenKind::Word && !IsReserved(peek()));
  }
  QString takeName(const char *what) {
    if (!atName())
      refuse(QStringLiteral("%1 expected").arg(QLatin1String(what)));
    return take().text;
  }

  std::unique_ptr<SelectStatement> parseSelect();
  void parseFromList(SelectStatement &select);
  FromItem parseFromItem(JoinKind join);
  TableName parseTableName();
  QString parseAlias();
  ColumnName parseColumnName();
  void parseUpdate(ParsedStatement &statement);
  void parseInsert(ParsedStatement &statement);
  void parseAlter(ParsedStatement &statement);

  ExprPtr parseExpr();
  ExprPtr parseAnd();
  ExprPtr parseNot();
  ExprPtr parsePredicate();
  ExprPtr parseAdditive();
  ExprPtr parseMultiplicative();
  ExprPtr parseUnary();
  ExprPtr parsePrimary();
  ExprPtr parseFunction(const Token &nameToken);

  ExprPtr make(Expr::Kind kind, int position, const QString &text = {}) const {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->position = position;
    expr->text = text;
    return expr;
  }
  // The node takes the position of its left operand, so an error about a comparison or sum points
  // at where it starts.
  ExprPtr binary(const QString &op, ExprPtr left, ExprPtr right) const {
    auto expr = make(Expr::Kind::Binary, left->position, op);
    attach(*expr, std::move(left));
    attach(*expr, std::move(right));
    return expr;
  }
  // Hangs an operand below `parent`. A chain of operators makes a tree as deep as it is
  // long without nesting, and the translator walks it recursively: a tree deeper than
  // the database runs (SQLite refuses expressions more than 1000 deep) is refused here.
  void attach(Expr &parent, ExprPtr operand) const {
    deepen(parent, operand->depth);
    parent.operands.push_back(std::move(operand));
  }
  // Each node is one level deeper than its deepest operand. In a+b+c the inner a+b is one above
  // its leaves and the outer sum two, so a long flat chain of operators reaches MaxDepth even
  // though the parser's own recursion stays shallow.
  void deepen(Expr &parent, int depthBelow) const {
    parent.depth = std::max(parent.depth, depthBelow + 1);
    if (parent.depth > MaxDepth)
      refuse(QStringLiteral("the expression is more than %1 levels deep").arg(MaxDepth));
  }

  // Counts the nesting of values, so that a statement of thousands of parentheses is
  // refused instead of exhausting the stack.
  class Nesting {
  public:
    // The count is raised on entry to each expression, NOT and sign, and parentheses and
    // subqueries go through parseExpr, so each level of them counts. When the limit is hit the
    // constructor throws before any destructor can run; the raised count stays only on a parser
    // that the error has already ended.
    explicit Nesting(Parser &parser) : parser_(parser) {
      if (++parser_.depth_ > MaxNesting)
        parser_.refuse(QStringLiteral("the statement is nested more than %1 levels deep").arg(MaxNesting));
    }
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

  private:
    Parser &parser_;
  };
  // MaxNesting bounds the parser's own recursion, while MaxDepth bounds the tree it hands on.
  static constexpr int MaxNesting = 200;
  static constexpr int MaxDepth = 1000;

  QList<Token> tokens_;
  // at_ indexes tokens_; depth_ is the current Nesting count.
  int at_ = 0;
  int depth_ = 0;
};

ParsedStatement Parser::parseStatement() {
  TRACE_ROUTINE("localsql", "Parser.parseStatement");
  ParsedStatement statement;
  // SELECT is only peeked at here, because parseSelect expects the word itself and also serves
  // subqueries.
  if (peek().isWord("SELECT")) {
    statement.kind = StatementKind::Select;
    statement.select = parseSelect();
  } else if (takeWord("UPDATE")) {
    statement.kind = StatementKind::Update;
    parseUpdate(statement);
  } else if (takeWord("DELETE")) {
    statement.kind = StatementKind::Delete;
    expectWord("FROM");
    statement.table = parseTableName();
    if (takeWord("WHERE"))
      statement.where = parseExpr();
  } else if (takeWord("INSERT")) {
    statement.kind = StatementKind::Insert;
    parseInsert(statement);
  } else if (takeWord("ALTER")) {
    statement.kind = StatementKind::AlterTable;
    parseAlter(statement);
  } else {
    refuse(QStringLiteral("a statement begins with SELECT, UPDATE, DELETE, INSERT or ALTER TABLE"));
  }
  // At most one trailing ";" is allowed, and any token after it is refused. Without a ";" the
  // statement must end right here.
  if (takeSymbol(";") && peek().kind != TokenKind::End)
    refuse(QStringLiteral("only one statement can be run at a time, nothing may follow the \";\""));
  if (peek().kind != TokenKind::End)
    refuse(QStringLiteral("the statement should end here"));
  return statement;
}

std::unique_ptr<SelectStatement> Parser::parseSelect() {
  TRACE_ROUTINE("localsql", "Parser.parseSelect");
  expectWord("SELECT");
  auto select = std::make_unique<SelectStatement>();
  // DISTINCT and ALL exclude each other; at most one of them is taken.
  if (takeWord("DISTINCT"))
    select->distinct = true;
  else if (takeWord("ALL"))
    select->all = true;
  do {
    SelectItem item;
    item.expr = parseExpr();
    // select->depth keeps the deepest expression of any clause, so an enclosing subquery, EXISTS
    // or IN (SELECT ...) node can be deepened by it.
    select->depth = std::max(select->depth, item.expr->depth);
    item.alias = parseAlias();
    select->items.push_back(std::move(item));
  } while (takeSymbol(","));
  expectWord("FROM");
  parseFromList(*select);
  if (takeWord("WHERE")) {
    select->where = parseExpr();
    select->depth = std::max(select->depth, select->where->depth);
  }
  // HAVING is read only after GROUP BY. A HAVING written without GROUP BY is left unread, so it
  // fails where the caller expects its next token.
  if (takeWord("GROUP")) {
    expectWord("BY");
    do {
      select->groupBy.push_back(parseExpr());
      select->depth = std::max(select->depth, select->groupBy.back()->depth);
    } while (takeSymbol(","));
    if (takeWord("HAVING")) {
      select->having = parseExpr();
      select->depth = std::max(select->depth, select->having->depth);
    }
  }
  if (takeWord("ORDER")) {
    expectWord("BY");
    do {
      OrderItem item;
      item.expr = parseExpr();
      select->depth = std::max(select->depth, item.expr->depth);
      // DESC or DESCENDING marks a descending term; ASC, ASCENDING or no word at all leaves it
      // ascending.
      if (takeWord("DESC") || takeWord("DESCENDING"))
        item.descending = true;
      else if (!takeWord("ASC"))
        takeWord("ASCENDING");
      select->orderBy.push_back(std::move(item));
    } while (takeSymbol(","));
  }
  return select;
}

// The result name of a select item: AS name, AS a.b.name (the last part counts), or a
// bare name after the value.
QString Parser::parseAlias() {
  TRACE_ROUTINE("localsql", "Parser.parseAlias");
  // Without AS, a name is taken only when one follows. SELECT Title Heading FROM gives Heading,
  // while SELECT Title FROM stops at the reserved FROM. With AS a name is required, and in AS
  // d.Title only Title is kept.
  const bool explicitAlias = takeWord("AS");
  if (!explicitAlias && !atName())
    return {};
  QString alias = takeName("a name after AS");
  while (takeSymbol("."))
    alias = takeName("a name after \".\"");
  return alias;
}

void Parser::parseFromList(SelectStatement &select) {
  TRACE_ROUTINE("localsql", "Parser.parseFromList");
  // The first table carries JoinKind::First. Later ones record how they were joined: ",", LEFT
  // [OUTER] JOIN, INNER JOIN, or a bare JOIN, which counts as inner.
  select.from.push_back(parseFromItem(JoinKind::First));
  for (;;) {
    if (takeSymbol(",")) {
      select.from.push_back(parseFromItem(JoinKind::Comma));
    } else if (takeWord("LEFT")) {
      takeWord("OUTER");
      expectWord("JOIN");
      select.from.push_back(parseFromItem(JoinKind::Left));
    } else if (takeWord("INNER")) {
      expectWord("JOIN");
      select.from.push_back(parseFromItem(JoinKind::Inner));
    } else if (takeWord("JOIN")) {
      select.from.push_back(parseFromItem(JoinKind::Inner));
    } else if (peek().isWord("RIGHT") || peek().isWord("FULL") || peek().isWord("CROSS") ||
               peek().isWord("NATURAL")) {
      refuse(QStringLiteral("only LEFT JOIN and INNER JOIN are supported"));
    } else {
      return;
    }
    // Only LEFT and INNER items have an ON condition, and its depth is added to the select's.
    if (const ExprPtr &on = select.from.back().on)
      select.depth = std::max(select.depth, on->depth);
  }
}

FromItem Parser::parseFromItem(JoinKind join) {
  TRACE_ROUTINE("localsql", "Parser.parseFromItem");
  FromItem item;
  item.join = join;
  item.table = parseTableName();
  // An alias may follow with or without AS; a reserved word such as WHERE or LEFT ends the item
  // instead.
  if (takeWord("AS") || atName())
    item.alias = takeName("an alias for the table");
  // A joined table must have ON, and a comma-joined table never takes one.
  if (join == JoinKind::Left || join == JoinKind::Inner) {
    expectWord("ON");
    item.on = parseExpr();
  }
  return item;
}

// A table as written: Defect, "defect", attach.DB, "attach.DB".
TableName Parser::parseTableName() {
  TRACE_ROUTINE("localsql", "Parser.parseTableName");
  TableName table;
  table.position = peek().position;
  table.name = takeName("a table name");
  // An extension joins the table name only when a plain word follows the ".", so Defect.DB is read
  // as the single name "Defect.DB".
  if (peek().isSymbol(".") && peek(1).kind == TokenKind::Word) {
    take();
    table.name += QLatin1Char('.') + take().text;
  }
  return table;
}

ColumnName Parser::parseColumnName() {
  TRACE_ROUTINE("localsql", "Parser.parseColumnName");
  ColumnName column;
  column.position = peek().position;
  column.name = takeName("a field name");
  // A column name has at most one qualifier: in t.Title the t goes to qualifier, and a second "."
  // is left unread.
  if (takeSymbol(".")) {
    column.qualifier = column.name;
    column.name = takeName("a field name after \".\"");
  }
  return column;
}

void Parser::parseUpdate(ParsedStatement &statement) {
  TRACE_ROUTINE("localsql", "Parser.parseUpdate");
  statement.table = parseTableName();
  expectWord("SET");
  // Each SET item is a field, "=" and a full expression. WHERE is optional, and without it the
  // statement has no condition.
  do {
    Assignment assignment;
    assignment.column = parseColumnName();
    expectSymbol("=");
    assignment.value = parseExpr();
    statement.assignments.push_back(std::move(assignment));
  } while (takeSymbol(","));
  if (takeWord("WHERE"))
    statement.where = parseExpr();
}

void Parser::parseInsert(ParsedStatement &statement) {
  TRACE_ROUTINE("localsql", "Parser.parseInsert");
  expectWord("INTO");
  statement.table = parseTableName();
  // The field list is optional and VALUES gives exactly one row. INSERT ... SELECT is refused by
  // name before VALUES is demanded.
  if (takeSymbol("(")) {
    do
      statement.columns.push_back(parseColumnName());
    while (takeSymbol(","));
    expectSymbol(")");
  }
  if (peek().isWord("SELECT"))
    refuse(QStringLiteral("INSERT takes a VALUES list"));
  expectWord("VALUES");
  expectSymbol("(");
  do
    statement.values.push_back(parseExpr());
  while (takeSymbol(","));
  expectSymbol(")");
}

void Parser::parseAlter(ParsedStatement &statement) {
  TRACE_ROUTINE("localsql", "Parser.parseAlter");
  expectWord("TABLE");
  statement.table = parseTableName();
  do {
    AlterClause clause;
    // Each clause starts with ADD or DROP, and the word COLUMN is optional. Clauses are separated
    // by commas and all apply to the one table.
    if (takeWord("ADD"))
      clause.add = true;
    else if (!takeWord("DROP"))
      refuse(QStringLiteral("ADD or DROP expected"));
    takeWord("COLUMN");
    clause.column = parseColumnName();
    if (clause.add) {
      if (!clause.column.qualifier.isEmpty())
        refuse(QStringLiteral("the field to add is named without its table"));
      // A quoted name can be blank, which takeName accepts, so a name of only spaces is refused
      // here.
      if (clause.column.name.trimmed().isEmpty())
        throw EngineError(ErrSyntax, QStringLiteral("The field added at position %1 has no name.")
                                         .arg(clause.column.position + 1));
      // The type is any word, upper-cased, with optional whole-number arguments: varchar(40) gives
      // typeName VARCHAR and typeArguments {40}. A sign is a separate symbol, so a negative
      // argument is refused, as is 2.5.
      clause.typePosition = peek().position;
      if (peek().kind != TokenKind::Word)
        refuse(QStringLiteral("a field type expected"));
      clause.typeName = take().text.toUpper();
      if (takeSymbol("(")) {
        do {
          if (peek().kind != TokenKind::Number || peek().text.contains(QLatin1Char('.')))
            refuse(QStringLiteral("a whole number expected"));
          clause.typeArguments.append(take().text.toInt());
        } while (takeSymbol(","));
        expectSymbol(")");
      }
    }
    statement.alterClauses.push_back(std::move(clause));
  } while (takeSymbol(","));
}

ExprPtr Parser::parseExpr() {
  TRACE_ROUTINE("localsql", "Parser.parseExpr");
  // Every expression, including each one in parentheses, counts one level of Nesting.
  const Nesting nesting(*this);
  ExprPtr left = parseAnd();
  // OR binds loosest and groups to the left: a OR b OR c is (a OR b) OR c.
  while (takeWord("OR"))
    left = binary(QStringLiteral("OR"), std::move(left), parseAnd());
  return left;
}

ExprPtr Parser::parseAnd() {
  TRACE_ROUTINE("localsql", "Parser.parseAnd");
  ExprPtr left = parseNot();
  // AND binds tighter than OR, so a OR b AND c parses as a OR (b AND c).
  while (takeWord("AND"))
    left = binary(QStringLiteral("AND"), std::move(left), parseNot());
  return left;
}

ExprPtr Parser::parseNot() {
  TRACE_ROUTINE("localsql", "Parser.parseNot");
  // Each NOT recurses and counts one level, so NOT NOT x nests two unary nodes.
  if (peek().isWord("NOT")) {
    const Nesting nesting(*this);
    auto expr = make(Expr::Kind::Unary, take().position, QStringLiteral("NOT"));
    attach(*expr, parseNot());
    return expr;
  }
  return parsePredicate();
}

ExprPtr Parser::parsePredicate() {
  TRACE_ROUTINE("localsql", "Parser.parsePredicate");
  ExprPtr left = parseAdditive();
  static const char *const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
  // At most one comparison is read per predicate; a second, as in a = b = c, is left for the
  // caller. "!=" is stored as "<>".
  for (const char *op : comparisons) {
    if (takeSymbol(op))
      return binary(QLatin1String(op) == QLatin1String("!=") ? QStringLiteral("<>") : QLatin1String(op),
                    std::move(left), parseAdditive());
  }
  // The tested value becomes the only operand, and negated marks IS NOT NULL.
  if (takeWord("IS")) {
    auto expr = make(Expr::Kind::IsNull, left->position);
    expr->negated = takeWord("NOT");
    expectWord("NULL");
    attach(*expr, std::move(left));
    return expr;
  }
  // A NOT after the value belongs here only when IN, LIKE or BETWEEN follows. It is taken first
  // and applied to whichever of them matches.
  const bool negated = peek().isWord("NOT") &&
                       (peek(1).isWord("IN") || peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN"));
  if (negated)
    take();
  if (takeWord("IN")) {
    expectSymbol("(");
    ExprPtr expr;
    // The tested value is the first operand in both forms. List items are sums, not full
    // conditions, so x IN (a OR b) fails at the OR.
    if (peek().isWord("SELECT")) {
      expr = make(Expr::Kind::InSelect, left->position);
      expr->select = parseSelect();
      deepen(*expr, expr->select->depth);
      attach(*expr, std::move(left));
    } else {
      expr = make(Expr::Kind::InList, left->position);
      attach(*expr, std::move(left));
      do
        attach(*expr, parseAdditive());
      while (takeSymbol(","));
    }
    expectSymbol(")");
    expr->negated = negated;
    return expr;
  }
  if (takeWord("LIKE")) {
    auto expr = make(Expr::Kind::Like, left->position);
    expr->negated = negated;
    attach(*expr, std::move(left));
    attach(*expr, parseAdditive());
    // ESCAPE is refused here rather than left unread.
    if (peek().isWord("ESCAPE"))
      refuse(QStringLiteral("LIKE ... ESCAPE is not supported"));
    return expr;
  }
  // The bounds are read as sums, so the AND between them belongs to BETWEEN and is not a logical
  // AND. In x BETWEEN 1 AND 5 AND y = 2, the y = 2 stays outside.
  if (takeWord("BETWEEN")) {
    auto expr = make(Expr::Kind::Between, left->position);
    expr->negated = negated;
    attach(*expr, std::move(left));
    attach(*expr, parseAdditive());
    expectWord("AND");
    attach(*expr, parseAdditive());
    return expr;
  }
  return left;
}

ExprPtr Parser::parseAdditive() {
  TRACE_ROUTINE("localsql", "Parser.parseAdditive");
  ExprPtr left = parseMultiplicative();
  for (;;) {
    // +, - and || share one level and group to the left: a - b + c is (a - b) + c.
    if (peek().isSymbol("+") || peek().isSymbol("-") || peek().isSymbol("||")) {
      const QString op = take().text;
      left = binary(op, std::move(left), parseMultiplicative());
    } else {
      return left;
    }
  }
}

ExprPtr Parser::parseMultiplicative() {
  TRACE_ROUTINE("localsql", "Parser.parseMultiplicative");
  ExprPtr left = parseUnary();
  for (;;) {
    // * and / bind tighter than +, so a + b * c is a + (b * c).
    if (peek().isSymbol("*") || peek().isSymbol("/")) {
      const QString op = take().text;
      left = binary(op, std::move(left), parseUnary());
    } else {
      return left;
    }
  }
}

ExprPtr Parser::parseUnary() {
  TRACE_ROUTINE("localsql", "Parser.parseUnary");
  // Signs may repeat, as in - - x, and each one counts one level of Nesting.
  if (peek().isSymbol("-") || peek().isSymbol("+")) {
    const Nesting nesting(*this);
    const Token &sign = take();
    auto expr = make(Expr::Kind::Unary, sign.position, sign.text);
    attach(*expr, parseUnary());
    return expr;
  }
  return parsePrimary();
}

ExprPtr Parser::parsePrimary() {
  TRACE_ROUTINE("localsql", "Parser.parsePrimary");
  // The reference stays valid after take(), which only moves the cursor.
  const Token &token = peek();
  switch (token.kind) {
  case TokenKind::String: take(); return make(Expr::Kind::String, token.position, token.text);
  case TokenKind::Number: take(); return make(Expr::Kind::Number, token.position, token.text);
  case TokenKind::Symbol:
    if (token.isSymbol("*")) {
      take();
      return make(Expr::Kind::Star, token.position);
    }
    // "(" opens either a subquery, when SELECT follows, or a grouped expression; either one must
    // close with ")".
    if (token.isSymbol("(")) {
      take();
      ExprPtr expr;
      if (peek().isWord("SELECT")) {
        expr = make(Expr::Kind::Subquery, token.position);
        expr->select = parseSelect();
        deepen(*expr, expr->select->depth);
      } else {
        expr = make(Expr::Kind::Paren, token.position);
        attach(*expr, parseExpr());
      }
      expectSymbol(")");
      return expr;
    }
    refuse(QStringLiteral("a value expected"));
  case TokenKind::End: refuse(QStringLiteral("a value expected"));
  case TokenKind::Word:
    // TRUE and FALSE become Boolean nodes holding 1 and 0, the stored form of a Boolean.
    if (token.isWord("TRUE") || token.isWord("FALSE")) {
      take();
      return make(Expr::Kind::Boolean, token.position, token.isWord("TRUE") ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (token.isWord("NULL")) {
      take();
      return make(Expr::Kind::Null, token.position);
    }
    if (token.isWord("EXISTS")) {
      take();
      auto expr = make(Expr::Kind::Exists, token.position);
      expectSymbol("(");
      expr->select = parseSelect();
      deepen(*expr, expr->select->depth);
      expectSymbol(")");
      return expr;
    }
    // A non-reserved word directly followed by "(" is a function call; a reserved word there is
    // refused as a value.
    if (peek(1).isSymbol("(") && !IsReserved(token)) {
      take();
      return parseFunction(token);
    }
    if (IsReserved(token))
      refuse(QStringLiteral("a value expected"));
    // A plain word falls through and is read the same way as a quoted name.
    [[fallthrough]];
  case TokenKind::QuotedName: {
    take();
    auto expr = make(Expr::Kind::Name, token.position);
    expr->name = token.text;
    expr->quoted = token.kind == TokenKind::QuotedName;
    // A qualified name is never marked quoted, so only a lone double-quoted word can later be read
    // as a string. t.* becomes a Star node with that qualifier.
    if (takeSymbol(".")) {
      expr->qualifier = expr->name;
      expr->quoted = false;
      if (takeSymbol("*")) {
        expr->kind = Expr::Kind::Star;
        expr->name.clear();
        return expr;
      }
      expr->name = takeName("a field name after \".\"");
    }
    return expr;
  }
  }
  // Reached for any token kind not handled above.
  refuse(QStringLiteral("a value expected"));
}

ExprPtr Parser::parseFunction(const Token &nameToken) {
  TRACE_ROUTINE("localsql", "Parser.parseFunction");
  const QString name = nameToken.text.toUpper();
  expectSymbol("(");
  // SUBSTRING(x FROM n FOR m) keeps two or three operands, and FROM and FOR are read here as its
  // own keywords.
  if (name == QLatin1String("SUBSTRING")) {
    auto expr = make(Expr::Kind::Substring, nameToken.position, name);
    attach(*expr, parseExpr());
    expectWord("FROM");
    attach(*expr, parseExpr());
    if (takeWord("FOR"))
      attach(*expr, parseExpr());
    expectSymbol(")");
    return expr;
  }
  static const char *const functions[] = {"UPPER", "LOWER", "COUNT", "SUM", "AVG", "MIN", "MAX"};
  bool known = false;
  // Only these names are accepted; an unknown one is refused with its name as written and its
  // position.
  for (const char *function : functions)
    known = known || name == QLatin1String(function);
  if (!known)
    throw EngineError(ErrSyntax, QStringLiteral("The function %1 (position %2) is not part of the local SQL.")
                                     .arg(nameToken.text)
                                     .arg(nameToken.position + 1));
  auto expr = make(Expr::Kind::Function, nameToken.position, name);
  // DISTINCT is allowed only inside the five aggregates.
  const bool aggregate = name != QLatin1String("UPPER") && name != QLatin1String("LOWER");
  if (aggregate && takeWord("DISTINCT"))
    expr->distinct = true;
  // COUNT(*) is recognised only when ")" follows the "*" directly. Every function in the list
  // takes exactly one argument.
  if (name == QLatin1String("COUNT") && peek().isSymbol("*") && peek(1).isSymbol(")")) {
    attach(*expr, make(Expr::Kind::Star, take().position));
  } else {
    attach(*expr, parseExpr());
  }
  expectSymbol(")");
  return expr;
}

}  // namespace

ParsedStatement ParseLocalSql(const QString &statement) {
  TRACE_ROUTINE("localsql", "ParseLocalSql");
  // Each statement gets a new parser, so the cursor and the nesting count start at zero.
  Parser parser(statement);
  return parser.parseStatement();
}

}  // namespace db::localsql
