// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Client-side row sets: a query (SQL lines), a table opened directly, a command. Opening
// fetches every row; a freshly opened row set stands on its first row. Columns are read by
// name (or by index) as text, integer, double or boolean; NULL reads as empty text, 0 or
// false. Calculated fields are computed by a handler each time a row becomes current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/store/cell_rows.h"
#include "jet/store/result_data.h"
#include "jet/format/value.h"

namespace kolmar::jet {

class Database;

class Dataset {
public:
    explicit Dataset(Database* database = nullptr) : database_(database) {}
    virtual ~Dataset() = default;

    void setDatabase(Database* database) { database_ = database; }
    Database* database() const { return database_; }

    // A calculated integer field, filled by the handler.
    void addCalculatedField(const std::string& name);
    void setOnCalcFields(std::function<void(Dataset&)> handler) { onCalcFields_ = std::move(handler); }

    // A check of the rows, run on every opening before the first row becomes current; an error
    // it raises closes the row set again.
    void setOnOpen(std::function<void(const Dataset&)> check) { onOpen_ = std::move(check); }
    // Texts read with every control character (codes below 32, and 127) as a blank: for row
    // sets whose texts go into text files, where a CR or an LF would end a line.
    void setControlsAsBlanks(bool on) { controlsAsBlanks_ = on; }

    void open();
    void close();
    bool active() const { return active_; }

    void first();
    void next();
    bool eof() const;
    int recordCount() const;

    // The index of a column (calculated fields included); raises an error naming the
    // column and the row set when there is none.
    int fieldIndex(std::string_view name) const;
    const std::vector<std::string>& fieldNames() const;

    bool isNull(int field) const;
    std::string asText(int field) const;
    std::int64_t asInteger(int field) const;
    double asDouble(int field) const;
    bool asBoolean(int field) const;

    std::string asText(std::string_view name) const { return asText(fieldIndex(name)); }
    std::int64_t asInteger(std::string_view name) const { return asInteger(fieldIndex(name)); }
    double asDouble(std::string_view name) const { return asDouble(fieldIndex(name)); }
    bool asBoolean(std::string_view name) const { return asBoolean(fieldIndex(name)); }

    // A column of the statement (not a calculated field) read at a row number from 0, without
    // moving to the row; several threads may read at once while the row set stays open.
    std::string textAt(std::size_t row, int field) const;
    double doubleAt(std::size_t row, int field) const;

    // Sets a calculated field of the current row (inside the handler).
    void setCalculated(int field, std::int64_t value);

protected:
    virtual std::shared_ptr<ResultData> fetch() = 0;
    virtual std::string describe() const = 0;  // for error texts
    // Adds a row, the current one from then on, with one text column set and NULL in the others.
    void appendFetchedRow(int field, std::string_view ansiText);

private:
    void calculate();
    std::string shownText(const detail::CellView& view) const;
    detail::CellView cell(int field) const;
    detail::CellView cellAt(std::size_t row, int field) const;

    Database* database_;
    std::vector<std::string> calculatedNames_;
    std::function<void(Dataset&)> onCalcFields_;
    std::function<void(const Dataset&)> onOpen_;
    bool controlsAsBlanks_ = false;
    std::shared_ptr<ResultData> data_;
    std::vector<std::string> names_;
    std::vector<Value> calculated_;  // NULL until the handler sets them
    bool active_ = false;
    bool eof_ = true;
    std::size_t position_ = 0;
};

// A query: its SQL text is stored as lines; the text sent is every line followed by CR LF.
class Query : public Dataset {
public:
    using Dataset::Dataset;
    std::vector<std::string> sql;
    std::string commandText() const;

protected:
    std::shared_ptr<ResultData> fetch() override;
    std::string describe() const override;
};

// A table opened directly, with its rows ordered by `indexFieldNames` when set.
class Table : public Dataset {
public:
    using Dataset::Dataset;
    std::string tableName;
    std::string indexFieldNames;

    // Presence test of a value in a text column, served by the table's key.
    bool containsValue(std::string_view column, std::string_view ansiValue);
    // Appends a row with the column set to the value, posted to the database at once.
    void appendValue(std::string_view column, std::string_view ansiValue);
    // The same unless an equal value is present (the presence test and the append in one);
    // whether the row was appended.
    bool appendNewValue(std::string_view column, std::string_view ansiValue);

protected:
    std::shared_ptr<ResultData> fetch() override;
    std::string describe() const override;

private:
    // Adds a row just appended to the database to the open table (`field` -1 when closed).
    void showAppended(int field, std::string_view column, std::string_view ansiValue);
};

// A command executed on the connection.
class Command {
public:
    explicit Command(Database* database = nullptr) : database_(database) {}
    void setDatabase(Database* database) { database_ = database; }
    std::string commandText;
    void execute();

private:
    Database* database_;
};

}  // namespace kolmar::jet
