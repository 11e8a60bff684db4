/*
 * Builds and runs the INSERT, UPDATE and DELETE statements of the settings tables on the shared
 * connection, and reads stored cell lists into arrays. Column names are joined into the SQL text,
 * while values travel as bound parameters in the order of their ? marks. Replacing rows means
 * deleting by key and then inserting; WriteFirstRow looks a row up and ends in UpdateRow or
 * InsertRow. Of these writers only ReplaceRows opens a Transaction, the others run in whatever the
 * caller has open. Database failures leave as exceptions, which makes an open Transaction roll
 * back, whereas a bad cell list is only logged.
 */
#include "common/config/Module_DB_Access_UserRows.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>

namespace Module_DB_Access {

namespace {

// Two key columns a and b give " WHERE a = ? AND b = ?" and append their values to `params` in
// that order. An empty key gives an empty text, so the statement then covers the whole table. A
// NULL key value matches no row, since = with NULL is not true in SQL.
std::string WhereClause(const ColumnValues& key, std::vector<db::Value>& params) {
    std::string where;
    for (const auto& [column, value] : key) {
        where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + " = ?";
        params.push_back(value);
    }
    return where;
}

template <typename T, typename Convert>
void ParseCellList(const std::string& list, PerChannel<T>& cells, const std::string& source,
                   Convert convert) {
    if (list.empty()) {
        LogDbError(source, "The cell list is empty");
        return;
    }
    const auto items = SplitText(list, ',');
    for (size_t k = 0; k < cells.size() && k < items.size(); ++k) {
        // Caught per item, so one bad item does not cost the later ones: "3,x,17" sets cells 0 and
        // 2, leaves cell 1 as it was, and logs once for "x" and once for holding 3 of 64 items.
        try {
            cells[k] = convert(items[k]);
        } catch (const std::exception& e) {
            LogDbError(source, e.what());
        }
    }
    if (items.size() < cells.size()) {
        LogDbError(source, "The cell list holds " + std::to_string(items.size()) + " of " +
                               std::to_string(cells.size()) + " items");
    }
}

}  // namespace

namespace {
// One name serves every nesting depth, because SQLite applies RELEASE and ROLLBACK TO to the most
// recent save point of that name.
constexpr const char* kNestedName = "caddow_transaction";
}  // namespace

Transaction::Transaction() {
    const std::chrono::milliseconds wait = OpenConnection().BusyTimeout();
    if (!Begin(wait))
        throw db::Error(
            "the database stayed locked by another program for " + std::to_string(wait.count()) + " ms",
            SQLITE_BUSY);
}

Transaction::Transaction(std::chrono::milliseconds wait) {
    Begin(wait);
}

bool Transaction::Begin(std::chrono::milliseconds wait) {
    db::Connection& connection = OpenConnection();
    // Decides between save point and real transaction. `wait` plays no part in the nested case, as
    // no new lock is requested there.
    nested_ = connection.InTransaction();
    if (nested_)
        connection.ExecuteScript(std::string("SAVEPOINT ") + kNestedName);
    else if (!connection.BeginWrite(wait))
        return false;
    // Set only once something was begun; after a timeout or an exception above, the destructor
    // finds nothing to undo.
    open_ = true;
    return true;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (nested_) {
            // ROLLBACK TO undoes the changes but leaves the save point itself on the stack;
            // RELEASE then removes it, so that the outer transaction's next RELEASE meets its own.
            SharedConnection().ExecuteScript(std::string("ROLLBACK TO ") + kNestedName + "; RELEASE " +
                                             kNestedName);
        } else {
            SharedConnection().ExecuteScript("ROLLBACK");
        }
    } catch (const std::exception&) {
        // The engine has already ended the transaction.
    }
}

void Transaction::Commit() {
    SharedConnection().ExecuteScript(nested_ ? std::string("RELEASE ") + kNestedName : std::string("COMMIT"));
    // Reached only when the statement succeeded. If COMMIT throws, open_ stays true and the
    // destructor still rolls back.
    open_ = false;
}

namespace {

std::string InsertText(const std::string& table, const ColumnValues& values) {
    std::string names;
    std::string marks;
    for (const auto& [column, value] : values) {
        names += (names.empty() ? "" : ", ") + std::string(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
}

// The row's values as the statement's parameters: copied over those of the
// row before (a text into the text there, which keeps its storage), or
// moved out of a row that is not needed any more.
void Params(const ColumnValues& values, std::vector<db::Value>& params) {
    params.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) params[i] = values[i].second;
}

void Params(ColumnValues& values, std::vector<db::Value>& params) {
    params.clear();
    params.reserve(values.size());
    for (auto& entry : values) params.push_back(std::move(entry.second));
}

// The constness of `Rows` picks the Params overload: const rows are copied, others are moved from.
// Only the latest statement is kept, so rows shaped AB, AB, ABC prepare two statements, but AB,
// ABC, AB prepare three.
template <typename Rows>
void InsertEach(const std::string& table, Rows& rows) {
    db::Connection& connection = OpenConnection();
    std::optional<db::RepeatedStatement> insert;
    const ColumnValues* shape = nullptr;
    std::vector<db::Value> params;
    for (auto& row : rows) {
        // The rows of one table mostly name the same columns (mostly the
        // very same texts): they share one statement.
        bool same = insert && shape->size() == row.size();
        for (size_t i = 0; same && i < row.size(); ++i)
            same = (*shape)[i].first == row[i].first || std::strcmp((*shape)[i].first, row[i].first) == 0;
        if (!same) {
            insert.reset();
            insert.emplace(connection, InsertText(table, row));
            // Points into `rows`, which must not change size during the loop. A moved-out row
            // still serves for the comparison, since only its values are taken and its names and
            // length stay.
            shape = &row;
        }
        Params(row, params);
        insert->Run(params);
    }
}

}  // namespace

void InsertRow(const std::string& table, const ColumnValues& values) {
    std::vector<db::Value> params;
    Params(values, params);
    OpenConnection().Execute(InsertText(table, values), params);
}

void InsertRows(const std::string& table, const std::vector<ColumnValues>& rows) {
    InsertEach(table, rows);
}

void InsertRows(const std::string& table, std::vector<ColumnValues>&& rows) {
    InsertEach(table, rows);
}

void WriteFirstRow(const std::string& table, const ColumnValues& key, const ColumnValues& values) {
    std::vector<db::Value> keyParams;
    const std::string where = WhereClause(key, keyParams);
    OpenQuery("SELECT rowid FROM " + table + where + " ORDER BY rowid LIMIT 1", keyParams);
    auto& rs = SharedRecordset();
    const bool found = rs.RecordCount() > 0;
    // The row id is copied out before the recordset is closed; the write below depends on it.
    const db::Value rowId = found ? rs.Field("rowid") : db::Value();
    rs.Close();
    if (!found) {
        // A new row needs the key columns too, or the next lookup by the same key would not find
        // it. A row that was found already has them, so it gets `values` alone.
        ColumnValues row = key;
        row.insert(row.end(), values.begin(), values.end());
        InsertRow(table, row);
        return;
    }
    UpdateRow(table, rowId, values);
}

void UpdateRow(const std::string& table, const db::Value& rowId, const ColumnValues& values) {
    // With no assignments the SET clause would be empty, which is a syntax error in SQL.
    if (values.empty()) return;
    std::string assignments;
    std::vector<db::Value> params;
    for (const auto& [column, value] : values) {
        assignments += (assignments.empty() ? "" : ", ") + std::string(column) + " = ?";
        params.push_back(value);
    }
    // Goes last because the ? of the WHERE clause stands after those of the assignments. A row id
    // that no longer exists changes nothing and raises no error.
    params.push_back(rowId);
    OpenConnection().Execute("UPDATE " + table + " SET " + assignments + " WHERE rowid = ?", params);
}

namespace {

void DeleteRows(const std::string& table, const ColumnValues& key) {
    SharedRecordset().Close();
    std::vector<db::Value> params;
    const std::string where = WhereClause(key, params);
    OpenConnection().Execute("DELETE FROM " + table + where, params);
}

}  // namespace

void ReplaceRowsWithin(const std::string& table, const ColumnValues& key,
                       const std::vector<ColumnValues>& rows) {
    // The delete must come first: the new rows normally carry the same key and would be removed
    // along with the old ones.
    DeleteRows(table, key);
    InsertRows(table, rows);
}

void ReplaceRowsWithin(const std::string& table, const ColumnValues& key, std::vector<ColumnValues>&& rows) {
    DeleteRows(table, key);
    InsertRows(table, std::move(rows));
}

void ReplaceRows(const std::string& table, const ColumnValues& key, const std::vector<ColumnValues>& rows) {
    SharedRecordset().Close();
    Transaction transaction;
    ReplaceRowsWithin(table, key, rows);
    transaction.Commit();
}

void ParseCells(const std::string& list, PerChannel<int32_t>& cells, const std::string& source) {
    ParseCellList(list, cells, source, [](const std::string& item) { return db::TextToInt32(item); });
}

void ParseCells(const std::string& list, PerChannel<int16_t>& cells, const std::string& source) {
    ParseCellList(list, cells, source, [](const std::string& item) { return db::TextToInt16(item); });
}

}  // namespace Module_DB_Access
