// Rows 27 and 28, which only the session component's table probes.
#include <algorithm>
#include <string_view>

#include "discovery/rows/RowHelpers.h"

namespace veskor {

using namespace rows;

// ---- row 27, FUHO: a text query; the answer is comma-separated tokens.

namespace {

constexpr std::string_view kFuhoProbe = "IMAGIAQUERY,0";

// A hexadecimal digit, or all bits set for any other character.
int FuhoDigit(char c) {
    const int v = HexDigitValue(c);
    return v < 0 ? -1 : v;
}

// Six pairs at positions 0, 3, 6, 9, 12 and 15; a missing character counts
// as any other non-digit.
void FuhoMac(std::string_view token, uint8_t (&mac)[6]) {
    auto at = [&token](std::size_t i) { return i < token.size() ? token[i] : '\0'; };
    for (std::size_t k = 0; k < 6; ++k) {
        const int high = FuhoDigit(at(3 * k));
        const int low = FuhoDigit(at(3 * k + 1));
        mac[k] = static_cast<uint8_t>((high << 4 | low) & 0xFF);
    }
}

bool Has(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

}  // namespace

int ComposeFuho(uint8_t* buffer, std::size_t* length) {
    return ComposeFixed(buffer, length, kFuhoProbe);
}

int ParseFuho(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    const ProbeReader r(data, length);
    const std::string_view text = r.TextAt(0);
    ClearRecord(*record);
    bool maskStored = false;
    int plain = 0;  // plain tokens taken after the net mask
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string_view token = text.substr(at, end - at);
        const bool dot = Has(token, '.');
        const bool colon = Has(token, ':');
        if (colon && !dot) {
            FuhoMac(token, record->hardwareAddress);
        } else if (colon && dot) {
            const std::size_t c = token.find(':');
            SetField(record->address, token.substr(0, c));
            record->httpPort = static_cast<uint16_t>(DecimalAt(token.substr(c + 1)));
        } else if (dot) {
            if (!maskStored) SetField(record->netMask, token);
            maskStored = true;
        } else if (maskStored && plain < 3) {
            if (plain == 0) SetField(record->deviceName, token);
            if (plain == 1) SetField(record->model, token);
            if (plain == 2) SetField(record->manufacturer, token);
            ++plain;
        }
        at = end + 1;
    }
    return Accept(*record, {}, 52);
}

// ---- row 28, SMAX: a fixed binary query; the answer has its fields at
// fixed places, the HTTP port last.

namespace {

constexpr std::size_t kSmaxProbeLength = 30;
constexpr std::size_t kSmaxReplyLength = 302;  // up to the end of the HTTP port

void ComposeSmaxBytes(uint8_t* buffer) {
    std::size_t unused = 0;
    Zero(buffer, kSmaxProbeLength, &unused);
    Put(buffer, 0, std::string_view("SMTC"));
    Put(buffer, 9, {0x0A, 0x01});
    Put(buffer, 18, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}

// The text of a fixed field: up to its first NUL.
std::string_view FieldAt(const ProbeReader& r, std::size_t offset, std::size_t n) {
    const std::string_view raw = r.RawAt(offset, n);
    return raw.substr(0, raw.find('\0'));
}

}  // namespace

int ComposeSmax(uint8_t* buffer, std::size_t* length) {
    ComposeSmaxBytes(buffer);
    *length = kSmaxProbeLength;
    return 0;
}

int ParseSmax(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    const ProbeReader r(data, length);
    uint8_t probe[kSmaxProbeLength];
    ComposeSmaxBytes(probe);
    // The probe itself, heard back from the broadcast, is no device.
    if (r.Equals(0, std::string_view(reinterpret_cast<const char*>(probe), kSmaxProbeLength)))
        return kRejected;
    if (!r.Has(0, kSmaxReplyLength)) return kRejected;
    ClearRecord(*record);
    SetField(record->address, r.IPv4At(14));
    SetMac(*record, r, 18);
    const std::string_view model = FieldAt(r, 94, 32);
    SetField(record->manufacturer,
             model.starts_with("ICA-") ? std::string_view("PLANET") : FieldAt(r, 30, 64));
    SetField(record->model, model);
    SetField(record->deviceName, FieldAt(r, 156, 64));
    SetField(record->netMask, r.IPv4At(284));
    record->httpPort = r.U16LE(300);
    return Accept(*record, {}, 58);
}

}  // namespace veskor
