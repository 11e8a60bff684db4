#include "discovery/DescriptionParse.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/XmlDepth.h"
#include "discovery/ProbeReader.h"
#include "discovery/SearchDiagnostics.h"
#include "platform/rt/Codec.h"

namespace veskor {

namespace {

constexpr std::size_t kMaxDecodedPorts = 512;

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (auto p : parts) {
        if (text.find(p) != std::string_view::npos) return true;
    }
    return false;
}

bool BeginsWithAny(std::string_view text, std::initializer_list<std::string_view> heads) {
    for (auto h : heads) {
        if (text.starts_with(h)) return true;
    }
    return false;
}

std::size_t Digits(int value) {
    return std::to_string(value).size();
}

// "type:port" items, each followed by one separator character.
void ReadPortPairs(std::string_view decoded, PortPairs& pairs) {
    std::size_t pos = 0;
    int lastType = 0;
    int lastPort = 0;
    for (std::size_t k = 0; k < kPortTypeSlots && pos < decoded.size(); ++k) {
        std::string item(decoded.substr(pos));
        int type = 0;
        int port = 0;
        if (std::sscanf(item.c_str(), "%d:%d", &type, &port) == 2) {
            pairs.types[k] = static_cast<uint16_t>(type);
            pairs.ports[k] = static_cast<uint16_t>(port);
            lastType = type;
            lastPort = port;
        }
        pos += Digits(lastType) + Digits(lastPort) + 2;
    }
}

// The service group an own recorder announces, as a device type (0 when
// the text carries no mark).
int64_t OwnRecorderType(std::string_view raw) {
    if (raw.find("<serviceId>  </serviceId>\r\n") != std::string_view::npos) {
        Diagnostic("it is a DEVICE_CORP device\n");
        return kDeviceOwnRecorderGroup0;
    }
    auto at = raw.find("<serviceId>  ");
    if (at == std::string_view::npos) return 0;
    std::string rest(raw.substr(at + 13, 16));
    int group = 0;
    if (std::sscanf(rest.c_str(), "%d", &group) != 1) return 0;
    return int64_t{kDeviceOwnRecorderGroup0} << ((group % 32 + 32) % 32);
}

}  // namespace

int DescriptionParse(const char* text, std::size_t length, SearchDeviceRecord* record, PortPairs* pairs,
                     bool sessionAdditions) {
    const std::string_view raw(text ? text : "", text ? length : 0);
    pugi::xml_document doc;
    XmlLoadOutside(doc, raw.data(), raw.size(), pugi::parse_default);
    const auto device = doc.document_element().child("device");
    auto value = [&device](const char* name) { return std::string(device.child(name).child_value()); };
    const std::string manufacturer = value("manufacturer"), friendlyName = value("friendlyName"),
                      modelDescription = value("modelDescription"), modelNumber = value("modelNumber"),
                      presentationUrl = value("presentationURL"), serialNumber = value("serialNumber"),
                      modelName = value("modelName"), udn = value("UDN"), deviceType = value("deviceType");

    int64_t t = 0;
    for (const auto* field : {&friendlyName, &modelDescription, &modelName, &deviceType}) {
        if (ContainsAny(*field, {"CAMERA", "CAM", "Camera", "camera", "CCD", "Cam", "cam"}))
            t = kDeviceCamera;
    }
    for (const auto* field : {&friendlyName, &modelDescription, &modelName}) {
        if (ContainsAny(*field, {"Video", "ENCODER", "Encoder", "encoder", "Zelm"})) t = kDeviceCamera;
    }
    if (BeginsWithAny(manufacturer, {"AMTK", "HIKVISION", "CNBTEC", "CNB"})) t = kDeviceCamera;
    if (sessionAdditions && manufacturer.starts_with("Qisda")) t = kDeviceCamera;

    if (manufacturer.find("Brickcom") != std::string::npos && udn.size() > 11) {
        MacFromText(std::string_view(udn).substr(udn.size() - 12), false, record->hardwareAddress);
    }
    if (udn.starts_with("uuid:upnp_NetworkCamera")) {
        t = kDeviceCamera;
        record->brandCode = 33;
        std::string_view model(friendlyName);
        SetField(record->model, model.size() > 15 ? model.substr(0, model.size() - 15) : model);
    }
    if (int64_t own = OwnRecorderType(raw); own != 0) t = own;
    const bool ownRecorder = t >= 4 && t <= 32;
    if (ownRecorder) {
        auto open = raw.find("<serviceType>");
        auto close = raw.find("</serviceType>");
        if (open != std::string_view::npos && close != std::string_view::npos && open + 13 <= close) {
            ReadPortPairs(rt::Base64DecodePrefix(raw.substr(open + 13, close - open - 13), kMaxDecodedPorts),
                          *pairs);
        }
    }
    if (BeginsWithAny(manufacturer, {"Brickcom", "Level One", "IQinVision", "HIKVISION", "CNBTEC", "CNB"}) ||
        manufacturer.find("Raylios") != std::string::npos ||
        (sessionAdditions && BeginsWithAny(manufacturer, {"Truen", "Camtron", "ANNJ", "Qisda"}))) {
        SetField(record->model, modelName);
    }
    SetField(record->manufacturer, manufacturer);
    if (record->model[0] == '\0') SetField(record->model, modelNumber.empty() ? modelName : modelNumber);
    if (manufacturer.starts_with("Asoni")) {
        char maker[64] = {};
        char model[64] = {};
        int read = std::sscanf(modelName.c_str(), "%63[^_]_%63s", maker, model);
        if (read >= 1) SetField(record->manufacturer, maker);
        if (read >= 2) SetField(record->model, model);
    }
    if (ownRecorder) {
        SetField(record->deviceName, friendlyName);
        MacFromText(serialNumber, true, record->hardwareAddress);
    }
    if (std::string_view url(presentationUrl); url.starts_with("http://")) {
        url.remove_prefix(7);
        auto colon = url.find(':');
        std::string_view host = url.substr(0, colon);
        if (!host.empty() && host.size() < sizeof record->address) {
            int port = colon == std::string_view::npos ? 0 : DecimalAt(url.substr(colon + 1));
            if (port != 0) {
                record->httpPort = static_cast<uint16_t>(port);
            } else if (host.back() == '/') {
                host.remove_suffix(1);
            }
            SetField(record->address, host);
        }
    }
    record->deviceType = static_cast<int32_t>(t);
    if (manufacturer.starts_with("HOEM") && modelDescription.starts_with("MAC")) {
        MacFromText(std::string_view(modelDescription).substr(4), true, record->hardwareAddress);
        SetField(record->model, friendlyName);
    }
    return 0;
}

}  // namespace veskor
