#include "common/config/Module_DB_Access_UserRows.h"

namespace Module_DB_Access {

namespace {

std::string WhereClause(const ColumnValues& key, std::vector<db::Value>& params) {
    std::string where;
    for (const auto& [column, value] : key) {
        where += (where.empty() ? " WHERE " : " AND ") + column + " = ?";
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
constexpr const char* kNestedName = "caddow_transaction";
}  // namespace

Transaction::Transaction() {
    db::Connection& connection = OpenConnection();
    nested_ = connection.InTransaction();
    connection.ExecuteScript(nested_ ? std::string("SAVEPOINT ") + kNestedName : std::string("BEGIN"));
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (nested_) {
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
    open_ = false;
}

void InsertRow(const std::string& table, const ColumnValues& values) {
    std::string names;
    std::string marks;
    std::vector<db::Value> params;
    for (const auto& [column, value] : values) {
        names += (names.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    OpenConnection().Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", params);
}

void WriteFirstRow(const std::string& table, const ColumnValues& key, const ColumnValues& values) {
    std::vector<db::Value> keyParams;
    const std::string where = WhereClause(key, keyParams);
    OpenQuery("SELECT rowid FROM " + table + where + " ORDER BY rowid LIMIT 1", keyParams);
    auto& rs = SharedRecordset();
    const bool found = rs.RecordCount() > 0;
    const db::Value rowId = found ? rs.Field("rowid") : db::Value();
    rs.Close();
    if (!found) {
        ColumnValues row = key;
        row.insert(row.end(), values.begin(), values.end());
        InsertRow(table, row);
        return;
    }
    UpdateRow(table, rowId, values);
}

void UpdateRow(const std::string& table, const db::Value& rowId, const ColumnValues& values) {
    if (values.empty()) return;
    std::string assignments;
    std::vector<db::Value> params;
    for (const auto& [column, value] : values) {
        assignments += (assignments.empty() ? "" : ", ") + column + " = ?";
        params.push_back(value);
    }
    params.push_back(rowId);
    OpenConnection().Execute("UPDATE " + table + " SET " + assignments + " WHERE rowid = ?", params);
}

void ReplaceRowsWithin(const std::string& table, const ColumnValues& key,
                       const std::vector<ColumnValues>& rows) {
    SharedRecordset().Close();
    std::vector<db::Value> params;
    const std::string where = WhereClause(key, params);
    OpenConnection().Execute("DELETE FROM " + table + where, params);
    for (const auto& row : rows) InsertRow(table, row);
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
