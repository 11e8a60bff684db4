// Rows 9 to 17 of the sub-search table.
#include <cstdio>
#include <string>

#include "discovery/SearchDiagnostics.h"
#include "discovery/rows/RowHelpers.h"

namespace veskor {

using namespace rows;

// ---- row 9, AVTECH. The probe carries the devices' discovery account; no
// interface sets another, since the probe goes to the whole LAN in clear.

namespace {
constexpr std::string_view kAvtechProbeUser = "vorpa";
constexpr std::string_view kAvtechProbePassword = "vorpa";
}  // namespace

int ComposeAvtech(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, kProbeBufferSize, length);
    Put(buffer, 0, std::string_view("AV_SEARCH"));
    buffer[16] = 0x01;
    Put(buffer, 24, kAvtechProbeUser.substr(0, 15));
    Put(buffer, 40, kAvtechProbePassword.substr(0, 15));
    Put(buffer, 72, {3333 & 0xFF, 3333 >> 8});
    return 0;
}

int ParseAvtech(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Has(0, 74) || !r.Equals(0, std::string_view("AV_SEARCH\0", 10)) || r.At(16) != 0x01)
        return kRejected;
    SetMac(*record, r, 18);
    SetField(record->address, r.IPv4At(56));
    SetField(record->netMask, r.IPv4At(60));
    record->httpPort = r.U16LE(72);
    Accept(*record, "AVTECH", 4);
    switch (r.At(17)) {
        case 0x11:
        case 0x20:
            record->deviceType = kDeviceCamera;
            break;
        case 0x53:
        case 0x55:
        case 0x57:
            record->deviceType = kDeviceAvtechKind;
            break;
        default:
            record->deviceType = kDeviceUnknown;
            break;
    }
    return 0;
}

// ---- row 10, VIVOTEK: type, length, value items; type 4 nests a list.

namespace {

constexpr int kVivotekMaxDepth = 4;

enum class ItemScan { Ended, Stopped, Overrun };

ItemScan ScanVivotek(const ProbeReader& r, std::size_t p, std::size_t end, int depth,
                     SearchDeviceRecord& out) {
    while (p < end) {
        if (p + 2 > end) return ItemScan::Overrun;
        uint8_t type = r.At(p);
        uint8_t len = r.At(p + 1);
        if (len & 0x80) return ItemScan::Stopped;  // a long length ends the scan, keeping what was read
        std::size_t v = p + 2;
        if (v + len > end) return ItemScan::Overrun;
        auto value = r.RawAt(v, len);
        switch (type) {
            case 1:
                SetField(out.model, value.substr(0, 6));
                if (value.size() > 7) SetField(out.manufacturer, value.substr(7, 4));
                break;
            case 2:
                for (std::size_t k = 0; k < 6; ++k) out.hardwareAddress[k] = k < value.size() ? value[k] : 0;
                break;
            case 3:
                if (len >= 4) SetField(out.address, r.IPv4At(v));
                break;
            case 4:
                if (depth < kVivotekMaxDepth) {
                    auto inner = ScanVivotek(r, v, v + len, depth + 1, out);
                    if (inner == ItemScan::Overrun) return inner;
                    if (inner == ItemScan::Stopped) return inner;
                }
                break;
            case 6:
                if (len >= 2) out.httpPort = r.U16LE(v);
                break;
            default:
                break;
        }
        p = v + len;
    }
    return ItemScan::Ended;
}

}  // namespace

int ComposeVivotek(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 5, length);
    Put(buffer, 0, {0x01, 0xDF, 0x2F, 0xC2, 0x01});
    return 0;
}

int ParseVivotek(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.Has(0, 5) || r.At(0) != 0x02) return kRejected;
    SearchDeviceRecord out = *record;
    if (ScanVivotek(r, 5, r.size(), 1, out) == ItemScan::Overrun) return kRejected;
    *record = out;
    record->deviceType = kDeviceCamera;
    return 0;
}

// ---- row 11, Etrovision: a chain of length-prefixed fields.

int ComposeEtrovision(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 9, length);
    Put(buffer, 0, std::string_view("ADCT"));
    Put(buffer, 4, {0x03, 0x09, 0x00, 0x03, 0xFB});
    return 0;
}

int ParseEtrovision(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith("ENCP") || !r.Has(0, 18)) return kRejected;
    const std::size_t l1 = r.At(17);
    const std::size_t q = 18 + l1;
    if (!r.Has(q, 1)) return kRejected;
    const std::size_t m = q + 1 + r.At(q);  // past the unused field
    if (!r.Has(m, 1)) return kRejected;
    const std::size_t l3 = r.At(m);
    const std::size_t rr = m + 1 + l3 + 4;  // the net mask
    if (!r.Has(rr, 13)) return kRejected;
    const std::size_t s = rr + 13 + r.At(rr + 12);
    if (!r.Has(s, 1)) return kRejected;
    const std::size_t l5 = r.At(s);
    if (!r.Has(s + 1 + l5, 1)) return kRejected;
    const std::size_t l6 = r.At(s + 1 + l5);
    const std::size_t port = s + l5 + l6 + 20;
    if (!r.Has(port, 2)) return kRejected;
    SetMac(*record, r, 9);
    SetField(record->model, r.RawAt(18, l1));
    SetField(record->manufacturer, r.RawAt(m + 1, l3));
    SetField(record->netMask, r.IPv4At(rr));
    record->httpPort = r.U16LE(port);
    return Accept(*record, {}, 10);
}

// ---- row 12, Arecont

int ComposeArecont(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 22, length);
    Put(buffer, 0, std::string_view("Arecont_Vision-AV2000"));
    buffer[21] = 0x01;
    return 0;
}

int ParseArecont(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.StartsWith("Arecon") || !r.Has(0, 36)) return kRejected;
    ClearRecord(*record);
    SetMac(*record, r, 22);
    char model[16];
    std::snprintf(model, sizeof model, "AV%d", 256 * r.At(34) + r.At(35));
    SetField(record->model, model);
    SetField(record->address, r.IPv4At(28));
    record->httpPort = 80;
    return Accept(*record, "ArecontVision", 22);
}

// ---- row 13, Ingrasys: the first TFTP data block of "caminfo", "KEY : value" lines.

int ComposeIngrasys(uint8_t* buffer, std::size_t* length) {
    static constexpr std::string_view kRequest(
        "\x00\x01"
        "caminfo\x00"
        "netascii\x00",
        19);
    return ComposeFixed(buffer, length, kRequest);
}

int ParseIngrasys(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.Equals(0, std::string_view("\x00\x03\x00\x01", 4))) return kRejected;
    ClearRecord(*record);
    auto text = r.View();
    for (std::size_t p = 5; p < text.size();) {
        std::size_t end = text.find_first_of("\r\n", p);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(p, end - p));
        char key[64] = {};
        char value[256] = {};
        if (std::sscanf(line.c_str(), "%63s : %255s ", key, value) == 2) {
            std::string_view k(key);
            if (k.starts_with("MODEL")) {
                SetField(record->model, value);
            } else if (k.starts_with("IP")) {
                SetField(record->address, value);
            } else if (k.starts_with("PORT")) {
                record->httpPort = static_cast<uint16_t>(DecimalAt(value));
            } else if (k.starts_with("MAC")) {
                MacFromText(value, true, record->hardwareAddress);
            } else if (k.starts_with("MASK")) {
                SetField(record->netMask, value);
            } else if (k.starts_with("NAME")) {
                SetField(record->manufacturer, value);
            }
        }
        p = end + 2;
    }
    return Accept(*record, {}, 25);
}

// ---- row 14, ALinking (and 3S devices answering the same probe)

int ComposeAlinking(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 64, length);
    Put(buffer, 0, std::string_view("PCEdit"));
    buffer[6] = 0x02;
    return 0;
}

namespace rows {

// The layout ALinking and 3S devices share: address at 10, MAC at 14, mask
// at 20, model at 32, the HTTP port as decimal text at 51.
int ParseCamHeader(const ProbeReader& r, SearchDeviceRecord& record) {
    ClearRecord(record);
    if (!r.Has(0, 52)) return kRejected;
    if (r.Equals(10, std::string_view("\0\0\0\0", 4))) return kRejected;
    SetField(record.address, r.IPv4At(10));
    SetField(record.netMask, r.IPv4At(20));
    SetMac(record, r, 14);
    SetField(record.model, r.RawAt(32, 18));
    record.httpPort = static_cast<uint16_t>(DecimalAt(r.TextAt(51)));
    return 0;
}

}  // namespace rows

int ParseAlinking(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    const bool ipcam = r.StartsWith("IPCam");
    if (!ipcam && !r.StartsWith("3SCam")) {
        ClearRecord(*record);
        Diagnostic("[ALinking] ERROR:Start of Text\n");
        return kRejected;
    }
    if (ParseCamHeader(r, *record) != 0) {
        ClearRecord(*record);
        return kRejected;
    }
    return ipcam ? Accept(*record, "Alinking", 24) : Accept(*record, "3S", 42);
}

// ---- row 15, IQINVISION: items of type, two unused bytes, length, value.

int ComposeIqinvision(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 8, length);
    Put(buffer, 0, {0x01, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00});
    return 0;
}

int ParseIqinvision(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Has(0, 29)) return kRejected;
    SetMac(*record, r, 6);
    record->httpPort = 80;
    for (std::size_t p = 28; p < r.size();) {
        uint8_t type = r.At(p);
        if (type == 0) break;
        if (!r.Has(p, 4) || r.At(p + 3) >= 0x80 || !r.Has(p + 4, r.At(p + 3))) {
            ClearRecord(*record);
            return kRejected;  // an item that runs past the end or has no valid length
        }
        std::size_t v = p + 4;
        std::size_t len = r.At(p + 3);
        switch (type) {
            case 1:
                if (len >= 4) SetField(record->address, r.IPv4At(v));
                break;
            case 2:
                if (len >= 4) SetField(record->netMask, r.IPv4At(v));
                break;
            case 6:
                SetField(record->manufacturer, r.RawAt(v, len));
                break;
            case 7:
                SetField(record->model, r.RawAt(v, len));
                break;
            case 11:
                if (len >= 2) record->httpPort = r.U16BE(v);
                break;
            default:
                break;
        }
        p = v + len;
    }
    return Accept(*record, {}, 23);
}

// ---- row 16, Edimax

int ComposeEdimax(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 10, length);
    Put(buffer, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0xFF, 0xFD});
    return 0;
}

int ParseEdimax(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    if (!r.Has(0, 202)) return kRejected;
    SetMac(*record, r, 0);
    SetField(record->netMask, r.IPv4At(74));
    record->httpPort = r.U16BE(88);
    SetField(record->model, r.RawAt(170, 32));
    return Accept(*record, "Edimax", 27);
}

// ---- row 17, PIXORD

int ComposePixord(uint8_t* buffer, std::size_t* length) {
    Zero(buffer, 288, length);
    Put(buffer, 0, std::string_view("96c363be-b894-43b5-8501-ae5c00e779b3"));
    Put(buffer, 40, std::string_view("5c04d640-0bde-4ec4-a108-5ba2e243f989"));
    Put(buffer, 80, {0x20, 0x01});
    Put(buffer, 84, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return 0;
}

int ParsePixord(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    ClearRecord(*record);
    if (!r.Has(0, 232)) return kRejected;
    SetMac(*record, r, 84);
    SetField(record->address, r.IPv4At(92));
    SetField(record->netMask, r.IPv4At(96));
    record->httpPort = r.U16BE(116);
    SetField(record->model, r.RawAt(216, 16));
    return Accept(*record, "Pixord", 28);
}

}  // namespace veskor
