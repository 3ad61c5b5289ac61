// SPDX-License-Identifier: GPL-3.0-or-later
// The statements the dialect gives SQLite, text for text: queries with their stored order and
// their EngineOrder form, CREATE TABLE with the collation and the fixed-width columns, and the
// tokens statements are split into.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "jet/store/sql_text.h"

namespace kolmar::jet::detail {
namespace {

struct PlanCase {
    const char* sql;
    const char* expected;
};

// A query plan as text: the statement SQLite runs, the select items ("*" for a star, then
// [qualifier|name|column]), the FROM clause's tables, and the EngineOrder form.
std::string describeSelect(const std::string& sql) {
    const SelectPlan plan = planSelect(tokenize(sql));
    std::string out = "sql: " + plan.sql + "\n";
    for (const SelectItem& item : plan.items)
        out += "item: " + std::string(item.star ? "*" : "") + "[" + item.qualifier + "|" + item.name + "|" +
               item.column + "]" + (item.aliased ? " as" : "") + "\n";
    for (const TableReference& table : plan.tables) out += "table: " + table.table + " " + table.alias + "\n";
    if (plan.engineOrder) {
        out += "engine: " + plan.engineOrder->sql + "\nterms:";
        for (const auto& term : plan.engineOrder->termItems) out += term ? " " + std::to_string(*term) : " -";
        out += "\nrow ids: " + std::to_string(plan.engineOrder->rowIds) +
               "\nranged: " + plan.engineOrder->rangedPrefix + "\n";
    }
    return out;
}

std::string describeCreate(const std::string& sql) {
    const std::optional<CreatePlan> plan = planCreateTable(tokenize(sql));
    if (!plan) return "none\n";
    std::string out = "sql: " + plan->sql + "\ntable: " + plan->table + "\n";
    for (const FixedWidthColumn& column : plan->fixedWidth)
        out += "fixed: " + column.column + " " + std::to_string(column.width) + "\n";
    return out;
}

// Each token as its kind's number and its text.
std::string describeTokens(const std::string& sql) {
    std::string out;
    for (const Token& token : tokenize(sql)) out += std::to_string(static_cast<int>(token.kind)) + "<" + token.text + ">";
    return out + "\n";
}

const PlanCase kSelects[] = {
    {"SELECT * FROM A",
     R"plan(sql: SELECT * FROM A ORDER BY "A".rowid
item: *[||]
table: A A
)plan"},
    {"SELECT A.Name, B.Name FROM A INNER JOIN B ON A.ID = B.AID ORDER BY B.Name",
     R"plan(sql: SELECT A.Name, B.Name FROM A, B WHERE (A.ID = B.AID) ORDER BY B.Name, "A".rowid, "B".rowid
item: [A|A.Name|Name]
item: [B|B.Name|Name]
table: A A
table: B B
engine: SELECT A.Name, B.Name, "A".rowid, "B".rowid FROM A, B WHERE (A.ID = B.AID)
terms: 1
row ids: 2
ranged: SELECT A.Name, B.Name, "A".rowid, "B".rowid FROM A, B WHERE (A.ID = B.AID) AND 
)plan"},
    {"SELECT A.ID, B.ID AS BID FROM (A INNER JOIN B ON A.ID = B.AID) INNER JOIN C ON C.X = B.ID WHERE A.ID > 1 ORDER BY A.Name, C.Y;",
     R"plan(sql: SELECT A.ID, B.ID AS BID FROM A, B, C WHERE (A.ID = B.AID) AND (C.X = B.ID) AND (A.ID > 1) ORDER BY A.Name, C.Y, "A".rowid, "B".rowid, "C".rowid
item: [A||ID]
item: [B|BID|ID] as
table: A A
table: B B
table: C C
engine: SELECT A.ID, B.ID AS BID, A.Name, C.Y, "A".rowid, "B".rowid, "C".rowid FROM A, B, C WHERE (A.ID = B.AID) AND (C.X = B.ID) AND (A.ID > 1)
terms: - -
row ids: 3
ranged: SELECT A.ID, B.ID AS BID, A.Name, C.Y, "A".rowid, "B".rowid, "C".rowid FROM A, B, C WHERE (A.ID = B.AID) AND (C.X = B.ID) AND (A.ID > 1) AND 
)plan"},
    {"SELECT TOP 5 Name FROM A ORDER BY Name",
     R"plan(sql: SELECT Name FROM A ORDER BY Name, "A".rowid LIMIT 5
item: [||Name]
table: A A
)plan"},
    {"SELECT TOP 5 PERCENT Name FROM A",
     R"plan(sql: SELECT TOP 5 PERCENT Name FROM A
)plan"},
    {"SELECT DISTINCT Name FROM A ORDER BY Name",
     R"plan(sql: SELECT DISTINCT Name FROM A ORDER BY Name
item: [||Name]
table: A A
)plan"},
    {"SELECT count(*) FROM A",
     R"plan(sql: SELECT count(*) FROM A
item: [|Expr1000|]
table: A A
)plan"},
    {"SELECT Name FROM A GROUP BY Name HAVING count(*) > 1 ORDER BY Name",
     R"plan(sql: SELECT Name FROM A GROUP BY Name HAVING count(*) > 1 ORDER BY Name
item: [||Name]
table: A A
)plan"},
    {"SELECT Name FROM A UNION SELECT Name FROM B",
     R"plan(sql: SELECT Name FROM A UNION SELECT Name FROM B
)plan"},
    {"SELECT A.Name FROM A LEFT JOIN B ON A.ID = B.AID ORDER BY A.Name",
     R"plan(sql: SELECT A.Name FROM A LEFT JOIN B ON A.ID = B.AID ORDER BY A.Name, "A".rowid, "B".rowid
item: [A||Name]
table: A A
table: B B
engine: SELECT A.Name, "A".rowid, "B".rowid FROM A LEFT JOIN B ON A.ID = B.AID
terms: 0
row ids: 2
ranged: 
)plan"},
    {"SELECT Name, ID + 1 FROM A WHERE ID = 2 ORDER BY ID DESC LIMIT 3",
     R"plan(sql: SELECT Name, ID + 1 FROM A WHERE ID = 2 ORDER BY ID DESC, "A".rowid LIMIT 3
item: [||Name]
item: [|Expr1000|]
table: A A
)plan"},
    {"SELECT Name, ID * 2, Name & 'x' AS Both FROM A WHERE ID = 2 ORDER BY ID",
     R"plan(sql: SELECT Name, ID * 2, Name & 'x' AS Both FROM A WHERE ID = 2 ORDER BY ID, "A".rowid
item: [||Name]
item: [|Expr1000|]
item: [|Both|] as
table: A A
engine: SELECT Name, ID * 2, Name & 'x' AS Both, ID, "A".rowid FROM A WHERE ID = 2
terms: -
row ids: 1
ranged: SELECT Name, ID * 2, Name & 'x' AS Both, ID, "A".rowid FROM A WHERE (ID = 2) AND 
)plan"},
    {"DELETE FROM A",
     R"plan(sql: DELETE FROM A
)plan"},
    {"SELECT * FROM A ORDER BY Name",
     R"plan(sql: SELECT * FROM A ORDER BY Name, "A".rowid
item: *[||]
table: A A
engine: SELECT *, Name, "A".rowid FROM A
terms: -
row ids: 1
ranged: SELECT *, Name, "A".rowid FROM A WHERE 
)plan"},
    {"select a.[Name] as N, 'x;y' from [A] a order by a.Name asc /* note */\n",
     R"plan(sql: SELECT a.[Name] as N, 'x;y' from [A] a order by a.Name asc /* note */, "a".rowid
item: [a|N|Name] as
item: [|Expr1000|]
table: A a
engine: SELECT a.[Name] as N, 'x;y', "a".rowid from [A] a
terms: 0
row ids: 1
ranged: SELECT a.[Name] as N, 'x;y', "a".rowid from [A] a WHERE 
)plan"},
    {"SELECT A.*, B.Name FROM A, B WHERE A.ID = B.AID ORDER BY B.Name, A.ID",
     R"plan(sql: SELECT A.*, B.Name FROM A, B WHERE (A.ID = B.AID) ORDER BY B.Name, A.ID, "A".rowid, "B".rowid
item: *[A||]
item: [B||Name]
table: A A
table: B B
engine: SELECT A.*, B.Name, B.Name, A.ID, "A".rowid, "B".rowid FROM A, B WHERE (A.ID = B.AID)
terms: - -
row ids: 2
ranged: SELECT A.*, B.Name, B.Name, A.ID, "A".rowid, "B".rowid FROM A, B WHERE (A.ID = B.AID) AND 
)plan"},
    {"SELECT Name FROM (SELECT Name FROM A) ORDER BY Name",
     R"plan(sql: SELECT Name FROM (SELECT Name FROM A) ORDER BY Name
item: [||Name]
)plan"},
    {"SELECT DISTINCTROW ALL Name FROM A ORDER BY A.ID",
     R"plan(sql: SELECT DISTINCT Name FROM A ORDER BY A.ID
item: [||Name]
table: A A
)plan"},
    {"SELECT Name, , ID FROM A",
     R"plan(sql: SELECT Name, , ID FROM A ORDER BY "A".rowid
table: A A
)plan"},
};

const PlanCase kCreates[] = {
    {"CREATE TABLE keys (Key char(20) PRIMARY KEY, Note varchar(50) NOT NULL, N integer, M memo, C character, CONSTRAINT pk UNIQUE (N))",
     R"plan(sql: CREATE TABLE keys (Key char(20) PRIMARY KEY, Note TEXT COLLATE JET NOT NULL, N integer, M TEXT COLLATE JET, C TEXT COLLATE JET, CONSTRAINT pk UNIQUE (N))
table: keys
fixed: C 255
)plan"},
    {"create table [T x] (a text(10), b nchar(0), c CHAR (7), d double)",
     R"plan(sql: create table [T x] (a TEXT COLLATE JET, b TEXT COLLATE JET, c TEXT COLLATE JET, d double)
table: T x
fixed: b 1
fixed: c 7
)plan"},
    {"CREATE INDEX i ON A (ID)",
     R"plan(none
)plan"},
};

const PlanCase kTokens[] = {
    {"SELECT 'it''s', [a]]b], \"q\"\"x\", `b`, 1.5e+3, 2.x, 7e, <> <= || == != >= /* c */ -- d\nx$1 'open",
     R"plan(1<SELECT>0< >3<'it''s'>5<,>0< >2<[a]>5<]>1<b>5<]>5<,>0< >2<"q""x">5<,>0< >2<`b`>5<,>0< >4<1.5e+3>5<,>0< >4<2>5<.>1<x>5<,>0< >4<7>1<e>5<,>0< >5<<>>0< >5<<=>0< >5<||>0< >5<==>0< >5<!=>0< >5<>=>0< >0</* c */>0< >0<-- d>0<
>1<x$1>0< >3<'open>
)plan"},
};

TEST(SqlPlans, QueriesGoToSqliteWithTheirStoredOrderAndTheirEngineOrderForm) {
    for (const PlanCase& plan : kSelects) EXPECT_EQ(describeSelect(plan.sql), plan.expected) << plan.sql;
}

TEST(SqlPlans, CreatedTextColumnsTakeTheCollationAndCharColumnsTheirWidth) {
    for (const PlanCase& plan : kCreates) EXPECT_EQ(describeCreate(plan.sql), plan.expected) << plan.sql;
}

TEST(SqlPlans, TokensKeepTheTextOfStringsNamesNumbersSymbolsAndComments) {
    for (const PlanCase& plan : kTokens) EXPECT_EQ(describeTokens(plan.sql), plan.expected) << plan.sql;
}

}  // namespace
}  // namespace kolmar::jet::detail
