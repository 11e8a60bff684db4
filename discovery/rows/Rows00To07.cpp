// Rows 0, 1 and 3 to 7 of the sub-search table.
#include <array>
#include <cstdio>
#include <string>

#include "discovery/SearchDiagnostics.h"
#include "discovery/rows/RowHelpers.h"

namespace veskor {

using namespace rows;

// ---- row 0, ACTI: a fixed 268- or 176-byte reply.

int ComposeActi(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 8, length);
    Put(buffer, 0, std::string_view("80503736"));
    return 0;
}

int ParseActi(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (r.size() != 268 && r.size() != 176) return kRejected;
    ClearRecord(*record);
    auto maker = r.TextAt(12);
    SetField(record->model, r.TextAt(36));
    SetField(record->address, r.TextAt(44));
    MacFromText(r.TextAt(92), true, record->hardwareAddress);
    record->httpPort = r.U16LE(160);
    return Accept(*record, maker.empty() ? std::string_view("ACTi_OEM") : maker, 9);
}

// ---- row 1, ALPHA

int ComposeAlpha(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 22, length);
    Put(buffer, 0, {0xFD, 0xFD, 0x01, 0x00, 0xA1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(buffer, 18, {0x01});
    return 0;
}

int ParseAlpha(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.Has(0, 302) || r.At(16) != 0 || r.At(17) != 0) return kRejected;
    ClearRecord(*record);
    SetField(record->address, r.IPv4At(290));
    SetMac(*record, r, 220);
    SetField(record->deviceName, r.RawAt(226, 64));
    SetField(record->model, r.RawAt(150, 32));
    SetField(record->netMask, r.IPv4At(298));
    record->httpPort = r.U16LE(294);
    return Accept(*record, r.Equals(22, "Alpha") ? std::string_view("RapidMax") : r.RawAt(22, 64), 11);
}

// ---- row 3, CANON: an HTTPU answer.

namespace {
constexpr std::string_view kCanonProbe = "MV-SEARCH * HTTPU\r\nST: VB\r\nOPTION: HOSTNAME";
}

int CANON_ComposeSearchMessage(uint8_t* buffer, std::size_t* length) {
    static_assert(kCanonProbe.size() == 43);
    return ComposeFixed(buffer, length, kCanonProbe);
}

int ParseCanon(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith("HTTPU 200 OK")) return kRejected;
    auto text = r.View();
    if (auto port = text.find("PORT:"); port != std::string_view::npos) {
        record->httpPort = static_cast<uint16_t>(DecimalAt(text.substr(port + 5)));
    }
    if (auto server = text.find("SERVER:"); server != std::string_view::npos && server + 8 <= text.size()) {
        auto rest = text.substr(server + 8);
        SetField(record->model, rest.substr(0, rest.find("\r\n")));
    }
    return Accept(*record, "Canon", 13);
}

// ---- row 4, HUNT

int ComposeHunt(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 74, length);
    Put(buffer, 0, std::string_view("PCEdit"));
    buffer[6] = 0x02;
    buffer[60] = 0x02;
    return 0;
}

int ParseHunt(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith("IPCam") || !r.Has(0, 71)) return kRejected;
    ClearRecord(*record);
    SetField(record->address, r.IPv4At(10));
    SetMac(*record, r, 14);
    SetField(record->netMask, r.IPv4At(20));
    auto port = r.RawAt(50, 5);
    record->httpPort = static_cast<uint16_t>(DecimalAt(port.substr(0, port.find('\0'))));
    SetField(record->model, std::to_string(r.At(70)));
    return Accept(*record, "Hunt_OEM", 8);
}

// ---- row 5, NTIC: a text reply read with one of two patterns.

int ComposeNtic(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 19, length);
    Put(buffer, 0, std::string_view("PV_SearchNetDevice"));
    return 0;
}

int ParseNtic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    const std::string text = r.CString();
    char address[16] = {};
    char model[64] = {};
    int port = 0;
    int unused = 0;
    if (text.find("PID") != std::string::npos) {
        int read =
            std::sscanf(text.c_str(), "%15[^:]:%d,PID-%63[^,],HTTP%d,WH", address, &unused, model, &port);
        if (read < 1 || !IsDottedIPv4(address)) return kRejected;
        if (auto mac = r.View().find("MAC"); mac != std::string_view::npos && r.Has(mac + 3, 6)) {
            SetMac(*record, r, mac + 3);
        }
        SetField(record->address, address);
        SetField(record->model, model);
        record->httpPort = static_cast<uint16_t>(port);
        return Accept(*record, "Provideo", 32);
    }
    char macText[32] = {};
    int read = std::sscanf(text.c_str(), "%15[^:]:%d,%d,%d,%31[^,],%63[^,]", address, &port, &unused, &unused,
                           macText, model);
    // Anything may reach this port: only a reply that names an address is a device.
    if (read < 1 || !IsDottedIPv4(address)) return kRejected;
    SetField(record->address, address);
    record->httpPort = static_cast<uint16_t>(port);
    if (read >= 5) MacFromText(macText, false, record->hardwareAddress);
    SetField(record->model, model);
    return Accept(*record, "Neotech", 12);
}

// ---- row 6, PANASONIC: typed, length-prefixed items after a fixed head.

namespace {

constexpr std::string_view kPanasonicMark = "\x20\x11\x1E\x11\x23\x1F\x1E\x19\x13";

struct PanasonicModel {
    uint8_t code;
    const char* name;
};
constexpr std::array<PanasonicModel, 49> kPanasonicModels = {{
    {0x00, "BL-C10"},      {0x01, "BL-C10A"},     {0x02, "BL-C10CE"},    {0x10, "BL-C30"},
    {0x11, "BL-C30A"},     {0x12, "BL-C30CE"},    {0x18, "BB-HCS301"},   {0x19, "BB-HCS301A"},
    {0x1A, "BB-HCS301CE"}, {0x21, "BB-HCM311A"},  {0x22, "BB-HCM311CE"}, {0x28, "BL-C20"},
    {0x29, "BL-C20A"},     {0x2A, "BL-C20CE"},    {0x30, "BB-HCM331"},   {0x31, "BB-HCM331A"},
    {0x32, "BB-HCM331CE"}, {0x38, "BB-HCE481"},   {0x39, "BB-HCE481A"},  {0x3A, "BB-HCE481CE"},
    {0x40, "BB-HCM351"},   {0x41, "BB-HCM351A"},  {0x48, "BB-HCM403"},   {0x49, "BB-HCM403A"},
    {0x4A, "BB-HCM403CE"}, {0x50, "BB-HCM371"},   {0x51, "BB-HCM371A"},  {0x60, "BB-HCM381"},
    {0x61, "BB-HCM381A"},  {0x62, "BB-HCM381CE"}, {0x70, "BB-HCM110"},   {0x71, "KX-HCM110A"},
    {0x72, "KX-HCM110CE"}, {0x80, "BL-C1"},       {0x82, "BL-C1CE"},     {0x91, "KX-HCM280A"},
    {0xA0, "BL-C15"},      {0xA1, "BL-C15A"},     {0xA2, "BL-C15CE"},    {0xB0, "BL-C11"},
    {0xB1, "BL-C11A"},     {0xB2, "BL-C11CE"},    {0xC0, "BL-C31"},      {0xC1, "BL-C31A"},
    {0xC2, "BL-C31CE"},    {0xD0, "KX-CM70"},     {0xD1, "KX-CM70A"},    {0xD2, "KX-CM70CE"},
    {0xFF, nullptr},
}};

const char* PanasonicModelName(uint8_t code) {
    for (const auto& m : kPanasonicModels) {
        if (m.name && m.code == code) return m.name;
    }
    return "BB-HCM311";
}

bool BeginsWithAny(std::string_view text, std::initializer_list<std::string_view> heads) {
    for (auto h : heads) {
        if (text.substr(0, h.size()) == h) return true;
    }
    return false;
}

}  // namespace

int ComposePanasonic(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 70, length);
    Put(buffer, 0, {0x00, 0x01, 0x00, 18, 0x00, 13});
    Put(buffer, 24, kPanasonicMark);
    Put(buffer, 48, {0xFF, 0xF0, 0x00, 14,   0x00, 0x20, 0x00, 0x21, 0x00, 0x25,
                     0x00, 0xB8, 0x00, 0xB3, 0x00, 0xB7, 0x00, 0xA8, 0xFF, 0xFF});
    unsigned sum = 1;
    for (std::size_t i = 0; i < 68; ++i) sum += buffer[i];
    buffer[68] = static_cast<uint8_t>(sum >> 8);
    buffer[69] = static_cast<uint8_t>(sum);
    return 0;
}

int ParsePanasonic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Equals(24, kPanasonicMark)) return kRejected;
    SetMac(*record, r, 6);
    uint8_t codeA = 0;
    uint8_t codeB = 0;
    int kind = 0;
    std::size_t p = 48;
    for (;;) {
        if (!r.Has(p, 2)) {
            ClearRecord(*record);
            return kRejected;  // the list ran out before its end marker
        }
        uint16_t type = r.U16BE(p);
        if (type == 0xFFFF) break;
        uint16_t len = r.U16BE(p + 2);
        if (!r.Has(p + 4, len)) {
            ClearRecord(*record);
            return kRejected;
        }
        std::size_t v = p + 4;
        switch (type) {
            case 0x0020:
                if (len >= 4) SetField(record->address, r.IPv4At(v));
                break;
            case 0x0021:
                if (len >= 4) SetField(record->netMask, r.IPv4At(v));
                break;
            case 0x0025:
                if (len >= 2) record->httpPort = r.U16BE(v);
                break;
            case 0x00A8: {
                auto model = r.RawAt(v, len);
                SetField(record->model, model.substr(0, model.find('\0')));
                break;
            }
            case 0x00B3:
                codeA = len >= 2 ? r.At(v + 1) : 0;
                break;
            case 0x00B7:
                if (len >= 1) kind = r.At(v);
                break;
            case 0x00B8:
                codeB = len >= 2 ? r.At(v + 1) : 0;
                break;
            default:
                break;
        }
        p = v + len;
    }
    auto model = FieldText(record->model);
    if (BeginsWithAny(model, {"N", "GX", "W", "S"})) {
        if (model.substr(0, 5) == "NP240") SetField(record->model, "NP244");
    } else if (kind != 2) {
        SetField(record->model, PanasonicModelName(codeB == 0xFF ? codeA : codeB));
    }
    model = FieldText(record->model);
    int32_t brand = BeginsWithAny(model, {"N", "GX", "W"}) ? 7 : model.substr(0, 7) == "BB-HCM7" ? 29 : 3;
    return Accept(*record, "Panasonic", brand);
}

// ---- row 7, SONY: "KEY:value" units ended by FF, the whole ended by 03.

int ComposeSony(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 14, length);
    buffer[0] = 0x02;
    Put(buffer, 1, std::string_view("ENQ:network"));
    buffer[12] = 0xFF;
    buffer[13] = 0x03;
    return 0;
}

int ParseSony(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (r.At(0) != 0x02 || r.size() == 0) {
        Diagnostic("[SONY] ERROR:Start of Text\n");
        return kRejected;
    }
    auto text = r.View();
    bool macFound = false;
    std::size_t p = 1;
    for (;;) {
        if (p >= text.size()) {
            ClearRecord(*record);
            return kRejected;  // no end of text
        }
        if (static_cast<uint8_t>(text[p]) == 0x03) break;
        auto end = text.find('\xFF', p);
        if (end == std::string_view::npos) {
            ClearRecord(*record);
            return kRejected;
        }
        std::string unit(text.substr(p, end - p));
        char key[64] = {};
        char value[256] = {};
        if (std::sscanf(unit.c_str(), "%63[^:]:%255s", key, value) == 2) {
            std::string_view k(key);
            if (k.starts_with("MAC")) {
                MacFromText(value, true, record->hardwareAddress);
                macFound = true;
            } else if (k.starts_with("MODEL")) {
                SetField(record->model, value);
            } else if (k.starts_with("IPADR")) {
                SetField(record->address, value);
            } else if (k.starts_with("MASK")) {
                SetField(record->netMask, value);
            } else if (k.starts_with("WEBPORT")) {
                record->httpPort = static_cast<uint16_t>(DecimalAt(value));
            }
        }
        p = end + 1;
    }
    if (!macFound) {
        ClearRecord(*record);
        return kRejected;
    }
    static constexpr std::string_view kBrand30Models[] = {"SNC-RH124", "SNC-RH164", "SNC-RS46",  "SNC-RS44",
                                                          "SNC-RS86",  "SNC-RS84",  "SNC-CH140", "SNC-DH140",
                                                          "SNC-CH180", "SNC-DH180", "SNT-EX101", "SNT-EX104",
                                                          "SNT-EX154", "SNT-EP104", "SNT-EP154"};
    int32_t brand = 6;
    auto model = FieldText(record->model);
    for (auto m : kBrand30Models) {
        if (model.find(m) != std::string_view::npos) brand = 30;
    }
    return Accept(*record, "SONY", brand);
}

}  // namespace veskor
