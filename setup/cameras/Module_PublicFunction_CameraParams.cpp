#include "setup/cameras/Module_PublicFunction_CameraParams.h"

#include <array>
#include <exception>
#include <span>
#include <string_view>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "platform/db/Value.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace {

enum class ParamKind { Text, Number, Format };

// One key of a group and the field of the channel it fills.
struct ParamKey {
    const char* key;
    ParamKind kind;
    PerChannel<std::string> ZelmInfo::*text = nullptr;  // Text and Format
    PerChannel<int16_t> ZelmInfo::*number = nullptr;    // Number
};

// Whether the first failure ends the reading with nothing stored, or only
// skips the failing key.
enum class ParamFailure { SkipKey, StoreNothing };

struct ParamGroup {
    const char* source;
    std::span<const ParamKey> keys;
    ParamFailure failure;
};

constexpr ParamKey Text(const char* key, PerChannel<std::string> ZelmInfo::*field) {
    return {key, ParamKind::Text, field, nullptr};
}
constexpr ParamKey Number(const char* key, PerChannel<int16_t> ZelmInfo::*field) {
    return {key, ParamKind::Number, nullptr, field};
}

const ParamKey kImageKeys[] = {
    Text(".resolution=", &ZelmInfo::sSub_CH_Resolution),
    Number("multistream=", &ZelmInfo::iCH_MultiStream),
    {"liveformat=", ParamKind::Format, &ZelmInfo::sSub_CH_VideoFormat, nullptr},
    Number(".fps=", &ZelmInfo::iCH_FPS),
    Number("quality=", &ZelmInfo::iCH_Quality),
    Number("rotation=", &ZelmInfo::iCH_Rotation),
    Number("ratectrlmode=", &ZelmInfo::iCH_RateCtrl),
    Number("bitrate=", &ZelmInfo::iCH_BitRate),
    Text("resolutionlist=", &ZelmInfo::sCH_ResolutionList),
    Text(".formatlist=", &ZelmInfo::sCH_FMTList),
    Number("goplength=", &ZelmInfo::iCH_GOP),
    Text("fpsrange=", &ZelmInfo::sCH_FPS_Range),
    Text("qualityrange=", &ZelmInfo::sCH_Quality_Range),
    Text("ratectrlrange=", &ZelmInfo::sCH_RateCtrl_Range),
    Text("bitraterange=", &ZelmInfo::sCH_BitRate_Range),
    Text("customfpslist=", &ZelmInfo::sCH_FPS_List_Customer),
    Text("customfps=", &ZelmInfo::sCH_FPS_Customer),
};

const ParamKey kPtzKeys[] = {
    Text("speedrange=", &ZelmInfo::sCH_PTZ_Speed_Range),
    Text("moverange=", &ZelmInfo::sCH_PTZ_PanTilt_Range),
    Number("movecontcap=", &ZelmInfo::iCH_PTZ_MoveContCap),
    Number("zoomcontcap=", &ZelmInfo::iCH_PTZ_ZoomContCap),
    Number("focuscontcap=", &ZelmInfo::iCH_PTZ_FocusContCap),
    Number("iriscontcap=", &ZelmInfo::iCH_PTZ_IrisContCap),
};

const ParamKey kOnvifKeys[] = {
    Text(".qualityrange=", &ZelmInfo::sCH_Onvif_Quality),
    Text(".jpegfpsrange=", &ZelmInfo::sCH_Onvif_JPEG_FPS),
    Text(".mpegfpsrange=", &ZelmInfo::sCH_Onvif_MPEG_FPS),
    Text(".h264fpsrange=", &ZelmInfo::sCH_Onvif_H264_FPS),
    Text(".jpegresolution=", &ZelmInfo::sCH_Onvif_JPEG_Resolution),
    Text(".mpegresolution=", &ZelmInfo::sCH_Onvif_MPEG_Resolution),
    Text(".h264resolution=", &ZelmInfo::sCH_Onvif_H264_Resolution),
};

constexpr std::size_t kMostParamKeys = std::size(kImageKeys);

const ParamGroup kImageGroup{"Module_PublicFunction - CHImageInfoPaser", kImageKeys, ParamFailure::SkipKey};
const ParamGroup kPtzGroup{"Module_PublicFunction - CHPTZInfoPaser", kPtzKeys, ParamFailure::StoreNothing};
const ParamGroup kOnvifGroup{"Module_PublicFunction - CHOnvifInfoPaser", kOnvifKeys,
                             ParamFailure::StoreNothing};

// A value read for one key, held until the whole reply has been read.
struct ReadParam {
    bool read = false;
    std::string text;
    int16_t number = 0;
};

// The text between the entry's first and second "=" (or its end), without
// line feeds.
std::string ParamValue(std::string_view entry) {
    const std::size_t first = entry.find('=');
    if (first == std::string_view::npos) return {};
    const std::size_t second = entry.find('=', first + 1);
    const std::string_view piece = entry.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    std::string value;
    value.reserve(piece.size());
    for (const char ch : piece)
        if (ch != '\n') value.push_back(ch);
    return value;
}

void ReadCameraParams(const ParamGroup& group, ZelmInfo& zelm, const std::string& reply, int16_t c) {
    if (reply.size() > Module_PublicFunction::kCameraReplyLimit) {
        Module_Log::LogError(group.source, "Reply too long");
        return;
    }
    const bool channelOk = c >= 0 && c < Module_DB_Access::kMaxChannel;
    std::array<ReadParam, kMostParamKeys> read;
    constexpr std::string_view kWord = "camera";
    const std::string_view all(reply);
    std::size_t from = 0;
    while (from <= all.size() && !all.empty()) {
        const std::size_t next = all.find(kWord, from);
        const std::string_view entry =
            all.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
        for (std::size_t k = 0; k < group.keys.size(); ++k) {
            const ParamKey& key = group.keys[k];
            if (entry.find(key.key) == std::string_view::npos) continue;
            if (!channelOk) {
                Module_Log::LogError(group.source, "Subscript out of range");
                if (group.failure == ParamFailure::StoreNothing) return;
                continue;
            }
            std::string value = ParamValue(entry);
            switch (key.kind) {
                case ParamKind::Text:
                    read[k].text = std::move(value);
                    break;
                case ParamKind::Format:
                    read[k].text =
                        Module_PublicFunction::GetFMTNameFromCode(value, Module_PublicFunction::kCodeToText);
                    break;
                case ParamKind::Number:
                    try {
                        read[k].number = db::TextToInt16(value);
                    } catch (const std::exception& e) {
                        Module_Log::LogError(group.source, e.what());
                        if (group.failure == ParamFailure::StoreNothing) return;
                        continue;
                    }
                    break;
            }
            read[k].read = true;
        }
        if (next == std::string_view::npos) break;
        from = next + kWord.size();
    }
    if (!channelOk) return;
    for (std::size_t k = 0; k < group.keys.size(); ++k) {
        if (!read[k].read) continue;
        const ParamKey& key = group.keys[k];
        if (key.number)
            (zelm.*key.number)[c] = read[k].number;
        else
            (zelm.*key.text)[c] = std::move(read[k].text);
    }
}

}  // namespace

namespace Module_PublicFunction {

void CHImageInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c) {
    ReadCameraParams(kImageGroup, zelm, reply, c);
}

void CHPTZInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c) {
    ReadCameraParams(kPtzGroup, zelm, reply, c);
}

void CHOnvifInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c) {
    ReadCameraParams(kOnvifGroup, zelm, reply, c);
}

}  // namespace Module_PublicFunction
