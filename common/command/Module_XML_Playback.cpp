// Playback group commands and the recorded segments of an hour or a day.
#include <cstdlib>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"

namespace Module_XML {

using std::to_string;

// PLAYBACK_OPEN: asks the recorder for a new playback group.
XmlCommand Compose_PlaybackOpen_XML() {
    return "<CMD ID=\"20481\" ><Param><KeepAlive>0</KeepAlive></Param></CMD>";
}

// PLAYBACK_SETCHANNEL with one channel.
XmlCommand Compose_PlaybackSetChannel_XML(int16_t groupId, int16_t ch) {
    return "<CMD ID=\"20486\" ><Param><GroupID>" + to_string(groupId) + "</GroupID><CH>" + to_string(ch) +
           "</CH></Param></CMD>";
}

// PLAYBACK_SETCHANNEL with a channel list.
XmlCommand Compose_PlaybackSetChannelList_XML(int16_t groupId, const std::vector<int16_t>& channels) {
    std::string list;
    for (int16_t ch : channels) list += "<CH>" + to_string(ch) + "</CH>";
    return "<CMD ID=\"20486\" ><Param><GroupID>" + to_string(groupId) + "</GroupID><CHList>" + list +
           "</CHList></Param></CMD>";
}

// PLAYBACK_CLOSE.
XmlCommand Compose_PlaybackClose_XML(int16_t groupId) {
    return "<CMD ID=\"20482\" ><Param><GroupID>" + to_string(groupId) + "</GroupID></Param></CMD>";
}

// PLAYBACK_CONTROL (no blank before its first ">").
XmlCommand Compose_PlaybackControl_XML(int32_t groupId, int16_t action, int16_t direction, int16_t speed,
                                       int32_t time) {
    return "<CMD ID=\"20491\"><Param><GroupID>" + to_string(groupId) + "</GroupID><Action>" +
           to_string(action) + "</Action><Direction>" + to_string(direction) + "</Direction><Speed>" +
           to_string(speed) + "</Speed><Time>" + to_string(time) + "</Time></Param></CMD>";
}

PlaybackControlValues PlaybackControlFor(int16_t control, int16_t speed, int32_t time) {
    PlaybackControlValues v;
    v.speed = static_cast<int16_t>(std::abs(speed));
    v.time = time;
    switch (control) {
        case 0:
            v.action = 2;
            v.direction = -1;
            break;
        case 1:
            v.action = 0;
            v.direction = 1;
            break;
        case 3:
            v.action = 1;
            v.direction = 1;
            break;
        case 5:
            v.action = 2;
            v.direction = 1;
            v.speed = 0;
            v.time = 0;
            break;
        case 2:
        case 4:
            v.action = 2;
            v.direction = 1;
            break;
        default:  // action and direction 0
            break;
    }
    return v;
}

XmlCommand Compose_GetChannelDataOfMediaDatabase_PB_XML(int16_t f, const std::string& chText, int32_t begin,
                                                        int32_t end, int16_t segCount) {
    std::string channels = f != 0 ? chText : "<CHList>" + chText + "</CHList>";
    return "<CMD ID=\"28675\"><UserData>DATABASE_GETCHANNELDATA," + std::string(kAppUserData) +
           "</UserData><Param>" + channels + "<BeginTime>" + to_string(begin) + "</BeginTime><EndTime>" +
           to_string(end) + "</EndTime><SegCount>" + to_string(segCount) + "</SegCount></Param></CMD>";
}

int16_t Load_PlaybackGroupID_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    if (!response) return -1;
    int16_t group = 0;
    for (pugi::xml_node c : response.children("GroupID"))
        if (!XmlReply::ToInt16(XmlReply::Text(c), group)) return -1;
    return group;
}

std::string Parser_GetChannelDataOfMediaDatabase_PB_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    pugi::xml_node response = doc.Response();
    std::string r;
    for (pugi::xml_node c : response.children()) {
        std::string_view name = c.name();
        if (name == "CHList") {
            for (pugi::xml_node ch : c.children("CH")) {
                for (pugi::xml_node seg : ch.children("SegData")) {
                    if (!r.empty()) r += ',';
                    r += XmlReply::Text(seg);
                }
            }
        } else if (name == "SegData") {
            r = XmlReply::Text(c);
        }
    }
    return r;
}

}  // namespace Module_XML
