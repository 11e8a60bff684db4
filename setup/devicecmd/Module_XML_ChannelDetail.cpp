// The channel detail reply: what a recorder reports for each of its camera
// channels, into the channel slots of the recorder's records.
#include <algorithm>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "setup/devicecmd/Module_XML.h"

namespace Module_XML {

namespace {

constexpr std::size_t kMaxSizes = 64;  // sizes of one format a reply may list

std::string Value(pugi::xml_node n) {
    std::string v = XmlReply::Text(n);
    XMLFilter(0, v);
    return v;
}

template <class T>
void Number(pugi::xml_node n, T& field) {
    if constexpr (sizeof(T) == 2)
        XmlReply::ToInt16(Value(n), field);
    else
        XmlReply::ToInt32(Value(n), field);
}

void Flag(pugi::xml_node n, int16_t& field) {
    if (std::optional<int32_t> v = XmlReply::Int32Of(Value(n))) field = *v != 0 ? -1 : 0;
}

std::string BlanksToCommas(std::string s) {
    std::replace(s.begin(), s.end(), ' ', ',');
    return s;
}

// The texts of the children, joined by ",", as the parser gives them.
std::string ChildList(pugi::xml_node list) {
    std::string out;
    for (pugi::xml_node c : list.children()) {
        if (c.type() != pugi::node_element) continue;
        if (!out.empty()) out += ',';
        out += XmlReply::Text(c);
    }
    return out;
}

// One size list of one format into the channel's stream block.
void SetstrCHSystem(VornStreamInfo& stream, pugi::xml_node sizeList) {
    std::size_t s = 0;
    for (pugi::xml_attribute a : sizeList.attributes()) {
        std::string_view name = a.name();
        if (name == "FMT") {
            const std::string f = a.value();
            int slot = f == "jpeg" ? 0 : f == "mpeg4" ? 1 : f == "h264" ? 2 : -1;
            if (slot >= 0) {
                const auto k = static_cast<std::size_t>(slot);
                std::vector<pugi::xml_node> sizes;
                for (pugi::xml_node c : sizeList.children())
                    if (c.type() == pugi::node_element && sizes.size() < kMaxSizes) sizes.push_back(c);
                VornBoundLists& fps = stream.FPS[k];
                VornBoundLists& bps = stream.BPS[k];
                if (sizes.empty()) {
                    stream.sResolutionList[k].clear();
                    fps.Lower.assign(1, -1);
                    fps.Upper.assign(1, -1);
                    bps.Lower.assign(1, -1);
                    bps.Upper.assign(1, -1);
                } else {
                    std::string joined;
                    for (pugi::xml_node size : sizes) joined += XmlReply::Text(size) + " ";
                    std::size_t b = joined.find_first_not_of(' '), e = joined.find_last_not_of(' ');
                    stream.sResolutionList[k] =
                        BlanksToCommas(b == std::string::npos ? "" : joined.substr(b, e - b + 1));
                    for (auto* list : {&fps.Lower, &fps.Upper, &bps.Lower, &bps.Upper})
                        list->assign(sizes.size(), 0);
                    for (std::size_t i = 0; i < sizes.size(); ++i) {
                        for (pugi::xml_attribute limit : sizes[i].attributes()) {
                            std::string_view ln = limit.name();
                            std::vector<int16_t>* list = ln == "FPSLower"   ? &fps.Lower
                                                         : ln == "FPSUpper" ? &fps.Upper
                                                         : ln == "BPSLower" ? &bps.Lower
                                                         : ln == "BPSUpper" ? &bps.Upper
                                                                            : nullptr;
                            if (list) XmlReply::ToInt16(limit.value(), (*list)[i]);
                        }
                    }
                }
            }
            std::string upper = f;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            s = upper == "JPEG" ? 0 : upper == "MPEG4" ? 1 : 2;
        } else if (name == "QualityLower") {
            XmlReply::ToInt16(a.value(), stream.iQualityLower[s]);
        } else if (name == "QualityUpper") {
            XmlReply::ToInt16(a.value(), stream.iQualityUpper[s]);
        } else if (name == "RateControl") {
            if (std::optional<int32_t> v = XmlReply::Int32Of(a.value()))
                stream.bRateControlCap[s] = *v != 0 ? -1 : 0;
        }
    }
}

}  // namespace

int32_t Load_ChannelDetailInfo_XML(const std::string& reply, ZelmInfo& z, VornInfo& vorn) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response)) return 0;
    for (pugi::xml_node list : response.children("CHList")) {
        if (XmlReply::ElementCount(list) == 0) return 0;
        for (pugi::xml_node channel : list.children()) {
            if (channel.type() != pugi::node_element) continue;
            // A channel without a usable number is skipped: it must not land
            // in another channel's slot.
            std::optional<int16_t> number = XmlReply::Int16Of(XmlReply::NthAttribute(channel, 0).value());
            if (!number || *number < 1 || *number > Module_DB_Access::kMaxChannel) continue;
            const auto c = static_cast<std::size_t>(*number - 1);
            z.iSub_ChannelID[c] = *number;
            VornStreamInfo& stream = vorn.Stream[c];
            // The speed range is the channel's own: a PTZ group without one
            // of the three values does not take another channel's.
            int16_t speedLower = 0, speedUpper = 0, speedStep = 0;
            for (pugi::xml_node e : channel.children()) {
                std::string_view name = e.name();
                if (name == "Name") {
                    z.sSub_CH_Name[c] = Module_PublicFunction::Unescape(Value(e));
                } else if (name == "IP") {
                    z.sSub_CH_IP[c] = Value(e);
                } else if (name == "HTTPPort") {
                    Number(e, z.iSub_CH_HttpPort[c]);
                } else if (name == "System") {
                    for (pugi::xml_node v : e.children()) {
                        std::string_view n = v.name();
                        if (n == "UserName")
                            z.sSub_CH_UserName[c] = Value(v);
                        else if (n == "Password")
                            z.sSub_CH_Password[c] = Value(v);
                        else if (n == "Model")
                            vorn.sCH_Vorn_Model[c] = Value(v);
                        else if (n == "MACAddress")
                            vorn.sCH_Vorn_Mac[c] = Value(v);
                        else if (n == "NumberVideo")
                            Number(v, z.iSub_CH_VideoIDCount[c]);
                        else if (n == "VideoNumber")
                            Number(v, z.iSub_CH_VideoID[c]);
                        else if (n == "RtspPort")
                            Number(v, vorn.lCH_Vorn_RTPSPort[c]);
                        else if (n == "BrandCode")
                            Number(v, z.iSub_CH_Brand[c]);
                    }
                } else if (name == "Video") {
                    for (pugi::xml_node v : e.children()) {
                        std::string_view n = v.name();
                        if (n == "FMT")
                            z.sSub_CH_VideoFormat[c] = Value(v);
                        else if (n == "Size")
                            z.sSub_CH_Resolution[c] = Value(v);
                        else if (n == "FPS")
                            Number(v, z.iCH_FPS[c]);
                        else if (n == "Quality")
                            Number(v, z.iCH_Quality[c]);
                        else if (n == "RateControl")
                            Number(v, z.iCH_RateCtrl[c]);
                        else if (n == "Bitrate")
                            Number(v, z.iCH_BitRate[c]);
                        else if (n == "GOP")
                            Number(v, z.iCH_GOP[c]);
                        else if (n == "LensMode")
                            vorn.sCH_Vorn_LensMode[c] = Value(v);
                        else if (n == "LeftDisplayMode")
                            vorn.sCH_Vorn_LeftDisplayMode[c] = Value(v);
                        else if (n == "RightDisplayMode")
                            vorn.sCH_Vorn_RightDisplayMode[c] = Value(v);
                        else if (n == "FMTList")
                            z.sCH_FMTList[c] = BlanksToCommas(Value(v));
                        else if (n == "SizeList")
                            SetstrCHSystem(stream, v);
                        else if (n == "LensModeList")
                            vorn.sCH_Vorn_LensModeList[c] = ChildList(v);
                        else if (n == "LeftDisplayModeList")
                            vorn.sCH_Vorn_LeftDisplayModeList[c] = ChildList(v);
                        else if (n == "RightDisplayModeList")
                            vorn.sCH_Vorn_RightDisplayModeList[c] = ChildList(v);
                    }
                } else if (name == "Audio") {
                    for (pugi::xml_node v : e.children()) {
                        std::string_view n = v.name();
                        if (n == "FMT")
                            vorn.sCH_Vorn_AudioType[c] = Value(v);
                        else if (n == "CapAudioIn")
                            z.iSub_CH_Audio[c] = Value(v) == "1" ? 1 : 0;
                        else if (n == "CapAudioOut" && Value(v) == "1")
                            z.iSub_CH_Audio[c] = 2;
                    }
                } else if (name == "PTZ") {
                    for (pugi::xml_node v : e.children()) {
                        std::string_view n = v.name();
                        int16_t move = 0;
                        if (n == "PTZEnable") {
                            Flag(v, z.bSub_CH_PTZ[c]);
                        } else if (n == "PTZABS") {
                            Flag(v, vorn.bCH_Vorn_ABS[c]);
                        } else if (n == "AutoPan") {
                            Number(v, vorn.iCH_Vorn_AutoPanMode[c]);
                        } else if (n == "SpeedLower") {
                            Number(v, speedLower);
                        } else if (n == "SpeedUpper") {
                            Number(v, speedUpper);
                        } else if (n == "SpeedStep") {
                            Number(v, speedStep);
                            z.sCH_PTZ_Speed_Range[c] = std::to_string(speedLower) + "," +
                                                       std::to_string(speedUpper) + "," +
                                                       std::to_string(speedStep);
                        } else if (n == "MoveCont") {
                            Number(v, z.iCH_PTZ_MoveContCap[c]);
                        } else if (n == "ZoomCont") {
                            Number(v, z.iCH_PTZ_ZoomContCap[c]);
                        } else if (n == "FocusCont") {
                            Number(v, z.iCH_PTZ_FocusContCap[c]);
                        } else if (n == "IrisCont") {
                            Number(v, z.iCH_PTZ_IrisContCap[c]);
                        } else if (n == "SyncPreset") {
                            Number(v, vorn.iCH_Vorn_SyncPreset[c]);
                        } else if (n == "Move") {
                            if (XmlReply::ToInt16(Value(v), move))
                                z.sCH_PTZ_PanTilt_Range[c] = std::to_string(move);
                        } else if (n == "SetPreset") {
                            Flag(v, vorn.bCH_Vorn_SetPreset[c]);
                        } else if (n == "ModeList4FishEye") {
                            z.sSub_CH_MD_FishEyeModeList[c] = Value(v);
                        } else if (n == "Mode4FishEye") {
                            z.sFishEyeMode[c] = Value(v);
                        }
                    }
                }
            }
            z.sCH_ResolutionList[c] =
                stream.sResolutionList[0] + ";" + stream.sResolutionList[1] + ";" + stream.sResolutionList[2];
        }
    }
    return 1;
}

}  // namespace Module_XML
