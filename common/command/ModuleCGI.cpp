#include "common/command/ModuleCGI.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string_view>

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

namespace ModuleCGI {

std::string CleanReply(std::string reply, bool removeErrorMarks) {
    if (removeErrorMarks) {
        static const std::string kMark = "[ERROR]";
        for (std::size_t p; (p = reply.find(kMark)) != std::string::npos;) reply.erase(p, kMark.size());
        return reply;
    }
    return reply == "ERROR" ? std::string() : reply;
}

std::string QueryValue(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool PresetSeqFromReply(const std::string& reply) {
    std::string t = Trim(reply);
    std::size_t eq = t.find('=');
    if (eq == std::string::npos || eq + 1 >= t.size()) return false;
    char c = t[eq + 1];
    return std::isdigit(static_cast<unsigned char>(c)) && c != '0';
}

std::string PresetSeqListFromReply(const std::string& reply) {
    std::size_t eq = reply.find('=');
    if (eq == std::string::npos) return {};
    std::size_t lf = reply.find('\n', eq + 1);
    if (lf == std::string::npos) return {};
    return Trim(reply.substr(eq + 1, lf - eq - 1));
}

bool StartsWithOk(const std::string& reply) {
    return reply.size() >= 2 && std::toupper(static_cast<unsigned char>(reply[0])) == 'O' &&
           std::toupper(static_cast<unsigned char>(reply[1])) == 'K';
}

}  // namespace ModuleCGI

namespace ModuleCGI {

namespace {

// The number the leading digits of a text make (blanks before them
// skipped); 0 when there are none. Bounded: a run of digits past the range
// stays at its top.
int64_t CgiLeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    int64_t n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
    return n;
}

// The character a key's value starts with, reckoned as the recorder's own
// tools did: right after the key, or, when the key is missing, at the
// key's length (the sixth character for "group="); -1 past the end.
int CgiCharacterAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    const std::size_t index = at == std::string::npos ? key.size() - 1 : at + key.size();
    return index < text.size() ? static_cast<unsigned char>(text[index]) : -1;
}

std::string CgiChannelGroup(int16_t channel) {
    return "camera_c" + std::to_string(channel);
}

DeviceRequest CgiParamGet(int16_t channel, const std::string& item) {
    return DeviceRequest::Cgi("/param.cgi?action=get&group=" + CgiChannelGroup(channel) + item,
                              kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest CgiParamSet(int16_t channel, const std::string& item, const std::string& value) {
    return DeviceRequest::Cgi("/param.cgi?action=set&" + CgiChannelGroup(channel) + item + "=" + value,
                              kDefaultTimeoutSec, DeviceRequest::Access::Write);
}

std::string CgiDetectCamQuery(const Target& camera) {
    return "/system/detectcam.cgi?ipaddr=" + QueryValue(camera.ip) +
           "&httpport=" + std::to_string(camera.httpPort) + "&username=" + QueryValue(camera.user) +
           "&password=" + QueryValue(camera.password);
}

const std::string kCgiBasicEvent = "/event/basicevent.cgi?action=";

}  // namespace

DeviceRequest GetDetectCamRequest(const Target& camera, const std::string& brand) {
    return DeviceRequest::Cgi(CgiDetectCamQuery(camera) + "&brand=" + QueryValue(brand), kDetectCamTimeoutSec,
                              DeviceRequest::Access::Read);
}

DeviceRequest GetDetectCamByChannelRequest(const Target& camera, int16_t channel, const std::string& brand) {
    return DeviceRequest::Cgi(
        CgiDetectCamQuery(camera) + "&camera=" + std::to_string(channel) + "&brand=" + QueryValue(brand),
        kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest GetZelmCameraSearchRequest() {
    return DeviceRequest::Cgi("/system/searchcam.cgi", kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest GetFWVersionRequest() {
    return DeviceRequest::Cgi("/getfwver.cgi", kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest CheckCameraEventLimitRequest(int16_t channel) {
    return CgiParamGet(channel, ".event.eventlimit");
}

DeviceRequest CheckLoginRequest() {
    return DeviceRequest::Cgi("/login.cgi", kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest SetCamEventNotifyRequest(std::string& items, const std::string& recorder) {
    if (!items.empty() && items.front() != '&') items.insert(0, "&");
    return DeviceRequest::Cgi(kCgiBasicEvent + "set&zelm=" + QueryValue(recorder) + items + "&httpenabled=1",
                              kDefaultTimeoutSec, DeviceRequest::Access::Write);
}

DeviceRequest GetCamEventRequest() {
    return DeviceRequest::Cgi(kCgiBasicEvent + "get", kDefaultTimeoutSec, DeviceRequest::Access::Read);
}

DeviceRequest SetCamEventRequest(const std::string& items) {
    return DeviceRequest::Cgi(kCgiBasicEvent + "set" + items, kDefaultTimeoutSec,
                              DeviceRequest::Access::Write);
}

DeviceRequest GetPresetSeqListRequest(int16_t channel) {
    return CgiParamGet(channel, ".ptz.presetseqlist");
}

DeviceRequest GetPresetSeqDwellRequest(int16_t channel) {
    return CgiParamGet(channel, ".ptz.presetseqdwell");
}

DeviceRequest SetPresetSeqDwellRequest(int16_t channel, int32_t seconds) {
    return CgiParamSet(channel, ".ptz.presetseqdwell", std::to_string(seconds));
}

DeviceRequest SetPresetSeqListRequest(int16_t channel, const std::string& list) {
    return CgiParamSet(channel, ".ptz.presetseqlist", QueryValue(list));
}

DeviceRequest GetCHOnvifInfoRequest(int16_t channel) {
    return CgiParamGet(channel, ".onvif");
}

DeviceRequest GetCHImageInfoRequest(int16_t channel) {
    return CgiParamGet(channel, ".image");
}

DeviceRequest GetCHPTZInfoRequest(int16_t channel) {
    return CgiParamGet(channel, ".ptz");
}

std::string EventItem(const std::string& name, const std::string& value) {
    return "&" + QueryValue(name) + "=" + QueryValue(value);
}

int16_t CheckLoginFromReply(const std::string& reply, bool unauthorised) {
    if (unauthorised || reply.find("401") != std::string::npos) return 401;
    if (reply.empty()) return 404;
    const int level = reply.find("securitylevel") != std::string::npos
                          ? CgiCharacterAfter(reply, "securitylevel=")
                          : CgiCharacterAfter(reply, "group=");
    if (level < 0 || !std::isdigit(level)) return -1;
    return level == '7' ? 1 : 405;
}

bool CameraEventLimitFromReply(const std::string& reply) {
    if (reply.find("401") != std::string::npos) return false;
    const std::size_t first = reply.find('=');
    if (first == std::string::npos) return false;
    const std::size_t second = reply.find('=', first + 1);
    const int64_t limit = CgiLeadingNumber(
        reply.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    return limit == 1 || limit == 2 || limit == 6;
}

int32_t PresetSeqDwellFromReply(const std::string& reply) {
    const std::size_t eq = reply.find('=');
    if (eq == std::string::npos) return 0;
    return static_cast<int32_t>(CgiLeadingNumber(reply.substr(eq + 1)));
}

CameraSearchReply GetZelmCameraSearchFromReply(const std::string& reply) {
    CameraSearchReply out;
    if (reply.empty()) return out;
    std::vector<std::string_view> lines;
    const std::string_view text(reply);
    for (std::size_t from = 0;;) {
        const std::size_t lf = text.find('\n', from);
        lines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    if (lines.front() != "OK") {
        out.verdict = CameraSearchReply::Verdict::NoOk;
        return out;
    }
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::string_view line = lines[k];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            fields.push_back(
                line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        const auto field = [&fields](std::size_t n) {
            return n < fields.size() ? std::string(fields[n]) : std::string();
        };
        out.cameras.push_back({field(0), field(1), field(2), field(3), field(4), field(9)});
    }
    out.verdict =
        out.cameras.empty() ? CameraSearchReply::Verdict::OnlyOk : CameraSearchReply::Verdict::Cameras;
    return out;
}

}  // namespace ModuleCGI
