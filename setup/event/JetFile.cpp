#include "setup/event/JetFile.h"

#include "platform/rt/Codec.h"

#include <unistd.h>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace JetFile {

namespace {

// Fixed page places of the file: the header, the page holding the usage
// maps, the catalog's definition and rows, then the table's definition;
// its rows follow from kFirstDataPage on.
constexpr uint32_t kHeaderPage = 0;
constexpr uint32_t kMapPage = 1;
constexpr uint32_t kCatalogPage = 2;
constexpr uint32_t kCatalogDataPage = 3;
constexpr uint32_t kTablePage = 4;
constexpr uint32_t kFirstDataPage = 5;

constexpr size_t kDataPageHeader = 14;   // type, free space, owner, row count
constexpr size_t kMaxRowsPerPage = 255;  // a row pointer keeps the row number in one byte
constexpr size_t kColumnEntry = 25;
constexpr size_t kColumnsStart = 63;
constexpr uint16_t kGeneralSortOrder = 0x0409;

// Catalog object ids of the containers; tables take their definition's page.
constexpr int32_t kDatabasesId = 0x0F000000;
constexpr int32_t kTablesId = 0x0F000001;
constexpr int32_t kRelationshipsId = 0x0F000002;
constexpr int32_t kSystemFlags = static_cast<int32_t>(0x80000000u);
constexpr int16_t kTableObject = 1;
constexpr int16_t kContainerObject = 3;

// Column flags: the value has a fixed place in the row; the column may be null.
constexpr uint8_t kFixedFlag = 0x01;
constexpr uint8_t kNullableFlag = 0x02;

// The masked part of the header page, its start and length, and the key of
// the stream cipher that masks it.
constexpr size_t kMaskedStart = 0x18;
constexpr size_t kMaskedLength = 128;
constexpr std::array<uint8_t, 4> kMaskKey = {0xC7, 0xDA, 0x39, 0x6B};

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Append16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendUtf16(Bytes& b, std::u16string_view text) {
    for (char16_t c : text) Append16(b, static_cast<uint16_t>(c));
}

bool IsFixed(ColumnType type) {
    return type == ColumnType::Short || type == ColumnType::Long || type == ColumnType::DateTime;
}

uint16_t ColumnSize(const Column& c) {
    switch (c.type) {
        case ColumnType::Short:
            return 2;
        case ColumnType::Long:
            return 4;
        case ColumnType::DateTime:
            return 8;
        case ColumnType::Text:
            return static_cast<uint16_t>(c.chars * 2);
        case ColumnType::Binary:
            return 255;
        case ColumnType::Ole:
        case ColumnType::Memo:
            return 0;
    }
    return 0;
}

// Where each column's value stands in a row.
struct Layout {
    std::vector<uint16_t> fixedOffset;  // from the end of the column count
    std::vector<uint16_t> varIndex;
    uint16_t fixedSize = 0;
    uint16_t varCount = 0;
};

Layout MakeLayout(const std::vector<Column>& columns) {
    Layout l;
    for (const Column& c : columns) {
        l.fixedOffset.push_back(IsFixed(c.type) ? l.fixedSize : 0);
        l.varIndex.push_back(IsFixed(c.type) ? 0 : l.varCount);
        if (IsFixed(c.type))
            l.fixedSize = static_cast<uint16_t>(l.fixedSize + ColumnSize(c));
        else
            ++l.varCount;
    }
    return l;
}

// One row as it stands in a data page: the column count, the fixed values,
// the variable values, their offsets (the end first, the first column's
// last), the variable column count and the mask of columns that hold a
// value. Empty when a value does not suit its column.
Bytes EncodeRow(const std::vector<Column>& columns, const std::vector<Value>& values, int& cut) {
    if (values.size() != columns.size()) return {};
    const Layout layout = MakeLayout(columns);
    const size_t n = columns.size();
    Bytes row(2 + layout.fixedSize, 0);
    Put16(row, 0, static_cast<uint16_t>(n));
    Bytes mask((n + 7) / 8, 0);
    std::vector<Bytes> var(layout.varCount);
    for (size_t i = 0; i < n; ++i) {
        const Column& c = columns[i];
        const Value& v = values[i];
        if (std::holds_alternative<std::monostate>(v)) continue;
        mask[i / 8] = static_cast<uint8_t>(mask[i / 8] | (1u << (i % 8)));
        const size_t at = 2 + layout.fixedOffset[i];
        switch (c.type) {
            case ColumnType::Short:
            case ColumnType::Long: {
                const int32_t* number = std::get_if<int32_t>(&v);
                if (!number) return {};
                if (c.type == ColumnType::Short) {
                    if (*number < INT16_MIN || *number > INT16_MAX) return {};
                    Put16(row, at, static_cast<uint16_t>(*number));
                } else {
                    Put32(row, at, static_cast<uint32_t>(*number));
                }
                break;
            }
            case ColumnType::DateTime: {
                const double* date = std::get_if<double>(&v);
                if (!date) return {};
                uint64_t bits = 0;
                std::memcpy(&bits, date, sizeof bits);
                Put32(row, at, static_cast<uint32_t>(bits));
                Put32(row, at + 4, static_cast<uint32_t>(bits >> 32));
                break;
            }
            case ColumnType::Text: {
                const std::string* text = std::get_if<std::string>(&v);
                if (!text) return {};
                std::u16string units = rt::Utf16FromUtf8(*text);
                if (units.size() > c.chars) {
                    size_t keep = c.chars;
                    if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
                    units.resize(keep);
                    ++cut;
                }
                Bytes& out = var[layout.varIndex[i]];
                // Stored text that begins with the bytes FF FE reads as the
                // compressed form; a text beginning with U+FEFF is written in
                // that form, switched at once to two bytes a character.
                if (!units.empty() && units[0] == 0xFEFF) out = {0xFF, 0xFE, 0x00};
                AppendUtf16(out, units);
                break;
            }
            case ColumnType::Binary:
            case ColumnType::Ole:
            case ColumnType::Memo:
                return {};
        }
    }
    std::vector<uint16_t> offsets;
    for (const Bytes& data : var) {
        offsets.push_back(static_cast<uint16_t>(row.size()));
        row.insert(row.end(), data.begin(), data.end());
    }
    offsets.push_back(static_cast<uint16_t>(row.size()));
    for (size_t k = offsets.size(); k-- > 0;) Append16(row, offsets[k]);
    Append16(row, layout.varCount);
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

// A table definition page: the header with the row count, the column
// counts and the pointers to the usage maps, then the column entries and
// the column names.
Bytes DefinitionPage(const std::vector<Column>& columns, bool system, uint32_t rows, uint32_t usedMap,
                     uint32_t freeMap) {
    const Layout layout = MakeLayout(columns);
    Bytes page(kColumnsStart, 0);
    page[0] = 0x02;
    page[1] = 0x01;
    page[2] = 'V';
    page[3] = 'C';
    Put32(page, 0x10, rows);
    page[0x28] = system ? 0x53 : 0x4E;
    Put16(page, 0x29, static_cast<uint16_t>(columns.size()));
    Put16(page, 0x2B, layout.varCount);
    Put16(page, 0x2D, static_cast<uint16_t>(columns.size()));
    Put32(page, 0x37, usedMap);
    Put32(page, 0x3B, freeMap);
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        Bytes entry(kColumnEntry, 0);
        entry[0] = static_cast<uint8_t>(c.type);
        Put16(entry, 5, static_cast<uint16_t>(i));
        Put16(entry, 7, layout.varIndex[i]);
        Put16(entry, 9, static_cast<uint16_t>(i));
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) Put16(entry, 11, kGeneralSortOrder);
        entry[15] = static_cast<uint8_t>(kNullableFlag | (IsFixed(c.type) ? kFixedFlag : 0));
        Put16(entry, 21, layout.fixedOffset[i]);
        Put16(entry, 23, ColumnSize(c));
        page.insert(page.end(), entry.begin(), entry.end());
    }
    for (const Column& c : columns) {
        const std::u16string name = rt::Utf16FromUtf8(c.name);
        Append16(page, static_cast<uint16_t>(name.size() * 2));
        AppendUtf16(page, name);
    }
    Append16(page, 0xFFFF);
    Put32(page, 8, static_cast<uint32_t>(page.size() - 8));
    page.resize(kPageSize, 0);
    return page;
}

// A row pointer as definitions hold it: the page number above the row number.
uint32_t RowPointer(uint32_t page, uint8_t row) {
    return page << 8 | row;
}

// A usage map kept in the map page's row: a bitmap of pages from page 0.
Bytes InlineMap(const std::vector<uint32_t>& pages) {
    Bytes map(5, 0);
    for (uint32_t p : pages) {
        if (map.size() < 5 + p / 8 + 1) map.resize(5 + p / 8 + 1, 0);
        map[5 + p / 8] = static_cast<uint8_t>(map[5 + p / 8] | (1u << (p % 8)));
    }
    if (map.size() == 5) map.push_back(0);
    return map;
}

void StreamMask(Bytes& bytes, size_t from, size_t length) {
    std::array<uint8_t, 256> s;
    for (size_t i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    for (size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + kMaskKey[i % kMaskKey.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (size_t k = 0, i = 0, j = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        bytes[from + k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

// The header page: the format's mark and version, then the masked area
// holding the code page and the sort order; no database key, no password
// and a zero creation stamp, so that the masked password reads empty.
Bytes HeaderPage() {
    Bytes page(kPageSize, 0);
    page[1] = 0x01;
    const char mark[] = "Standard Jet DB";
    std::memcpy(page.data() + 4, mark, sizeof mark);
    Put32(page, 0x14, 1);
    Put16(page, 0x3C, 1252);
    Put16(page, 0x6E, kGeneralSortOrder);
    StreamMask(page, kMaskedStart, kMaskedLength);
    return page;
}

std::vector<Column> CatalogColumns() {
    return {{"Id", ColumnType::Long},
            {"ParentId", ColumnType::Long},
            {"Name", ColumnType::Text, 255},
            {"Type", ColumnType::Short},
            {"DateCreate", ColumnType::DateTime},
            {"DateUpdate", ColumnType::DateTime},
            {"Owner", ColumnType::Binary},
            {"Flags", ColumnType::Long},
            {"Database", ColumnType::Memo},
            {"Connect", ColumnType::Memo},
            {"ForeignName", ColumnType::Text, 255},
            {"RmtInfoShort", ColumnType::Binary},
            {"RmtInfoLong", ColumnType::Ole},
            {"Lv", ColumnType::Ole},
            {"LvProp", ColumnType::Ole},
            {"LvModule", ColumnType::Ole},
            {"LvExtra", ColumnType::Ole}};
}

std::vector<Value> CatalogRow(int32_t id, int32_t parent, const std::string& name, int16_t type, double date,
                              int32_t flags) {
    std::vector<Value> row(CatalogColumns().size());
    row[0] = id;
    row[1] = parent;
    row[2] = name;
    row[3] = int32_t{type};
    row[4] = date;
    row[5] = date;
    row[7] = flags;
    return row;
}

}  // namespace

// A data page of `owner` holding rows (which fit: the caller checked).
class DataPage {
public:
    explicit DataPage(uint32_t owner) : page_(kPageSize, 0) {
        page_[0] = 0x01;
        page_[1] = 0x01;
        Put32(page_, 4, owner);
    }
    // Whether a row of that size fits an empty page.
    static bool Holds(size_t rowSize) { return kDataPageHeader + 2 + rowSize <= kPageSize; }
    bool Fits(size_t rowSize) const {
        return count_ < kMaxRowsPerPage && kDataPageHeader + 2 * (count_ + 1) + rowSize <= freeFrom_;
    }
    // The row's number on the page.
    uint8_t Add(const Bytes& row) {
        freeFrom_ -= row.size();
        std::memcpy(page_.data() + freeFrom_, row.data(), row.size());
        Put16(page_, kDataPageHeader + 2 * count_, static_cast<uint16_t>(freeFrom_));
        ++count_;
        Put16(page_, 12, static_cast<uint16_t>(count_));
        Put16(page_, 2, static_cast<uint16_t>(freeFrom_ - kDataPageHeader - 2 * count_));
        return static_cast<uint8_t>(count_ - 1);
    }
    size_t count() const { return count_; }
    const Bytes& bytes() const { return page_; }

private:
    Bytes page_;
    size_t count_ = 0;
    size_t freeFrom_ = kPageSize;
};

double DateValue(int64_t seconds) {
    // 1970-01-01 is day 25569 of the count that starts at 1899-12-30.
    return 25569.0 + static_cast<double>(seconds) / 86400.0;
}

Writer::Writer(int fd, std::string table, std::vector<Column> columns, int64_t created)
    : fd_(fd),
      table_(std::move(table)),
      columns_(std::move(columns)),
      created_(created),
      page_(std::make_unique<DataPage>(kTablePage)),
      nextPage_(kFirstDataPage),
      inlineMapLimit_(32'000) {}

Writer::~Writer() = default;

bool Writer::WritePage(uint32_t number, const Bytes& page) {
    const off_t at = static_cast<off_t>(number) * static_cast<off_t>(kPageSize);
    size_t done = 0;
    while (done < page.size()) {
        const ssize_t n =
            ::pwrite(fd_, page.data() + done, page.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Writer::FlushPage() {
    if (page_->count() == 0) return true;
    const uint32_t number = nextPage_++;
    dataPages_.push_back(number);
    const bool written = WritePage(number, page_->bytes());
    page_ = std::make_unique<DataPage>(kTablePage);
    return written;
}

bool Writer::AddRow(const std::vector<Value>& values) {
    if (failed_) return false;
    const Bytes row = EncodeRow(columns_, values, cut_);
    if (row.empty() || !DataPage::Holds(row.size()) || (!page_->Fits(row.size()) && !FlushPage())) {
        failed_ = true;
        return false;
    }
    page_->Add(row);
    ++rows_;
    return true;
}

bool Writer::Finish() {
    if (failed_ || !FlushPage()) return false;

    // The table's usage map: inline while the file is small enough, else a
    // list of bitmap pages written after the data, each covering the pages
    // its bits stand for.
    Bytes tableMap;
    if (nextPage_ <= inlineMapLimit_) {
        tableMap = InlineMap(dataPages_);
    } else {
        constexpr uint32_t kBitsPerMapPage = (kPageSize - 4) * 8;
        const uint32_t mapCount = (nextPage_ - 1) / kBitsPerMapPage + 1;
        std::vector<Bytes> maps(mapCount);
        for (uint32_t p : dataPages_) {
            Bytes& m = maps[p / kBitsPerMapPage];
            if (m.empty()) {
                m.assign(kPageSize, 0);
                m[0] = 0x05;
                m[1] = 0x01;
            }
            const uint32_t bit = p % kBitsPerMapPage;
            m[4 + bit / 8] = static_cast<uint8_t>(m[4 + bit / 8] | (1u << (bit % 8)));
        }
        tableMap.push_back(0x01);
        for (const Bytes& m : maps) {
            if (m.empty()) {
                Append32(tableMap, 0);
                continue;
            }
            const uint32_t number = nextPage_++;
            Append32(tableMap, number);
            if (!WritePage(number, m)) return false;
        }
    }

    DataPage maps(0);
    const std::vector<uint32_t> catalogPages = {kCatalogDataPage};
    const uint8_t catalogUsed = maps.Add(InlineMap(catalogPages));
    const uint8_t catalogFree = maps.Add(InlineMap({}));
    const uint8_t tableFree = maps.Add(InlineMap({}));
    if (!maps.Fits(tableMap.size())) return false;
    const uint8_t tableUsed = maps.Add(tableMap);

    const double date = DateValue(created_);
    const std::vector<Column> catalogColumns = CatalogColumns();
    const std::vector<std::vector<Value>> catalogRows = {
        CatalogRow(kDatabasesId, kDatabasesId, "Databases", kContainerObject, date, 0),
        CatalogRow(kTablesId, kDatabasesId, "Tables", kContainerObject, date, 0),
        CatalogRow(kRelationshipsId, kDatabasesId, "Relationships", kContainerObject, date, 0),
        CatalogRow(int32_t{kCatalogPage}, kTablesId, "MSysObjects", kTableObject, date, kSystemFlags),
        CatalogRow(int32_t{kTablePage}, kTablesId, table_, kTableObject, date, 0)};
    DataPage catalog(kCatalogPage);
    int catalogCut = 0;
    for (const auto& values : catalogRows) {
        const Bytes row = EncodeRow(catalogColumns, values, catalogCut);
        if (row.empty() || !catalog.Fits(row.size())) return false;
        catalog.Add(row);
    }

    return WritePage(kTablePage,
                     DefinitionPage(columns_, false, static_cast<uint32_t>(rows_),
                                    RowPointer(kMapPage, tableUsed), RowPointer(kMapPage, tableFree))) &&
           WritePage(kCatalogDataPage, catalog.bytes()) &&
           WritePage(kCatalogPage,
                     DefinitionPage(catalogColumns, true, static_cast<uint32_t>(catalogRows.size()),
                                    RowPointer(kMapPage, catalogUsed), RowPointer(kMapPage, catalogFree))) &&
           WritePage(kMapPage, maps.bytes()) && WritePage(kHeaderPage, HeaderPage());
}

}  // namespace JetFile
