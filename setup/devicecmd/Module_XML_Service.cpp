// Service information, time settings and reload; preset commands; event
// actions, motion detection and device information.
#include <algorithm>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/devicecmd/Module_XML.h"

namespace Module_XML {

namespace {

using std::to_string;
constexpr char Q = '"';

// The prefix brings the leading blank and the equals sign. The value goes in as it stands, so text
// must pass through EscapedText first; a quote in it would otherwise end the attribute early.
std::string Attr(const char* prefix, const std::string& value) {
    return prefix + std::string(1, Q) + value + Q;
}

std::string EscapedText(std::string v) {
    return XMLFilter(1, v);
}

// The element's text with the references restored a second time.
std::string Restored(pugi::xml_node n) {
    std::string v = XmlReply::Text(n);
    XMLFilter(0, v);
    return v;
}

// Loads an accepted reply; nullptr-like node when the text is no document
// (*noDocument set) or the recorder refused.
pugi::xml_node AcceptedResponse(XmlReply::Document& doc, const std::string& reply, bool& noDocument) {
    // The caller supplies doc because pugixml nodes are mere handles into their document, so doc
    // must outlive the returned node. The flag lets the loaders return 0 for text that is no
    // document and -1 for a refusal.
    noDocument = !doc.Load(reply);
    if (noDocument) return {};
    pugi::xml_node response = doc.Response();
    return XmlReply::Accepted(response) ? response : pugi::xml_node{};
}

// The 16-bit attributes of an event action, by name.
struct ActionField {
    std::string_view name;
    int16_t ChannelEventAction::*field;
};
// Load_CHEventAct_XML matches attribute names against this table and writes through the member
// pointer. Event is absent because it is 32 bits wide and read apart. A new 16-bit attribute needs
// a row here and an Attr call in Compose_CHEventAct_XML.
constexpr ActionField kActionFields[] = {
    {"CH", &ChannelEventAction::CH},
    {"ActionGroup", &ChannelEventAction::ActionGroup},
    {"TriggerID", &ChannelEventAction::TriggerID},
    {"Enable", &ChannelEventAction::Enable},
    {"DigitalOut", &ChannelEventAction::DigitalOut},
    {"Preset", &ChannelEventAction::Preset},
    {"DigitalOutID", &ChannelEventAction::DigitalOutID},
    {"DigitalOutState", &ChannelEventAction::DigitalOutState},
    {"DODuration", &ChannelEventAction::DODuration},
    {"PresetDest", &ChannelEventAction::PresetDest},
};

}  // namespace

std::string Get_ServiceInfo_XML() {
    return "<CMD ID=\"4100\"><UserData>" + std::string(kAppUserData) + "</UserData><Param></Param></CMD>";
}

std::string Get_TimeSetting_XML() {
    return "<CMD ID=\"35844\"></CMD>";
}

std::string Reload_Config_XML(int16_t type) {
    return "<CMD ID=\"40963\"><Param><Type>" + to_string(type) + "</Type></Param></CMD>";
}

// Returns 1 when the reply was taken over, 0 when it is no document, -1 when it was refused or
// holds a bad number. Fields are stored as they come, so after -1 those before the bad element
// have already changed; a field without an element keeps its old value.
int32_t Load_ServiceInfo_XML(const std::string& reply) {
    XmlReply::Document doc;
    bool noDocument = false;
    pugi::xml_node response = AcceptedResponse(doc, reply, noDocument);
    if (noDocument) return 0;
    if (!response) return -1;
    ServiceInfo& s = g_ServiceInfo;
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        std::string v = Restored(c);
        bool ok = true;
        // DSTEnable is converted here, then stored in flag form: 1 in the reply becomes -1, and 0
        // stays 0. If the conversion fails, ok turns false inside the condition, no later name
        // matches, and the check after the chain returns -1.
        int16_t dst = 0;
        if (name == "Name")
            s.sName = v;
        else if (name == "HTTPPort")
            ok = XmlReply::ToInt32(v, s.lHTTPPort);
        else if (name == "Port")
            ok = XmlReply::ToInt32(v, s.lPort);
        else if (name == "DSTEnable" && (ok = XmlReply::ToInt16(v, dst)))
            s.bDSTEnable = dst != 0 ? -1 : 0;
        else if (name == "TimeZone")
            ok = XmlReply::ToInt32(v, s.lTimeZone);
        if (!ok) return -1;
    }
    return 1;
}

// Shares g_ServiceInfo with Load_ServiceInfo_XML, so lTimeZone holds the value of whichever reply
// was loaded last.
int32_t Load_TimeSetting_XML(const std::string& reply) {
    XmlReply::Document doc;
    bool noDocument = false;
    pugi::xml_node response = AcceptedResponse(doc, reply, noDocument);
    if (noDocument) return 0;
    if (!response) return -1;
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        bool ok = true;
        if (name == "TimeZone")
            ok = XmlReply::ToInt32(Restored(c), g_ServiceInfo.lTimeZone);
        else if (name == "SummerTime")
            ok = XmlReply::ToInt16(Restored(c), g_ServiceInfo.iSummerTime);
        if (!ok) return -1;
    }
    return 1;
}

// ---------------------------------------------------------------- presets

std::string Set_PresetSEQLIST_XML(int16_t ch, const std::string& presetList, int32_t dwell) {
    // One dwell time serves the whole sequence: the list 3,5 with dwell 10 gives presets 3 and 5,
    // both with DwellTime 10. The channel is sent as passed in, whereas Set_PresetList_XML sends
    // ch + 1.
    std::string presets;
    for (const std::string& part : XmlReply::SplitCommas(presetList)) {
        // An empty list text yields no Preset element, whatever pieces the splitting makes of it.
        if (presetList.empty()) break;
        presets += "<Preset" + Attr(" ID=", EscapedText(part)) + Attr(" DwellTime=", to_string(dwell)) + "/>";
    }
    return "<CMD ID=\"32859\"><UserData>" + std::string(kAppUserData) +
           "</UserData><Param><CHList><CH ID=\"" + to_string(ch) + "\"><SeqList><Seq ID=\"1\"><PresetList>" +
           presets + "</PresetList></Seq></SeqList></CH></CHList></Param></CMD>";
}

std::string Set_PresetList_XML(int16_t rec, int16_t ch) {
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm || ch < 0 || ch >= Module_DB_Access::kMaxChannel)
        return {};
    return Set_PresetList_XML(g_ZelmInfo[static_cast<std::size_t>(rec)].Preset[static_cast<std::size_t>(ch)],
                              ch);
}

// The channel is zero-based here but one-based in the slots and in the command: for ch 2, slots
// with iPresetPos 3 are sent under CH 3. With no matching slot the command is still built, around
// an empty PresetList.
std::string Set_PresetList_XML(const ChannelPresetInfo& p, int16_t ch) {
    if (ch < 0 || ch >= Module_DB_Access::kMaxChannel) return {};
    std::string presets;
    for (std::size_t i = 0; i < 8; ++i) {
        // A slot with a nonzero iPresetValue2 is left out even when its position matches.
        if (p.iPresetPos[i] != ch + 1 || p.iPresetValue2[i] != 0) continue;
        presets += "<Preset" + Attr(" Name=", EscapedText(p.sPresetName[i])) +
                   Attr(" PTZABS=", p.bPTZABS[i] == -1 ? "1" : "0") + Attr(" Pan=", EscapedText(p.sPan[i])) +
                   Attr(" Tilt=", EscapedText(p.sTilt[i])) + Attr(" Zoom=", EscapedText(p.sZoom[i])) +
                   Attr(" Focus=", EscapedText(p.sFocus[i])) + ">" + to_string(p.iPresetNo[i]) + "</Preset>";
    }
    return "<CMD ID=\"32814\"><UserData>" + std::string(kAppUserData) + "</UserData><Param><CH>" +
           to_string(ch + 1) + "</CH><PresetList>" + presets + "</PresetList></Param></CMD>";
}

PresetPosition Load_PresetABS_XML(const std::string& reply) {
    PresetPosition pos;
    XmlReply::Document doc;
    bool noDocument = false;
    // A refused or unreadable reply gives an empty node, which has no children, so the loop is
    // skipped and the default position returned. A CH that is no 16-bit number stops the reading
    // but keeps the parts found before it.
    pugi::xml_node response = AcceptedResponse(doc, reply, noDocument);
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        if (name == "Pan")
            pos.sPan = XmlReply::Text(c);
        else if (name == "Tilt")
            pos.sTilt = XmlReply::Text(c);
        else if (name == "Zoom")
            pos.sZoom = XmlReply::Text(c);
        else if (name == "Focus")
            pos.sFocus = XmlReply::Text(c);
        else if (name == "CH" && !XmlReply::Int16Of(XmlReply::Text(c)))
            break;
    }
    return pos;
}

// ---------------------------------------------------------------- event actions, motion, device information

int16_t Load_CHEventAct_XML(const std::string& reply, int16_t rec) {
    // Returns 0 for no document, -1 for a refusal, an index outside 0 to 15 or a bad number, 2 for
    // an empty ActionList and 1 otherwise. A reply without an ActionList also gives 1 and leaves
    // the stored list alone.
    XmlReply::Document doc;
    bool noDocument = false;
    pugi::xml_node response = AcceptedResponse(doc, reply, noDocument);
    if (noDocument) return 0;
    if (!response || rec < 0 || rec > 15) return -1;
    auto& list = g_ChannelEventActions[static_cast<std::size_t>(rec)];
    for (pugi::xml_node actions : response.children("ActionList")) {
        std::size_t count = XmlReply::ElementCount(actions);
        if (count == 0) return 2;
        // Every action is kept: a list cut short here would be written back
        // short by the next save. The reply's own size bounds the count.
        list.assign(count, ChannelEventAction{});
        // j advances on every element, also on one not named Action, which leaves a default entry
        // in its place. ElementCount must count the same elements, or j would run past the list.
        std::size_t j = 0;
        for (pugi::xml_node a : actions.children()) {
            if (a.type() != pugi::node_element) continue;
            ChannelEventAction& e = list[j++];
            if (std::string_view(a.name()) != "Action") continue;
            for (pugi::xml_attribute at : a.attributes()) {
                std::string_view n = at.name();
                bool ok = true;
                if (n == "Event") ok = XmlReply::ToInt32(at.value(), e.Event);
                for (const ActionField& f : kActionFields)
                    if (n == f.name) ok = XmlReply::ToInt16(at.value(), e.*f.field);
                // The list has been replaced by now, so a bad number leaves it partly filled, with
                // default entries after the current one.
                if (!ok) return -1;
            }
        }
    }
    return 1;
}

std::string Compose_CHEventAct_XML(int16_t rec) {
    if (rec < 0 || rec > 15) return {};
    const auto& list = g_ChannelEventActions[static_cast<std::size_t>(rec)];
    // With no stored actions there is no command at all, rather than one that carries an empty
    // ActionList.
    if (list.empty()) return {};
    std::string actions;
    for (const ChannelEventAction& a : list) {
        // XML allows blanks around the equals sign, so they do not become part of the attribute
        // names.
        actions += "<Action" + Attr(" CH=", to_string(a.CH)) + Attr(" Event=", to_string(a.Event)) +
                   Attr(" ActionGroup =", to_string(a.ActionGroup)) +
                   Attr(" TriggerID =", to_string(a.TriggerID)) + Attr(" Enable = ", to_string(a.Enable)) +
                   Attr(" DigitalOut =", to_string(a.DigitalOut)) + Attr(" Preset =", to_string(a.Preset)) +
                   Attr(" DigitalOutID =", to_string(a.DigitalOutID)) +
                   Attr(" DigitalOutState =", to_string(a.DigitalOutState)) +
                   Attr(" DODuration = ", to_string(a.DODuration)) +
                   Attr(" PresetDest=", to_string(a.PresetDest)) + "/>\r\n";
    }
    return "<CMD ID=\"32775\"><Param><ActionList>" + actions + "</ActionList></Param></CMD>";
}

// Writes one line per channel, with or without actions. With iZelm_Maxchannel 4 and a single
// action of CH 3, Event 2001 and Enable 1, four lines result and just channel 3 gets CameraEnable
// 1.
std::string Compose_SetInteliInfo_XML(int16_t rec) {
    if (rec < 0 || rec > 15) return {};
    const auto& list = g_ChannelEventActions[static_cast<std::size_t>(rec)];
    const int count = std::clamp<int>(g_ZelmInfo[static_cast<std::size_t>(rec)].iZelm_Maxchannel, 0,
                                      Module_DB_Access::kMaxChannel);
    std::string lines;
    for (int n = 1; n <= count; ++n) {
        bool camera = std::any_of(list.begin(), list.end(), [&](const ChannelEventAction& a) {
            return a.CH == n && a.Event == 2001 && a.Enable == 1;
        });
        lines += "<MotionDetect" + Attr(" CH=", to_string(n)) + Attr(" Enable=", "0") +
                 Attr(" CameraEnable =", camera ? "1" : "0") + Attr(" AlarmInterval =", "0") +
                 Attr(" AlarmLevel = ", "0") + Attr(" History =", "0") + Attr(" Sensitivity=", "0") +
                 "/>\r\n";
    }
    return "<CMD ID=\"32788\"><Param><MotionDetectList>" + lines + "</MotionDetectList></Param></CMD>";
}

// Joins the IDs of channels with a nonzero MDRet: channels 1, 2 and 4 with MDRet 0, 1 and 1 give
// 2,4. An empty result may mean no document, a refusal, a bad number or no such channel.
std::string LoadCameraEventSetting(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    pugi::xml_node response = doc.Response();
    if (!response) return {};
    // RET by name; absent counts as 0.
    pugi::xml_attribute ret = response.attribute("RET");
    // An empty optional compares unequal to 0, so a RET that is present but no number counts as a
    // refusal.
    if (ret && XmlReply::Int32Of(ret.value()) != 0) return {};
    std::string ids;
    for (pugi::xml_node list : response.children("CHList")) {
        for (pugi::xml_node ch : list.children("CH")) {
            // Each channel stands on its own attributes: a missing one does
            // not take the previous channel's value.
            pugi::xml_attribute id = ch.attribute("ID");
            pugi::xml_attribute md = ch.attribute("MDRet");
            if (!id || !md) continue;
            std::optional<int32_t> result = XmlReply::Int32Of(md.value());
            // An unreadable number discards the whole answer, including IDs already gathered. The
            // ID is checked even when MDRet is 0.
            if (!result || !XmlReply::Int32Of(id.value())) return {};
            if (*result == 0) continue;
            if (!ids.empty()) ids += ',';
            ids += id.value();
        }
    }
    return ids;
}

// Works like Load_ServiceInfo_XML, with the same result codes, but fills g_DeviceInfo; unknown
// elements are passed over.
int32_t Load_DeviceInfo_XML(const std::string& reply) {
    XmlReply::Document doc;
    bool noDocument = false;
    pugi::xml_node response = AcceptedResponse(doc, reply, noDocument);
    if (noDocument) return 0;
    if (!response) return -1;
    DeviceInfo& d = g_DeviceInfo;
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        std::string v = Restored(c);
        bool ok = true;
        if (name == "Brand")
            d.Brand = v;
        else if (name == "Model")
            d.Model = v;
        else if (name == "URL")
            d.URL = v;
        else if (name == "CMDVersion")
            d.CMDVersion = v;
        else if (name == "InternalModel")
            d.InternalModel = v;
        else if (name == "InternalVersion")
            d.InternalVersion = v;
        else if (name == "DeviceType")
            d.DeviceType = v;
        else if (name == "MaxChSupport")
            ok = XmlReply::ToInt16(v, d.MaxChSupport);
        else if (name == "InputPort")
            ok = XmlReply::ToInt32(v, d.InputPort);
        else if (name == "OutputPort")
            ok = XmlReply::ToInt32(v, d.OutputPort);
        if (!ok) return -1;
    }
    return 1;
}

}  // namespace Module_XML
