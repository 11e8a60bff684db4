#include "client/grid/TileIcons.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <algorithm>
#include <charconv>

namespace livegrid {

bool Listed(const ToolList& list, int32_t g) {
    return g >= 0 && std::find(list.begin(), list.end(), g) != list.end();
}

bool ListHoldsNumber(const std::string& list, int number) {
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(',', begin);
        if (end == std::string::npos) end = list.size();
        const char* first = list.data() + begin;
        const char* last = list.data() + end;
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        int value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc() && ptr == last && first != last && value == number) return true;
        begin = end + 1;
    }
    return false;
}

TileIconState TileIconsOf(int32_t g, const IconInputs& in) {
    TileIconState s;
    s.picture = kDefaultIconPictures;
    s.picture[kIconMDDisplay] = pic::kMotionOff;
    s.hasChannel = g >= 0 && g < Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
    if (!s.hasChannel) return s;

    const int r = g / Module_DB_Access::kMaxChannel;
    const size_t c = size_t(g % Module_DB_Access::kMaxChannel);
    const ZelmInfo& z = g_ZelmInfo[size_t(r)];
    s.visible = !z.sSub_CH_IP[c].empty();

    // Audio: the playing channel shows the audio state's picture.
    if (in.group && in.group->bAudiokEn == -1 && z.iSub_CH_Audio[c] > 0) {
        s.audioPlays = in.audioPlaying == g;
        s.picture[kIconAudio] = !s.audioPlays ? pic::kAudioOff
                                : in.audioState >= 1 && in.audioState <= kImageList2Count
                                    ? int16_t(in.audioState)
                                    : int16_t(0);
    }

    // Motion display: only a channel with motion detection has an overlay.
    if (z.bSub_CH_MD_Enable[c] != -1) {
        s.picture[kIconMDDisplay] = pic::kMotionNone;
    } else {
        const bool on = in.motion && Listed(*in.motion, g);
        s.picture[kIconMDDisplay] = on ? pic::kMotionOn : pic::kMotionOff;
        s.motionOverlay = on ? 1 : 0;
    }

    s.enhance = in.enhance && Listed(*in.enhance, g);
    s.picture[kIconImgEnhance] = s.enhance ? pic::kEnhanceOn : pic::kEnhanceOff;
    s.keepRatio = in.keepRatio && Listed(*in.keepRatio, g);
    s.picture[kIconKeepRatio] = s.keepRatio ? pic::kKeepRatioOn : pic::kKeepRatioOff;

    if (in.manualRec && ListHoldsNumber((*in.manualRec)[size_t(r)], int(c) + 1))
        s.picture[kIconManualRec] = pic::kManualRecOn;

    const bool mechanical = z.bSub_CH_PTZ[c] == -1;
    const bool digital = in.digitalPtz && (*in.digitalPtz)[size_t(r)][c] != 0;
    const bool mayControl = in.group && in.group->bPTZEn == -1;
    if (mechanical && in.ptzChannel == g && !digital) {
        s.picture[kIconPTZ] = pic::kPtzControl;
        s.ptzMode = s.blueBorder = s.underControl = true;
    } else if (digital) {
        s.picture[kIconPTZ] = pic::kPtzDigital;
        s.ptzDigitalTip = s.digitalZoom = true;
    } else {
        s.picture[kIconPTZ] = mechanical && !mayControl ? pic::kPtzNone : pic::kPtzOff;
    }
    return s;
}

}  // namespace livegrid
