// Event query commands and event triggers: the builders, and the parsers that
// fill a recorder's session with the query id and the pages of events.
#include <algorithm>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/VornControl.h"

namespace Module_XML {

namespace {

using std::to_string;

constexpr std::size_t kFullPage = 30;

std::string Open(int id, const char* key, int16_t rec) {
    return "<CMD ID=\"" + to_string(id) + "\"><UserData>" + key + to_string(rec) + "</UserData>";
}

std::string Position(const VornEventItem& e) {
    return "<CurrentTime>" + to_string(e.lTime) + "</CurrentTime><CurrentCH>" + to_string(e.iCH) +
           "</CurrentCH><CurrentType>" + to_string(e.lType) + "</CurrentType><CurrentIndex>" +
           to_string(e.iIndex) + "</CurrentIndex>";
}

// Loads an accepted reply whose first child names its recorder (second
// UserData field) → that recorder's session, or nullptr.
VornControlItem* ReplySession(XmlReply::Document& doc, const std::string& reply, int16_t& rec) {
    if (!doc.Load(reply)) return nullptr;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response)) return nullptr;
    std::optional<int16_t> r = XmlReply::LeadingRecorder(response, 1);
    if (!r) return nullptr;
    rec = *r;
    return VornControl::SessionOf(rec);
}

bool IsNamed(pugi::xml_node n, std::string_view name) {
    return n.type() == pugi::node_element && name == n.name();
}

}  // namespace

XmlCommand Compose_OpenEventQueryID_XML(int16_t rec) {
    return Open(16385, "EVENTQUERY_OPEN,", rec) + "</CMD>";
}

XmlCommand Compose_CloseEventQueryID_XML(int16_t rec, int16_t queryId) {
    return Open(16386, "EVENTQUERY_CLOSE,", rec) + "<Param><QueryID>" + to_string(queryId) +
           "</QueryID></Param></CMD>";
}

XmlCommand Compose_GetSearchEventList_XML(int16_t rec, int16_t queryId, int32_t begin, int32_t end,
                                          const std::string& chList, const std::string& typeList,
                                          int16_t count) {
    return Open(16387, "EVENTQUERY_SEARCH,", rec) + "<Param><Order>0</Order><QueryID>" + to_string(queryId) +
           "</QueryID><BeginTime>" + to_string(begin) + "</BeginTime><EndTime>" + to_string(end) +
           "</EndTime><CHList>" + chList + "</CHList><TypeList>" + typeList + "</TypeList><Count>" +
           to_string(count) + "</Count></Param></CMD>";
}

XmlCommand Compose_GetNextEventList_XML(int16_t rec, int16_t queryId, int16_t count) {
    return Open(16388, "EVENTQUERY_NEXT,", rec) + "<Param><QueryID>" + to_string(queryId) +
           "</QueryID><Count>" + to_string(count) + "</Count></Param></CMD>";
}

XmlCommand Get_Init_Search_XML(int16_t rec, int32_t begin, int32_t end, const std::string& chList,
                               const std::string& typeList, int16_t count, int16_t condition) {
    std::string position;
    if (condition == 1 || condition == 2) {
        const VornControlItem* session = VornControl::SessionOf(rec);
        if (!session || session->EventItems.empty()) return {};
        position = Position(condition == 1 ? session->EventItems.front() : session->EventItems.back());
    } else {
        position = Position(VornEventItem{0, 0, 0, 0});
    }
    return Open(16394, "EVENTQUERY_NOID,", rec) + "<Param><Order>1</Order><BeginTime>" + to_string(begin) +
           "</BeginTime><EndTime>" + to_string(end) + "</EndTime><CHList>" + chList + "</CHList><TypeList>" +
           typeList + "</TypeList><Count>" + to_string(count) + "</Count><Condition>" + to_string(condition) +
           "</Condition>" + position + "</Param></CMD>";
}

XmlCommand Compose_EventCustomSet_XML(int16_t rec, int16_t ch, int16_t chId, const std::string& f1,
                                      const std::string& f2, const std::string& f3) {
    return "<CMD ID=\"16395\" ><UserData>EVENT_CUSTOM_SET," + to_string(rec) + "," + to_string(ch) + "," +
           EscapeXml(f2) + "," + EscapeXml(f3) + "</UserData><Param><CH>" + to_string(chId) +
           "</CH><Type>3002</Type><Index>" + EscapeXml(f1) + "</Index></Param></CMD>";
}

int16_t Parser_GetOpenEventQueryID_XML(const std::string& reply) {
    XmlReply::Document doc;
    int16_t rec = 0;
    VornControlItem* session = ReplySession(doc, reply, rec);
    if (!session) return 0;
    pugi::xml_node response = doc.Response();
    for (pugi::xml_node c : response.children("QueryID")) {
        std::optional<int16_t> id = XmlReply::Int16Of(XmlReply::Text(c));
        if (!id) return 0;
        session->iQueryID = *id;
        session->bQueryOpen = kFlagTrue;
        session->iEventIndex = 0;
        // A new query starts with pages to come; left set, the synchroniser
        // would stop after the first page of every later query.
        session->bEventListEnd = 0;
    }
    return rec;
}

namespace {

// Sets one field of an event from an attribute; false when its value does
// not fit the field.
bool SetEventField(VornEventItem& e, pugi::xml_attribute a) {
    std::string_view name = a.name();
    if (name == "CH") return XmlReply::ToInt16(a.value(), e.iCH);
    if (name == "Time") return XmlReply::ToInt32(a.value(), e.lTime);
    if (name == "Type") return XmlReply::ToInt32(a.value(), e.lType);
    if (name == "Index") return XmlReply::ToInt16(a.value(), e.iIndex);
    return true;
}

// The next record to fill: the placeholder while it is empty, else a new one.
VornEventItem* NextRecord(std::vector<VornEventItem>& list) {
    if (list.back().iCH < 0) return &list.back();
    if (list.size() >= kMaxVornEvents) return nullptr;
    list.emplace_back();
    return &list.back();
}

}  // namespace

int16_t Parser_GetSearchEvent_XML(const std::string& reply) {
    XmlReply::Document doc;
    int16_t rec = 0;
    VornControlItem* session = ReplySession(doc, reply, rec);
    if (!session) return 0;
    pugi::xml_node response = doc.Response();
    for (pugi::xml_node c : response.children()) {
        if (IsNamed(c, "Index")) {
            std::optional<int16_t> index = XmlReply::Int16Of(XmlReply::Text(c));
            if (!index) return 0;
            session->bQueryOpen = kFlagTrue;
            session->iEventIndex = *index;
            session->EventItems.assign(1, VornEventItem{});
        } else if (IsNamed(c, "EventList")) {
            if (XmlReply::ElementCount(c) < kFullPage) session->bEventListEnd = kFlagTrue;
            session->EventItems.assign(1, VornEventItem{});
            for (pugi::xml_node event : c.children()) {
                if (event.type() != pugi::node_element) continue;
                VornEventItem* e = NextRecord(session->EventItems);
                if (!e) break;
                for (pugi::xml_attribute a : event.attributes())
                    if (!SetEventField(*e, a)) return 0;
            }
        }
    }
    return rec;
}

bool Parser_GETSearch_Without_ID(const std::string& reply) {
    XmlReply::Document doc;
    int16_t rec = 0;
    VornControlItem* session = ReplySession(doc, reply, rec);
    if (!session) return false;
    pugi::xml_node response = doc.Response();
    int16_t total = 0;
    std::size_t received = 0;
    for (pugi::xml_node c : response.children()) {
        if (IsNamed(c, "TotalCount")) {
            XmlReply::ToInt16(XmlReply::Text(c), total);  // a failing step is skipped
        } else if (IsNamed(c, "EventList")) {
            session->bEventListReceived = kFlagTrue;
            received = XmlReply::ElementCount(c);
            session->EventItems.assign(1, VornEventItem{});
            for (pugi::xml_node event : c.children()) {
                if (event.type() != pugi::node_element) continue;
                VornEventItem* e = NextRecord(session->EventItems);
                if (!e) break;
                for (pugi::xml_attribute a : event.attributes()) {
                    if (!SetEventField(*e, a)) continue;
                    if (std::string_view(a.name()) == "Time")
                        session->lLatestEventTime = std::max(session->lLatestEventTime, e->lTime);
                }
            }
        }
    }
    if (total >= 0 && static_cast<std::size_t>(total) == received) session->bQueryComplete = kFlagTrue;
    return true;
}

bool Parser_GetCUSTOMEVENTTIME_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return false;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response)) return false;
    if (!XmlReply::LeadingRecorder(response, 1)) return false;
    int16_t rec = 0, ch = 0;
    int32_t trigger = 0, logged = 0;
    std::optional<int32_t> time;
    for (pugi::xml_node c : response.children()) {
        if (IsNamed(c, "UserData")) {
            std::vector<std::string> f = XmlReply::SplitCommas(XmlReply::Text(c));
            if (f.size() < 5 || !XmlReply::ToInt16(f[1], rec) || !XmlReply::ToInt16(f[2], ch) ||
                !XmlReply::ToInt32(f[3], trigger) || !XmlReply::ToInt32(f[4], logged))
                return false;
        } else if (IsNamed(c, "Time")) {
            time = XmlReply::Int32Of(XmlReply::Text(c));
            if (!time) return false;
        }
    }
    // Without the recorder's time there is nothing to correct: a row set to
    // time 0 would lose the event's moment.
    if (!time || rec < 0 || rec > 15 || ch < 0 || ch > 63) return false;
    Module_DB_Access::UpdateEventTime(rec, ch, trigger, logged, *time);
    return true;
}

}  // namespace Module_XML
