// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/store/sql_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/error.h"

namespace kolmar::jet::detail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool startsWord(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

bool continuesWord(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const std::set<std::string>& clauseWords() {
    static const std::set<std::string> words = {
        "inner", "left",  "right",  "full",   "cross", "join",      "on",     "where",   "group",
        "order", "having", "union", "limit",  "outer", "natural",   "using",  "as",      "intersect",
        "except", "from", "select", "offset", "into",  "procedure", "pivot",  "transform"};
    return words;
}

bool isClauseWord(const Token& token) {
    return token.kind == Token::Kind::Word && clauseWords().count(lowerCase(token.text)) != 0;
}

const std::set<std::string>& aggregateFunctions() {
    static const std::set<std::string> names = {"count", "sum",  "avg",   "min", "max",          "first",
                                                "last",  "stdev", "stdevp", "var", "varp", "group_concat",
                                                "total"};
    return names;
}

// The end of a number that starts at `i`: its digits, a fraction, an exponent.
std::size_t numberEnd(std::string_view sql, std::size_t i) {
    const std::size_t n = sql.size();
    while (i < n && isDigit(sql[i])) ++i;
    if (i + 1 < n && sql[i] == '.' && isDigit(sql[i + 1])) {
        ++i;
        while (i < n && isDigit(sql[i])) ++i;
    }
    if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && isDigit(sql[j])) {
            i = j;
            while (i < n && isDigit(sql[i])) ++i;
        }
    }
    return i;
}

// The end of a string or quoted name whose quote opens at `i`; a closing quote other than ']'
// written twice stands for itself.
std::size_t quotedEnd(std::string_view sql, std::size_t i) {
    const std::size_t n = sql.size();
    const char close = sql[i] == '[' ? ']' : sql[i];
    ++i;
    while (i < n) {
        if (sql[i] == close) {
            if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// The end of the symbol at `i`; the operators of two characters are one symbol.
std::size_t symbolEnd(std::string_view sql, std::size_t i) {
    static const char* const pairs[] = {"<=", ">=", "<>", "!=", "||", "=="};
    std::size_t length = 1;
    for (const char* pair : pairs)
        if (sql.substr(i, 2) == pair) length = 2;
    return i + length;
}

// The significant (non-space) tokens with their depth of parentheses.
struct Significant {
    std::vector<std::size_t> index;  // into the token list
    std::vector<int> depth;          // before the token
};

Significant significant(const std::vector<Token>& tokens) {
    Significant s;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Kind::Space) continue;
        if (tokens[i].isSymbol(')')) --depth;
        s.index.push_back(i);
        s.depth.push_back(depth);
        if (tokens[i].isSymbol('(')) ++depth;
    }
    return s;
}

bool isLineComment(const Token& token) {
    return token.kind == Token::Kind::Space && token.text.size() >= 2 && token.text[0] == '-' && token.text[1] == '-';
}

// The text of tokens [from, to) of the token list, trimmed. A line comment is left out (a blank
// in its place): the line end that closes it may be trimmed, and what follows the text then
// (the stored order, a LIMIT, the next clause) would be part of the comment.
std::string textOf(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < tokens.size(); ++i) out += isLineComment(tokens[i]) ? " " : tokens[i].text;
    std::size_t first = 0;
    while (first < out.size() && isBlank(out[first])) ++first;
    std::size_t last = out.size();
    while (last > first && isBlank(out[last - 1])) --last;
    return out.substr(first, last - first);
}

// Parses the FROM clause of a query: its tables, its join conditions and whether every join
// is an inner one.
class FromParser {
public:
    FromParser(const std::vector<Token>& tokens, const Significant& s, std::size_t begin, std::size_t end)
        : tokens_(tokens), s_(s), end_(end) {
        std::size_t pos = parseJoin(begin);
        if (pos != end_) ok = false;
    }

    bool ok = true;
    bool outer = false;
    bool parentheses = false;
    std::vector<TableReference> references;
    std::vector<std::string> referenceTexts;          // "Waypoints AS Waypoints_1" as written
    std::vector<std::pair<std::size_t, std::size_t>> conditions;  // significant index ranges

private:
    const Token& at(std::size_t pos) const { return tokens_[s_.index[pos]]; }
    bool has(std::size_t pos) const { return pos < end_; }

    std::size_t parseJoin(std::size_t pos) {
        pos = parseItem(pos);
        while (ok && has(pos)) {
            const Token& token = at(pos);
            bool cross = false;
            if (token.isSymbol(',')) {
                pos = parseItem(pos + 1);
                continue;
            }
            if (token.is("inner")) {
                ++pos;
            } else if (token.is("left") || token.is("right") || token.is("full")) {
                outer = true;
                ++pos;
                if (has(pos) && at(pos).is("outer")) ++pos;
            } else if (token.is("cross")) {
                cross = true;
                ++pos;
            } else if (!token.is("join")) {
                break;
            }
            if (!has(pos) || !at(pos).is("join")) {
                ok = false;
                return pos;
            }
            pos = parseItem(pos + 1);
            if (!ok || cross) continue;
            if (!has(pos) || !at(pos).is("on")) {
                ok = false;
                return pos;
            }
            const std::size_t conditionStart = ++pos;
            const int depth = has(pos) ? s_.depth[pos] : 0;
            while (has(pos)) {
                const Token& t = at(pos);
                if (s_.depth[pos] < depth) break;  // the ')' closing the enclosing item
                if (s_.depth[pos] == depth &&
                    (t.isSymbol(',') || t.isSymbol(')') || t.is("inner") || t.is("left") || t.is("right") ||
                     t.is("full") || t.is("cross") || t.is("join")))
                    break;
                ++pos;
            }
            if (pos == conditionStart) {
                ok = false;
                return pos;
            }
            conditions.emplace_back(conditionStart, pos);
        }
        return pos;
    }

    std::size_t parseItem(std::size_t pos) {
        if (!has(pos)) {
            ok = false;
            return pos;
        }
        const Token& token = at(pos);
        if (token.isSymbol('(')) {
            parentheses = true;
            if (has(pos + 1) && at(pos + 1).is("select")) {
                ok = false;  // a subquery
                return pos;
            }
            pos = parseJoin(pos + 1);
            if (!ok || !has(pos) || !at(pos).isSymbol(')')) {
                ok = false;
                return pos;
            }
            return pos + 1;
        }
        if (!token.isName() || isClauseWord(token)) {
            ok = false;
            return pos;
        }
        TableReference reference{token.name(), token.name()};
        std::string text = token.text;
        ++pos;
        if (has(pos) && at(pos).isSymbol('.')) {
            ok = false;  // a table of another database
            return pos;
        }
        if (has(pos) && at(pos).is("as") && has(pos + 1) && at(pos + 1).isName()) {
            reference.alias = at(pos + 1).name();
            text += " AS " + at(pos + 1).text;
            pos += 2;
        } else if (has(pos) && at(pos).isName() && !isClauseWord(at(pos))) {
            reference.alias = at(pos).name();
            text += " AS " + at(pos).text;
            ++pos;
        }
        references.push_back(std::move(reference));
        referenceTexts.push_back(std::move(text));
        return pos;
    }

    const std::vector<Token>& tokens_;
    const Significant& s_;
    std::size_t end_;
};

// The items of a select list (significant index bounds), split at the list's own commas.
std::vector<std::pair<std::size_t, std::size_t>> itemRanges(const std::vector<Token>& tokens, const Significant& s,
                                                            std::size_t from, std::size_t to) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const int depth = s.depth[from];
    std::size_t start = from;
    for (std::size_t pos = from; pos < to; ++pos) {
        if (s.depth[pos] == depth && tokens[s.index[pos]].isSymbol(',')) {
            ranges.emplace_back(start, pos);
            start = pos + 1;
        }
    }
    ranges.emplace_back(start, to);
    return ranges;
}

// A select item as written, before the names of the whole list are known.
struct ParsedItem {
    SelectItem item;
    std::string column;  // Y of a qualified X.Y without alias
    bool qualified = false;
    bool expression = false;
};

// The item of significant tokens [a, b); nothing when it is empty.
std::optional<ParsedItem> parseSelectItem(const std::vector<Token>& tokens, const Significant& s, std::size_t a,
                                          std::size_t b) {
    const auto tok = [&](std::size_t k) -> const Token& { return tokens[s.index[a + k]]; };
    std::size_t n = b - a;
    if (n == 0) return std::nullopt;
    ParsedItem p;
    if (n >= 3 && tok(n - 2).is("as") && tok(n - 1).isName()) {
        p.item.name = tok(n - 1).name();
        p.item.aliased = true;
        n -= 2;
    }
    const bool aliased = !p.item.name.empty();
    if (n == 1 && tok(0).isSymbol('*')) {
        p.item.star = true;
    } else if (n == 3 && tok(0).isName() && tok(1).isSymbol('.') && tok(2).isSymbol('*')) {
        p.item.star = true;
        p.item.qualifier = tok(0).name();
    } else if (n == 3 && tok(0).isName() && tok(1).isSymbol('.') && tok(2).isName()) {
        p.item.qualifier = tok(0).name();
        p.item.column = p.column = tok(2).name();
        p.qualified = !aliased;
    } else if (n == 1 && tok(0).isName()) {
        // a plain column: SQLite gives its declared name
        p.item.column = tok(0).name();
    } else {
        p.expression = !aliased;
    }
    return p;
}

// Names the columns of a select list; `from`/`to` are significant index bounds.
std::vector<SelectItem> nameItems(const std::vector<Token>& tokens, const Significant& s, std::size_t from,
                                  std::size_t to) {
    if (from >= to) return {};
    std::vector<ParsedItem> parsed;
    for (const auto& [a, b] : itemRanges(tokens, s, from, to)) {
        std::optional<ParsedItem> item = parseSelectItem(tokens, s, a, b);
        if (!item) return {};
        parsed.push_back(std::move(*item));
    }

    std::map<std::string, std::set<std::string>> tablesOfColumn;
    for (const ParsedItem& p : parsed)
        if (p.qualified) tablesOfColumn[lowerCase(p.column)].insert(lowerCase(p.item.qualifier));
    std::vector<SelectItem> items;
    int expressionNumber = 1000;
    for (ParsedItem& p : parsed) {
        if (p.qualified && tablesOfColumn[lowerCase(p.column)].size() > 1)
            p.item.name = p.item.qualifier + "." + p.column;
        if (p.expression) p.item.name = "Expr" + std::to_string(expressionNumber++);
        items.push_back(std::move(p.item));
    }
    return items;
}

// The terms of an ORDER BY clause (significant index bounds, after "ORDER BY") when each
// names a column, optionally followed by ASC, and none names a column alias of the select list
// (which ORDER BY would take in place of the table's column); empty otherwise.
struct OrderColumn {
    std::string text;       // as SQL
    std::string qualifier;  // "X" of "X.Y"
    std::string column;     // "Y"
};

std::vector<OrderColumn> orderColumns(const std::vector<Token>& tokens, const Significant& s, std::size_t from,
                                      std::size_t to, const std::vector<SelectItem>& items) {
    std::vector<OrderColumn> terms;
    if (from >= to) return {};
    const int depth = s.depth[from];
    std::size_t start = from;
    for (std::size_t pos = from; pos <= to; ++pos) {
        if (pos < to && !(s.depth[pos] == depth && tokens[s.index[pos]].isSymbol(','))) continue;
        const auto tok = [&](std::size_t k) -> const Token& { return tokens[s.index[start + k]]; };
        std::size_t n = pos - start;
        if (n >= 2 && tok(n - 1).is("asc")) --n;
        if (n == 1 && tok(0).isName() && !isClauseWord(tok(0))) {
            for (const SelectItem& item : items)
                if (item.aliased && lowerCase(item.name) == lowerCase(tok(0).name())) return {};
            terms.push_back({tok(0).text, "", tok(0).name()});
        } else if (n == 3 && tok(0).isName() && tok(1).isSymbol('.') && tok(2).isName()) {
            terms.push_back({tok(0).text + "." + tok(2).text, tok(0).name(), tok(2).name()});
        } else {
            return {};
        }
        start = pos + 1;
    }
    return terms;
}

// The select item written as the ORDER BY term is (the same qualifier, or none, and the same
// column), whose value the term's is; none when a star comes first, since its columns are
// counted only by SQLite.
std::optional<std::size_t> sameColumnItem(const OrderColumn& term, const std::vector<SelectItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SelectItem& item = items[i];
        if (item.star) return std::nullopt;
        if (!item.column.empty() && lowerCase(item.column) == lowerCase(term.column) &&
            lowerCase(item.qualifier) == lowerCase(term.qualifier))
            return i;
    }
    return std::nullopt;
}

// A column definition of CREATE TABLE of a text type, its type at significant tokens
// [typeStart, typeEnd); a fixed-width text (char(n)) of `width` characters.
struct TextColumn {
    std::string column;
    std::size_t typeStart, typeEnd;
    bool fixed;
    int width;
};

// The text column that significant tokens [defStart, defEnd) define; nothing for a constraint
// or a column of another type.
std::optional<TextColumn> textColumnOf(const std::vector<Token>& tokens, const Significant& s, std::size_t defStart,
                                       std::size_t defEnd) {
    static const std::set<std::string> constraintWords = {"constraint", "primary", "unique", "foreign",
                                                          "check",      "index",   "key"};
    static const std::set<std::string> columnWords = {"not",        "null",  "primary", "unique",  "default",
                                                      "constraint", "check", "collate", "references"};
    static const std::set<std::string> fixedTypes = {"char", "character", "nchar"};
    static const std::set<std::string> textTypes = {"varchar", "text",     "nvarchar", "string",     "memo",
                                                    "longtext", "longchar", "note",     "ntext",      "alphanumeric",
                                                    "varchar2", "clob"};
    auto tok = [&](std::size_t pos) -> const Token& { return tokens[s.index[pos]]; };
    if (defStart == defEnd || !tok(defStart).isName()) return std::nullopt;
    if (tok(defStart).kind == Token::Kind::Word && constraintWords.count(lowerCase(tok(defStart).text)))
        return std::nullopt;
    const std::size_t typePos = defStart + 1;
    if (typePos >= defEnd || tok(typePos).kind != Token::Kind::Word || columnWords.count(lowerCase(tok(typePos).text)))
        return std::nullopt;
    const std::string type = lowerCase(tok(typePos).text);
    std::size_t typeEnd = typePos + 1;
    int width = 255;
    if (typeEnd < defEnd && tok(typeEnd).isSymbol('(')) {
        std::size_t close = typeEnd + 1;
        while (close < defEnd && !tok(close).isSymbol(')')) ++close;
        if (close < defEnd && close == typeEnd + 2 && tok(typeEnd + 1).kind == Token::Kind::Number)
            width = std::max(1, std::atoi(tok(typeEnd + 1).text.c_str()));
        typeEnd = close < defEnd ? close + 1 : close;
    }
    const bool fixed = fixedTypes.count(type) != 0;
    if (!fixed && !textTypes.count(type)) return std::nullopt;
    return TextColumn{tok(defStart).name(), typePos, typeEnd, fixed, width};
}

// A replacement of the tokens [first, last) of a statement by new text.
struct Replacement {
    std::size_t first, last;
    std::string text;
};

// The statement with the replacements (in order, not overlapping) made.
std::string replaced(const std::vector<Token>& tokens, const std::vector<Replacement>& replacements) {
    std::string sql;
    std::size_t next = 0;
    for (const Replacement& r : replacements) {
        for (std::size_t i = next; i < r.first; ++i) sql += tokens[i].text;
        sql += r.text;
        next = r.last;
    }
    for (std::size_t i = next; i < tokens.size(); ++i) sql += tokens[i].text;
    return sql;
}

// Plans one query (planSelect), step by step over its significant tokens: where the statement
// ends, its clauses, its head (DISTINCT, TOP n), its FROM clause, and the statement SQLite runs
// with the rows' stored order and, where it can, the EngineOrder form.
class SelectPlanner {
public:
    explicit SelectPlanner(const std::vector<Token>& tokens)
        : tokens_(tokens),
          s_(significant(tokens)),
          count_(s_.index.size()),
          end_(statementEnd()),
          endToken_(end_ < count_ ? s_.index[end_] : tokens.size()) {}

    SelectPlan plan() {
        SelectPlan plan;
        plan.sql = textOf(tokens_, 0, endToken_);
        if (end_ == 0 || !tok(0).is("select") || !findClauses() || !readHead()) return plan;
        const std::size_t itemsEnd = std::min({from_, where_, group_, having_, order_, limit_});
        plan.items = nameItems(tokens_, s_, itemsStart_, itemsEnd);
        starts_ = {from_, where_, group_, having_, order_, limit_, end_};
        std::sort(starts_.begin(), starts_.end());

        const FromPart from = planFrom(plan);
        std::vector<std::string> conditions = from.conditions;
        if (where_ != end_) conditions.push_back(bodyText(where_, 1));
        const std::string selectList = itemsStart_ < itemsEnd ? textUpTo(itemsStart_, itemsEnd) : std::string();
        const std::string body = bodyOf(from, conditions);  // FROM, WHERE, GROUP BY and HAVING
        std::string sql = std::string("SELECT ") + (distinct_ ? "DISTINCT " : "") + selectList + body;
        std::string orderText = order_ != end_ ? clauseText(order_) : std::string();
        const bool keepStoredOrder = from.tablesKnown && !plan.tables.empty() && !distinct_ && group_ == end_ &&
                                     having_ == end_ && !hasAggregate(itemsEnd);
        if (keepStoredOrder) {
            orderText += orderText.empty() ? "ORDER BY " : ", ";
            orderText += rowIdsOf(plan.tables);
            if (order_ != end_ && limit_ == end_ && top_.empty() && !selectList.empty())
                plan.engineOrder = engineOrderOf(plan, selectList, from, conditions, body);
        }
        if (!orderText.empty()) sql += " " + orderText;
        if (limit_ != end_) sql += " " + clauseText(limit_);
        else if (!top_.empty()) sql += " LIMIT " + top_;
        plan.sql = sql;
        return plan;
    }

private:
    // What the FROM clause gives the plan.
    struct FromPart {
        std::string text;                     // the clause as SQLite runs it
        std::vector<std::string> conditions;  // the join conditions moved into WHERE
        bool tablesKnown = false;             // every table's name reaches the ORDER BY
        bool flattened = false;               // inner joins made one list of tables
        bool innerJoinsOnly = false;          // one table or inner joins: every row has a row id of every table
    };

    const Token& tok(std::size_t pos) const { return tokens_[s_.index[pos]]; }

    // The text of the significant tokens [from, to).
    std::string textUpTo(std::size_t from, std::size_t to) const {
        return textOf(tokens_, s_.index[from], to < count_ ? s_.index[to] : endToken_);
    }

    // The statement ends at its top-level semicolon.
    std::size_t statementEnd() const {
        for (std::size_t pos = 0; pos < count_; ++pos)
            if (s_.depth[pos] == 0 && tok(pos).isSymbol(';')) return pos;
        return count_;
    }

    // The first of each clause at the top level; false for a compound query (UNION ...).
    bool findClauses() {
        from_ = where_ = group_ = having_ = order_ = limit_ = end_;
        bool compound = false;
        for (std::size_t pos = 1; pos < end_; ++pos) {
            if (s_.depth[pos] != 0) continue;
            const Token& t = tok(pos);
            const bool followedByBy = pos + 1 < end_ && tok(pos + 1).is("by");
            if (t.is("from") && from_ == end_) from_ = pos;
            else if (t.is("where") && where_ == end_) where_ = pos;
            else if (t.is("group") && followedByBy && group_ == end_) group_ = pos;
            else if (t.is("having") && having_ == end_) having_ = pos;
            else if (t.is("order") && followedByBy && order_ == end_) order_ = pos;
            else if (t.is("limit") && limit_ == end_) limit_ = pos;
            else if (t.is("union") || t.is("intersect") || t.is("except")) compound = true;
        }
        return !compound;
    }

    // SELECT [DISTINCT | DISTINCTROW | ALL] [TOP n]; false for TOP n PERCENT.
    bool readHead() {
        itemsStart_ = 1;
        for (bool more = true; more && itemsStart_ < end_;) {
            const Token& t = tok(itemsStart_);
            if (t.is("distinct") || t.is("distinctrow")) {
                distinct_ = true;
                ++itemsStart_;
            } else if (t.is("all")) {
                ++itemsStart_;
            } else if (t.is("top") && itemsStart_ + 1 < end_ && tok(itemsStart_ + 1).kind == Token::Kind::Number) {
                if (itemsStart_ + 2 < end_ && tok(itemsStart_ + 2).is("percent")) return false;
                top_ = tok(itemsStart_ + 1).text;
                itemsStart_ += 2;
            } else {
                more = false;
            }
        }
        return true;
    }

    bool hasAggregate(std::size_t itemsEnd) const {
        for (std::size_t pos = itemsStart_; pos + 1 < itemsEnd; ++pos)
            if (tok(pos).kind == Token::Kind::Word && aggregateFunctions().count(lowerCase(tok(pos).text)) &&
                tok(pos + 1).isSymbol('('))
                return true;
        return false;
    }

    // The position of the clause that follows the one at `clause`, or the end.
    std::size_t nextClause(std::size_t clause) const { return *std::upper_bound(starts_.begin(), starts_.end(), clause); }

    // A clause up to the next one.
    std::string clauseText(std::size_t clause) const {
        if (clause == end_) return {};
        return textUpTo(clause, nextClause(clause));
    }

    // A clause without its first `words` words.
    std::string bodyText(std::size_t clause, std::size_t words) const {
        const std::size_t next = nextClause(clause);
        if (clause + words >= next) return {};
        return textUpTo(clause + words, next);
    }

    FromPart planFrom(SelectPlan& plan) const {
        FromPart part;
        if (from_ == end_) return part;
        FromParser parser(tokens_, s_, from_ + 1, nextClause(from_));
        part.text = clauseText(from_);
        if (!parser.ok) return part;
        part.tablesKnown = true;
        part.innerJoinsOnly = !parser.outer;
        plan.tables = parser.references;
        if (!parser.outer && parser.references.size() > 1) {
            // Inner joins: one list of tables, the join conditions in WHERE. The tables keep
            // their written order; every name stays visible to the ORDER BY.
            part.flattened = true;
            part.text = "FROM ";
            for (std::size_t i = 0; i < parser.referenceTexts.size(); ++i) {
                if (i) part.text += ", ";
                part.text += parser.referenceTexts[i];
            }
            for (auto [a, b] : parser.conditions) part.conditions.push_back(textUpTo(a, b));
        } else if (parser.parentheses) {
            part.tablesKnown = false;  // names inside parentheses do not reach the ORDER BY
        }
        return part;
    }

    // FROM, WHERE, GROUP BY and HAVING as SQLite runs them.
    std::string bodyOf(const FromPart& from, const std::vector<std::string>& conditions) const {
        std::string body;
        if (!from.text.empty()) body += " " + from.text;
        if (!conditions.empty()) {
            body += " WHERE ";
            if (conditions.size() == 1 && !from.flattened) {
                body += conditions[0];
            } else {
                for (std::size_t i = 0; i < conditions.size(); ++i) {
                    if (i) body += " AND ";
                    body += "(" + conditions[i] + ")";
                }
            }
        }
        if (group_ != end_) body += " " + clauseText(group_);
        if (having_ != end_) body += " " + clauseText(having_);
        return body;
    }

    // The row id of each table, separated by commas.
    static std::string rowIdsOf(const std::vector<TableReference>& tables) {
        std::string text;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (i) text += ", ";
            text += quoteName(tables[i].alias) + ".rowid";
        }
        return text;
    }

    std::optional<EngineOrder> engineOrderOf(const SelectPlan& plan, const std::string& selectList,
                                             const FromPart& from, const std::vector<std::string>& conditions,
                                             const std::string& body) const {
        const std::vector<OrderColumn> terms = orderColumns(tokens_, s_, order_ + 2, nextClause(order_), plan.items);
        if (terms.empty()) return std::nullopt;
        EngineOrder engine;
        std::string extra;
        for (const OrderColumn& term : terms) {
            engine.termItems.push_back(sameColumnItem(term, plan.items));
            if (!engine.termItems.back()) extra += ", " + term.text;
        }
        for (const TableReference& table : plan.tables) extra += ", " + quoteName(table.alias) + ".rowid";
        engine.sql = "SELECT " + selectList + extra + body;
        engine.rowIds = plan.tables.size();
        // Rows an outer join adds have no row id of a table, and no range of row ids keeps them.
        if (from.innerJoinsOnly) {
            engine.rangedPrefix = "SELECT " + selectList + extra + (from.text.empty() ? "" : " " + from.text) + " WHERE ";
            for (const std::string& condition : conditions) engine.rangedPrefix += "(" + condition + ") AND ";
        }
        return engine;
    }

    const std::vector<Token>& tokens_;
    const Significant s_;
    const std::size_t count_;
    const std::size_t end_;       // significant position of the statement's end
    const std::size_t endToken_;  // token position of the statement's end
    std::size_t from_ = 0, where_ = 0, group_ = 0, having_ = 0, order_ = 0, limit_ = 0;
    std::vector<std::size_t> starts_;  // of the clauses in their order, and the end
    std::size_t itemsStart_ = 1;
    bool distinct_ = false;
    std::string top_;
};

}  // namespace

std::string EngineOrder::rangedSql(std::string_view alias) const {
    return rangedPrefix + quoteName(alias) + ".rowid BETWEEN " + kFirstRow + " AND " + kLastRow;
}

std::string Token::name() const {
    if (kind != Kind::QuotedName || text.size() < 2) return text;
    const char open = text.front();
    const char close = open == '[' ? ']' : open;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i];
        if (text[i] == close && close != ']' && i + 2 < text.size() && text[i + 1] == close) ++i;
    }
    return out;
}

bool Token::is(std::string_view keyword) const {
    return kind == Kind::Word && platform::equalsIgnoringCase(text, keyword);
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    auto push = [&](Token::Kind kind, std::size_t from, std::size_t to) {
        tokens.push_back(Token{kind, std::string(sql.substr(from, to - from))});
    };
    while (i < n) {
        const char c = sql[i];
        const std::size_t from = i;
        if (isBlank(c)) {
            while (i < n && isBlank(sql[i])) ++i;
            push(Token::Kind::Space, from, i);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            push(Token::Kind::Space, from, i);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
            push(Token::Kind::Space, from, i);
        } else if (startsWord(c)) {
            while (i < n && continuesWord(sql[i])) ++i;
            push(Token::Kind::Word, from, i);
        } else if (isDigit(c)) {
            i = numberEnd(sql, i);
            push(Token::Kind::Number, from, i);
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = quotedEnd(sql, i);
            push(c == '\'' ? Token::Kind::String : Token::Kind::QuotedName, from, i);
        } else {
            i = symbolEnd(sql, i);
            push(Token::Kind::Symbol, from, i);
        }
    }
    return tokens;
}

std::string firstWord(const std::vector<Token>& tokens) {
    for (const Token& token : tokens) {
        if (token.kind == Token::Kind::Space) continue;
        return token.kind == Token::Kind::Word ? lowerCase(token.text) : std::string();
    }
    return {};
}

std::vector<std::string> namesUsed(const std::vector<Token>& tokens) {
    std::vector<std::string> names;
    for (const Token& token : tokens)
        if (token.isName()) names.push_back(token.name());
    return names;
}

void checkSingleStatement(const std::vector<Token>& tokens, std::string_view sql) {
    const Significant s = significant(tokens);
    for (std::size_t pos = 0; pos < s.index.size(); ++pos) {
        if (s.depth[pos] == 0 && tokens[s.index[pos]].isSymbol(';')) {
            if (pos + 1 < s.index.size())
                throw Error("Characters found after end of SQL statement: " + oneLine(sql, 200));
            return;
        }
    }
}

SelectPlan planSelect(const std::vector<Token>& tokens) { return SelectPlanner(tokens).plan(); }

std::optional<CreatePlan> planCreateTable(const std::vector<Token>& tokens) {
    const Significant s = significant(tokens);
    const std::size_t count = s.index.size();
    auto tok = [&](std::size_t pos) -> const Token& { return tokens[s.index[pos]]; };
    if (count < 4 || !tok(0).is("create") || !tok(1).is("table") || !tok(2).isName() || !tok(3).isSymbol('('))
        return std::nullopt;
    CreatePlan plan;
    plan.table = tok(2).name();

    std::vector<Replacement> replacements;
    const int inner = s.depth[3] + 1;
    std::size_t pos = 4;
    while (pos < count && s.depth[pos] >= inner) {
        const std::size_t defStart = pos;
        while (pos < count && s.depth[pos] >= inner && !(s.depth[pos] == inner && tok(pos).isSymbol(',')))
            ++pos;
        const std::size_t defEnd = pos;
        if (pos < count && tok(pos).isSymbol(',')) ++pos;
        const std::optional<TextColumn> text = textColumnOf(tokens, s, defStart, defEnd);
        if (!text) continue;
        if (text->fixed) plan.fixedWidth.push_back({text->column, text->width});
        replacements.push_back({s.index[text->typeStart], s.index[text->typeEnd - 1] + 1, "TEXT COLLATE JET"});
    }
    plan.sql = replaced(tokens, replacements);
    return plan;
}

std::optional<std::string> droppedTable(const std::vector<Token>& tokens) {
    const Significant s = significant(tokens);
    if (s.index.size() < 3) return std::nullopt;
    const Token& a = tokens[s.index[0]];
    const Token& b = tokens[s.index[1]];
    const Token& c = tokens[s.index[2]];
    if (!a.is("drop") || !b.is("table") || !c.isName()) return std::nullopt;
    return c.name();
}

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

std::string oneLine(std::string_view sql, std::size_t maximum) {
    std::string out;
    bool blank = false;
    for (char c : sql) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    if (maximum && out.size() > maximum) out = out.substr(0, maximum) + "...";
    return out;
}

}  // namespace kolmar::jet::detail
