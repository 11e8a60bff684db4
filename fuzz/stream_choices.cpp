// The stream choices of the camera settings window on capability texts and
// limits a camera or recorder reported: range groups, Vorn resolution
// lists, and whole fills of a plain stream (every list, ONVIF and relative
// format included) and of a Vorn channel (its display and a resolution
// change). The first byte picks the part; texts are the fields that follow,
// each up to a zero byte. Every fill must end with each list's selection
// inside the list and no list longer than the bound the choices keep.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "setup/cameras/StreamChoices.h"

namespace fs = std::filesystem;

namespace {

fs::path g_folder;
std::unique_ptr<ZelmInfo> g_zelm;
std::unique_ptr<VornInfo> g_vorn;

// A range's values and "Full" before them, or a Vorn list's bounds and the
// extra "FULL".
constexpr std::size_t kLongestList = CameraSetting::kMostStreamChoices + 1;

void CheckList(const CameraSetting::Combo& list) {
    FUZZ_CHECK(list.selected >= -1 && list.selected < static_cast<int>(list.items.size()));
    FUZZ_CHECK(list.items.size() <= kLongestList);
}

void CheckView(const CameraSetting::CameraSettingView& v) {
    CheckList(v.Cmb_VideoID);
    CheckList(v.cmbFormat);
    CheckList(v.cmbResolution);
    for (const CameraSetting::Combo& list : v.cmbCameraDetail) CheckList(list);
}

std::vector<int16_t> Bounds(fuzz::Input& in) {
    std::vector<int16_t> out(in.Byte() % 6);
    for (int16_t& b : out) b = static_cast<int8_t>(in.Byte());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fills log what they cannot read: into a folder of this run's own.
    g_folder = fuzz::RunFolder("stream-choices");
    g_AppPath = g_folder.string();
    g_zelm = std::make_unique<ZelmInfo>();
    g_vorn = std::make_unique<VornInfo>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::SweepLogs(g_folder);
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    CameraSetting::StreamChoices choices;
    CameraSetting::CameraSettingView view;
    std::vector<CameraSetting::CamSettingItem> items(1);
    int16_t row = 0;
    switch (pick % 4) {
        case 0: {
            const CameraSetting::StreamRange range = CameraSetting::ReadStreamRange(in.Rest());
            FUZZ_CHECK(range.values.size() <= CameraSetting::kMostStreamChoices);
            FUZZ_CHECK(range.kind == CameraSetting::StreamRange::Kind::Values || range.values.empty());
            break;
        }
        case 1:
            FUZZ_CHECK(CameraSetting::VornResolutionChoices(in.Rest()).size() <=
                       CameraSetting::kMostStreamChoices);
            break;
        case 2: {
            // A plain stream: its lists, its current values, the format and
            // size shown, then a display in the window's order.
            CameraSetting::CamSettingItem& s = items[0];
            s.sIP = "10.0.0.1";
            g_zelm->sZelm_DeviceType = "Zelm";
            g_zelm->iSub_CH_VideoID[0] = static_cast<int8_t>(in.Byte());
            for (std::string* text :
                 {&s.sVideoFormatList, &s.sResolutionList, &s.sFPSRange, &s.sRateCtrlRange, &s.sQualityRange,
                  &s.sBitrateRange, &s.sRelativeFormat, &s.sOnvifResolution[0], &s.sOnvifResolution[2],
                  &s.sOnvifFPSRange[0], &s.sOnvifFPSRange[2], &s.sOnvifQualityRange, &s.sVideoFormat,
                  &s.sResolution, &s.sFPS, &s.sRateCtrl, &s.sQuality, &s.sBitrate})
                *text = in.Field();
            const bool onvif = (in.Byte() & 1) != 0;
            const bool detected = (in.Byte() & 1) != 0;
            view.lbCamNo = "1";
            view.Cmb_VideoID.Single(std::string(in.Field()));
            CameraSetting::StreamContext w{view, items, row, detected, *g_zelm, *g_vorn};
            choices.CameraDetailVauleAssign(w, 0, false);
            choices.CameraDetailVauleAssign(w, 1, onvif);
            if (!choices.CheckRelativeformat(w, 0)) choices.CameraDetailVauleAssign(w, 2, onvif);
            choices.CameraDetailVauleAssign(w, 3, false);
            choices.CameraDetailVauleAssign(w, 4, onvif);
            if (!choices.CheckRelativeformat(w, 1)) choices.CameraDetailVauleAssign(w, 5, false);
            CheckView(view);
            // Each applying relative-format entry takes a row of its own.
            FUZZ_CHECK(row >= 0 && row <= static_cast<int>(CameraSetting::kMostStreamChoices) + 4);
            break;
        }
        default: {
            // A Vorn channel (as a signed byte, so slots outside the record
            // come too): its record's lists and numbers, its reported
            // lists and bounds, then its display and a resolution change.
            const auto channel = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
            const std::size_t c = static_cast<std::size_t>(channel) % 64;
            ZelmInfo& z = *g_zelm;
            VornStreamInfo& stream = g_vorn->Stream[c];
            z.sZelm_DeviceType = "Zelm740";
            z.sCH_FMTList[c] = in.Field();
            z.sSub_CH_VideoFormat[c] = in.Field();
            z.sSub_CH_Resolution[c] = in.Field();
            for (std::string& list : stream.sResolutionList) list = in.Field();
            stream.sRateControl[0] = in.Field();
            const bool detected = (in.Byte() & 1) != 0;
            for (int16_t* n : {&z.iSub_CH_VideoIDCount[c], &z.iSub_CH_VideoID[c], &z.iCH_FPS[c],
                               &z.iCH_RateCtrl[c], &z.iCH_BitRate[c], &z.iCH_Quality[c], &z.iSub_CH_Brand[c]})
                *n = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) * (in.Byte() % 4 == 0 ? 300 : 1));
            for (std::size_t f = 0; f < 3; ++f) {
                stream.FPS[f] = {Bounds(in), Bounds(in)};
                stream.BPS[f] = {Bounds(in), Bounds(in)};
                stream.iQualityLower[f] = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) * 256);
                stream.iQualityUpper[f] = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) * 256);
                stream.bRateControlCap[f] = static_cast<int16_t>(in.Byte() % 2);
                stream.iFrameRate[f] = static_cast<int8_t>(in.Byte());
                stream.iBitRate[f] = static_cast<int8_t>(in.Byte());
                stream.iQuality[f] = static_cast<int8_t>(in.Byte());
            }
            view.lbCamNo = std::to_string(channel + 1);
            view.cmbFormat.Single(std::string(in.Field()));
            CameraSetting::StreamContext w{view, items, row, detected, z, *g_vorn};
            choices.ShowDetectCamInfoToField(w, channel);
            CheckView(view);
            if (!view.cmbResolution.items.empty())
                view.cmbResolution.selected = in.Byte() % static_cast<int>(view.cmbResolution.items.size());
            choices.ChangeResolutionToUpdateFPSBPS(w);
            CheckView(view);
            break;
        }
    }
    return 0;
}
