#include "setup/cameras/CameraApplier.h"

#include <algorithm>
#include <optional>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraStreamEngine.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"
#include "setup/recorders/RecorderDeviceErrors.h"

namespace {

using Module_PublicFunction::GetLangText;
using Module_XML::ChannelConfigItem;

constexpr const char* kApplyLogSource = "Form_CameraSetting - cmbeditCam_Click";

int16_t ApplyCode(const std::string& code) {
    return XmlReply::Int16Of(code).value_or(-1);
}

// The stream value of a detail list: -1 unless it is shown.
int16_t ApplyStreamValue(const CameraSetting::Combo& list, int16_t (*code)(std::string)) {
    if (!list.visible || list.selected < 0) return -1;
    return code(list.Text());
}

int16_t ApplyFps(std::string text) {
    return ApplyCode(Module_PublicFunction::GetFPSMapping(text, Module_PublicFunction::kTextToCode));
}
int16_t ApplyRateControl(std::string text) {
    return ApplyCode(Module_PublicFunction::GetsRateControl(text, Module_PublicFunction::kTextToCode));
}
int16_t ApplyQuality(std::string text) {
    return text == "N/A" ? int16_t{-1} : ApplyCode(text);
}
int16_t ApplyBitrate(std::string text) {
    return ApplyCode(Module_PublicFunction::GetsBitrate(text, Module_PublicFunction::kTextToCode));
}

std::size_t ApplyStream(const CameraSetting::CameraSettingView& view, std::size_t streams) {
    const int selected = std::max(view.Cmb_VideoID.selected, 0);
    return std::min<std::size_t>(static_cast<std::size_t>(selected), streams == 0 ? 0 : streams - 1);
}

// The device's error, or text 7 where it has none: a refusal is never silent.
std::string ApplyDeviceError(int32_t code) {
    const std::string text = Module_PublicFunction::GetDeviceErrorText(code);
    return text.empty() ? GetLangText(7) : text;
}

bool ApplySucceeded(const std::string& reply) {
    return reply.find("RET=\"0\"") != std::string::npos;
}

}  // namespace

struct CameraApplier::Run {
    uint32_t serial = 0;
    Window window;
    ChannelConfigItem item;
    ModuleCGI::Target to;
    std::size_t ch = 0;
    int16_t n = 0;
    bool remove = false;
    bool pausing = false;
    std::chrono::microseconds pauseEnd{0};
    std::function<void(Outcome)> done;
};

CameraApplier::CameraApplier(Seams seams) : m_seams(std::move(seams)) {}

CameraApplier::~CameraApplier() {
    *m_alive = false;
}

bool CameraApplier::FillItem(const Window& w, ChannelConfigItem& item) {
    const CameraSetting::CameraSettingView& v = *w.view;
    const auto ch = static_cast<std::size_t>(CameraSetting::ShownChannel(v));
    const std::optional<int32_t> port = XmlReply::Int32Of(v.txtCam[2].text);
    if (!port || *port < 1 || *port > 65535) return false;
    item = {};
    item.iCH = static_cast<int16_t>(ch + 1);
    item.sName = v.txtCam[0].text;
    item.sIP = v.txtCam[1].text;
    item.lHTTPPort = *port;
    item.sUserName = v.txtCam[3].text;
    item.sPassword = v.txtCam[4].text;
    const std::string& id = v.Cmb_VideoID.Text();
    const int16_t number = XmlReply::Int16Of(id).value_or(0);
    item.iVideoNumber = v.Cmb_VideoID.enabled ? number : id == "1" ? int16_t{0} : number;
    item.iBrandCode = XmlReply::Int16Of(v.CamBrandID).value_or(0);
    item.lStartConfig = 1;
    const VornInfo& vorn = *w.vorn;
    item.sMACAddress = vorn.sCH_Vorn_Mac[ch];
    item.sModel = vorn.sCH_Vorn_Model[ch];
    item.lRtspPort = vorn.lCH_Vorn_RTPSPort[ch];
    item.sAudioFMT = vorn.sCH_Vorn_AudioType[ch];
    item.sSize = v.cmbResolution.Text();
    item.iFPS = ApplyStreamValue(v.cmbCameraDetail[0], ApplyFps);
    item.iRateControl = ApplyStreamValue(v.cmbCameraDetail[1], ApplyRateControl);
    item.iQuality = ApplyStreamValue(v.cmbCameraDetail[2], ApplyQuality);
    item.iBitrate = ApplyStreamValue(v.cmbCameraDetail[3], ApplyBitrate);
    item.iGOP = w.zelm->iCH_GOP[ch];
    item.sLensMode = vorn.sCH_Vorn_LensMode[ch];
    item.sLeftDisplayMode = vorn.sCH_Vorn_LeftDisplayMode[ch];
    item.sRightDisplayMode = vorn.sCH_Vorn_RightDisplayMode[ch];
    return true;
}

bool CameraApplier::Unchanged(const Window& w, const ChannelConfigItem& item) {
    const ZelmInfo& z = *w.zelm;
    const auto ch = static_cast<std::size_t>(item.iCH - 1);
    const auto same = [](int16_t value, int16_t stored) { return value < 0 || value == stored; };
    return item.sName == z.sSub_CH_Name[ch] && item.sIP == z.sSub_CH_IP[ch] &&
           item.lHTTPPort == z.iSub_CH_HttpPort[ch] && item.sUserName == z.sSub_CH_UserName[ch] &&
           item.sPassword == z.sSub_CH_Password[ch] && item.iVideoNumber == z.iSub_CH_VideoID[ch] &&
           w.view->cmbFormat.Text() == z.sSub_CH_VideoFormat[ch] &&
           w.view->cmbResolution.Text() == z.sSub_CH_Resolution[ch] && same(item.iFPS, z.iCH_FPS[ch]) &&
           same(item.iQuality, z.iCH_Quality[ch]) && same(item.iRateControl, z.iCH_RateCtrl[ch]) &&
           same(item.iBitrate, z.iCH_BitRate[ch]);
}

std::vector<std::pair<int32_t, std::string>> CameraApplier::ChannelSetItems(const ChannelConfigItem& item,
                                                                            bool videoIdOpen) {
    std::vector<std::pair<int32_t, std::string>> items = {
        {0, item.sIP},
        {1, std::to_string(item.lHTTPPort)},
        {2, item.sUserName},
        {3, item.sPassword},
        {4, item.sFMT},
        {5, item.sSize},
        {6, Module_PublicFunction::Escape(item.sName)},
        {7, std::to_string(item.iBrandCode)},
    };
    const std::pair<int32_t, int16_t> streams[] = {
        {20, item.iFPS}, {21, item.iQuality}, {22, item.iRateControl}, {23, item.iBitrate}};
    for (const auto& [number, value] : streams)
        if (value >= 0) items.emplace_back(number, std::to_string(value));
    items.emplace_back(11, "0");
    if (videoIdOpen) items.emplace_back(17, std::to_string(item.iVideoNumber));
    return items;
}

bool CameraApplier::ReadBack(const std::vector<std::string>& items, ZelmInfo& z, std::size_t ch,
                             std::string& why) {
    const auto at = [&](std::size_t i) { return i < items.size() ? items[i] : std::string(); };
    // The port, format and brand go out with every set: a read-back where
    // one of them does not read is not the camera as set.
    const std::optional<int32_t> port = XmlReply::Int32Of(at(1));
    if (!port || *port < 0 || *port > 65535) {
        why = "item 1 \"" + at(1) + "\" is no port";
        return false;
    }
    std::string code = at(4);
    const std::string format =
        Module_PublicFunction::GetFMTNameFromCode(code, Module_PublicFunction::kCodeToText);
    if (format.empty()) {
        why = "item 4 \"" + at(4) + "\" is no format code";
        return false;
    }
    const std::optional<int16_t> brand = XmlReply::Int16Of(at(7));
    if (!brand) {
        why = "item 7 \"" + at(7) + "\" is no brand code";
        return false;
    }
    why.clear();
    z.sSub_CH_Name[ch] = Module_PublicFunction::Unescape(at(6));
    z.sSub_CH_IP[ch] = at(0);
    z.iSub_CH_HttpPort[ch] = *port;
    z.sSub_CH_UserName[ch] = at(2);
    z.sSub_CH_Password[ch] = at(3);
    z.sSub_CH_VideoFormat[ch] = format;
    z.sSub_CH_Resolution[ch] = at(5);
    z.iSub_CH_Brand[ch] = *brand;
    // What the set leaves out when it is not given (the video id, the stream
    // values of hidden lists: a recorder holding such a channel may answer
    // nothing for them) and what the recorder alone reports (audio, PTZ): an
    // item that does not read as a value of its field keeps that field.
    const auto kept = [&](std::size_t i) {
        why += (why.empty() ? "" : ", ") + ("item " + std::to_string(i) + " \"" + at(i) + "\"");
    };
    const std::string ptz = at(15).substr(0, 1);
    if (!ptz.empty() && ptz[0] >= '0' && ptz[0] <= '9')
        z.bSub_CH_PTZ[ch] = ptz == "0" ? 0 : -1;
    else
        kept(15);
    const struct {
        std::size_t item;
        int16_t lowest, highest;
        PerChannel<int16_t>& field;
    } numbers[] = {
        {8, INT16_MIN, INT16_MAX, z.iSub_CH_Audio},
        {17, INT16_MIN, INT16_MAX, z.iSub_CH_VideoID},
        {21, -1, 100, z.iCH_Quality},
        {23, -1, 8, z.iCH_BitRate},
        {20, -1, 5, z.iCH_FPS},
        {22, -1, 1, z.iCH_RateCtrl},
    };
    for (const auto& n : numbers) {
        const std::optional<int16_t> value = XmlReply::Int16Of(at(n.item));
        if (value && *value >= n.lowest && *value <= n.highest)
            n.field[ch] = *value;
        else
            kept(n.item);
    }
    return true;
}

void CameraApplier::ClearChannel(ZelmInfo& z, std::size_t ch) {
    z.iPower[ch] = 1;
    z.iSub_CH_HttpPort[ch] = 80;
    for (auto* text : {&z.sSub_CH_Name,
                       &z.sSub_CH_IP,
                       &z.sSub_CH_UserName,
                       &z.sSub_CH_Password,
                       &z.sSub_CH_VideoFormat,
                       &z.sSub_CH_Resolution,
                       &z.sCH_FMTList,
                       &z.sCH_ResolutionList,
                       &z.sCH_Quality_Range,
                       &z.sCH_BitRate_Range,
                       &z.sCH_FPS_Range,
                       &z.sCH_RateCtrl_Range,
                       &z.sCH_Relativeformat,
                       &z.sCH_Onvif_Quality,
                       &z.sCH_Onvif_JPEG_FPS,
                       &z.sCH_Onvif_MPEG_FPS,
                       &z.sCH_Onvif_H264_FPS,
                       &z.sCH_Onvif_JPEG_Resolution,
                       &z.sCH_Onvif_MPEG_Resolution,
                       &z.sCH_Onvif_H264_Resolution})
        (*text)[ch].clear();
    z.iSub_CH_Brand[ch] = 0;
    z.bSub_CH_PTZ[ch] = 0;
    z.iSub_CH_Audio[ch] = 0;
    z.iSub_CH_VideoID[ch] = 0;
    z.iCH_Quality[ch] = z.iCH_BitRate[ch] = z.iCH_FPS[ch] = z.iCH_RateCtrl[ch] = -1;
}

void CameraApplier::Apply(const Window& window, std::function<void(Outcome)> done) {
    if (m_run || !window.view || !window.zelm || !window.vorn || !window.camSetting) return;
    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.serial = ++m_serial;
    run.window = window;
    run.done = std::move(done);
    const ZelmInfo& z = *window.zelm;
    run.to = {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
    run.ch = static_cast<std::size_t>(CameraSetting::ShownChannel(*window.view));
    run.n = static_cast<int16_t>(run.ch + 1);
    // A port that is no port would reach the recorder as 0.
    if (!FillItem(window, run.item)) return End(Outcome::Kept, GetLangText(605));
    if (Unchanged(window, run.item)) {
        const std::optional<int16_t> level = XmlReply::Int16Of(window.view->CmbPower.Text());
        if (level) window.zelm->iPower[run.ch] = *level;
        return End(Outcome::PowerOnly);
    }
    if (!m_seams.confirm || !m_seams.requests) return End(Outcome::Declined, GetLangText(617));
    const uint32_t serial = run.serial;
    m_seams.confirm([this, alive = m_alive, serial](bool yes) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        if (!yes) return End(Outcome::Declined, GetLangText(617));
        Confirmed();
    });
}

void CameraApplier::Confirmed() {
    Run& run = *m_run;
    const CameraSetting::CameraSettingView& v = *run.window.view;
    if (run.window.zelm->sZelm_DeviceType == "Zelm740") {
        run.item.sFMT = v.cmbFormat.Text();
        return Send(
            DeviceRequest::Xml(Module_XML::Get_Channel_ADD_XML(run.item), DeviceRequest::Access::Write),
            &CameraApplier::OnAdd);
    }
    std::string name = v.cmbFormat.Text();
    run.item.sFMT = Module_PublicFunction::GetFMTNameFromCode(name, Module_PublicFunction::kTextToCode);
    if (run.item.sFMT.empty()) return End(Outcome::Kept, GetLangText(615));
    Send(DeviceRequest::GroupSet(kChannelGroup, run.n, ChannelSetItems(run.item, v.Cmb_VideoID.enabled),
                                 kGroupTimeoutSec),
         &CameraApplier::OnSet);
}

void CameraApplier::Send(const DeviceRequest& request, void (CameraApplier::*next)(const DeviceReply&)) {
    const uint32_t serial = m_run->serial;
    m_seams.requests->Send(m_run->to, request, [this, alive = m_alive, serial, next](const DeviceReply& r) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        (this->*next)(r);
    });
}

void CameraApplier::OnAdd(const DeviceReply& r) {
    Run& run = *m_run;
    const std::string reply = r.Ok() ? r.text : std::string();
    const int16_t code = reply.empty() ? int16_t{-1} : Module_XML::CheckSendRequestRet(reply);
    if (code < 0) {
        Log(GetLangText(608) + "ERR : " + reply);
        return End(Outcome::Failed, ApplyDeviceError(code));
    }
    if (run.remove) {
        ClearChannel(*run.window.zelm, run.ch);
        if (run.window.storedType != "Zelm740") return End(Outcome::Done);
        return Send(DeviceRequest::Xml(Module_XML::Reload_Config_XML(7), DeviceRequest::Access::Write),
                    &CameraApplier::OnDisplayMode);
    }
    if (run.window.storedType == "Zelm740") {
        // Its answer changes nothing here: the channel detail follows all the same.
        const uint32_t serial = run.serial;
        m_seams.requests->Send(
            run.to, DeviceRequest::Xml(Module_XML::Reload_Config_XML(7), DeviceRequest::Access::Write),
            [this, alive = m_alive, serial](const DeviceReply&) {
                if (!*alive || !m_run || m_run->serial != serial) return;
                Send(DeviceRequest::Xml(Module_XML::Get_Init_ChannelDetail_XML(-1, m_run->n),
                                        DeviceRequest::Access::Read),
                     &CameraApplier::OnDetail);
            });
        return;
    }
    Send(DeviceRequest::Xml(Module_XML::Get_Init_ChannelDetail_XML(-1, run.n), DeviceRequest::Access::Read),
         &CameraApplier::OnDetail);
}

void CameraApplier::OnDetail(const DeviceReply& r) {
    Run& run = *m_run;
    const std::string reply = r.Ok() ? r.text : std::string();
    ZelmInfo zelm = *run.window.zelm;
    VornInfo vorn = *run.window.vorn;
    if (!ApplySucceeded(reply) || Module_XML::Load_ChannelDetailInfo_XML(reply, zelm, vorn) != 1) {
        Log("channel " + std::to_string(run.n) + " applied, but its detail was not read back");
        return End(Outcome::Kept, GetLangText(7));
    }
    *run.window.zelm = std::move(zelm);
    *run.window.vorn = std::move(vorn);
    Stored();
}

void CameraApplier::OnSet(const DeviceReply& r) {
    Run& run = *m_run;
    if (!r.Ok()) {
        const int32_t code = RecorderDeviceErrors::CodeOf(r);
        Log(GetLangText(608) + "ERR : " + std::to_string(code));
        return End(Outcome::Failed, ApplyDeviceError(code));
    }
    if (run.remove) {
        ClearChannel(*run.window.zelm, run.ch);
        return End(Outcome::Done);
    }
    const std::vector<CameraSetting::CamSettingItem>& streams = *run.window.camSetting;
    if (!streams.empty() &&
        streams[ApplyStream(*run.window.view, streams.size())].lBrand == kDisplayModeBrand)
        return Send(DeviceRequest::GroupSet(kDisplayModeGroup, run.n,
                                            {{1, "both"}, {3, "simple"}, {5, "simple"}}, kGroupTimeoutSec),
                    &CameraApplier::OnDisplayMode);
    OnDisplayMode({});
}

void CameraApplier::OnDisplayMode(const DeviceReply&) {
    Run& run = *m_run;
    // A removal's reload: its answer changes nothing.
    if (run.remove) return End(Outcome::Done);
    // The recorder takes a moment before the channel reads back as set.
    const rt::Clock& clock = m_seams.clock ? *m_seams.clock : rt::GetClock();
    run.pauseEnd = clock.Monotonic() + kReadBackPause;
    run.pausing = true;
}

void CameraApplier::Tick() {
    if (!m_run || !m_run->pausing) return;
    const rt::Clock& clock = m_seams.clock ? *m_seams.clock : rt::GetClock();
    if (clock.Monotonic() < m_run->pauseEnd) return;
    m_run->pausing = false;
    Send(DeviceRequest::Group(kChannelGroup, m_run->n, kChannelItems, kGroupTimeoutSec),
         &CameraApplier::OnReadBack);
}

void CameraApplier::OnReadBack(const DeviceReply& r) {
    Run& run = *m_run;
    ZelmInfo zelm = *run.window.zelm;
    std::string why = "no answer";
    if (!r.Ok() || !ReadBack(r.items, zelm, run.ch, why)) {
        Log("channel " + std::to_string(run.n) + " set, but its read-back is kept out: " + why);
        return End(Outcome::Kept, GetLangText(7));
    }
    if (!why.empty())
        Log("channel " + std::to_string(run.n) + " read back; fields kept for what did not read: " + why);
    const std::vector<CameraSetting::CamSettingItem>& streams = *run.window.camSetting;
    if (!streams.empty()) {
        const CameraSetting::CamSettingItem& s = streams[ApplyStream(*run.window.view, streams.size())];
        const std::size_t c = run.ch;
        zelm.sCH_FMTList[c] = s.sVideoFormatList;
        zelm.sCH_ResolutionList[c] = s.sResolutionList;
        zelm.sCH_Quality_Range[c] = s.sQualityRange;
        zelm.sCH_BitRate_Range[c] = s.sBitrateRange;
        zelm.sCH_FPS_Range[c] = s.sFPSRange;
        zelm.sCH_RateCtrl_Range[c] = s.sRateCtrlRange;
        zelm.sCH_Relativeformat[c] = s.sRelativeFormat;
        zelm.sCH_PTZ_Speed_Range[c] = s.sSpeedRange;
        zelm.sCH_PTZ_PanTilt_Range[c] = s.sMoveRange;
        zelm.iCH_PTZ_MoveContCap[c] = s.iMoveContCap;
        zelm.iCH_PTZ_ZoomContCap[c] = s.iZoomContCap;
        zelm.iCH_PTZ_FocusContCap[c] = s.iFocusContCap;
        zelm.iCH_PTZ_IrisContCap[c] = s.iIrisContCap;
        zelm.sCH_Onvif_Quality[c] = s.sOnvifQualityRange;
        zelm.sCH_Onvif_JPEG_FPS[c] = s.sOnvifFPSRange[0];
        zelm.sCH_Onvif_MPEG_FPS[c] = s.sOnvifFPSRange[1];
        zelm.sCH_Onvif_H264_FPS[c] = s.sOnvifFPSRange[2];
        zelm.sCH_Onvif_JPEG_Resolution[c] = s.sOnvifResolution[0];
        zelm.sCH_Onvif_MPEG_Resolution[c] = s.sOnvifResolution[1];
        zelm.sCH_Onvif_H264_Resolution[c] = s.sOnvifResolution[2];
    }
    *run.window.zelm = std::move(zelm);
    Stored();
}

void CameraApplier::Stored() {
    Run& run = *m_run;
    ZelmInfo& z = *run.window.zelm;
    if (const std::optional<int16_t> level = XmlReply::Int16Of(run.window.view->CmbPower.Text()))
        z.iPower[run.ch] = *level;
    z.iSub_Channel[run.ch] = run.n;
    z.iSub_ChannelID[run.ch] = run.n;
    End(Outcome::Done);
}

void CameraApplier::Remove(const Window& window, std::function<void(Outcome)> done) {
    if (m_run || !window.view || !window.zelm || !window.vorn) return;
    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.serial = ++m_serial;
    run.window = window;
    run.remove = true;
    run.done = std::move(done);
    const ZelmInfo& z = *window.zelm;
    run.to = {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
    run.ch = static_cast<std::size_t>(CameraSetting::ShownChannel(*window.view));
    run.n = static_cast<int16_t>(run.ch + 1);
    if (!m_seams.confirm || !m_seams.requests) return End(Outcome::Declined);
    const uint32_t serial = run.serial;
    m_seams.confirm([this, alive = m_alive, serial](bool yes) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        if (!yes) return End(Outcome::Declined);
        Run& r = *m_run;
        if (r.window.zelm->sZelm_DeviceType == "Zelm740")
            return Send(
                DeviceRequest::Xml(Module_XML::Get_Channel_Remove_XML(r.n), DeviceRequest::Access::Write),
                &CameraApplier::OnAdd);
        Send(DeviceRequest::GroupSet(kChannelGroup, r.n, {{0, ""}, {11, "1"}}, ModuleCGI::kDefaultTimeoutSec),
             &CameraApplier::OnSet);
    });
}

void CameraApplier::End(Outcome outcome, const std::string& notice) {
    std::unique_ptr<Run> run = std::move(m_run);
    if (!run) return;
    if (!notice.empty() && m_seams.notify) m_seams.notify(notice);
    if (run->done) run->done(outcome);
}

void CameraApplier::Log(const std::string& message) const {
    Module_Log::LogError(kApplyLogSource, message);
}
