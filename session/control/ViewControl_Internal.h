// Shared by the ViewControl sources: the per-channel and per-service state
// and the composing and reading of the commands they exchange.
#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <utility>

#include "session/control/ViewControl.h"

struct ViewControl::Channel {
    std::string name;  // at most 63 characters
    int fps = 0;
    uint32_t status = 0;  // ChannelStatusWord
    int liveAudio = 0, playbackAudio = 0;
    int talkState = 0;  // 0 off, 1 on
    int talkSlot = -1;
    bool formatKnown = false;
    AudioFormat format{};
    int manual = 0;  // the last lEnable accepted
    int64_t keepAlive = 0;
    int postAlarm = 0;
};

struct ViewControl::ServiceState {
    uint32_t generation = 0;
    Channel channels[kViewChannels + 1];
    int tunnelId = 0;
    bool tunnelFlag = false;
    int64_t relinkTime = 0;
    bool relinkNeeded = false;
};

namespace viewcmd {

// "<CMD ID="id">[<UserData>u</UserData>]<Param><Name>v</Name>...</Param></CMD>":
// numbers only, so nothing needs escaping.
inline std::string Compose(int id, const std::string* userData,
                           std::initializer_list<std::pair<const char*, long>> params) {
    std::string s = "<CMD ID=\"" + std::to_string(id) + "\">";
    if (userData) s += "<UserData>" + *userData + "</UserData>";
    s += "<Param>";
    for (const auto& [name, value] : params)
        s += std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
    return s + "</Param></CMD>";
}

// A reply document: the attributes of its element and the first element of
// a name (a direct child first, else anywhere below).
class Reply {
public:
    Reply(const char* text, std::size_t length) {
        if (text && length) m_doc.load_buffer(text, length);
        m_top = m_doc.document_element();
    }
    bool Valid() const { return static_cast<bool>(m_top); }
    int Attr(const char* name, int fallback) const {
        pugi::xml_attribute a = m_top.attribute(name);
        return a ? a.as_int(fallback) : fallback;
    }
    pugi::xml_node Find(const char* name) const {
        if (pugi::xml_node n = m_top.child(name)) return n;
        if (pugi::xml_node p = m_top.child("Param"); p && p.child(name)) return p.child(name);
        return m_top.find_node([name](pugi::xml_node n) { return std::string(n.name()) == name; });
    }
    long Int(const char* name, long fallback) const {
        pugi::xml_node n = Find(name);
        return n ? n.text().as_llong(fallback) : fallback;
    }
    std::string Text(const char* name) const { return Find(name).text().get(); }

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_top;
};

}  // namespace viewcmd
