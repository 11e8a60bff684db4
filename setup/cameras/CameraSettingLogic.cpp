/*
 * Runs the camera settings window without drawing it: handlers change view_ and the working
 * copies, and the functions in seams_ link them to the window and the devices. Form_Load prepares
 * the window, ModifyZelm or a recorder detection loads a slot, a grid click chooses a channel, and
 * camera detection, Apply, Remove and Save follow from there. Edits are made on g_ZelmInfoTmp and
 * g_VornInfoTmp. Device answers come through callbacks that test alive_ first, and bComboFilling_,
 * videoIdQuery_ and camDetecting_ keep the handlers from running into one another.
 */
#include "setup/cameras/CameraSettingLogic.h"

#include <exception>

#include "common/command/SessionTable.h"
#include "common/command/XmlReply.h"
#include "common/config/DeviceCredentialsSetting.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "platform/db/Value.h"
#include "setup/cameras/CameraChannelGrid.h"
#include "setup/cameras/CameraDetector.h"
#include "setup/cameras/CameraRemoteConfig.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"
#include "setup/cameras/SlotSaver.h"

namespace {

constexpr int kPowerLevels = 15;
// Has to stay equal to CameraDetect::kOnvifBrand: that one decides whether ONVIF keys are read
// from a reply, this one whether the ONVIF fields are loaded and shown.
constexpr int16_t kOnvifBrand = 55;

// The stream as the stored channel describes it (the plain family's one
// item).
CameraSetting::CamSettingItem StoredStream(const ZelmInfo& z, std::size_t c) {
    // Numbers are stored as text because a detection fills the same fields with text, so
    // DisplayCameraSetting can treat a stored and a detected stream alike. The ONVIF arrays run
    // JPEG, MPEG, H.264, the order DetectOnvif uses as well.
    CameraSetting::CamSettingItem item;
    item.sIP = z.sSub_CH_IP[c];
    item.lBrand = z.iSub_CH_Brand[c];
    item.sVideoFormatList = z.sCH_FMTList[c];
    item.sVideoFormat = z.sSub_CH_VideoFormat[c];
    item.sResolutionList = z.sCH_ResolutionList[c];
    item.sResolution = z.sSub_CH_Resolution[c];
    item.sQualityRange = z.sCH_Quality_Range[c];
    item.sQuality = std::to_string(z.iCH_Quality[c]);
    item.sFPSRange = z.sCH_FPS_Range[c];
    item.sFPS = std::to_string(z.iCH_FPS[c]);
    item.sBitrateRange = z.sCH_BitRate_Range[c];
    item.sBitrate = std::to_string(z.iCH_BitRate[c]);
    item.sRateCtrlRange = z.sCH_RateCtrl_Range[c];
    item.sRateCtrl = std::to_string(z.iCH_RateCtrl[c]);
    item.sRelativeFormat = z.sCH_Relativeformat[c];
    item.sSpeedRange = z.sCH_PTZ_Speed_Range[c];
    item.sMoveRange = z.sCH_PTZ_PanTilt_Range[c];
    item.iMoveContCap = z.iCH_PTZ_MoveContCap[c];
    item.iZoomContCap = z.iCH_PTZ_ZoomContCap[c];
    item.iFocusContCap = z.iCH_PTZ_FocusContCap[c];
    item.iIrisContCap = z.iCH_PTZ_IrisContCap[c];
    if (item.lBrand == kOnvifBrand) {
        item.sOnvifQualityRange = z.sCH_Onvif_Quality[c];
        item.sOnvifFPSRange = {z.sCH_Onvif_JPEG_FPS[c], z.sCH_Onvif_MPEG_FPS[c], z.sCH_Onvif_H264_FPS[c]};
        item.sOnvifResolution = {z.sCH_Onvif_JPEG_Resolution[c], z.sCH_Onvif_MPEG_Resolution[c],
                                 z.sCH_Onvif_H264_Resolution[c]};
    }
    return item;
}

}  // namespace

namespace CameraSetting {

// Chooses which camera controls are open for a recorder type. Only "Zelm740" depends on alive;
// "Zelm" ignores it, and "CaddowVorn" gets the held set either way. For another type the result is
// nullopt, and DisplayNetworkSetting then leaves the controls as they are.
std::optional<CameraEnables> EnableRules(const std::string& deviceType, bool configured, bool alive) {
    const CameraEnables all{true, true, configured, configured, true, true};
    // Without an answer from the recorder only what needs no camera
    // request stays: the level, and Apply of a configured camera.
    const CameraEnables held{configured, false, configured, false, false, false};
    if (deviceType == "Zelm") return all;
    if (deviceType == "Zelm740") return alive ? all : held;
    if (deviceType == "CaddowVorn") return held;
    return std::nullopt;
}

std::string RecorderFrameCaption() {
    return "Zelm " + Module_PublicFunction::GetLangText(570);
}
std::string RecorderNameCaption() {
    return "Zelm " + Module_PublicFunction::GetLangText(362);
}
std::string RecorderSlotCaption() {
    return "Zelm " + Module_PublicFunction::GetLangText(178);
}
std::string WindowCaption() {
    return Module_PublicFunction::GetLangText(302);
}

}  // namespace CameraSetting

using namespace CameraSetting;

// Both helpers are built from seams_, so seams_ must be declared before detector_ and applier_ in
// the class: members are initialised in the order of their declaration. The helpers report to the
// operator through Notice and never see view_ at this point; the applier gets it with each call.
CameraSettingLogic::CameraSettingLogic(Seams seams)
    : seams_(std::move(seams)),
      detector_({seams_.requests,
                 [this](const std::string& text, const std::string& caption) { Notice(text, caption); },
                 seams_.resolve, seams_.selectChannels, seams_.defaultAccount},
                RecorderDetector::Records::Window()),
      applier_({seams_.requests, [this](const std::string& text) { Notice(text, "Notice"); },
                [this](std::function<void(bool)> then) {
                    // With no way to ask, the question counts as answered No, and the applier
                    // still gets its answer.
                    if (!seams_.ask) return then(false);
                    seams_.ask(
                        Module_PublicFunction::GetLangText(611), g_MsgBoxQuestionStyle,
                        [alive = alive_, then = std::move(then)](Module_PublicFunction::MsgBoxResult answer) {
                            if (*alive) then(answer == Module_PublicFunction::MsgBoxResult::Yes);
                        },
                        "Notice");
                },
                seams_.clock}) {}

// Callbacks still waiting for an answer hold their own copy of alive_. Once the flag is false they
// return before using this object.
CameraSettingLogic::~CameraSettingLogic() {
    *alive_ = false;
}

StreamEngine& CameraSettingLogic::Engine() {
    return seams_.streams ? *seams_.streams : choices_;
}

void CameraSettingLogic::ShowVornStreams(int16_t channel) {
    StreamContext streams = Streams();
    // Filling a list can raise its click handler. The flag makes those handlers return at once, so
    // a refill does not start another refill or a query to the recorder.
    bComboFilling_ = true;
    Engine().ShowDetectCamInfoToField(streams, channel);
    bComboFilling_ = false;
}

void CameraSettingLogic::Log(const char* procedure, const std::string& message) const {
    Module_Log::LogError(std::string("Form_CameraSetting - ") + procedure, message);
}

StreamContext CameraSettingLogic::Streams() {
    return {view_, camSetting_, vDetailRow_, bCamDetected_, g_ZelmInfoTmp, g_VornInfoTmp};
}

void CameraSettingLogic::Form_Load(bool bModify) {
    view_.CmbPower.Clear();
    for (int level = 1; level <= kPowerLevels; ++level) view_.CmbPower.items.push_back(std::to_string(level));
    HideDetailRows(view_, {0, 1, 2, 3});

    view_.Cmd_ZelmID.Clear();
    view_.Cmd_ZelmID.enabled = false;
    if (!bModify) {
        // A new recorder may only take a slot without an address. With slots 1 and 3 in use the
        // list starts "2", "4", and its first entry is preselected. With no free slot the list
        // stays empty.
        for (int slot = 0; slot < Module_DB_Access::kMaxZelm; ++slot)
            if (g_ZelmInfoEdit[static_cast<std::size_t>(slot)].sZelm_IP.empty())
                view_.Cmd_ZelmID.items.push_back(std::to_string(slot + 1));
        if (!view_.Cmd_ZelmID.items.empty()) view_.Cmd_ZelmID.selected = 0;
    }
    // If the default account cannot be read, the failure is logged and the window still opens,
    // with the two account boxes as they were.
    try {
        const DeviceCredentialsSetting::Credentials account = DeviceCredentialsSetting::DefaultCredentials();
        view_.TextZelm[3].text = account.userName;
        view_.TextZelm[4].text = account.password;
    } catch (const std::exception& e) {
        Log("Form_Load", e.what());
    }

    view_.Frame1_1Enabled = false;
    view_.Cmd_SaveEnabled = {false, false};
    // The camera frame stays locked until a channel is clicked.
    ClearCameraFields();
    // ClearCameraFields empties the camera boxes but leaves their enabled state and Frame3 alone,
    // so both are locked here.
    view_.Frame3Enabled = false;
    for (TextBox& box : view_.txtCam) box.enabled = false;
}

// Loads a recorder slot for editing. iIndex counts from 1 and the arrays from 0, so slot 1 is
// element 0; a number outside the range is refused before an array is touched. The records are
// copied into the working pair, and the handlers that follow change that pair instead of the
// lists.
bool CameraSettingLogic::ModifyZelm(int16_t iIndex) {
    if (iIndex < 1 || iIndex > Module_DB_Access::kMaxZelm) {
        Log("ModifyZelm", "no recorder slot " + std::to_string(iIndex));
        return false;
    }
    const auto slot = static_cast<std::size_t>(iIndex - 1);
    g_ZelmInfoTmp = g_ZelmInfoEdit[slot];
    g_VornInfoTmp = g_VornInfoEdit[slot];
    // The columns have to exist before FillChannelDetail writes cells into them further down.
    Grid_Zelm_SubCh_Draw();
    iZelmID_ = iIndex;
    const ZelmInfo& z = g_ZelmInfoTmp;
    view_.TextZelm[0].text = z.sZelm_Name;
    view_.TextZelm[1].text = z.sZelm_IP;
    view_.TextZelm[2].text = std::to_string(z.iZelm_HttpPort);
    view_.TextZelm[3].text = z.sZelm_UserName;
    view_.TextZelm[4].text = z.sZelm_Password;
    view_.Cmd_ZelmID.Single(std::to_string(iIndex));
    FillChannelDetail();
    // The slot counts as not answering until the check reports. Cleared before the check starts,
    // so that a quick answer is not overwritten. Until then a "Zelm740" channel gets the held set
    // of EnableRules.
    g_ZelmAlive[slot] = 0;
    if (seams_.aliveCheck)
        seams_.aliveCheck(static_cast<int16_t>(slot), z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName,
                          z.sZelm_Password);
    view_.Frame1_1Enabled = true;
    view_.Cmd_SaveEnabled = {true, true};
    bCamDetected_ = false;
    return true;
}

// Replaces the grid by one without rows. The new spec knows nothing of the control's size, so
// width and height are carried over from the old one. Selected row 0 means none, and gridRevision
// goes up here and in FillChannelDetail, the two places that rebuild the grid.
void CameraSettingLogic::Grid_Zelm_SubCh_Draw() {
    GridSpec grid = ChannelGridSpec(seams_.gridWindow);
    grid.widthTwips = view_.grid.widthTwips;
    grid.heightTwips = view_.grid.heightTwips;
    view_.grid = std::move(grid);
    view_.selectedRow = 0;
    ++view_.gridRevision;
}

void CameraSettingLogic::FillChannelDetail() {
    CameraSetting::FillChannelDetail(view_.grid, g_ZelmInfoTmp, seams_.gridWindow);
    view_.selectedRow = 0;
    ++view_.gridRevision;
}

void CameraSettingLogic::Grid_Zelm_SubCh_MouseDown(int row) {
    // Rows count from 1. The second limit is needed besides the channel count: a recorder
    // reporting 128 channels has 64 rows, and after a redraw there are none at all.
    if (row < 1 || row > g_ZelmInfoTmp.iZelm_Maxchannel || row > static_cast<int>(view_.grid.rows.size()))
        return;
    view_.selectedRow = row;
    // A detection belongs to the channel it was made for, so choosing a row drops it.
    bCamDetected_ = false;
    DisplayNetworkSetting();
    const std::string& type = g_ZelmInfoTmp.sZelm_DeviceType;
    if (type != "CaddowVorn" && type != "Zelm740") {
        DisplayCameraSetting(0);
        return;
    }
    const int ch = ShownChannel(view_);
    if (!g_ZelmInfoTmp.sSub_CH_IP[static_cast<std::size_t>(ch)].empty()) {
        ShowVornStreams(static_cast<int16_t>(ch));
    } else {
        HideDetailRows(view_, {0, 1, 2, 3});
    }
}

// Fills the camera frame from the selected channel, then sets what is enabled. The lists are
// emptied first, because the stream display that follows may leave some of them unfilled and the
// previous channel's choices would remain.
void CameraSettingLogic::DisplayNetworkSetting() {
    const int row = view_.selectedRow;
    if (row < 1 || row > static_cast<int>(view_.grid.rows.size())) return;
    const GridSpec::Row& cells = view_.grid.rows[static_cast<std::size_t>(row - 1)];
    view_.lbCamNo = cells.cells.empty() ? std::string() : cells.cells[0].text;
    const auto c = static_cast<std::size_t>(ShownChannel(view_));
    for (Combo* list : {&view_.Cmb_VideoID, &view_.cmbFormat, &view_.cmbResolution}) list->Clear();
    for (Combo& list : view_.cmbCameraDetail) list.Clear();

    const ZelmInfo& z = g_ZelmInfoTmp;
    const bool configured = !z.sSub_CH_IP[c].empty();
    if (configured) {
        view_.txtCam[0].text = z.sSub_CH_Name[c];
        view_.txtCam[1].text = z.sSub_CH_IP[c];
        view_.txtCam[2].text = std::to_string(z.iSub_CH_HttpPort[c]);
        view_.txtCam[3].text = z.sSub_CH_UserName[c];
        view_.txtCam[4].text = z.sSub_CH_Password[c];
        view_.CamBrandID = std::to_string(z.iSub_CH_Brand[c]);
        if (!view_.CmbPower.Select(std::to_string(z.iPower[c]))) {
            // Shown with no level rather than with the last channel's.
            view_.CmbPower.selected = -1;
            Log("DisplayNetworkSetting", "channel " + view_.lbCamNo + " has no power level 1 to 15");
        }
    } else {
        for (TextBox& box : view_.txtCam) box.text.clear();
        view_.CamBrandID.clear();
        // An unused channel starts at the first level, "1", or at no choice while the list is
        // empty.
        view_.CmbPower.selected = view_.CmbPower.items.empty() ? -1 : 0;
    }

    // The slot number is tested first, since without a slot iZelmID_ - 1 would not be a valid
    // index.
    const bool alive = iZelmID_ >= 1 && g_ZelmAlive[static_cast<std::size_t>(iZelmID_ - 1)] != 0;
    if (const std::optional<CameraEnables> on = EnableRules(z.sZelm_DeviceType, configured, alive)) {
        view_.CmbPower.enabled = on->power;
        view_.cmdDetectCamEnabled = on->detect;
        view_.Cmd_SearchCamEnabled = on->detect;
        view_.cmbeditCamEnabled = {on->apply, on->remove};
        view_.cmbFormat.enabled = on->streams;
        view_.cmbResolution.enabled = on->streams;
        for (Combo& list : view_.cmbCameraDetail) list.enabled = on->streams;
        for (TextBox& box : view_.txtCam) box.enabled = on->texts;
    }
    view_.frmCameraEnabled = true;
    view_.Frame3Enabled = true;
    // Only a camera detection offers another video id.
    view_.Cmb_VideoID.enabled = false;

    // The stored channel becomes the single stream that DisplayCameraSetting shows next. This also
    // drops the items a detection left for the channel chosen before.
    if (z.sZelm_DeviceType == "Zelm") camSetting_ = {StoredStream(z, c)};
}

// Shows the chosen stream of the plain family. iLevel says how far up the chain the change began:
// 0 runs assignments 0 and 1, 1 (from cmbFormat_Click) runs only 1, and 2 (from
// cmbResolution_Click) runs neither, so a list the operator has just used is not refilled under
// the choice. The later assignments are made again at each level, because they depend on what was
// chosen above them.
void CameraSettingLogic::DisplayCameraSetting(int16_t iLevel) {
    StreamEngine& engine = Engine();
    StreamContext streams = Streams();
    vDetailRow_ = 0;
    // Every way out below has to clear this flag again; a return that forgot it would leave all
    // combo handlers ignoring the operator.
    bComboFilling_ = true;
    const int v = StreamIndex(streams);
    HideDetailRows(view_, {0, 1, 2, 3});
    // No such stream, or one without an address: the lists are emptied rather than left showing
    // another stream.
    if (v >= static_cast<int>(camSetting_.size()) || camSetting_[static_cast<std::size_t>(v)].sIP.empty()) {
        for (Combo* list : {&view_.Cmb_VideoID, &view_.cmbFormat, &view_.cmbResolution}) list->Clear();
        for (Combo& list : view_.cmbCameraDetail) list.Clear();
        bComboFilling_ = false;
        return;
    }
    const bool onvif = camSetting_[static_cast<std::size_t>(v)].lBrand == kOnvifBrand;
    if (iLevel < 1) engine.CameraDetailVauleAssign(streams, 0, false);
    if (iLevel < 2) engine.CameraDetailVauleAssign(streams, 1, onvif);
    // An ONVIF stream takes assignments 2 and 4 whatever its format is, and skips the rate control
    // choice below.
    if (onvif) {
        engine.CameraDetailVauleAssign(streams, 2, true);
        engine.CameraDetailVauleAssign(streams, 4, true);
        bComboFilling_ = false;
        return;
    }
    if (!engine.CheckRelativeformat(streams, 0)) engine.CameraDetailVauleAssign(streams, 2, false);
    const std::string format = view_.cmbFormat.Text();
    if (format == "MJPEG") {
        engine.CameraDetailVauleAssign(streams, 4, false);
    } else if (format == "MPEG4" || format == "H.264") {
        engine.CameraDetailVauleAssign(streams, 3, false);
        engine.CameraDetailVauleAssign(streams, 4, false);
        if (!engine.CheckRelativeformat(streams, 1)) engine.CameraDetailVauleAssign(streams, 5, false);
        std::string rateControl = view_.cmbCameraDetail[1].Text();
        const std::string code =
            Module_PublicFunction::GetsRateControl(rateControl, Module_PublicFunction::kTextToCode);
        // The rate control decides which of quality and bit rate row 2 shows.
        if (code == "0" || code == "1") {
            vDetailRow_ = 2;
            HideDetailRows(view_, {2, 3});
            // Details 2 and 3 share row 2, so both are hidden before one is placed. Code "0"
            // places detail 2 and "1" detail 3; with another code this block is skipped.
            PlaceDetailRow(streams, code == "0" ? 2 : 3);
        }
    }
    bComboFilling_ = false;
}

// Empties and locks the camera frame after the data behind it has changed. In this class only
// DisplayNetworkSetting opens frmCameraEnabled again, so the operator has to click a channel
// before going on. The selected row and camSetting_ are not touched.
void CameraSettingLogic::ClearCameraFields() {
    for (TextBox& box : view_.txtCam) box.text.clear();
    view_.CamBrandID.clear();
    view_.lbCamNo.clear();
    view_.CmbPower.enabled = false;
    view_.cmdDetectCamEnabled = false;
    view_.Cmd_SearchCamEnabled = false;
    view_.frmCameraEnabled = false;
    view_.cmbeditCamEnabled = {false, false};
    for (Combo* list : {&view_.Cmb_VideoID, &view_.cmbFormat, &view_.cmbResolution}) {
        list->Clear();
        list->enabled = false;
    }
    for (Combo& list : view_.cmbCameraDetail) {
        list.Clear();
        list.enabled = false;
    }
    HideDetailRows(view_, {0, 1, 2, 3});
}

void CameraSettingLogic::Cmb_VideoID_Click() {
    if (bComboFilling_ || videoIdQuery_) return;
    const ZelmInfo& z = g_ZelmInfoTmp;
    if (z.sZelm_DeviceType != "Zelm740") {
        DisplayCameraSetting(0);
        return;
    }
    const int c = ShownChannel(view_);
    try {
        // The stored id needs no query, as its data is already in the working copy.
        if (db::TextToInt16(view_.Cmb_VideoID.Text()) == z.iSub_CH_VideoID[static_cast<std::size_t>(c)])
            return;
    } catch (const std::exception&) {
        // No number: it is asked for all the same.
    }
    // Apply is closed while the answer is awaited, and the earlier state of both buttons is kept
    // so that a failure can restore it.
    const std::array<bool, 2> before = view_.cmbeditCamEnabled;
    view_.cmbeditCamEnabled[0] = false;
    // Set before the call, because GetRemoteConfig may run the callback at once with -1. Set
    // afterwards, the flag would stay on and block the combo handlers.
    videoIdQuery_ = true;
    // No test of alive_ is needed in this callback: GetRemoteConfig makes it before it passes on a
    // device answer.
    GetRemoteConfig([this, c, before](int32_t result) {
        videoIdQuery_ = false;
        if (result >= 0) {
            bCamDetected_ = true;
            ShowVornStreams(static_cast<int16_t>(c));
            // Success opens Apply but not Remove, which stays as it was before the query.
            view_.cmbeditCamEnabled = {true, before[1]};
        } else {
            // Nothing was detected: the buttons as they were.
            view_.cmbeditCamEnabled = before;
            Log("Cmb_VideoID_Click", "the recorder did not detect video id " + view_.Cmb_VideoID.Text() +
                                         " of channel " + std::to_string(c + 1) + " (" +
                                         std::to_string(result) + ")");
        }
        if (seams_.changed) seams_.changed();
    });
}

void CameraSettingLogic::cmbFormat_Click() {
    if (bComboFilling_ || videoIdQuery_) return;
    if (g_ZelmInfoTmp.sZelm_DeviceType != "Zelm740") {
        DisplayCameraSetting(1);
        return;
    }
    const int c = ShownChannel(view_);
    const auto ch = static_cast<std::size_t>(c);
    const std::string word = view_.cmbFormat.Text();
    view_.cmbResolution.Clear();
    // This family names its formats in lower case, "h264" for example, while DisplayCameraSetting
    // compares with "H.264". With another word the resolution list is still empty when
    // ShowVornStreams runs.
    if (word == "jpeg" || word == "mjpeg" || word == "mpeg4" || word == "h264") {
        const std::string& list =
            g_VornInfoTmp.Stream[ch].sResolutionList[static_cast<std::size_t>(FormatSlot(word))];
        for (std::string_view item : ListEntries(list)) {
            if (view_.cmbResolution.items.size() >= kMostStreamChoices) break;
            view_.cmbResolution.items.emplace_back(item);
            // Choosing the stored resolution refills its frame rates at once.
            if (item == g_ZelmInfoTmp.sSub_CH_Resolution[ch]) {
                view_.cmbResolution.selected = static_cast<int>(view_.cmbResolution.items.size()) - 1;
                cmbResolution_Click();
            }
        }
    }
    ShowVornStreams(static_cast<int16_t>(c));
}

void CameraSettingLogic::cmbResolution_Click() {
    if (bComboFilling_ || videoIdQuery_) return;
    if (g_ZelmInfoTmp.sZelm_DeviceType != "Zelm740") {
        DisplayCameraSetting(2);
        return;
    }
    StreamContext streams = Streams();
    Engine().ChangeResolutionToUpdateFPSBPS(streams);
}

void CameraSettingLogic::cmbCameraDetail_Click(int16_t Index) {
    // Only detail 1, the rate control, changes which other fields are shown.
    if (bComboFilling_ || videoIdQuery_ || Index != 1) return;
    StreamContext streams = Streams();
    vDetailRow_ = 2;
    // Both fields are hidden first and one is then placed in row 2: code "0" brings detail 2, "1"
    // detail 3. For a different code both stay hidden, and an empty code, meaning the text was not
    // recognised, is also logged.
    HideDetailRows(view_, {2, 3});
    std::string rateControl = view_.cmbCameraDetail[1].Text();
    const std::string code =
        Module_PublicFunction::GetsRateControl(rateControl, Module_PublicFunction::kTextToCode);
    const bool zelm740 = g_ZelmInfoTmp.sZelm_DeviceType == "Zelm740";
    if (code == "0") {
        PlaceDetailRow(streams, 2);
        if (zelm740) Engine().UpdateQualityCombo(streams);
    } else if (code == "1") {
        PlaceDetailRow(streams, 3);
        if (zelm740) Engine().UpdateRateCtrlCombo(streams);
    } else if (code.empty()) {
        Log("cmbCameraDetail_Click", "no rate control \"" + rateControl + "\"");
    }
}

// Asks the recorder to detect the camera and hands the result to then. By the time then runs with
// 0 or more, the working copies are already filled, so callers can show them directly. If no query
// can be built or sent, then gets -1 before this call returns; if the window has gone, it is not
// called.
void CameraSettingLogic::GetRemoteConfig(std::function<void(int32_t result)> then) {
    const std::optional<RemoteConfigQuery> query = RemoteConfigQueryOf(view_, g_ZelmInfoTmp);
    if (!query || !seams_.requests) {
        then(-1);
        return;
    }
    // The channel travels with the callback, so the answer goes to the channel it was asked for
    // even if the operator has clicked another row meanwhile.
    seams_.requests->Send(
        query->recorder, query->request,
        [alive = alive_, channel = query->channel, then = std::move(then)](const DeviceReply& r) {
            if (!*alive) return;
            then(RemoteConfigResult(r, g_ZelmInfoTmp, g_VornInfoTmp, channel));
        });
}

void CameraSettingLogic::Notice(const std::string& text, const std::string& caption) {
    if (seams_.ask) seams_.ask(text, g_MsgBoxInfoStyle, {}, caption);
}

void CameraSettingLogic::Cmd_Detect_Click() {
    if (detector_.Running()) return;
    // Empties the grid at once, so the rows of the earlier recorder are not on show while the new
    // one is being asked.
    Grid_Zelm_SubCh_Draw();
    RecorderDetector::Boxes boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = view_.TextZelm[i].text;
    // Closed before Start, so that Detected, which opens it again, has the last word even if the
    // result comes back within the call.
    view_.Cmd_DetectEnabled = false;
    detector_.Start(iZelmID_, boxes, [this, alive = alive_](const RecorderDetector::Result& r) {
        if (!*alive) return;
        Detected(r);
        if (seams_.changed) seams_.changed();
    });
}

void CameraSettingLogic::Detected(const RecorderDetector::Result& r) {
    view_.Cmd_DetectEnabled = true;
    // A refused account is cleared from the boxes so that it has to be typed anew.
    if (r.outcome == RecorderDetector::Outcome::LoginRefused) {
        view_.TextZelm[3].text.clear();
        view_.TextZelm[4].text.clear();
    }
    if (r.focusBox >= 0 && seams_.focusRecorderBox) seams_.focusRecorderBox(r.focusBox);
    // The grid has been without rows since Cmd_Detect_Click, so it stays empty when the result
    // asks for no refresh.
    if (r.refresh) FillChannelDetail();
    if (r.outcome != RecorderDetector::Outcome::Detected) return;
    // The frame may still show a channel as it was before the detection, so it is emptied and a
    // channel has to be chosen again.
    ClearCameraFields();
    view_.Frame1_1Enabled = true;
    view_.Cmd_SaveEnabled = {true, true};
    const ZelmInfo& z = g_ZelmInfoTmp;
    // The account the recorder took, the default one too: Save compares it.
    view_.TextZelm[3].text = z.sZelm_UserName;
    view_.TextZelm[4].text = z.sZelm_Password;
    const auto slot = static_cast<std::size_t>(iZelmID_ - 1);
    g_ZelmAlive[slot] = 0;
    if (seams_.aliveCheck)
        seams_.aliveCheck(static_cast<int16_t>(slot), z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName,
                          z.sZelm_Password);
}

void CameraSettingLogic::Cmd_Save_Click(int16_t Index) {
    // Button 1 leaves without saving, and a running recorder detection is abandoned first. The
    // flag given to close is false here and true after a save or a removal.
    if (Index == 1) {
        detector_.Abandon();
        if (seams_.close) seams_.close(false);
        return;
    }
    // Saving waits for a running detection to end, since the detection may still change what would
    // be stored.
    if (Index != 0 || detector_.Running()) return;
    SlotSaver::Boxes boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = view_.TextZelm[i].text;
    SlotSaver saver(SlotSaver::Lists::Setup());
    const SlotSaver::Verdict v = saver.Check(boxes, view_.Cmd_ZelmID.Text(), iZelmID_);
    switch (v.outcome) {
        case SlotSaver::Outcome::Refused:
            // A refusal may come without a text; then only the box gets the focus.
            if (v.text != 0) Notice(Module_PublicFunction::GetLangText(v.text), "Notice");
            if (v.focusBox >= 0 && seams_.focusRecorderBox) seams_.focusRecorderBox(v.focusBox);
            return;
        case SlotSaver::Outcome::AskRemove: {
            // Copied out because the answer arrives later, when v no longer exists. The slot
            // counts from 0, hence the + 1 in the log text.
            const int16_t slot = v.slot;
            if (!seams_.ask) return;
            seams_.ask(
                Module_PublicFunction::GetLangText(721), g_MsgBoxQuestionStyle,
                [this, alive = alive_, slot](Module_PublicFunction::MsgBoxResult answer) {
                    if (!*alive) return;
                    // Everything but Yes keeps the slot: the operator gets text 720 and the window
                    // stays open.
                    if (answer != Module_PublicFunction::MsgBoxResult::Yes)
                        return Notice(Module_PublicFunction::GetLangText(720), "Notice");
                    if (!seams_.removeZelm) {
                        Log("Cmd_Save_Click", "no removal of recorder slot " + std::to_string(slot + 1) +
                                                  " here: the slot is kept");
                        return;
                    }
                    seams_.removeZelm(slot);
                    if (seams_.close) seams_.close(true);
                },
                "Delete");
            return;
        }
        case SlotSaver::Outcome::Store:
            // Stored first, so that afterSave and whoever reacts to close find the new lists.
            saver.Store(v.slot, boxes);
            if (seams_.afterSave) seams_.afterSave();
            if (seams_.close) seams_.close(true);
            return;
    }
}

// Starts a camera detection, which runs as a chain: the address is checked or resolved,
// CameraDetectReach asks whether the recorder answers, CameraDetectFields checks the other boxes
// and sends the query, and CameraDetectPlain reads a plain recorder's reply. Each way out goes
// through CameraDetectEnd, which clears camDetecting_; a step that returned without it would block
// further detections.
void CameraSettingLogic::cmdDetectCam_Click() {
    if (camDetecting_) return;
    const std::array<TextBox, 5>& t = view_.txtCam;
    if (t[0].text.empty()) return CameraDetectEnd(603, 0);
    if (t[1].text.empty()) return CameraDetectEnd(604, 1);
    camDetecting_ = true;
    view_.cmdDetectCamEnabled = false;
    // A host name is sent as typed once it resolves.
    if (Module_PublicFunction::CheckIP(t[1].text)) return CameraDetectReach();
    if (!seams_.resolve) return CameraDetectEnd(554, 1);
    seams_.resolve(t[1].text, [this, alive = alive_](bool resolves) {
        // An answer is dropped when the window has gone or the detection has already ended.
        if (!*alive || !camDetecting_) return;
        if (!resolves) return CameraDetectEnd(554, 1);
        CameraDetectReach();
    });
}

void CameraSettingLogic::CameraDetectReach() {
    // The recorder's boxes are used, not the stored record, with blanks around the texts removed.
    // A port that is no number is reported with the same text as a recorder that does not answer.
    const std::optional<int32_t> port = XmlReply::Int32Of(RecorderDetector::Trimmed(view_.TextZelm[2].text));
    if (!port || !seams_.requests) return CameraDetectEnd(609, 1);
    const ModuleCGI::Target recorder{RecorderDetector::Trimmed(view_.TextZelm[1].text), *port,
                                     RecorderDetector::Trimmed(view_.TextZelm[3].text),
                                     RecorderDetector::Trimmed(view_.TextZelm[4].text)};
    seams_.requests->Send(
        recorder,
        DeviceRequest::Cgi("/getgid.cgi", CameraDetect::kReachTimeoutSec, DeviceRequest::Access::Read),
        [this, alive = alive_](const DeviceReply& r) {
            if (!*alive || !camDetecting_) return;
            // A cancelled request ends without a notice, since text 0 shows none.
            if (r.outcome == DeviceOutcome::Cancelled) return CameraDetectEnd(0);
            // An answer alone is not enough: its text must contain "OK".
            if (!r.Ok() || r.text.find("OK") == std::string::npos) return CameraDetectEnd(609, 1);
            CameraDetectFields();
        });
}

// Checks the camera's port and account, then sends the query that fits the recorder type. The
// boxes are read here, after the recorder has answered, so the query carries what they hold now.
// The second number given to CameraDetectEnd is the txtCam box to return to.
void CameraSettingLogic::CameraDetectFields() {
    const std::array<TextBox, 5>& t = view_.txtCam;
    const std::optional<int32_t> port = XmlReply::Int32Of(t[2].text);
    // A port that is no port would reach the recorder as 0.
    if (t[2].text.empty() || !port || *port < 1 || *port > 65535) return CameraDetectEnd(605, 2);
    if (t[3].text.empty()) return CameraDetectEnd(606, 3);
    if (t[4].text.empty()) return CameraDetectEnd(607, 4);
    const int ch = ShownChannel(view_);
    const auto c = static_cast<std::size_t>(ch);
    const ZelmInfo& z = g_ZelmInfoTmp;
    const std::string& type = z.sZelm_DeviceType;
    if (type == "Zelm740") {
        GetRemoteConfig([this, alive = alive_, ch](int32_t result) {
            if (!*alive || !camDetecting_) return;
            // A result of -101, no answer, shows text 74, and -6 shows 71, both under caption text
            // 570.
            if (result < 0)
                return CameraDetectEnd(CameraDetect::RemoteConfigNotice(result), -1,
                                       Module_PublicFunction::GetLangText(570));
            view_.CamBrandID = std::to_string(g_ZelmInfoTmp.iSub_CH_Brand[static_cast<std::size_t>(ch)]);
            bCamDetected_ = true;
            ShowVornStreams(static_cast<int16_t>(ch));
            view_.cmbeditCamEnabled[0] = true;
            CameraDetectEnd(0);
        });
        return;
    }
    // Other recorder types have no camera query here, so Apply is opened on the checked boxes
    // alone.
    if (type != "Zelm") {
        view_.cmbeditCamEnabled[0] = true;
        return CameraDetectEnd(0);
    }
    const std::optional<int32_t> recorderPort =
        XmlReply::Int32Of(RecorderDetector::Trimmed(view_.TextZelm[2].text));
    const ModuleCGI::Target recorder{
        RecorderDetector::Trimmed(view_.TextZelm[1].text), recorderPort.value_or(0),
        RecorderDetector::Trimmed(view_.TextZelm[3].text), RecorderDetector::Trimmed(view_.TextZelm[4].text)};
    const ModuleCGI::Target camera{t[1].text, *port, t[3].text, t[4].text};
    const std::string brand = view_.CamBrandID.empty() ? "0" : view_.CamBrandID;
    // All five boxes must equal the stored channel for the request by channel; one changed letter
    // in the password selects the other request. Channels count from 1 in the request, so index 2
    // is sent as 3.
    const bool stored = t[0].text == z.sSub_CH_Name[c] && t[1].text == z.sSub_CH_IP[c] &&
                        *port == z.iSub_CH_HttpPort[c] && t[3].text == z.sSub_CH_UserName[c] &&
                        t[4].text == z.sSub_CH_Password[c];
    const DeviceRequest request =
        stored ? ModuleCGI::GetDetectCamByChannelRequest(camera, static_cast<int16_t>(ch + 1), brand)
               : ModuleCGI::GetDetectCamRequest(camera, brand);
    seams_.requests->Send(recorder, request, [this, alive = alive_](const DeviceReply& r) {
        if (!*alive || !camDetecting_) return;
        CameraDetectPlain(r);
    });
}

// Reads a plain recorder's reply. Parsing goes into local items, and camSetting_ and the video id
// list are replaced only when every stream is usable, so a failed detection leaves the earlier
// streams in place. A failed request counts as an empty reply and ends with text 608.
void CameraSettingLogic::CameraDetectPlain(const DeviceReply& r) {
    if (r.outcome == DeviceOutcome::Cancelled) return CameraDetectEnd(0);
    const std::string reply = r.Ok() ? r.text : std::string();
    if (reply.find("OK") == std::string::npos) return CameraDetectEnd(608, -1, "Notice", " : " + reply);
    const std::vector<std::string> lines = CameraDetect::DetectLines(reply);
    const auto c = static_cast<std::size_t>(ShownChannel(view_));
    const CameraDetect::VideoIds ids = CameraDetect::GetVideoID(lines, g_ZelmInfoTmp.iSub_CH_VideoID[c]);
    // One fresh item per video id, so nothing of an earlier detection can show through where the
    // reply lacks a key.
    std::vector<CamSettingItem> items(ids.entries.size());
    // Nothing of a reply without a usable stream is kept.
    if (!ids.usable || !CameraDetect::ParsePlainDetectReply(lines, view_.txtCam[1].text,
                                                            g_ZelmInfoTmp.sSub_CH_VideoFormat[c], items))
        return CameraDetectEnd(73);
    // The flag holds back Cmb_VideoID_Click until list and streams match; DisplayCameraSetting is
    // then called once, with both in place.
    bComboFilling_ = true;
    view_.Cmb_VideoID.items = ids.entries;
    view_.Cmb_VideoID.selected = ids.selected;
    view_.Cmb_VideoID.enabled = ids.enabled;
    camSetting_ = std::move(items);
    bComboFilling_ = false;
    // There is a last item here, because a usable reply yields at least video id "1".
    view_.CamBrandID = std::to_string(camSetting_.back().lBrand);
    bCamDetected_ = true;
    DisplayCameraSetting(0);
    view_.cmbeditCamEnabled[0] = true;
    CameraDetectEnd(0);
}

// The common end of a camera detection, successful or not. Text 0 means no notice and a negative
// focus leaves the focus alone; more is appended to the notice as it is, for example the reply
// after text 608.
void CameraSettingLogic::CameraDetectEnd(int32_t text, int16_t focus, const std::string& caption,
                                         const std::string& more) {
    // Cleared before the notice is shown, so a late answer to this detection is already ignored
    // and the operator can start another.
    camDetecting_ = false;
    view_.cmdDetectCamEnabled = true;
    if (text != 0) Notice(Module_PublicFunction::GetLangText(text) + more, caption);
    if (focus >= 0 && seams_.focusCameraBox) seams_.focusCameraBox(focus);
    if (seams_.changed) seams_.changed();
}

void CameraSettingLogic::cmbeditCam_Click(int16_t Index) {
    // The test for a slot protects the index iZelmID_ - 1 just below, and the applier takes one
    // job at a time.
    if ((Index != 0 && Index != 1) || applier_.Running() || iZelmID_ < 1) return;
    // The applier is given pointers, so it works on the window's own data and not on copies. The
    // device type comes from the edited list, not from the working copy a detection may have
    // changed.
    const CameraApplier::Window window{
        &view_, &camSetting_, &g_ZelmInfoTmp, &g_VornInfoTmp,
        g_ZelmInfoEdit[static_cast<std::size_t>(iZelmID_ - 1)].sZelm_DeviceType};
    const auto then = [this, alive = alive_](CameraApplier::Outcome outcome) {
        if (!*alive) return;
        Applied(outcome);
        if (seams_.changed) seams_.changed();
    };
    // Kept for the outcome Kept, which puts the buttons back. Both are closed before the job
    // starts, so that Applied can reopen them even if the outcome comes within the call.
    editEnabled_ = view_.cmbeditCamEnabled;
    view_.cmbeditCamEnabled = {false, false};
    if (Index == 0)
        applier_.Apply(window, then);
    else
        applier_.Remove(window, then);
}

// Brings the window in line with how Apply or Remove ended. Done, PowerOnly and Declined refill
// the grid from the working copy and empty the frame, Failed empties the frame alone, and Kept
// leaves the typed values where they are.
void CameraSettingLogic::Applied(CameraApplier::Outcome outcome) {
    using Outcome = CameraApplier::Outcome;
    switch (outcome) {
        case Outcome::Done:
            // The recorder has changed: leaving without Save would not undo it.
            view_.Cmd_SaveEnabled[1] = false;
            [[fallthrough]];
        case Outcome::PowerOnly:
        case Outcome::Declined:
            FillChannelDetail();
            ClearCameraFields();
            return;
        case Outcome::Failed:
            ClearCameraFields();
            return;
        case Outcome::Kept:
            // The frame as it was, the buttons open again for another try.
            view_.cmbeditCamEnabled = editEnabled_;
            return;
    }
}
