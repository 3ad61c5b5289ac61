// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statements of the Jet SQL dialect as the engine runs them on SQLite: their words, the
// tables they name, the names of a query's result columns, and the few rewrites that bridge
// the two dialects.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_text.h"

namespace kolmar::jet::detail {

struct Token {
    enum class Kind { Space, Word, QuotedName, String, Number, Symbol };
    Kind kind;
    std::string text;  // as written

    bool isName() const { return kind == Kind::Word || kind == Kind::QuotedName; }
    // The name a Word or QuotedName stands for ([x], "x" and `x` without their quotes).
    std::string name() const;
    // A Word equal to `keyword`, letter case not counting.
    bool is(std::string_view keyword) const;
    bool isSymbol(char symbol) const { return kind == Kind::Symbol && text.size() == 1 && text[0] == symbol; }
};

// Splits a statement into tokens; blanks, line ends and comments become Space tokens.
std::vector<Token> tokenize(std::string_view sql);

// The first word of a statement, in lower case ("select", "create", ...).
std::string firstWord(const std::vector<Token>& tokens);

// Every name the statement uses (table, column or alias), without quotes.
std::vector<std::string> namesUsed(const std::vector<Token>& tokens);

// Raises an error when a statement has more after its closing semicolon.
void checkSingleStatement(const std::vector<Token>& tokens, std::string_view sql);

// A column of a query's select list.
struct SelectItem {
    bool star = false;
    std::string qualifier;  // "X" of "X.*" or "X.Y" as written; empty otherwise
    std::string name;       // the result column's name; empty for a star, or when SQLite's applies
    bool aliased = false;   // named by AS
    std::string column;     // "Y" of an item written "Y" or "X.Y", as written; empty otherwise
};

// A table the FROM clause names, with the name it is addressed by.
struct TableReference {
    std::string table;
    std::string alias;  // equals `table` when none is written
};

// A query whose ORDER BY the engine may apply to the fetched rows itself: every ORDER BY term
// names a column, ascending, and the stored order breaks the ties. `sql` is the query without
// its ORDER BY, its select list followed by the ORDER BY terms and then the row id of each
// table of the FROM clause; the rows go in the order of those columns, which are then left out.
struct EngineOrder {
    std::string sql;
    // Per ORDER BY term, the query's own column that gives its value when the term is written
    // as that column is (the same table and column); the other terms are selected after the
    // query's own columns, in order.
    std::vector<std::optional<std::size_t>> termItems;
    std::size_t rowIds = 0;  // row-id columns after them
    // The same statement over the rows of one table (by alias) whose row ids lie from the
    // parameter kFirstRow to kLastRow: the parts of a fetch that run side by side. Only for one
    // table or inner joins (empty otherwise).
    std::string rangedPrefix;  // ends where the row-id condition goes
    static constexpr const char* kFirstRow = ":first_row_of_part";
    static constexpr const char* kLastRow = ":last_row_of_part";
    std::string rangedSql(std::string_view alias) const;
    std::size_t addedTerms() const {
        std::size_t added = 0;
        for (const auto& item : termItems) added += item ? 0 : 1;
        return added;
    }
};

struct SelectPlan {
    std::string sql;                      // what SQLite runs
    std::vector<SelectItem> items;        // empty when the select list was not understood
    std::vector<TableReference> tables;   // the FROM clause's tables in written order
    std::optional<EngineOrder> engineOrder;
};

// Plans a query: the result column names of Jet (a column written `X.Y` whose name Y is
// selected from more than one table is named "X.Y", an `AS` alias names its column, any other
// expression is named Expr1000, Expr1001, ...), inner joins written with Jet's nested
// parentheses flattened into one FROM list with the join conditions in WHERE, TOP n turned
// into LIMIT, and the rows' stored order added after any ORDER BY so that ties keep it and
// an unordered query gives the stored order. A statement the planner does not understand is
// run as written. Where it can, it also gives the EngineOrder form of an ordered query.
SelectPlan planSelect(const std::vector<Token>& tokens);

// The fixed-width text columns a CREATE TABLE statement declares.
struct FixedWidthColumn {
    std::string column;
    int width;
};

struct CreatePlan {
    std::string sql;
    std::string table;
    std::vector<FixedWidthColumn> fixedWidth;
};

// Bridges a CREATE TABLE statement: text types (char(n), varchar(n), text, memo, ...) become
// SQLite text columns ordered and compared by the database's collation "JET"; char(n) and
// character(n) columns are noted as fixed-width (padded with blanks to n). Constraints such
// as PRIMARY KEY stay. Empty when the statement is not a CREATE TABLE.
std::optional<CreatePlan> planCreateTable(const std::vector<Token>& tokens);

// The table a DROP TABLE statement names, if it is one.
std::optional<std::string> droppedTable(const std::vector<Token>& tokens);

// An identifier quoted for SQLite.
std::string quoteName(std::string_view name);

// ASCII lower case, for case-insensitive keys.
using platform::lowerCase;

// The statement on one line with runs of blanks and line ends as one blank, for messages.
std::string oneLine(std::string_view sql, std::size_t maximum = 0);

}  // namespace kolmar::jet::detail
