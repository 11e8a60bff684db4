// Tables of column-to-field bindings: each row names a column, how it
// converts, and the field of the record it belongs to. One table per
// database table serves its loader (ReadFields) and its writer
// (WriteFields), and a test holds every table against the schema files.
#pragma once

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Module_DB_Access {

// Text reads NULL as the empty text; TextNotNull takes NULL for a failure;
// Secret reveals a protected value.
enum class ColumnKind { Int16, Int32, Flag, Text, TextNotNull, Secret };

// A column that fills a plain field of Rec.
template <typename Rec>
struct FieldColumn {
    const char* name;
    ColumnKind kind;
    int16_t Rec::*i16 = nullptr;
    int32_t Rec::*i32 = nullptr;
    std::string Rec::*text = nullptr;
};

// A column that fills element c of an array field of Rec (one per channel).
template <typename Rec, typename Array16, typename Array32, typename ArrayText>
struct ElementColumn {
    const char* name;
    ColumnKind kind;
    Array16 Rec::*i16 = nullptr;
    Array32 Rec::*i32 = nullptr;
    ArrayText Rec::*text = nullptr;
};

template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, int16_t Rec::*field) {
    return {name, kind, field, nullptr, nullptr};
}
template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, int32_t Rec::*field) {
    return {name, kind, nullptr, field, nullptr};
}
template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, std::string Rec::*field) {
    return {name, kind, nullptr, nullptr, field};
}

// A column that fills element c of a per-channel array of Rec.
template <typename Rec>
using ChannelColumn = ElementColumn<Rec, PerChannel<int16_t>, PerChannel<int32_t>, PerChannel<std::string>>;

template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<int16_t> Rec::*field) {
    return {name, kind, field, nullptr, nullptr};
}
template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<int32_t> Rec::*field) {
    return {name, kind, nullptr, field, nullptr};
}
template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<std::string> Rec::*field) {
    return {name, kind, nullptr, nullptr, field};
}

// Reads one value of `kind` into the given field (exactly one is set).
inline void ReadColumn(const ColumnReader& read, const char* name, ColumnKind kind, int16_t* i16,
                       int32_t* i32, std::string* text) {
    switch (kind) {
        case ColumnKind::Int16:
            read.Int16(name, *i16);
            break;
        case ColumnKind::Flag:
            read.Flag(name, *i16);
            break;
        case ColumnKind::Int32:
            read.Int32(name, *i32);
            break;
        case ColumnKind::Text:
            read.Text(name, *text);
            break;
        case ColumnKind::TextNotNull:
            read.TextNotNull(name, *text);
            break;
        case ColumnKind::Secret:
            read.Secret(name, *text);
            break;
    }
}

template <typename Rec, typename Columns>
void ReadFields(const ColumnReader& read, Rec& rec, const Columns& columns) {
    for (const auto& c : columns) {
        ReadColumn(read, c.name, c.kind, c.i16 ? &(rec.*c.i16) : nullptr, c.i32 ? &(rec.*c.i32) : nullptr,
                   c.text ? &(rec.*c.text) : nullptr);
    }
}

template <typename Rec, typename Columns>
void ReadElements(const ColumnReader& read, Rec& rec, size_t index, const Columns& columns) {
    for (const auto& c : columns) {
        ReadColumn(read, c.name, c.kind, c.i16 ? &(rec.*c.i16)[index] : nullptr,
                   c.i32 ? &(rec.*c.i32)[index] : nullptr, c.text ? &(rec.*c.text)[index] : nullptr);
    }
}

// The stored form of one field (exactly one pointer is set): a flag as -1 or
// 0, a secret protected under the installation's key.
inline db::Value StoredValue(ColumnKind kind, const int16_t* i16, const int32_t* i32,
                             const std::string* text) {
    switch (kind) {
        case ColumnKind::Int16:
            return *i16;
        case ColumnKind::Flag:
            return db::Value::Flag(*i16 != 0);
        case ColumnKind::Int32:
            return *i32;
        case ColumnKind::Text:
        case ColumnKind::TextNotNull:
            return *text;
        case ColumnKind::Secret:
            return InstallSecrets::ProtectSecret(*text);
    }
    return {};
}

// Appends the stored value of every column of the table to `row`.
template <typename Rec, typename Columns>
void WriteFields(ColumnValues& row, const Rec& rec, const Columns& columns) {
    for (const auto& c : columns) {
        row.emplace_back(c.name,
                         StoredValue(c.kind, c.i16 ? &(rec.*c.i16) : nullptr, c.i32 ? &(rec.*c.i32) : nullptr,
                                     c.text ? &(rec.*c.text) : nullptr));
    }
}

template <typename Rec, typename Columns>
void WriteElements(ColumnValues& row, const Rec& rec, size_t index, const Columns& columns) {
    for (const auto& c : columns) {
        row.emplace_back(c.name, StoredValue(c.kind, c.i16 ? &(rec.*c.i16)[index] : nullptr,
                                             c.i32 ? &(rec.*c.i32)[index] : nullptr,
                                             c.text ? &(rec.*c.text)[index] : nullptr));
    }
}

// Writes `rec` through its column table (and `extra`, columns kept by
// hand) into the first row matching `key`, made when missing. Failures are
// logged under `source`.
template <typename Rec, typename Columns>
void SaveFields(const char* table, const ColumnValues& key, const Rec& rec, const Columns& columns,
                const char* source, const ColumnValues& extra = {}) {
    try {
        ColumnValues row;
        WriteFields(row, rec, columns);
        row.insert(row.end(), extra.begin(), extra.end());
        WriteFirstRow(table, key, row);
    } catch (const std::exception& e) {
        LogDbError(source, e.what());
    }
}

// A database table as the code reads and writes it: the columns of its
// column tables and those it handles by hand (keys, lists kept in one text),
// in table order where the code has one.
struct TableLayout {
    std::string table;
    std::vector<std::string> columns;
};

template <typename Columns>
void AddColumnNames(std::vector<std::string>& names, const Columns& columns) {
    for (const auto& c : columns) names.emplace_back(c.name);
}

// The layouts of the tables that have a column table.
TableLayout DefaultStartLayout();
TableLayout EventTriggerLayout();
TableLayout ListenServerLayout();
TableLayout MDROILayout();
TableLayout ZelmLayout();
std::vector<TableLayout> ColumnTableLayouts();

}  // namespace Module_DB_Access
