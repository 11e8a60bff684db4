// Recording information, recording-index data, manual recording and channel
// status of Vorn-family recorders.
#include <algorithm>

#include "common/command/ChannelStatusStore.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/VornControl.h"

namespace Module_XML {

using std::to_string;

namespace {

constexpr int32_t kFirstRecordedBound = 1001;  // a first recorded time from here on means recordings

// The channel slot (0-based) of channel number ch of recorder rec, or -1
// when the number is outside 1..the recorder's channel count.
int ChannelSlot(int16_t rec, int32_t ch) {
    int count = std::clamp<int>(g_ZelmInfo[static_cast<std::size_t>(rec)].iZelm_Maxchannel, 0,
                                Module_DB_Access::kMaxChannel);
    return ch >= 1 && ch <= count ? ch - 1 : -1;
}

// Puts channel ch into the session's synchronisation list unless it is there.
void JoinSync(VornControlItem& session, int16_t ch) {
    auto& list = session.SyncChannelList;
    bool listed =
        std::any_of(list.begin(), list.end(), [&](const VornSyncChannel& c) { return c.iChannel == ch; });
    if (!listed) {
        if (list.empty() || list.back().iChannel >= 0) {
            if (list.size() >= kMaxSyncChannels) return;
            list.emplace_back();
        }
        list.back().iChannel = ch;
    }
    session.iSyncState = 0;
    session.lSyncTime = 0;
    session.lSyncCount = 0;
}

void StoreSegData(VornControlItem& session, int16_t ch, const std::string& text) {
    for (VornSyncChannel& c : session.SyncChannelList) {
        if (c.iChannel != ch) continue;
        c.sSegData = text;
        return;
    }
}

}  // namespace

XmlCommand Compose_GetChannelInfoOfMediaDatabase_XML(int16_t rec, int16_t channelCount) {
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm) return {};
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    std::string chs;
    for (int i = 0; i < std::min<int>(channelCount, Module_DB_Access::kMaxChannel); ++i)
        if (!z.sSub_CH_Name[static_cast<std::size_t>(i)].empty()) chs += "<CH>" + to_string(i + 1) + "</CH>";
    return "<CMD ID=\"28680\"><UserData>GetChannelInfo," + to_string(rec) + "</UserData><Param><CHList>" +
           chs + "</CHList></Param></CMD>";
}

XmlCommand Compose_ManualRecord_XML(int16_t rec, const std::string& list, bool start) {
    std::string chs;
    for (const std::string& item : XmlReply::SplitCommas(list))
        if (!item.empty()) chs += "<CH>" + item + "</CH>";
    return "<CMD ID=\"" + std::string(start ? "24579" : "24580") + "\"><UserData>" + to_string(rec) +
           "</UserData><Param><CHList>" + chs + "</CHList></Param></CMD>";
}

std::string Compose_GetRecSync_XML(int16_t /*rec*/, const RecSyncItem& entry, const std::string& deviceType,
                                   const std::string& userData) {
    return TransmitBody("<CMD ID=\"28675\"><UserData>" + EscapeXml(userData) + "</UserData><Param>" +
                        TranslateToXMLFormat(entry.sCHList, deviceType) + "<BeginTime>" +
                        to_string(entry.lBeginTime) + "</BeginTime><EndTime>" + to_string(entry.lEndTime) +
                        "</EndTime><SegCount>" + to_string(entry.iSegCount) + "</SegCount></Param></CMD>");
}

XmlCommand Compose_GetChannelStatus_XML(int16_t rec) {
    return "<CMD ID=\"24578\"><UserData>GetCHSt," + to_string(rec) + "</UserData><Param></Param></CMD>";
}

int16_t GetServiceStatus(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response) || !response.first_child()) return 0;
    std::optional<int16_t> leading = XmlReply::LeadingRecorder(response, 1);
    if (!leading) return 0;
    const int16_t rec = *leading;
    ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    VornControlItem* session = VornControl::SessionOf(rec);
    int16_t ch = 0;
    for (pugi::xml_node list : response.children("CHList")) {
        for (pugi::xml_node c : list.children("CH")) {
            for (pugi::xml_attribute a : c.attributes())
                if (std::string_view(a.name()) == "No") XmlReply::ToInt16(a.value(), ch);
            int slot = ChannelSlot(rec, ch);
            if (slot < 0) continue;
            for (pugi::xml_node t : c.children()) {
                std::string_view name = t.name();
                if (name == "FirstTime")
                    XmlReply::ToInt32(XmlReply::Text(t), z.lFirstRecTime[static_cast<std::size_t>(slot)]);
                else if (name == "LastTime")
                    XmlReply::ToInt32(XmlReply::Text(t), z.lLastRecTime[static_cast<std::size_t>(slot)]);
            }
            if (z.lFirstRecTime[static_cast<std::size_t>(slot)] >= kFirstRecordedBound && session)
                JoinSync(*session, ch);
        }
    }
    return rec;
}

int16_t Parser_GetChannelDataOfMediaDatabase_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    std::optional<int16_t> leading = XmlReply::LeadingRecorder(response, 0);
    if (!leading) return 0;
    const int16_t rec = *leading;
    VornControlItem* session = VornControl::SessionOf(rec);
    if (!session) return 0;
    bool lastPart = false;
    int16_t ch = 0;
    for (pugi::xml_node c : response.children()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view name = c.name();
        if (name == "UserData") {
            std::vector<std::string> f = XmlReply::SplitCommas(XmlReply::Text(c));
            lastPart = f.size() > 1 && XmlReply::Int16Of(f[1]) == 1;
            if (!XmlReply::Accepted(response)) {
                session->iSyncState = 2;
                return 0;
            }
        } else if (name == "CHList") {
            for (pugi::xml_node chNode : c.children("CH")) {
                XmlReply::ToInt16(chNode.attribute("No").value(), ch);
                for (pugi::xml_node seg : chNode.children("SegData"))
                    StoreSegData(*session, ch, XmlReply::Text(seg));
            }
        } else if (name == "CH") {
            XmlReply::ToInt16(c.attribute("No").value(), ch);
        } else if (name == "SegData") {
            StoreSegData(*session, ch, XmlReply::Text(c));
        }
    }
    if (lastPart) session->iSyncState = 3;
    return rec;
}

void GetChannelStatus(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response) || !response.first_child()) return;
    std::optional<int16_t> leading = XmlReply::LeadingRecorder(response, 1);
    if (!leading) return;
    const int16_t rec = *leading;
    for (pugi::xml_node list : response.children("CHList")) {
        for (pugi::xml_node c : list.children()) {
            if (c.type() != pugi::node_element) continue;
            std::optional<int16_t> number = XmlReply::Int16Of(XmlReply::NthAttribute(c, 0).value());
            if (!number) continue;
            int slot = ChannelSlot(rec, *number);
            if (slot < 0) continue;
            int32_t connected = 0, inRecord = 0;
            for (pugi::xml_node v : c.children()) {
                std::string_view name = v.name();
                if (name == "Connected")
                    XmlReply::ToInt32(XmlReply::Text(v), connected);
                else if (name == "InRecord")
                    XmlReply::ToInt32(XmlReply::Text(v), inRecord);
            }
            ChannelStatusStore::Store(ChannelStatusStore::Writer::StatusReply, rec,
                                      static_cast<int16_t>(slot),
                                      connected == 1 ? (inRecord == 1 ? 2 : 1) : 0);
        }
    }
}

std::vector<RecSyncItem> Parser_GetRecSyncData_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    pugi::xml_node response = doc.Response();
    if (!response) return {};
    std::vector<RecSyncItem> list(1);
    list.back().sCHList = "-1";
    int32_t begin = 0, end = 0;
    int16_t segCount = 0;
    for (pugi::xml_node c : response.children()) {
        if (c.type() != pugi::node_element) continue;
        RecSyncItem& last = list.back();
        std::string_view name = c.name();
        if (name == "CH") {
            std::optional<int16_t> ch = XmlReply::Int16Of(XmlReply::Text(c));
            if (!ch) return {};
            last.sCHList = to_string(*ch);
        } else if (name == "BeginTime") {
            if (!XmlReply::ToInt32(XmlReply::Text(c), begin)) return {};
            last.lBeginTime = begin;
        } else if (name == "EndTime") {
            if (!XmlReply::ToInt32(XmlReply::Text(c), end)) return {};
            last.lEndTime = end;
        } else if (name == "SegCount") {
            if (!XmlReply::ToInt16(XmlReply::Text(c), segCount)) return {};
            last.iSegCount = segCount;
        } else if (name == "SegData") {
            last.sRecData = XmlReply::Text(c);
        } else if (name == "CHList") {
            for (pugi::xml_node chNode : c.children()) {
                if (chNode.type() != pugi::node_element) continue;
                std::optional<int16_t> current = XmlReply::Int16Of(list.back().sCHList);
                if (current && *current >= 0) {
                    if (list.size() >= kMaxSegmentRecords) break;
                    list.emplace_back();
                    list.back().sCHList = "-1";
                }
                RecSyncItem& rec = list.back();
                for (pugi::xml_attribute a : chNode.attributes()) {
                    if (std::string_view(a.name()) != "No") continue;
                    std::optional<int16_t> no = XmlReply::Int16Of(a.value());
                    if (!no) return {};
                    rec.sCHList = to_string(*no);
                }
                for (pugi::xml_node seg : chNode.children("SegData")) {
                    rec.sRecData = XmlReply::Text(seg);
                    rec.lBeginTime = begin;
                    rec.lEndTime = end;
                    rec.iSegCount = segCount;
                }
            }
        }
    }
    return list;
}

}  // namespace Module_XML
