// Rows 2 and 8 of the sub-search table: cameras that answer multicast DNS.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/DnsReader.h"
#include "discovery/SearchDiagnostics.h"
#include "discovery/rows/RowHelpers.h"

namespace veskor {

using namespace rows;

namespace {

constexpr std::string_view kHttpService = "._http._tcp.local";
constexpr std::size_t kNameLimit = 255;

std::string_view Before(std::string_view text, std::string_view marker) {
    auto at = text.find(marker);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The names of the answers: which camera family, model and hardware address.
// The session's reading (`session`) knows two names more and leaves a
// TV-IP camera's maker to its other answers; `genetecPart` counts the
// blank-separated parts of the answer's Genetec names from 0.
bool TakeAnswer(const dnsmsg::Record& answer, SearchDeviceRecord& record, bool session, int& genetecPart) {
    std::string_view name = std::string_view(answer.target).substr(0, kNameLimit);
    if (Contains(name, "AXIS")) {
        if (Contains(name, kHttpService)) SetField(record.model, Before(name, kHttpService));
        SetField(record.manufacturer, "AXIS");
        record.brandCode = 2;
    } else if (Contains(name, "IPM")) {
        SetField(record.manufacturer, "DigiEye");
        SetField(record.model, name.substr(0, 64));
        record.brandCode = 16;
    } else if (Contains(name, "mx")) {
        SetField(record.manufacturer, "Mobotix");
        record.brandCode = 20;
    } else if (Contains(name, "PLANET")) {
        auto first = name.find('_');
        auto second = first == std::string_view::npos ? first : name.find('_', first + 1);
        if (second == std::string_view::npos) return false;
        SetField(record.manufacturer, "PLANET");
        SetField(record.model, name.substr(first + 1, second - first - 1));
        MacFromText(name.substr(second + 1), true, record.hardwareAddress);
        record.brandCode = 28;
    } else if (Contains(name, "TV-IP")) {
        if (Contains(name, kHttpService)) SetField(record.model, Before(name, kHttpService));
        if (!session) SetField(record.manufacturer, "FITIVISION");
        record.brandCode = 36;
    } else if (session && Contains(name, "_CAM_")) {
        // Known as a camera; the name itself says nothing more.
    } else if (session && Contains(name, "Genetec")) {
        SetField(record.manufacturer, "Scallop");
        std::size_t at = 0;
        while (at < name.size()) {
            const std::size_t end = std::min(name.find(' ', at), name.size());
            if (end > at) {
                const std::string_view part = name.substr(at, end - at);
                if (genetecPart == 1) SetField(record.model, part);
                if (genetecPart == 2) MacFromText(part.substr(0, 17), true, record.hardwareAddress);
                ++genetecPart;
            }
            at = end + 1;
        }
    } else {
        return false;
    }
    return true;
}

// A TXT record's "full_name" model (up to a blank, a control or non-ASCII
// byte, '#' or '%') and "macaddress=" hardware address.
bool TakeText(std::string_view data, SearchDeviceRecord& record) {
    data = data.substr(0, kNameLimit);
    if (!data.empty() && Contains(FieldText(record.manufacturer), "Mobotix") && !Contains(data, "mobotix")) {
        return false;
    }
    if (auto at = data.substr(0, 256).find("full_name"); !data.empty() && at != std::string_view::npos) {
        std::size_t start = at + 22;
        std::string model;
        for (std::size_t i = start; i < data.size() && model.size() < 63; ++i) {
            auto c = static_cast<unsigned char>(data[i]);
            if (c < 0x21 || c >= 0x80 || c == '#' || c == '%') break;
            model += static_cast<char>(c);
        }
        SetField(record.model, model);
    }
    if (auto at = data.find("macaddress="); at != std::string_view::npos) {
        std::string rest(data.substr(at + 11));
        char value[64] = {};
        if (std::sscanf(rest.c_str(), " %63s", value) == 1) {
            std::string hex;
            for (std::size_t i = 0; i < 18 && value[i] != '\0'; ++i) {
                if (value[i] != ':' && value[i] != '-') hex += value[i];
            }
            MacFromText(hex, false, record.hardwareAddress);
        }
    }
    return true;
}

}  // namespace

// ---- row 2, AXIS: a PTR query for web servers.

int ComposeAxis(uint8_t* buffer, std::size_t* length) {
    static constexpr std::string_view kQuery(
        "\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00"
        "\x05_http\x04_tcp\x05local\x00"
        "\x00\x0C\x00\x01",
        34);
    return ComposeFixed(buffer, length, kQuery);
}

namespace {

int ParseMdnsAnswer(const uint8_t* data, std::size_t length, SearchDeviceRecord* record, bool session) {
    dnsmsg::Message message;
    dnsmsg::Options options;
    options.mdnsDepartures = true;
    if (int status = dnsmsg::ParseMessage(data, length, message, options); status != dnsmsg::kOk) {
        Diagnostic("Parse Packet Error:%d, Packet Length:%d\n", status, static_cast<int>(length));
        return kRejected;
    }
    if (message.questionCount != 0) return kRejected;
    SearchDeviceRecord out = *record;
    int genetecPart = 0;
    for (const auto& answer : message.answers) {
        if (answer.type != dnsmsg::kTypePtr || !TakeAnswer(answer, out, session, genetecPart))
            return kRejected;
    }
    for (const auto& extra : message.additional) {
        if (extra.type == dnsmsg::kTypeA) {
            std::string dotted =
                DottedIPv4(extra.address[0], extra.address[1], extra.address[2], extra.address[3]);
            if (dotted.rfind("169.254", 0) != 0) SetField(out.address, dotted);
        } else if (extra.type == dnsmsg::kTypeSrv) {
            out.httpPort = extra.port;
            std::string target = extra.target.substr(0, kNameLimit);
            if (auto at = target.find("TV-IP"); at != std::string::npos) {
                char mac[32] = {};
                if (std::sscanf(target.c_str() + at, "TV-%*[^-]-%31[^.].local", mac) == 1) {
                    MacFromText(mac, false, out.hardwareAddress);
                }
            }
        } else if (extra.type == dnsmsg::kTypeTxt) {
            if (!TakeText(extra.raw, out)) return kRejected;
        }
    }
    *record = out;
    record->deviceType = kDeviceCamera;
    return 0;
}

}  // namespace

int ParseAxis(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    return ParseMdnsAnswer(data, length, record, false);
}

int ParseAxisSession(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    return ParseMdnsAnswer(data, length, record, true);
}

// ---- row 8, SYACIPH: an encoder family's own query for its settings.

namespace {
constexpr std::string_view kSyaciphQueryText =
    "cmd=query|request=devicetype,prod_sname,eth_hostname,eth_count,eth_interface,eth_ip,eth_mac,eth_subnet,"
    "eth_gateway,eth_ipmode,eth_dns,firmware,bootloader,web_url,web_port,rtsp_port,update_port,sys_uptime,"
    "sys_key,"
    "sys_serialno,description";

// The value after `key` up to the next "|" (or the end), when the key occurs.
bool ValueOf(std::string_view bytes, std::string_view key, std::string_view& value) {
    auto at = bytes.find(key);
    if (at == std::string_view::npos) return false;
    auto rest = bytes.substr(at + key.size());
    value = rest.substr(0, rest.find('|'));
    value = value.substr(0, value.find('\0'));
    return true;
}
}  // namespace

int ComposeSyaciph(uint8_t* buffer, std::size_t* length) {
    static_assert(kSyaciphQueryText.size() == 236);
    Zero(buffer, 296, length);
    Put(buffer, 0, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    Put(buffer, 12, std::string_view("\x0B_enc2-video\x04_tcp\x05local\x00", 24));
    Put(buffer, 36, {0x00, 0x0C, 0x00, 0x01});
    Put(buffer, 40,
        std::string_view("\x07"
                         "Command\x00",
                         9));
    Put(buffer, 49, {0x00, 0x32, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF0, 0x00, 0xEC});
    Put(buffer, 59, kSyaciphQueryText);
    return 0;
}

int ParseSyaciph(const uint8_t* data, std::size_t length, SearchDeviceRecord* record) {
    ProbeReader r(data, length);
    auto bytes = r.View();
    if (!Contains(bytes, "_enc2-video")) return kRejected;
    std::string_view value;
    if (ValueOf(bytes, "eth_mac=", value)) MacFromText(value, true, record->hardwareAddress);
    if (ValueOf(bytes, "prod_sname=", value)) SetField(record->model, value);
    if (ValueOf(bytes, "eth_ip=", value)) SetField(record->address, value);
    if (ValueOf(bytes, "eth_subnet=", value)) SetField(record->netMask, value);
    if (ValueOf(bytes, "web_port=", value)) record->httpPort = static_cast<uint16_t>(DecimalAt(value));
    return Accept(*record, "DigiEye", 17);
}

}  // namespace veskor
