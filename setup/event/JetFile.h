// A writer of new Jet 4.0 database files holding one table, for the log
// export's database form. It makes the file from nothing: the header page
// (with its masked area holding no password and no database key), the
// system catalog table MSysObjects with its rows, the one table's
// definition, its usage maps and its data pages with as many rows as the
// export brings. No indexes and no relationships are written: a reader
// walks the rows in the order they were added.
//
// Rows are written page by page as they come, so the memory used does not
// grow with the row count; the definitions, maps and catalog, which depend
// on the count, are written by Finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace JetFile {

inline constexpr size_t kPageSize = 4096;

enum class ColumnType : uint8_t {
    Short = 0x03,     // 16-bit integer
    Long = 0x04,      // 32-bit integer
    DateTime = 0x08,  // days since 1899-12-30 as a double
    Binary = 0x09,
    Text = 0x0A,  // UTF-16, at most `chars` code units
    Ole = 0x0B,
    Memo = 0x0C,
};

struct Column {
    std::string name;
    ColumnType type;
    uint16_t chars = 0;  // the size of a Text column in characters (1..255)
};

// One value of a row: null, a number (Short, Long), a date (DateTime) or a
// UTF-8 text (Text; valid UTF-8 without NUL, as the caller makes it).
// Binary, Ole and Memo columns only ever hold null here.
using Value = std::variant<std::monostate, int32_t, double, std::string>;

// Seconds since 1970-01-01 00:00:00 as a date-time value.
double DateValue(int64_t seconds);

class DataPage;

class Writer {
public:
    // Writes into fd, a new empty file opened for reading and writing (the
    // caller opens and closes it). `created` stamps the catalog rows.
    Writer(int fd, std::string table, std::vector<Column> columns, int64_t created);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds one row, a value per column in column order. A text longer than
    // its column is cut to the column's size (never inside a surrogate
    // pair) and counted. False when the values do not fit the columns or
    // the file cannot be written; nothing more is written after that.
    bool AddRow(const std::vector<Value>& values);
    // Writes the definitions, maps and catalog. False when anything failed.
    bool Finish();

    int64_t rows() const { return rows_; }
    // Texts cut to their column's size.
    int cut() const { return cut_; }

    // The largest data page count whose usage map is kept inline in the
    // map page; larger tables get a map of bitmap pages. Changed by tests.
    void SetInlineMapLimit(uint32_t pages) { inlineMapLimit_ = pages; }

private:
    bool FlushPage();
    bool WritePage(uint32_t number, const std::vector<uint8_t>& page);

    int fd_;
    std::string table_;
    std::vector<Column> columns_;
    int64_t created_;
    std::unique_ptr<DataPage> page_;  // the data page being filled
    uint32_t nextPage_;
    std::vector<uint32_t> dataPages_;
    int64_t rows_ = 0;
    int cut_ = 0;
    bool failed_ = false;
    uint32_t inlineMapLimit_;
};

}  // namespace JetFile
