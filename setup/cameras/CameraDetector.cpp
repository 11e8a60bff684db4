/*
 * Turns the text reply of a camera detection into stream records, and result codes into notice
 * numbers. DetectLines cuts the reply, GetVideoID reads how many streams it describes, and the
 * caller then passes ParsePlainDetectReply that many fresh items to fill. An absent key or an
 * unreadable number leaves its field alone, so the field holds what an earlier line or the item's
 * default gave it. RemoteConfigNotice stands apart and serves the other recorder family.
 */
#include "setup/cameras/CameraDetector.h"

#include <array>
#include <optional>

#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace CameraDetect {

namespace {

using CameraSetting::CamSettingItem;

constexpr const char* kDetectLogSource = "Form_CameraSetting - cmdDetectCam_Click";

// The value after `key` in `line`, up to the next "=" or the end.
std::optional<std::string> DetectValue(const std::string& line, const std::string& key) {
    // The first occurrence counts. In "v1.speedrange=1,5" the key "speedrange=" gives "1,5". A key
    // with nothing after it gives an empty string, which is a value, unlike nullopt.
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + key.size();
    const std::size_t next = line.find('=', from);
    return line.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

// Empty parts are kept so that positions stay meaningful: "a;;c" gives "a", "" and "c". An empty
// text gives one empty part, so the result has at least one element.
std::vector<std::string> DetectParts(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The index is the position inside a state value. An unknown or empty name keeps the index passed
// in, which is that of the stream before.
int DetectFormatIndex(const std::string& name, int previous) {
    if (name == "MJPEG") return 0;
    if (name == "MPEG4") return 1;
    if (name == "H.264") return 2;
    return previous;
}

std::string DetectFormatName(std::string code) {
    return Module_PublicFunction::GetFMTNameFromCode(code, Module_PublicFunction::kCodeToText);
}

// The stream's format from the first of its lines with a format state.
void DetectFormat(const std::vector<std::string>& lines, const std::string& prefix, const std::string& stored,
                  CamSettingItem& item) {
    for (const std::string& line : lines) {
        if (line.find(prefix) == std::string::npos) continue;
        const std::optional<std::string> value = DetectValue(line, "videoformatstate=");
        if (!value) continue;
        // A single code is taken even when it differs from the stored format; a list needs the
        // stored format to choose from it.
        if (value->find(',') == std::string::npos) {
            item.sVideoFormat = DetectFormatName(*value);
            return;
        }
        for (const std::string& code : DetectParts(*value, ',')) {
            const std::string name = DetectFormatName(code);
            // With no stored format the first code wins. When no code matches, sVideoFormat stays
            // as it was and later lines are not tried.
            if (stored.empty() || name == stored) {
                item.sVideoFormat = name;
                return;
            }
        }
        return;
    }
}

void DetectState(const std::string& value, int format, const std::string& key, std::string& field) {
    const std::vector<std::string> parts = DetectParts(value, ';');
    // With format 2, "30;25;15" gives "15", while "30;25" has two parts and is logged without
    // touching the field.
    if (format < static_cast<int>(parts.size())) {
        field = parts[static_cast<std::size_t>(format)];
        return;
    }
    Module_Log::LogError(kDetectLogSource, key + " has no value for format " + std::to_string(format));
}

template <typename Int, typename Read>
void DetectNumber(const std::string& value, const std::string& key, Int& field, Read read) {
    if (const auto n = read(value)) {
        field = *n;
        return;
    }
    Module_Log::LogError(kDetectLogSource, key + " \"" + value + "\" is no number");
}

// Runs for each line that belongs to the stream; a line may carry several keys or none. A readable
// value on a later line overwrites an earlier one.
void DetectCapabilities(const std::string& line, int format, CamSettingItem& item) {
    const auto text = [&](const char* key, std::string& field) {
        if (const auto v = DetectValue(line, key)) field = *v;
    };
    const auto state = [&](const char* key, std::string& field) {
        if (const auto v = DetectValue(line, key)) DetectState(*v, format, key, field);
    };
    const auto small = [&](const char* key, int16_t& field) {
        if (const auto v = DetectValue(line, key)) DetectNumber(*v, key, field, XmlReply::Int16Of);
    };
    // The list is rebuilt with commas and without its empty parts: "MJPEG;;H.264" becomes
    // "MJPEG,H.264".
    if (const auto v = DetectValue(line, "videoformatlist=")) {
        item.sVideoFormatList.clear();
        for (const std::string& part : DetectParts(*v, ';'))
            if (!part.empty()) item.sVideoFormatList += (item.sVideoFormatList.empty() ? "" : ",") + part;
    }
    if (const auto v = DetectValue(line, "brand="))
        DetectNumber(*v, "brand=", item.lBrand, XmlReply::Int32Of);
    text("resolutionlist=", item.sResolutionList);
    state("resolutionstate=", item.sResolution);
    text("qualityrange=", item.sQualityRange);
    state("qualitystate=", item.sQuality);
    text("fpsrange=", item.sFPSRange);
    state("fpsstate=", item.sFPS);
    text("bitraterange=", item.sBitrateRange);
    state("bitratestate=", item.sBitrate);
    text("ratectrlrange=", item.sRateCtrlRange);
    state("ratectrlstate=", item.sRateCtrl);
    text("relativeformat=", item.sRelativeFormat);
    text("speedrange=", item.sSpeedRange);
    text("moverange=", item.sMoveRange);
    small("movecontcap=", item.iMoveContCap);
    small("zoomcontcap=", item.iZoomContCap);
    small("focuscontcap=", item.iFocusContCap);
    small("iriscontcap=", item.iIrisContCap);
}

void DetectOnvif(const std::string& line, CamSettingItem& item) {
    const auto text = [&](const char* key, std::string& field) {
        if (const auto v = DetectValue(line, key)) field = *v;
    };
    text("onvifqualityrange=", item.sOnvifQualityRange);
    text("onvifjpegfpsrange=", item.sOnvifFPSRange[0]);
    text("onvifmpegfpsrange=", item.sOnvifFPSRange[1]);
    text("onvifh264fpsrange=", item.sOnvifFPSRange[2]);
    text("onvifjpegresolution=", item.sOnvifResolution[0]);
    text("onvifmpegresolution=", item.sOnvifResolution[1]);
    text("onvifh264resolution=", item.sOnvifResolution[2]);
}

}  // namespace

std::vector<std::string> DetectLines(const std::string& reply) {
    return DetectParts(reply, '\n');
}

VideoIds GetVideoID(const std::vector<std::string>& lines, int16_t storedVideoId) {
    VideoIds ids;
    int16_t n = 0;
    for (const std::string& line : lines)
        if (const auto v = DetectValue(line, "maxvideochan=")) {
            const std::optional<int16_t> count = XmlReply::Int16Of(*v);
            if (!count) {
                Module_Log::LogError("Form_CameraSetting - GetVideoID",
                                     "maxvideochan \"" + *v + "\" is no number");
                ids.usable = false;
                return ids;
            }
            n = *count;
            break;
        }
    if (n < 2) {
        ids.entries = {"1"};
        return ids;
    }
    ids.enabled = true;
    // Ids start at 1 and list positions at 0: with n = 4 and stored id 3, selected becomes 2.
    for (int16_t k = 1; k <= n; ++k) {
        ids.entries.push_back(std::to_string(k));
        if (k == storedVideoId) ids.selected = k - 1;
    }
    return ids;
}

bool ParsePlainDetectReply(const std::vector<std::string>& lines, const std::string& cameraIp,
                           const std::string& storedFormat, std::vector<CamSettingItem>& items) {
    // The formats are read for all streams first, because the capability pass needs them to pick
    // from the state values, and the line with the format may come after the lines with the
    // states.
    for (std::size_t k = 0; k < items.size(); ++k) {
        items[k].sIP = cameraIp;
        DetectFormat(lines, "v" + std::to_string(k + 1) + ".", storedFormat, items[k]);
    }
    // Kept outside the loop so that a stream without a known format inherits the index: if stream
    // 1 is H.264 and stream 2 has no format, both read part 2.
    int format = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        CamSettingItem& item = items[k];
        const std::string prefix = "v" + std::to_string(k + 1) + ".";
        format = DetectFormatIndex(item.sVideoFormat, format);
        for (const std::string& line : lines) {
            // The line is read for its brand first, so ONVIF keys on the very line that says
            // brand=55 count; those on lines before it do not.
            if (line.find(prefix) != std::string::npos) DetectCapabilities(line, format, item);
            if (item.lBrand == kOnvifBrand) DetectOnvif(line, item);
        }
        if (item.sResolutionList == ";;" || item.sFPSRange == "0,0,0;0,0,0;0,0,0") return false;
    }
    return true;
}

int32_t RemoteConfigNotice(int32_t result) {
    if (result < -100) {
        // Adding 100 recovers the code behind a failed exchange: -104 becomes -4 and gives 73,
        // -103 becomes -3 and gives 75, -101 becomes -1 and gives 74. Results from -100 up use the
        // other table, where -3 gives 73 instead.
        const int32_t code = result + 100;
        return code == -4 ? 73 : code == -3 ? 75 : 74;
    }
    return result == -6 ? 71 : result == -5 ? 75 : result == -3 ? 73 : 74;
}

}  // namespace CameraDetect
