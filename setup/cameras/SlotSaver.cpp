#include "setup/cameras/SlotSaver.h"

#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"
#include "setup/cameras/CameraSettingRecords.h"
#include "setup/cameras/RecorderDetector.h"
#include "setup/shell/WorkingCopies.h"

namespace {

std::string SaverTrim(const std::string& text) {
    return RecorderDetector::Trimmed(text);
}

}  // namespace

SlotSaver::Lists SlotSaver::Lists::Setup() {
    return {&g_ZelmInfoTmp,      &g_VornInfoTmp,      &g_ZelmInfoEdit, &g_VornInfoEdit,
            &g_EMapIconEdit,     &g_EMapGroupEdit,    &g_MDROIEdit,    &g_ObjectLossROIEdit,
            &g_TripwireLineEdit, &g_DetectSettingEdit};
}

SlotSaver::Verdict SlotSaver::Check(const Boxes& boxes, const std::string& slotText,
                                    int16_t openedSlot) const {
    constexpr std::array<int32_t, 3> kEmptyTexts = {553, 593, 594};
    for (int16_t i = 0; i < 3; ++i)
        if (SaverTrim(boxes[static_cast<std::size_t>(i)]).empty())
            return {Outcome::Refused, kEmptyTexts[static_cast<std::size_t>(i)], i};
    const ZelmInfo& z = *m_lists.zelm;
    const std::optional<int32_t> port = XmlReply::Int32Of(SaverTrim(boxes[2]));
    // Only the recorder the last detection reached (or the stored one) is saved.
    if (SaverTrim(boxes[1]) != SaverTrim(z.sZelm_IP) || !port || *port != z.iZelm_HttpPort ||
        SaverTrim(boxes[3]) != SaverTrim(z.sZelm_UserName) ||
        SaverTrim(boxes[4]) != SaverTrim(z.sZelm_Password))
        return {Outcome::Refused, 703, 1};
    const std::optional<int16_t> number = XmlReply::Int16Of(SaverTrim(slotText));
    if (!number || *number < 1 || *number > Module_DB_Access::kMaxZelm || *number != openedSlot) {
        Module_Log::LogError("Form_CameraSetting - Cmd_Save_Click",
                             "the slot list names \"" + slotText + "\", not the slot opened (" +
                                 std::to_string(openedSlot) + "): nothing saved");
        return {Outcome::Refused, 0, -1};
    }
    const auto slot = static_cast<int16_t>(*number - 1);
    const int count = std::min<int>(z.iZelm_Maxchannel, Module_DB_Access::kMaxChannel);
    for (int c = 0; c < count; ++c)
        if (!z.sSub_CH_IP[static_cast<std::size_t>(c)].empty()) return {Outcome::Store, 0, -1, slot};
    return {Outcome::AskRemove, 721, -1, slot};
}

void SlotSaver::Store(int16_t slot, const Boxes& boxes) {
    ZelmInfo& z = *m_lists.zelm;
    VornInfo& v = *m_lists.vorn;
    const auto s = static_cast<std::size_t>(slot);
    const ZelmInfo& before = (*m_lists.edited)[s];
    const std::string name = SaverTrim(boxes[0]);
    const bool nameChanged = name != SaverTrim(before.sZelm_Name);
    const std::optional<int32_t> port = XmlReply::Int32Of(SaverTrim(boxes[2]));
    const bool addressChanged =
        SaverTrim(boxes[1]) != SaverTrim(before.sZelm_IP) || !port || *port != before.iZelm_HttpPort;

    const auto count = static_cast<std::size_t>(std::max<int>(0, z.iZelm_Maxchannel));
    for (std::size_t c = 0; c < static_cast<std::size_t>(Module_DB_Access::kMaxChannel); ++c) {
        if (c >= count) {
            ResetDependents(slot, c, {}, false);
        } else if (!z.sSub_CH_IP[c].empty()) {
            z.bChanged = -1;
            if (addressChanged || before.sSub_CH_IP[c] != z.sSub_CH_IP[c])
                ResetDependents(slot, c, z.sZelm_Name, false);
        } else {
            EmptyChannel(z, v, c);
            z.bChanged = -1;
            ResetDependents(slot, c, {}, true);
        }
    }

    EMapIconInfo& icons = (*m_lists.icons)[s];
    if (nameChanged) {
        z.sZelm_Name = name;
        for (std::size_t c = 0; c < count; ++c)
            if (!z.sSub_CH_IP[c].empty()) {
                icons.sParent[c] = name;
                // The new parent must reach the database too.
                icons.bChanged[c] = -1;
            }
    }
    std::vector<EMapGroupInfo>& groups = *m_lists.groups;
    for (std::size_t i = 1; i < groups.size(); ++i)
        if (groups[i].iMap_ID == slot + 1 && groups[i].iMap_Type == 2) {
            groups[i].sName = z.sZelm_Name;
            groups[i].bChanged = -1;
        }

    (*m_lists.edited)[s] = z;
    (*m_lists.editedVorn)[s] = v;
}

void SlotSaver::ResetDependents(int16_t slot, std::size_t c, const std::string& parent, bool emptied) {
    const auto s = static_cast<std::size_t>(slot);
    EMapIconInfo& icons = (*m_lists.icons)[s];
    icons.sParent[c] = parent;
    icons.dMapX[c] = 0;
    icons.dMapY[c] = 0;
    icons.iInfo_Position[c] = kFreeIconPosition;
    icons.bChanged[c] = -1;

    // Each list compacted at once when it lost an entry.
    if (MarkRegions(m_lists.md, slot, c)) RedimROI(*m_lists.md);
    if (MarkRegions(m_lists.loss, slot, c)) RedimROI(*m_lists.loss);
    if (MarkRegions(m_lists.wire, slot, c)) RedimROI(*m_lists.wire);

    ZelmInfo& z = *m_lists.zelm;
    z.bEventSet[c] = 0;
    if (!emptied) {
        z.bSub_CH_MD_Enable[c] = 0;
        z.lSub_CH_IntelligentID[c] = -1;
    }

    DetectSettingInfo& d = (*m_lists.detect)[s];
    d.bMaliciousAttackEnable[c] = d.bObjectLossEnable[c] = d.bTripwireEnable[c] = 0;
    d.iMaliciousAttackSensitivity[c] = kAttackSensitivity;
    d.iObjectLossSensitivity[c] = kLossSensitivity;
    d.iTripwireSensitivity[c] = kWireSensitivity;
    d.bChanged[c] = -1;
}

template <typename Entry>
bool SlotSaver::MarkRegions(std::vector<Entry>* list, int16_t slot, std::size_t c) {
    if (!list) return false;
    bool marked = false;
    for (Entry& e : *list)
        if (e.iZelm == slot + 1 && e.iCH == static_cast<int16_t>(c + 1)) {
            e.iZelm = -1;
            e.iCH = -1;
            e.bChanged = -1;
            marked = true;
        }
    return marked;
}

void SlotSaver::EmptyChannel(ZelmInfo& z, VornInfo& v, std::size_t c) {
    z.iPower[c] = 1;
    for (auto* text : {&z.sSub_CH_Name,
                       &z.sSub_CH_IP,
                       &z.sSub_CH_UserName,
                       &z.sSub_CH_Password,
                       &z.sSub_CH_VideoFormat,
                       &z.sSub_CH_Resolution,
                       &z.sSub_CH_PTZCap,
                       &z.sSub_CH_MD_FishEyeModeList,
                       &z.sFishEyeMode,
                       &z.sCH_ResolutionList,
                       &z.sCH_FMTList,
                       &z.sCH_FPS_Range,
                       &z.sCH_Quality_Range,
                       &z.sCH_RateCtrl_Range,
                       &z.sCH_BitRate_Range,
                       &z.sCH_Relativeformat,
                       &z.sCH_FPS_List_Customer,
                       &z.sCH_FPS_Customer,
                       &z.sCH_PTZ_Speed_Range,
                       &z.sCH_PTZ_PanTilt_Range,
                       &z.sCH_Onvif_Quality,
                       &z.sCH_Onvif_JPEG_FPS,
                       &z.sCH_Onvif_MPEG_FPS,
                       &z.sCH_Onvif_H264_FPS,
                       &z.sCH_Onvif_JPEG_Resolution,
                       &z.sCH_Onvif_MPEG_Resolution,
                       &z.sCH_Onvif_H264_Resolution})
        (*text)[c].clear();
    z.FishEyeModeList[c].clear();
    z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    z.iSub_ChannelID[c] = -1;
    z.iSub_CH_HttpPort[c] = 80;
    z.iSub_CH_Brand[c] = z.iSub_CH_VideoID[c] = z.iSub_CH_Audio[c] = 0;
    z.bSub_CH_PTZ[c] = z.bSub_CH_MD_Enable[c] = 0;
    z.lSub_CH_IntelligentID[c] = -1;
    for (auto* number : {&z.iCH_MultiStream, &z.iCH_FPS, &z.iCH_Quality, &z.iCH_Rotation, &z.iCH_RateCtrl,
                         &z.iCH_BitRate, &z.iCH_GOP})
        (*number)[c] = -1;
    for (auto* number :
         {&z.iCH_PTZ_MoveContCap, &z.iCH_PTZ_ZoomContCap, &z.iCH_PTZ_FocusContCap, &z.iCH_PTZ_IrisContCap})
        (*number)[c] = 0;
    v.bCH_Vorn_ABS[c] = v.bCH_Vorn_SetPreset[c] = 0;
    v.iCH_Vorn_SyncPreset[c] = v.iCH_Vorn_AutoPanMode[c] = 0;
    v.Stream[c] = VornStreamInfo{};
    for (auto* text : {&v.sCH_Vorn_Mac, &v.sCH_Vorn_Model, &v.sCH_Vorn_AudioType, &v.sCH_Vorn_LensModeList,
                       &v.sCH_Vorn_LensMode, &v.sCH_Vorn_LeftDisplayModeList, &v.sCH_Vorn_LeftDisplayMode,
                       &v.sCH_Vorn_RightDisplayModeList, &v.sCH_Vorn_RightDisplayMode})
        (*text)[c].clear();
    v.lCH_Vorn_RTPSPort[c] = 0;
}
