#include "setup/cameras/CameraStreamEngine.h"

#include <algorithm>
#include <exception>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "platform/db/Value.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace CameraSetting {

namespace {

constexpr const char* kNotAvailable = "N/A";

// The name of a stored code by its table, as the code tables give it.
std::string StreamCodeName(int16_t iItem, std::string code) {
    using namespace Module_PublicFunction;
    switch (iItem) {
        case 2:
            return GetFPSMapping(code, kCodeToText);
        case 3:
            return GetsRateControl(code, kCodeToText);
        case 5:
            return GetsBitrate(code, kCodeToText);
        default:
            return code;
    }
}

// The code a list's text stands for, "-1" for "N/A".
std::string StreamCodeOfName(int16_t iItem, std::string text) {
    using namespace Module_PublicFunction;
    if (text == kNotAvailable) return "-1";
    switch (iItem) {
        case 2:
            return GetFPSMapping(text, kTextToCode);
        case 3:
            return GetsRateControl(text, kTextToCode);
        case 5:
            return GetsBitrate(text, kTextToCode);
        default:
            return text;
    }
}

std::string& StoredValueOf(CamSettingItem& item, int16_t iItem) {
    switch (iItem) {
        case 0:
            return item.sVideoFormat;
        case 1:
            return item.sResolution;
        case 2:
            return item.sFPS;
        case 3:
            return item.sRateCtrl;
        case 4:
            return item.sQuality;
        default:
            return item.sBitrate;
    }
}

// Shows detail pair n at the next free row.
void PlaceDetailRow(StreamContext& w, int n) {
    Combo& list = w.view.cmbCameraDetail[static_cast<std::size_t>(n)];
    Label& label = w.view.lbCamDetail[static_cast<std::size_t>(n)];
    list.topTwips = DetailRowTop(w.vDetailRow);
    label.topTwips = DetailLabelTop(w.vDetailRow);
    list.visible = true;
    label.visible = true;
    ++w.vDetailRow;
}

}  // namespace

int ShownChannel(const CameraSettingView& view) {
    try {
        const int c = db::TextToInt16(view.lbCamNo) - 1;
        return c >= 0 && c < Module_DB_Access::kMaxChannel ? c : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

Combo* StreamList(CameraSettingView& view, int16_t iItem) {
    switch (iItem) {
        case 0:
            return &view.cmbFormat;
        case 1:
            return &view.cmbResolution;
        case 2:
        case 3:
        case 4:
        case 5:
            return &view.cmbCameraDetail[static_cast<std::size_t>(iItem - 2)];
        default:
            return nullptr;
    }
}

int StreamIndex(StreamContext& w) {
    if (w.bCamDetected) {
        try {
            return std::max(0, db::TextToInt16(w.view.Cmb_VideoID.Text()) - 1);
        } catch (const std::exception&) {
            return 0;
        }
    }
    const int16_t stored = w.zelm.iSub_CH_VideoID[static_cast<std::size_t>(ShownChannel(w.view))];
    // Video ids count from 1; a stored 0 (or less) is the first stream.
    w.view.Cmb_VideoID.Single(std::to_string(stored < 1 ? 1 : stored));
    return 0;
}

std::string GetFirstListItem(const std::string& sText) {
    return sText.substr(0, sText.find("||"));
}

void StoredStreamValues::StoredValueOnly(Combo& list, int16_t iItem, CamSettingItem& item) {
    std::string& stored = StoredValueOf(item, iItem);
    list.Clear();
    list.items.push_back(StreamCodeName(iItem, stored));
    list.selected = 0;
    stored = StreamCodeOfName(iItem, list.Text());
}

void StoredStreamValues::CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool /*bOnvif*/) {
    const int s = StreamIndex(w);
    Combo* list = StreamList(w.view, iItem);
    if (list == nullptr) return;
    if (s >= static_cast<int>(w.CamSetting.size())) {
        list->Clear();
        Module_Log::LogError("Form_CameraSetting - CameraDetailVauleAssign",
                             "no stream " + std::to_string(s + 1) + " of the camera");
        return;
    }
    StoredValueOnly(*list, iItem, w.CamSetting[static_cast<std::size_t>(s)]);
}

bool StoredStreamValues::CheckRelativeformat(StreamContext& /*w*/, int16_t /*iWhich*/) {
    return false;
}

void StoredStreamValues::ShowDetectCamInfoToField(StreamContext& w, int16_t iChannel) {
    for (std::size_t n = 0; n < 4; ++n) {
        w.view.cmbCameraDetail[n].visible = false;
        w.view.lbCamDetail[n].visible = false;
    }
    if (iChannel < 0 || iChannel >= Module_DB_Access::kMaxChannel) return;
    const auto c = static_cast<std::size_t>(iChannel);
    const ZelmInfo& z = w.zelm;
    CameraSettingView& v = w.view;

    v.Cmb_VideoID.Single(std::to_string(z.iSub_CH_VideoID[c] < 1 ? 1 : z.iSub_CH_VideoID[c]));
    v.Cmb_VideoID.enabled = false;
    v.cmbFormat.Clear();
    if (!z.sSub_CH_VideoFormat[c].empty()) v.cmbFormat.Single(z.sSub_CH_VideoFormat[c]);
    v.cmbResolution.Clear();
    if (!z.sSub_CH_Resolution[c].empty()) v.cmbResolution.Single(GetFirstListItem(z.sSub_CH_Resolution[c]));

    const int16_t fps = z.iCH_FPS[c];
    v.cmbCameraDetail[0].Single(fps >= 0 && fps < static_cast<int16_t>(FpsTextList.size())
                                    ? FpsTextList[static_cast<std::size_t>(fps)]
                                    : kNotAvailable);
    // The JPEG formats have no rate control; a negative stored one is VBR.
    const bool jpeg = FormatSlot(v.cmbFormat.Text()) == 0;
    v.cmbCameraDetail[1].Single(jpeg ? kNotAvailable : z.iCH_RateCtrl[c] == 1 ? "CBR" : "VBR");
    const bool cbr = v.cmbCameraDetail[1].Text() == "CBR";
    v.cmbCameraDetail[2].Single(cbr ? kNotAvailable : std::to_string(z.iCH_Quality[c]));
    const int16_t bitrate = z.iCH_BitRate[c];
    v.cmbCameraDetail[3].Single(cbr && bitrate >= 0 && bitrate < static_cast<int16_t>(BitrateTextList.size())
                                    ? BitrateTextList[static_cast<std::size_t>(bitrate)]
                                    : kNotAvailable);

    // The frame rate and the rate control stack from the top; the quality
    // or the bit rate that the rate control asks for takes row 2.
    w.vDetailRow = 0;
    for (int n : {0, 1})
        if (v.cmbCameraDetail[static_cast<std::size_t>(n)].Text() != kNotAvailable) PlaceDetailRow(w, n);
    if (v.cmbCameraDetail[1].Text() != kNotAvailable) w.vDetailRow = 2;
    const int shown = cbr ? 3 : 2;
    if (v.cmbCameraDetail[static_cast<std::size_t>(shown)].Text() != kNotAvailable) PlaceDetailRow(w, shown);
}

}  // namespace CameraSetting
