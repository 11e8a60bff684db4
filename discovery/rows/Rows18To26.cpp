// Rows 18 to 26 of the sub-search table.
#include <cstdio>
#include <string>

#include "discovery/SearchDiagnostics.h"
#include "discovery/rows/RowHelpers.h"
#include "platform/rt/Codec.h"

namespace veskor {

using namespace rows;

namespace {

// The first blank-separated word of `text` (as "%s" reads it, leading blanks
// skipped) and the text that begins one character after that word's length,
// counted from the start of `text`.
void WordAndRest(std::string_view text, std::string_view& word, std::string_view& rest) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    std::size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    word = text.substr(start, end - start);
    std::size_t next = word.size() + 1;
    rest = next < text.size() ? text.substr(next) : std::string_view();
}

std::string DottedFromU32LE(const ProbeReader& r, std::size_t offset) {
    return DottedIPv4(r.At(offset + 3), r.At(offset + 2), r.At(offset + 1), r.At(offset));
}

}  // namespace

// ---- row 18, NADATEL

namespace {
constexpr std::string_view kNadatelHead("\x34\x52\x34\x87\x01\x05", 6);
}

int ComposeNadatel(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 24, length);
    Put(buffer, 0, kNadatelHead);
    return 0;
}

int ParseNadatel(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (r.TextAt(0).find(kNadatelHead) != std::string_view::npos) return kRejected;  // a probe's echo
    ClearRecord(*record);
    if (!r.Has(0, 64)) return kRejected;
    SetMac(*record, r, 24);
    SetField(record->address, DottedFromU32LE(r, 36));
    SetField(record->netMask, DottedFromU32LE(r, 44));
    record->httpPort = r.U16LE(52);
    std::string_view word, rest;
    WordAndRest(r.TextAt(64), word, rest);
    SetField(record->model, rest);
    return Accept(*record, word, 35);
}

// ---- row 19, TRENDnet

int ComposeTrendnet(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 29, length);
    Put(buffer, 0, std::string_view("FIVI"));
    Put(buffer, 4, {0x00, 0x00, 0x00, 0x01, 0x0A, 0x01, 0x00, 0x0E});
    Put(buffer, 17, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return 0;
}

int ParseTrendnet(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (r.Equals(7, std::string_view("\x01\x0A\x01\x00\x0E\x00", 6))) return kRejected;  // its own probe
    ClearRecord(*record);
    if (!r.Has(0, 301)) return kRejected;
    SetField(record->manufacturer, r.RawAt(29, 64));
    SetField(record->model, r.RawAt(125, 16));
    SetField(record->deviceName, r.RawAt(155, 64));
    SetMac(*record, r, 17);
    SetField(record->address, r.IPv4At(13));
    SetField(record->netMask, r.IPv4At(283));
    record->httpPort = r.U16LE(299);
    return Accept(*record, {}, 36);
}

// ---- row 20, FOSCAM

int ComposeFoscam(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 27, length);
    Put(buffer, 0, std::string_view("MO_I"));
    buffer[15] = 0x04;
    buffer[19] = 0x04;
    buffer[26] = 0x01;
    return 0;
}

int ParseFoscam(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.Equals(0, "MO_I\x01") || !r.Has(0, 87)) return kRejected;
    ClearRecord(*record);
    SetField(record->deviceName, r.RawAt(36, 21));
    SetField(record->address, r.IPv4At(57));
    if (r.At(57) == 0 && r.At(58) == 0) Diagnostic("The 00000000 is\n");
    SetField(record->netMask, r.IPv4At(61));
    record->httpPort = r.U16BE(85);
    return Accept(*record, "IP CAM", 37);
}

// ---- row 21, SANYO: two length-prefixed texts after the fixed fields.

int ComposeSanyo(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 512, length);
    Put(buffer, 0, {0x40, 0x31});
    buffer[9] = 0x01;
    buffer[11] = 0x02;
    buffer[13] = 0x01;
    buffer[15] = 0x01;
    buffer[33] = 0x01;
    return 0;
}

int ParseSanyo(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Equals(0, std::string_view("\x00\x31", 2)) || !r.Has(0, 55)) return kRejected;
    const std::size_t p = 55 + std::size_t{r.U16BE(53)};
    if (!r.Has(p, 2)) return kRejected;
    const std::size_t l2 = r.U16BE(p);
    const std::size_t model = p + l2 + 4;
    if (!r.Has(p + 2, l2) || model > r.size()) return kRejected;
    SetMac(*record, r, 2);
    SetField(record->address, r.IPv4At(32));
    SetField(record->netMask, r.IPv4At(36));
    record->httpPort = r.U16BE(51);
    auto name = r.RawAt(p + 2, l2);
    SetField(record->deviceName, name.substr(0, name.find('\0')));
    SetField(record->model, r.TextAt(model));
    return Accept(*record, "SANYO", 38);
}

// ---- row 22, DynaColor: Base64 text of bit-inverted, comma-separated fields.

namespace {

constexpr std::string_view kDynaColorProbe = "u4aRnryQk5CN08/P08DAwMD/";
constexpr std::size_t kDynaColorMaxDecoded = 512;

// The reply decoded up to the first character outside the Base64 alphabet,
// at most kDynaColorMaxDecoded bytes, each byte inverted.
std::string DecodeInverted(std::string_view text) {
    std::string out = rt::Base64DecodePrefix(text, kDynaColorMaxDecoded);
    for (char& c : out) c = static_cast<char>(~c);
    return out;
}

}  // namespace

int ComposeDynaColor(uint8_t* buffer, std::size_t* length) {
    return ComposeFixed(buffer, length, kDynaColorProbe);
}

int ParseDynaColor(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith(kDynaColorProbe.substr(0, 15))) return kRejected;
    const std::string text = DecodeInverted(r.View());
    std::string_view fields[10];
    std::size_t p = 0;
    for (auto& field : fields) {
        std::size_t comma = text.find(',', p);
        if (comma == std::string::npos) return kRejected;  // every field is followed by a comma
        field = std::string_view(text).substr(p, comma - p);
        p = comma + 1;
    }
    // Field widths: model 64, name 128, address 16, MAC text 18 characters.
    if (fields[2].size() > 64 || fields[3].size() > 128 || fields[4].size() > 16 || fields[9].size() > 18) {
        return kRejected;
    }
    ClearRecord(*record);
    SetField(record->model, fields[2]);
    SetField(record->deviceName, fields[3]);
    SetField(record->address, fields[4]);
    record->httpPort = static_cast<uint16_t>(DecimalAt(fields[5]));
    SetField(record->netMask, fields[6]);
    MacFromText(fields[9], true, record->hardwareAddress);
    return Accept(*record, fields[0], 39);
}

// ---- row 23, Solvitec

namespace {
constexpr std::string_view kSolvitecProbe("\x00\xF6\xD9\xA4\x00\x00\x00\x01", 8);
}

int ComposeSolvitec(uint8_t* buffer, std::size_t* length) {
    return ComposeFixed(buffer, length, kSolvitecProbe);
}

int ParseSolvitec(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (r.StartsWith(kSolvitecProbe) || !r.Has(0, 24)) return kRejected;
    ClearRecord(*record);
    SetMac(*record, r, 8);
    SetField(record->address, r.IPv4At(16));
    record->httpPort = r.U16BE(22);
    std::string_view word, rest;
    WordAndRest(r.TextAt(24), word, rest);
    SetField(record->deviceName, word);
    SetField(record->model, rest);
    return Accept(*record, "SIC", 41);
}

// ---- row 24, 3S: the ALinking layout under its own head.

int ComposeTripleS(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 64, length);
    Put(buffer, 0, std::string_view("3SEdit"));
    buffer[6] = 0x02;
    return 0;
}

int ParseTripleS(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith("3SCam")) {
        ClearRecord(*record);
        Diagnostic("[TripleS] ERROR:Start of Text\n");
        return kRejected;
    }
    if (ParseCamHeader(r, *record) != 0) {
        ClearRecord(*record);
        return kRejected;
    }
    return Accept(*record, "3S", 42);
}

// ---- row 25, Raylios: quoted keys, a colon and the value.

namespace {

constexpr std::string_view kRayliosProbe =
    R"({ "command": 0, "source": { "mac": "FFFFFFFFFFFF", "port": 2814 } })";

// The value after the quoted key: past the colon, blanks and an opening
// quote, up to the next quote or apostrophe. False when the key is absent.
bool RayliosValue(std::string_view text, std::string_view key, std::string_view& value) {
    std::string quoted = "\"" + std::string(key) + "\"";
    std::size_t p = text.find(quoted);
    if (p == std::string_view::npos) return false;
    p += quoted.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == ':') ++p;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
    std::size_t end = text.find_first_of("\"'", p);
    value = text.substr(p, (end == std::string_view::npos ? text.size() : end) - p);
    return true;
}

}  // namespace

int ComposeRaylios(uint8_t* buffer, std::size_t* length) {
    // The text and a NUL.
    Zero(buffer, kRayliosProbe.size() + 1, length);
    Put(buffer, 0, kRayliosProbe);
    return 0;
}

int ParseRaylios(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    const auto text = r.TextAt(0);
    std::string_view mac, ip, port, model;
    const bool hasMac = RayliosValue(text, "mac", mac);
    const bool hasIp = RayliosValue(text, "ip", ip);
    if (!hasMac && !hasIp) return kRejected;
    ClearRecord(*record);
    for (std::size_t k = 0; k < 6 && 2 * k + 1 < mac.size(); ++k) {
        record->hardwareAddress[k] = HexPairOctet(mac[2 * k], mac[2 * k + 1]);
    }
    SetField(record->address, ip);
    if (RayliosValue(text, "http_port", port)) record->httpPort = static_cast<uint16_t>(DecimalAt(port));
    if (RayliosValue(text, "model", model)) SetField(record->model, model);
    return Accept(*record, "Raylios", 43);
}

// ---- row 26, FlexWATCH

int ComposeFlexWatch(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 28, length);
    Put(buffer, 0, {0x53, 0x46, 0x49, 0x01, 0x1C});
    Put(buffer, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(buffer, 21, {0x01, 0x01});
    return 0;
}

int ParseFlexWatch(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Has(0, 138)) return kRejected;
    SetMac(*record, r, 30);
    SetField(record->model, r.RawAt(36, 12));
    SetField(record->address, r.IPv4At(116));
    SetField(record->netMask, r.IPv4At(120));
    record->httpPort = r.U16LE(136);
    return Accept(*record, "FlexWATCH", 44);
}

}  // namespace veskor
