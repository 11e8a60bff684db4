// PTZ moves, presets, patrols, stored sequences and fisheye modes of the
// cameras behind a Vorn-family recorder.
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_Zelm.h"

namespace Module_XML {

using std::to_string;

namespace {

std::string Ch(int16_t ch) {
    return "<CH>" + to_string(ch) + "</CH>";
}

std::string Simple(int id, const std::string& param, bool blank = false) {
    return "<CMD ID=\"" + to_string(id) + (blank ? "\" >" : "\">") + "<Param>" + param + "</Param></CMD>";
}

std::string WithUserData(int id, const std::string& param, bool blank) {
    return "<CMD ID=\"" + to_string(id) + (blank ? "\" >" : "\">") + "<UserData>" + kAppUserData +
           "</UserData><Param>" + param + "</Param></CMD>";
}

pugi::xml_node FirstElement(pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    while (c && c.type() != pugi::node_element) c = c.next_sibling();
    return c;
}

}  // namespace

XmlCommand Get_PTZ_XML_String(int16_t id, int16_t ch, int16_t direction, int16_t speed, int16_t cont,
                              const std::string& target) {
    std::string t = target.empty() ? "" : "<Target>" + EscapeXml(target) + "</Target>";
    return Simple(id, Ch(ch) + t + "<Direction>" + to_string(direction) + "</Direction><Speed>" +
                          to_string(speed) + "</Speed><Cont>" + to_string(cont) + "</Cont>");
}

XmlCommand Compose_GotoPreset_XML(int16_t ch, int16_t preset, int16_t speed) {
    return WithUserData(
        PTZ_GOTOPRESET,
        Ch(ch) + "<Preset>" + to_string(preset) + "</Preset><Speed>" + to_string(speed) + "</Speed>", true);
}

XmlCommand Compose_GetPresetList_XML(int16_t ch) {
    return WithUserData(SYSTEM_GETPRESETLIST, Ch(ch), true);
}

XmlCommand Compose_GetPresetSeq_XML(int16_t ch) {
    return Simple(CONFIG_GETPRESETSEQ, "<CHList>" + Ch(ch) + "</CHList>", true);
}

XmlCommand Compose_GetPresetSeqStatus_XML(int16_t listForm, int16_t ch) {
    return listForm != 0 ? Simple(PTZ_GETSEQSTATUS, "<CHList>" + Ch(ch) + "</CHList>")
                         : Simple(PTZ_GETPATROLSTATUS, Ch(ch));
}

XmlCommand Compose_StartPatrol_XML(int16_t ch, const std::vector<std::string>& entries) {
    std::string presets;
    for (const std::string& entry : entries) {
        std::size_t colon = entry.find(':');
        if (colon == std::string::npos || colon + 1 == entry.size()) continue;
        presets += "<Preset>" + EscapeXml(entry.substr(0, colon)) + "</Preset>";
    }
    return Simple(PTZ_STARTPATROL, Ch(ch) + "<Time>5</Time><PresetList>" + presets + "</PresetList>");
}

XmlCommand Compose_StopPatrol_XML(int16_t ch) {
    return Simple(PTZ_STOPPATROL, Ch(ch));
}

XmlCommand Compose_StartSeq_XML(int16_t ch) {
    return Simple(PTZ_STARTSEQ, Ch(ch) + "<Seq>1</Seq>");
}

XmlCommand Compose_StopSeq_XML(int16_t ch) {
    return Simple(PTZ_STOPSEQ, Ch(ch));
}

XmlCommand Compose_GetFishEyeMode_XML(int16_t ch) {
    return WithUserData(PTZ_GETFISHEYEMODE, Ch(ch), false);
}

XmlCommand Compose_SetFishEyeMode_XML(int16_t ch, const std::string& mode) {
    return Simple(PTZ_SETFISHEYEMODE, Ch(ch) + "<Mode4FishEye>" + EscapeXml(mode) + "</Mode4FishEye>");
}

int32_t Load_PresetSeqStatus_XML(int16_t listForm, const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    int32_t state = 0;
    if (listForm != 0) {
        for (pugi::xml_node list : response.children("CHList"))
            for (pugi::xml_node ch : list.children("CH"))
                for (pugi::xml_node s : ch.children("Status"))
                    if (!XmlReply::ToInt32(XmlReply::Text(s), state)) return 0;
        return state;
    }
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        if (name == "Status") {
            if (!XmlReply::ToInt32(XmlReply::Text(c), state)) return 0;
        } else if (name == "UserData") {
            if (!XmlReply::Int32Of(XmlReply::Text(c))) return 0;
        }
    }
    return state;
}

int16_t Load_Preset_XML(const std::string& reply, ChannelPresetInfo& presets) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    if (!response) return -1;
    for (pugi::xml_node list : response.children("PresetList")) {
        int i = 0;
        for (pugi::xml_node preset : list.children()) {
            if (preset.type() != pugi::node_element) continue;
            if (i >= kMaxPresets) break;
            if (!XmlReply::ToInt16(XmlReply::NthAttribute(preset, 0).value(), presets.iPresetNo[i]))
                return -1;
            for (pugi::xml_node c : preset.children()) {
                std::string_view name = c.name();
                std::string text = XmlReply::Text(c);
                XMLFilter(text, 0);
                if (name == "Name") {
                    presets.sPresetName[i] = text;
                } else if (name == "Pan") {
                    presets.sPan[i] = text;
                } else if (name == "Tilt") {
                    presets.sTilt[i] = text;
                } else if (name == "Zoom") {
                    presets.sZoom[i] = text;
                } else if (name == "Focus") {
                    presets.sFocus[i] = text;
                } else if (name == "PTZABS") {
                    std::optional<int32_t> v = XmlReply::Int32Of(text);
                    if (!v) return -1;
                    presets.bPTZABS[i] = *v == 1 ? -1 : 0;
                }
            }
            ++i;
        }
    }
    return 1;
}

std::string Load_PresetSEQ_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    pugi::xml_node response = doc.Response();
    if (!response) return "-1";
    std::string ids, dwell;
    for (pugi::xml_node list : response.children("CHList")) {
        for (pugi::xml_node ch : list.children()) {
            if (ch.type() != pugi::node_element) continue;
            if (!XmlReply::Int32Of(XmlReply::NthAttribute(ch, 0).value())) return "-1";
            if (std::string_view(FirstElement(ch).name()) != "SeqList") continue;
            for (pugi::xml_node seqList : ch.children()) {
                if (std::string_view(FirstElement(seqList).name()) != "Seq") continue;
                for (pugi::xml_node seq : seqList.children()) {
                    for (pugi::xml_node presetList : seq.children("PresetList")) {
                        ids.clear();
                        for (pugi::xml_node p : presetList.children()) {
                            if (p.type() != pugi::node_element) continue;
                            pugi::xml_attribute id = XmlReply::NthAttribute(p, 0);
                            pugi::xml_attribute time = XmlReply::NthAttribute(p, 1);
                            if (!id || !time) return "-1";
                            if (!ids.empty()) ids += ',';
                            ids += id.value();
                            dwell = time.value();
                        }
                    }
                }
            }
        }
    }
    return ids + ";" + dwell;
}

std::string Load_GetFishEyeMode(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    std::string mode;
    for (pugi::xml_node c : doc.Response().children("Mode4FishEye")) mode = XmlReply::Text(c);
    return mode;
}

}  // namespace Module_XML
