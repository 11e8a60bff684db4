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
#include <string_view>
#include <vector>

namespace Module_DB_Access {

// Text reads NULL as the empty text; TextNotNull takes NULL for a failure;
// Secret reveals a protected value; Real is a floating-point number (a text
// that is a whole number reads too); Int32OrNull is an Int32 whose NULL
// leaves the field as it is, without a log line.
enum class ColumnKind { Int16, Int32, Flag, Text, TextNotNull, Secret, Real, Int32OrNull };

// A column that fills a plain field of Rec.
template <typename Rec>
struct FieldColumn {
    const char* name;
    ColumnKind kind;
    int16_t Rec::*i16 = nullptr;
    int32_t Rec::*i32 = nullptr;
    std::string Rec::*text = nullptr;
    double Rec::*real = nullptr;
};

// A column that fills element c of an array field of Rec (one per channel).
template <typename Rec, typename Array16, typename Array32, typename ArrayText, typename ArrayReal>
struct ElementColumn {
    const char* name;
    ColumnKind kind;
    Array16 Rec::*i16 = nullptr;
    Array32 Rec::*i32 = nullptr;
    ArrayText Rec::*text = nullptr;
    ArrayReal Rec::*real = nullptr;
};

template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, int16_t Rec::*field) {
    return {name, kind, field, nullptr, nullptr, nullptr};
}
template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, int32_t Rec::*field) {
    return {name, kind, nullptr, field, nullptr, nullptr};
}
template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, ColumnKind kind, std::string Rec::*field) {
    return {name, kind, nullptr, nullptr, field, nullptr};
}
template <typename Rec>
constexpr FieldColumn<Rec> Column(const char* name, double Rec::*field) {
    return {name, ColumnKind::Real, nullptr, nullptr, nullptr, field};
}

// A column that fills element c of a per-channel array of Rec.
template <typename Rec>
using ChannelColumn =
    ElementColumn<Rec, PerChannel<int16_t>, PerChannel<int32_t>, PerChannel<std::string>, PerChannel<double>>;

template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<int16_t> Rec::*field) {
    return {name, kind, field, nullptr, nullptr, nullptr};
}
template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<int32_t> Rec::*field) {
    return {name, kind, nullptr, field, nullptr, nullptr};
}
template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, ColumnKind kind, PerChannel<std::string> Rec::*field) {
    return {name, kind, nullptr, nullptr, field, nullptr};
}
template <typename Rec>
constexpr ChannelColumn<Rec> Channel(const char* name, PerChannel<double> Rec::*field) {
    return {name, ColumnKind::Real, nullptr, nullptr, nullptr, field};
}

// The field a column binds in one record (exactly one pointer is set;
// const for a record being written).
template <typename I16, typename I32, typename Text, typename Real>
struct BoundField {
    I16* i16;
    I32* i32;
    Text* text;
    Real* real;
};
// Spelled out: older compilers (the fuzzing build's) deduce no aggregate's
// template arguments by themselves.
template <typename I16, typename I32, typename Text, typename Real>
BoundField(I16*, I32*, Text*, Real*) -> BoundField<I16, I32, Text, Real>;

template <typename Rec, typename Col>
auto FieldOf(Rec& rec, const Col& c) {
    return BoundField{c.i16 ? &(rec.*c.i16) : nullptr, c.i32 ? &(rec.*c.i32) : nullptr,
                      c.text ? &(rec.*c.text) : nullptr, c.real ? &(rec.*c.real) : nullptr};
}

template <typename Rec, typename Col>
auto ElementOf(Rec& rec, size_t index, const Col& c) {
    return BoundField{c.i16 ? &(rec.*c.i16)[index] : nullptr, c.i32 ? &(rec.*c.i32)[index] : nullptr,
                      c.text ? &(rec.*c.text)[index] : nullptr, c.real ? &(rec.*c.real)[index] : nullptr};
}

// A Real value: a number, or a text that is one whole; NULL and other texts
// throw db::Error ("Invalid use of Null", "Type mismatch").
double ValueToReal(const db::Value& value);
// Reads a Real column the loaders' way (logged, the field kept on failure).
bool ReadReal(const ColumnReader& read, std::string_view column, double& field);

// Reads one value of `kind` into the bound field, the loaders' way; false
// when the read failed (logged, the field kept).
template <typename Field>
bool ReadColumn(const ColumnReader& read, const char* name, ColumnKind kind, const Field& f) {
    switch (kind) {
        case ColumnKind::Int16:
            return read.Int16(name, *f.i16);
        case ColumnKind::Flag:
            return read.Flag(name, *f.i16);
        case ColumnKind::Int32:
            return read.Int32(name, *f.i32);
        case ColumnKind::Text:
            return read.Text(name, *f.text);
        case ColumnKind::TextNotNull:
            return read.TextNotNull(name, *f.text);
        case ColumnKind::Secret:
            return read.Secret(name, *f.text);
        case ColumnKind::Real:
            return ReadReal(read, name, *f.real);
        case ColumnKind::Int32OrNull: {
            const db::Value* value = read.Raw(name);
            return value != nullptr && (value->IsNull() || read.Int32(name, *f.i32));
        }
    }
    return false;
}

// Converts one stored value of `kind` into the bound field; throws on a
// value that does not convert (the field is then unchanged).
template <typename Field>
void AssignColumn(const db::Value& value, ColumnKind kind, const Field& f) {
    switch (kind) {
        case ColumnKind::Int16:
            *f.i16 = value.ToInt16();
            break;
        case ColumnKind::Flag:
            *f.i16 = value.ToFlag();
            break;
        case ColumnKind::Int32:
            *f.i32 = value.ToInt32();
            break;
        case ColumnKind::Int32OrNull:
            if (!value.IsNull()) *f.i32 = value.ToInt32();
            break;
        case ColumnKind::Text:
            *f.text = value.ToText();
            break;
        case ColumnKind::TextNotNull:
            *f.text = value.ToTextNotNull();
            break;
        case ColumnKind::Secret:
            *f.text = InstallSecrets::RevealSecret(value.ToText());
            break;
        case ColumnKind::Real:
            *f.real = ValueToReal(value);
            break;
    }
}

// Every column, each failure logged and the load going on.
template <typename Rec, typename Columns>
void ReadFields(const ColumnReader& read, Rec& rec, const Columns& columns) {
    for (const auto& c : columns) ReadColumn(read, c.name, c.kind, FieldOf(rec, c));
}

template <typename Rec, typename Columns>
void ReadElements(const ColumnReader& read, Rec& rec, size_t index, const Columns& columns) {
    for (const auto& c : columns) ReadColumn(read, c.name, c.kind, ElementOf(rec, index, c));
}

// Every column of the current row, stopping at the first that fails
// (db::Error thrown; the columns before it are filled): for loaders that end
// at their first bad value.
template <typename Rec, typename Columns>
void ReadFieldsOrThrow(const db::Recordset& rs, Rec& rec, const Columns& columns) {
    for (const auto& c : columns) AssignColumn(rs.Field(c.name), c.kind, FieldOf(rec, c));
}

// The stored form of one field into `into`: a flag as -1 or 0, a secret
// protected under the installation's key; a text goes into the storage of
// the text `into` holds.
template <typename Field>
void StoreValue(ColumnKind kind, const Field& f, db::Value& into) {
    switch (kind) {
        case ColumnKind::Int16:
            into = *f.i16;
            return;
        case ColumnKind::Flag:
            into = db::Value::Flag(*f.i16 != 0);
            return;
        case ColumnKind::Int32:
        case ColumnKind::Int32OrNull:
            into = *f.i32;
            return;
        case ColumnKind::Text:
        case ColumnKind::TextNotNull:
            into.AssignText(*f.text);
            return;
        case ColumnKind::Secret:
            into.AssignText(InstallSecrets::ProtectSecret(*f.text));
            return;
        case ColumnKind::Real:
            into = *f.real;
            return;
    }
    into = db::Value();
}

template <typename Field>
db::Value StoredValue(ColumnKind kind, const Field& f) {
    db::Value v;
    StoreValue(kind, f, v);
    return v;
}

// Appends the stored value of every column of the table to `row`.
template <typename Rec, typename Columns>
void WriteFields(ColumnValues& row, const Rec& rec, const Columns& columns) {
    for (const auto& c : columns) row.emplace_back(c.name, StoredValue(c.kind, FieldOf(rec, c)));
}

// The same for the columns whose name `take` accepts.
template <typename Rec, typename Columns, typename Take>
void WriteFields(ColumnValues& row, const Rec& rec, const Columns& columns, Take take) {
    for (const auto& c : columns) {
        if (take(std::string_view(c.name))) row.emplace_back(c.name, StoredValue(c.kind, FieldOf(rec, c)));
    }
}

template <typename Rec, typename Columns>
void WriteElements(ColumnValues& row, const Rec& rec, size_t index, const Columns& columns) {
    for (const auto& c : columns) row.emplace_back(c.name, StoredValue(c.kind, ElementOf(rec, index, c)));
}

// The same put over the values of the row before (RowPut).
template <typename Rec, typename Columns>
void PutElements(RowPut& row, const Rec& rec, size_t index, const Columns& columns) {
    for (const auto& c : columns) StoreValue(c.kind, ElementOf(rec, index, c), row.Next(c.name));
}

// Writes `rec` through its column table (and `extra`, columns kept by
// hand) into the first row matching `key`, made when missing; inside the
// caller's transaction. Throws db::Error.
template <typename Rec, typename Columns>
void SaveFieldsWithin(const char* table, const ColumnValues& key, const Rec& rec, const Columns& columns,
                      const ColumnValues& extra = {}) {
    ColumnValues row;
    WriteFields(row, rec, columns);
    row.insert(row.end(), extra.begin(), extra.end());
    WriteFirstRow(table, key, row);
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
TableLayout BasicDefaultLayout();
TableLayout DefaultStartLayout();
std::vector<TableLayout> DetectLayouts();
TableLayout EMapGroupLayout();
TableLayout EMapIconLayout();
TableLayout EventTriggerLayout();
TableLayout FullScreenLayout();
std::vector<TableLayout> FullscreenSEQLayouts();
TableLayout ListenServerLayout();
TableLayout MDROILayout();
TableLayout PatternLayout();
TableLayout ScreenLayoutLayout();
TableLayout UserDataLayout();
TableLayout UserGroupLayout();
TableLayout VideoWallLayout();
TableLayout ZelmLayout();
std::vector<TableLayout> ColumnTableLayouts();

}  // namespace Module_DB_Access
