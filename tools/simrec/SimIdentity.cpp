#include "tools/simrec/SimIdentity.h"

#include <cctype>

#include "tools/simrec/SimRecorder.h"

namespace simrec {

namespace {

const char* DeviceTypeOf(Family family) {
    return family == Family::Plain ? "Zelm" : "CaddowVorn";
}

std::string ChannelCountOf(const IdentityContext& c) {
    if (!c.identity->channelCount.empty()) return c.identity->channelCount;
    return std::to_string(c.channels > 0 ? c.channels : 1);
}

using IdentityLineList = std::vector<std::pair<std::string, std::string>>;

std::string IdentityLines(const IdentityContext& c, const IdentityLineList& lines) {
    const char* end = c.identity->crlf ? "\r\n" : "\n";
    std::string out;
    for (const auto& [key, value] : lines) out += key + (key.empty() ? "" : "=") + value + end;
    return out;
}

// Lines whose item names go out in the identity's spelling.
std::string SpelledLines(const IdentityContext& c, IdentityLineList lines) {
    for (auto& line : lines) line.first = SpelledKey(c.identity->spelling, line.first);
    return IdentityLines(c, lines);
}

std::string Element(const char* name, const std::string& value) {
    return "<" + std::string(name) + ">" + value + "</" + name + ">";
}

bool OnOff(const std::string& word, bool& out) {
    if (word != "on" && word != "off") return false;
    out = word == "on";
    return true;
}

}  // namespace

std::string SpelledKey(Spelling spelling, const std::string& name) {
    if (spelling == Spelling::Named) return name;
    std::string out = name;
    bool upper = spelling == Spelling::Mixed;
    for (char& ch : out) {
        const auto u = static_cast<unsigned char>(ch);
        if (!std::isalpha(u)) continue;
        ch = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        if (spelling == Spelling::Mixed) upper = !upper;
    }
    return out;
}

std::optional<std::string> IdentityAnswer(const IdentityContext& c, const std::string& target) {
    const IdentitySetup& id = *c.identity;
    if (target == "/login.cgi") return IdentityLines(c, {{"securitylevel", std::to_string(c.securityLevel)}});
    if (target == "/getfwver.cgi") return IdentityLines(c, {{"", "OK"}, {"name", id.firmware}});
    if (target == "/getdevicecapability.cgi")
        return SpelledLines(c, {
                                   {"BrandName", id.brandName},
                                   {"ModelName", id.modelName},
                                   {"MaxChannelSupport", ChannelCountOf(c)},
                                   {"MaxHDSupport", id.modelCode},
                                   {"InputPortSupport", "4"},
                                   {"OutputPortSupport", "1"},
                                   {"CameraBrandSupport", "1,55"},
                                   {"DISSupport", "0"},
                                   {"CMSSupport", id.cms ? "1" : "0"},
                                   {"DeviceType", DeviceTypeOf(id.family)},
                                   {"CustomEvent", id.customEvent ? "1" : "0"},
                               });
    if (target == "/param.cgi?action=get&group=zelm.network")
        return SpelledLines(c, {{"zelm.network.StreamingPort", std::to_string(c.vtcPort)}});
    if (target == "/param.cgi?action=get&group=zelm.time")
        return SpelledLines(c, {{"zelm.time.SummerTime", c.summerTime}, {"zelm.time.TimeZone", c.timeZone}});
    return std::nullopt;
}

std::optional<Reply> IdentityReply(const IdentityContext& c, const Command& command) {
    const IdentitySetup& id = *c.identity;
    switch (command.id) {
        case 4100:
            return Reply{0,
                         Element("Name", c.name) + Element("HTTPPort", std::to_string(c.httpPort)) +
                             Element("Port", std::to_string(c.vtcPort)) +
                             Element("DSTEnable", c.summerTime == "0" ? "0" : "1") +
                             Element("TimeZone", c.timeZone),
                         false};
        case 40965:
            return Reply{0,
                         Element("Brand", id.brandName) + Element("Model", id.modelName) +
                             Element("URL", "http://" + c.name) + Element("CMDVersion", id.cmdVersion) +
                             Element("InternalModel", id.modelCode) +
                             Element("InternalVersion", id.firmware) +
                             Element("DeviceType", DeviceTypeOf(id.family)) +
                             Element("MaxChSupport", ChannelCountOf(c)) + Element("InputPort", "4") +
                             Element("OutputPort", "1"),
                         false};
        case 35844:
            return Reply{0, Element("TimeZone", c.timeZone) + Element("SummerTime", c.summerTime), false};
        default:
            return std::nullopt;
    }
}

bool ParseIdentityLine(const std::vector<std::string>& w, IdentitySetup& out, std::string& why) {
    if (w.empty()) return false;
    const std::string& key = w[0];
    std::string* text = key == "model_name"      ? &out.modelName
                        : key == "brand_name"    ? &out.brandName
                        : key == "model_code"    ? &out.modelCode
                        : key == "channel_count" ? &out.channelCount
                        : key == "firmware"      ? &out.firmware
                        : key == "cmd_version"   ? &out.cmdVersion
                                                 : nullptr;
    bool* flag = key == "cms" ? &out.cms : key == "custom_event" ? &out.customEvent : nullptr;
    if (!text && !flag && key != "family" && key != "line_ends" && key != "spelling") return false;
    bool ok = w.size() == 2;
    if (ok && text) {
        *text = w[1];
    } else if (ok && flag) {
        ok = OnOff(w[1], *flag);
    } else if (ok && key == "family") {
        ok = w[1] == "plain" || w[1] == "vorn";
        if (ok) out.family = w[1] == "plain" ? Family::Plain : Family::Vorn;
    } else if (ok && key == "spelling") {
        ok = w[1] == "named" || w[1] == "lower" || w[1] == "mixed";
        if (ok)
            out.spelling = w[1] == "named"   ? Spelling::Named
                           : w[1] == "lower" ? Spelling::Lower
                                             : Spelling::Mixed;
    } else if (ok) {
        ok = w[1] == "crlf" || w[1] == "lf";
        if (ok) out.crlf = w[1] == "crlf";
    }
    if (!ok) why = "cannot take \"" + key + (w.size() > 1 ? " " + w[1] : std::string()) + "\"";
    return true;
}

}  // namespace simrec
