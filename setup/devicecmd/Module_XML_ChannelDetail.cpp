// The channel detail reply (what a recorder reports for each of its camera
// channels) and the camera detection reply (what one probed camera reports),
// into the channel slots of the recorder's records. Both share the readers of
// the System, Video, Audio and PTZ groups.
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

// One channel slot being filled, and how: the detail reply restores the
// references a second time, the detection reply takes texts as parsed.
struct Slot {
    // The records are held by reference, so a Slot writes straight into the caller's data and must
    // not outlive the call that made it. c is the channel number minus one.
    ZelmInfo& z;
    VornInfo& vorn;
    std::size_t c;
    bool restore;
    bool detection;
};

std::string Value(const Slot& s, pugi::xml_node n) {
    std::string v = XmlReply::Text(n);
    // Restores v in place; the returned copy is not needed. The parser has already resolved one
    // layer, so a reply holding &amp;lt; arrives here as &lt; and leaves as a plain less-than
    // sign.
    if (s.restore) XMLFilter(0, v);
    return v;
}

// → whether the value was a number (and stored).
template <class T>
bool Number(const Slot& s, pugi::xml_node n, T& field) {
    // The field's size selects the reader, so T has to be int16_t or int32_t. The choice is made
    // at compile time because the reader not chosen would not accept the field's type. A text that
    // is no number leaves the field unchanged and returns false.
    if constexpr (sizeof(T) == 2)
        return XmlReply::ToInt16(Value(s, n), field);
    else
        return XmlReply::ToInt32(Value(s, n), field);
}

void Flag(const Slot& s, pugi::xml_node n, int16_t& field) {
    // Flags are stored as -1 for true and 0 for false: "1" and "2" both give -1, "0" gives 0. A
    // text that is no number keeps the old flag.
    if (std::optional<int32_t> v = XmlReply::Int32Of(Value(s, n))) field = *v != 0 ? -1 : 0;
}

std::string BlanksToCommas(std::string s) {
    // Each blank becomes one comma, so "640x480 320x240" turns into "640x480,320x240" and two
    // blanks in a row would give two commas.
    std::replace(s.begin(), s.end(), ' ', ',');
    return s;
}

// The texts of the children, joined by ",", as the parser gives them.
std::string ChildList(pugi::xml_node list) {
    std::string out;
    for (pugi::xml_node c : list.children()) {
        // Text and comment nodes between the elements are skipped, so they add no empty entries.
        if (c.type() != pugi::node_element) continue;
        if (!out.empty()) out += ',';
        out += XmlReply::Text(c);
    }
    return out;
}

// One size list of one format into the channel's stream block. s is the
// attribute slot: the detail reply starts it at 0 for each list, the
// detection reply once per reply.
void SetstrCHSystem(VornStreamInfo& stream, pugi::xml_node sizeList, bool detection, std::size_t& s) {
    // Attributes are handled in the order they stand in the reply. FMT sets s, and the quality and
    // rate control attributes after it go to that slot. Ahead of FMT they go to slot 0 in a detail
    // reply, and in a detection reply to the slot left by the list before.
    if (!detection) s = 0;
    for (pugi::xml_attribute a : sizeList.attributes()) {
        std::string_view name = a.name();
        if (name == "FMT") {
            const std::string f = a.value();
            // The slots are 0 for jpeg, 1 for mpeg4 and 2 for h264, matched in lower case only.
            // Another spelling stores no sizes or limits, though s is still set further down.
            int slot = f == "jpeg" ? 0 : f == "mpeg4" ? 1 : f == "h264" ? 2 : -1;
            if (slot >= 0) {
                const auto k = static_cast<std::size_t>(slot);
                // Clears the jpeg capability left from an earlier probe; a RateControl attribute
                // later in the same list can set it again.
                if (detection && k == 0) stream.bRateControlCap[0] = 0;
                std::vector<pugi::xml_node> sizes;
                // Sizes past the first kMaxSizes are ignored, which bounds the four limit lists
                // sized from this vector.
                for (pugi::xml_node c : sizeList.children())
                    if (c.type() == pugi::node_element && sizes.size() < kMaxSizes) sizes.push_back(c);
                VornBoundLists& fps = stream.FPS[k];
                VornBoundLists& bps = stream.BPS[k];
                std::string joined;
                for (pugi::xml_node size : sizes) joined += XmlReply::Text(size) + " ";
                // The join leaves one blank at the end. The detail reply is trimmed on both sides,
                // while the detection reply loses just that last blank, so an empty first size
                // still shows there as a leading comma.
                if (!detection) {
                    std::size_t b = joined.find_first_not_of(' '), e = joined.find_last_not_of(' ');
                    joined = b == std::string::npos ? "" : joined.substr(b, e - b + 1);
                } else if (!joined.empty()) {
                    joined.pop_back();
                }
                stream.sResolutionList[k] = BlanksToCommas(joined);
                // A detail reply without sizes marks each limit list with a single -1. A detection
                // reply without sizes leaves the limits as they were.
                if (sizes.empty()) {
                    if (!detection)
                        for (auto* list : {&fps.Lower, &fps.Upper, &bps.Lower, &bps.Upper})
                            list->assign(1, -1);
                } else {
                    // The four lists run parallel to the sizes: index i in each belongs to size i.
                    // They start at 0, so for two sizes where only the first has FPSUpper 30, the
                    // upper list becomes 30 and 0, with nothing left from an earlier reply.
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
            // The parameter is an unsigned char because toupper is undefined for negative values,
            // which a plain char can hold for bytes above 127.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            // This comparison ignores case, and any name other than jpeg or mpeg4 goes to slot 2,
            // so s stays a valid index whatever the reply says.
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

void ReadSystem(const Slot& s, pugi::xml_node group) {
    // An element missing from the group leaves its field as it was; nothing is cleared beforehand.
    // The values are divided between the two records, with credentials, video numbers and brand in
    // the ZelmInfo and model, MAC address and RTSP port in the VornInfo.
    const std::size_t c = s.c;
    for (pugi::xml_node v : group.children()) {
        std::string_view n = v.name();
        if (n == "UserName")
            s.z.sSub_CH_UserName[c] = Value(s, v);
        else if (n == "Password")
            s.z.sSub_CH_Password[c] = Value(s, v);
        else if (n == "Model")
            s.vorn.sCH_Vorn_Model[c] = Value(s, v);
        else if (n == "MACAddress")
            s.vorn.sCH_Vorn_Mac[c] = Value(s, v);
        else if (n == "NumberVideo")
            Number(s, v, s.z.iSub_CH_VideoIDCount[c]);
        else if (n == "VideoNumber")
            Number(s, v, s.z.iSub_CH_VideoID[c]);
        else if (n == "RtspPort")
            Number(s, v, s.vorn.lCH_Vorn_RTPSPort[c]);
        else if (n == "BrandCode")
            Number(s, v, s.z.iSub_CH_Brand[c]);
    }
}

// The video elements both replies share; false for any other name.
bool ReadVideoShared(const Slot& s, pugi::xml_node v) {
    // Both callers try this first and go on to their own names only when it returns false. FMT and
    // Size are left to them because a detail reply has one current setting and a detection reply
    // has up to three. The three mode lists come through ChildList and so skip the second
    // restoring that Value does.
    const std::size_t c = s.c;
    std::string_view n = v.name();
    if (n == "LensMode")
        s.vorn.sCH_Vorn_LensMode[c] = Value(s, v);
    else if (n == "LeftDisplayMode")
        s.vorn.sCH_Vorn_LeftDisplayMode[c] = Value(s, v);
    else if (n == "RightDisplayMode")
        s.vorn.sCH_Vorn_RightDisplayMode[c] = Value(s, v);
    else if (n == "FMTList")
        s.z.sCH_FMTList[c] = BlanksToCommas(Value(s, v));
    else if (n == "LensModeList")
        s.vorn.sCH_Vorn_LensModeList[c] = ChildList(v);
    else if (n == "LeftDisplayModeList")
        s.vorn.sCH_Vorn_LeftDisplayModeList[c] = ChildList(v);
    else if (n == "RightDisplayModeList")
        s.vorn.sCH_Vorn_RightDisplayModeList[c] = ChildList(v);
    else
        return false;
    return true;
}

// The capability is one number: CapAudioIn sets 1 or 0, and a following CapAudioOut of "1" raises
// it to 2. Input 1 with output 0 thus stays 1, and input 1 with output 1 ends as 2.
void ReadAudio(const Slot& s, pugi::xml_node group) {
    for (pugi::xml_node v : group.children()) {
        std::string_view n = v.name();
        if (n == "FMT")
            s.vorn.sCH_Vorn_AudioType[s.c] = Value(s, v);
        else if (n == "CapAudioIn")
            s.z.iSub_CH_Audio[s.c] = Value(s, v) == "1" ? 1 : 0;
        else if (n == "CapAudioOut" && Value(s, v) == "1")
            s.z.iSub_CH_Audio[s.c] = 2;
    }
}

// The speed range is the channel's own and written only when its group
// carried all three values: a step alone is no range ("0,0,2" would offer the
// operator speeds the camera never named), nor are another channel's bounds.
void ReadPtz(const Slot& s, pugi::xml_node group) {
    const std::size_t c = s.c;
    // The speed values are collected in locals because they are separate elements that may come in
    // any order; the range is written after the loop, once it is known which of them were numbers.
    int16_t lower = 0, upper = 0, step = 0, move = 0;
    bool hasLower = false, hasUpper = false, hasStep = false;
    for (pugi::xml_node v : group.children()) {
        std::string_view n = v.name();
        if (n == "PTZEnable") {
            Flag(s, v, s.z.bSub_CH_PTZ[c]);
        } else if (n == "PTZABS") {
            Flag(s, v, s.vorn.bCH_Vorn_ABS[c]);
        } else if (n == "AutoPan") {
            Number(s, v, s.vorn.iCH_Vorn_AutoPanMode[c]);
        } else if (n == "SpeedLower") {
            hasLower = Number(s, v, lower);
        } else if (n == "SpeedUpper") {
            hasUpper = Number(s, v, upper);
        } else if (n == "SpeedStep") {
            // The two replies name the same capability differently, for example Zoom in a
            // detection reply and ZoomCont in a detail reply, and both end in the same field. The
            // name of the other reply kind is ignored.
            hasStep = Number(s, v, step);
        } else if (n == (s.detection ? "Zoom" : "ZoomCont")) {
            Number(s, v, s.z.iCH_PTZ_ZoomContCap[c]);
        } else if (n == (s.detection ? "Focus" : "FocusCont")) {
            Number(s, v, s.z.iCH_PTZ_FocusContCap[c]);
        } else if (n == (s.detection ? "Iris" : "IrisCont")) {
            Number(s, v, s.z.iCH_PTZ_IrisContCap[c]);
        } else if (n == "MoveCont" && !s.detection) {
            Number(s, v, s.z.iCH_PTZ_MoveContCap[c]);
        } else if (n == "SyncPreset") {
            Number(s, v, s.vorn.iCH_Vorn_SyncPreset[c]);
        } else if (n == "Move") {
            // The text is stored only after it has been read as a number, and is written again
            // from that number, so a malformed value cannot enter the range field.
            if (XmlReply::ToInt16(Value(s, v), move)) s.z.sCH_PTZ_PanTilt_Range[c] = std::to_string(move);
        } else if (n == "SetPreset") {
            Flag(s, v, s.vorn.bCH_Vorn_SetPreset[c]);
        } else if (n == "ModeList4FishEye") {
            s.z.sSub_CH_MD_FishEyeModeList[c] = Value(s, v);
        } else if (n == "Mode4FishEye") {
            s.z.sFishEyeMode[c] = Value(s, v);
        }
    }
    // Lower 1, upper 10 and step 1 give "1,10,1". If one of them is missing or no number, the
    // stored range stays as it was.
    if (hasLower && hasUpper && hasStep)
        s.z.sCH_PTZ_Speed_Range[c] =
            std::to_string(lower) + "," + std::to_string(upper) + "," + std::to_string(step);
}

}  // namespace

int32_t Load_ChannelDetailInfo_XML(const std::string& reply, ZelmInfo& z, VornInfo& vorn) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    // Both early returns come before the first write, so a refused reply changes nothing.
    if (!XmlReply::Accepted(response)) return 0;
    for (pugi::xml_node list : response.children("CHList")) {
        // An empty CHList ends the reading with 0, while a reply that has no CHList element at all
        // skips the loop and returns 1.
        if (XmlReply::ElementCount(list) == 0) return 0;
        for (pugi::xml_node channel : list.children()) {
            if (channel.type() != pugi::node_element) continue;
            // A channel without a usable number is skipped: it must not land
            // in another channel's slot.
            std::optional<int16_t> number = XmlReply::Int16Of(XmlReply::NthAttribute(channel, 0).value());
            if (!number || *number < 1 || *number > Module_DB_Access::kMaxChannel) continue;
            // Channel 5 goes to index 4. The range test above has to come first, since the index
            // is used on the record arrays without another check.
            const Slot s{z, vorn, static_cast<std::size_t>(*number - 1), true, false};
            const std::size_t c = s.c;
            z.iSub_ChannelID[c] = *number;
            VornStreamInfo& stream = vorn.Stream[c];
            std::size_t attributeSlot = 0;
            for (pugi::xml_node e : channel.children()) {
                std::string_view name = e.name();
                if (name == "Name") {
                    // Value takes off the XML layers and Unescape then removes the one that
                    // Get_Channel_ADD_XML put on with Escape; in the other order, references still
                    // hidden in the text would be missed.
                    z.sSub_CH_Name[c] = Module_PublicFunction::Unescape(Value(s, e));
                } else if (name == "IP") {
                    z.sSub_CH_IP[c] = Value(s, e);
                } else if (name == "HTTPPort") {
                    Number(s, e, z.iSub_CH_HttpPort[c]);
                } else if (name == "System") {
                    ReadSystem(s, e);
                } else if (name == "Video") {
                    for (pugi::xml_node v : e.children()) {
                        std::string_view n = v.name();
                        // Names handled by the shared reader are done at this point; the chain
                        // below covers the single current setting of a detail reply.
                        if (ReadVideoShared(s, v)) continue;
                        if (n == "FMT")
                            z.sSub_CH_VideoFormat[c] = Value(s, v);
                        else if (n == "Size")
                            z.sSub_CH_Resolution[c] = Value(s, v);
                        else if (n == "FPS")
                            Number(s, v, z.iCH_FPS[c]);
                        else if (n == "Quality")
                            Number(s, v, z.iCH_Quality[c]);
                        else if (n == "RateControl")
                            Number(s, v, z.iCH_RateCtrl[c]);
                        else if (n == "Bitrate")
                            Number(s, v, z.iCH_BitRate[c]);
                        else if (n == "GOP")
                            Number(s, v, z.iCH_GOP[c]);
                        else if (n == "SizeList")
                            SetstrCHSystem(stream, v, false, attributeSlot);
                    }
                } else if (name == "Audio") {
                    ReadAudio(s, e);
                } else if (name == "PTZ") {
                    ReadPtz(s, e);
                }
            }
            // Joined after all of the channel's elements, because the size lists may come in any
            // order. The position tells the format: jpeg sizes 640x480, no mpeg4 sizes and h264
            // sizes 1920x1080 give "640x480;;1920x1080", so the empty part must stay.
            z.sCH_ResolutionList[c] =
                stream.sResolutionList[0] + ";" + stream.sResolutionList[1] + ";" + stream.sResolutionList[2];
        }
    }
    return 1;
}

int32_t Load_ChannelDetectInfo_XML(const std::string& reply, ZelmInfo& z, VornInfo& vorn, int16_t slot) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    // This test comes before the result code is looked at, so a response without children returns
    // 1 whatever its code says, and the records keep their values.
    if (!response.first_child()) return 1;
    if (!XmlReply::Accepted(response)) return XmlReply::Int32Of(XmlReply::Text(response)).value_or(0);
    // Guards the array index. A slot outside the range also returns 1, but nothing is written.
    if (slot < 0 || slot >= Module_DB_Access::kMaxChannel) return 1;
    // Texts are taken as the parser gives them, without the second restoring, and ReadPtz uses the
    // detection reply's element names.
    const Slot s{z, vorn, static_cast<std::size_t>(slot), false, true};
    VornStreamInfo& stream = vorn.Stream[s.c];
    std::size_t attributeSlot = 0;  // once per reply
    for (pugi::xml_node e : response.children()) {
        std::string_view name = e.name();
        if (name == "System") {
            ReadSystem(s, e);
        } else if (name == "Video") {
            // The three current settings are reset before the group is read. A camera that reports
            // only one then leaves the others empty or at -1, and does not show values from an
            // earlier probe of this slot.
            for (std::size_t k = 0; k < 3; ++k) {
                stream.sFMT[k].clear();
                stream.sResolution[k].clear();
                stream.iFrameRate[k] = stream.iQuality[k] = stream.iBitRate[k] = stream.iGOP[k] = -1;
                stream.sRateControl[k] = "-1";
            }
            // Starting values for entries whose format is not recognised below, or when no
            // CurrentSettingsList comes.
            stream.bGOPCap = {0, -1, -1};
            for (pugi::xml_node v : e.children()) {
                std::string_view n = v.name();
                if (ReadVideoShared(s, v)) continue;
                if (n == "SizeList") {
                    SetstrCHSystem(stream, v, true, attributeSlot);
                } else if (n == "CurrentSettingsList") {
                    // j counts entries by their position in the list, not by format as the size
                    // lists do: an h264 entry that comes first is stored at index 0, while the
                    // h264 sizes are at index 2.
                    std::size_t j = 0;
                    for (pugi::xml_node entry : v.children()) {
                        if (entry.type() != pugi::node_element) continue;
                        // The arrays have three places, so further entries are dropped.
                        if (j >= 3) break;
                        for (pugi::xml_node f : entry.children()) {
                            std::string_view fn = f.name();
                            if (fn == "FMT")
                                stream.sFMT[j] = Value(s, f);
                            else if (fn == "Size")
                                stream.sResolution[j] = Value(s, f);
                            else if (fn == "FPS")
                                Number(s, f, stream.iFrameRate[j]);
                            else if (fn == "Quality")
                                Number(s, f, stream.iQuality[j]);
                            else if (fn == "RateControl")
                                stream.sRateControl[j] = Value(s, f);
                            else if (fn == "Bitrate")
                                Number(s, f, stream.iBitRate[j]);
                            else if (fn == "GOP")
                                Number(s, f, stream.iGOP[j]);
                        }
                        ++j;
                    }
                    // Runs after all entries are read, because GOP may stand before or after FMT
                    // inside an entry. An h264 entry with GOP 30 gives -1 (true); without a GOP
                    // the reset value -1 remains, fails the test for at least 1 and gives 0. An
                    // mjpeg entry gives 0 in any case.
                    for (std::size_t k = 0; k < 3; ++k) {
                        const std::string& f = stream.sFMT[k];
                        if (f == "mjpeg")
                            stream.bGOPCap[k] = 0;
                        else if (f == "mpeg4" || f == "h264")
                            stream.bGOPCap[k] = stream.iGOP[k] >= 1 ? -1 : 0;
                    }
                }
            }
        } else if (name == "Audio") {
            ReadAudio(s, e);
        } else if (name == "PTZ") {
            ReadPtz(s, e);
        }
    }
    return 1;
}

}  // namespace Module_XML
