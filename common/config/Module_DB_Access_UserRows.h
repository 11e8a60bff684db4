// Helpers of the per-user settings writers and loaders: a transaction that
// rolls back unless committed, the "write the first matching row or add one"
// step, and the 64-item cell lists ("3,-1,17,...") of the display tables.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Module_DB_Access {

// A row's values by column. The names are the code's fixed texts (literals
// and the column tables), never made at run time: held as they are, they
// cost a row nothing.
using ColumnValues = std::vector<std::pair<const char*, db::Value>>;

// Puts a row's values, in order, over those of the row that `row` held
// before: a value takes the place of the one before it, so a text goes into
// the storage of the text there (nothing allocated once it has grown), for
// writers that make row after row of the same columns. Finish drops what
// the row held past the last value put.
class RowPut {
public:
    explicit RowPut(ColumnValues& row) : row_(row) {}
    // The value of the next column, to be assigned.
    db::Value& Next(const char* name) {
        if (next_ == row_.size()) {
            row_.emplace_back(name, db::Value());
        } else {
            row_[next_].first = name;
        }
        return row_[next_++].second;
    }
    void Finish() { row_.erase(row_.begin() + static_cast<std::ptrdiff_t>(next_), row_.end()); }

private:
    ColumnValues& row_;
    std::size_t next_ = 0;
};

// One transaction on the shared connection (opened again when closed). The
// destructor rolls back what was not committed, so a save that fails half
// way leaves the rows as they were. Made while another transaction is open
// (a writer run inside a caller's save), it is a save point of that one:
// Commit keeps its changes for the outer transaction to commit or roll
// back, and leaving it uncommitted undoes only its own changes.
// An outer one holds the database's write lock from its start
// (db::Connection::BeginWrite): it waits for a write of the other program
// to end, where one that read first would fail at its first write.
class Transaction {
public:
    // Waits for another program's write lock up to the connection's busy
    // timeout; throws db::Error when it is held longer.
    Transaction();
    // Waits at most `wait`; Held() is false when another program kept the
    // lock and nothing was begun.
    explicit Transaction(std::chrono::milliseconds wait);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Held() const { return open_; }
    void Commit();

private:
    bool Begin(std::chrono::milliseconds wait);

    bool open_ = false;
    bool nested_ = false;
};

// Appends one row to `table`. Column names are fixed names of the code; the
// values are bound. Throws db::Error.
void InsertRow(const std::string& table, const ColumnValues& values);
// Appends the rows in order (the values moved out of rows handed over).
// Throws db::Error.
void InsertRows(const std::string& table, const std::vector<ColumnValues>& rows);
void InsertRows(const std::string& table, std::vector<ColumnValues>&& rows);

// Sets `values` in the row `rowId` of `table`. Throws db::Error.
void UpdateRow(const std::string& table, const db::Value& rowId, const ColumnValues& values);

// Writes `values` into the first row of `table` (in table order) whose
// columns equal `key`; when none does, adds a row holding `key` and
// `values`. Throws db::Error.
void WriteFirstRow(const std::string& table, const ColumnValues& key, const ColumnValues& values);

// Replaces the rows of `table` whose columns equal `key` (every row when
// `key` is empty) by `rows`, in one transaction: on a failure nothing
// changes. Throws db::Error.
void ReplaceRows(const std::string& table, const ColumnValues& key, const std::vector<ColumnValues>& rows);
// The same inside the caller's Transaction (several tables at once).
void ReplaceRowsWithin(const std::string& table, const ColumnValues& key,
                       const std::vector<ColumnValues>& rows);
void ReplaceRowsWithin(const std::string& table, const ColumnValues& key, std::vector<ColumnValues>&& rows);

// Runs `write`, a writer's form that works inside its caller's transaction
// (and throws on a failure), in a Transaction of its own: true when it was
// committed; on a failure nothing it wrote stays, the failure is logged
// under `source` and the result is false.
template <typename Write>
bool WriteInTransaction(const std::string& source, Write&& write) {
    try {
        SharedRecordset().Close();
        Transaction transaction;
        write();
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        LogDbError(source, e.what());
        return false;
    }
}

// The 64 cells as decimal numbers joined by ",".
template <typename T>
std::string JoinCells(const PerChannel<T>& cells) {
    std::string text;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k != 0) text += ',';
        text += std::to_string(cells[k]);
    }
    return text;
}

// Fills cells[k] from item k of a stored cell list. An empty list gives no
// items; items past the 64th are ignored. A cell whose item is missing or is
// not a number keeps its value; the list is logged once under `source` when
// it has fewer than 64 items and once per item that is not a number.
void ParseCells(const std::string& list, PerChannel<int32_t>& cells, const std::string& source);
void ParseCells(const std::string& list, PerChannel<int16_t>& cells, const std::string& source);

}  // namespace Module_DB_Access
