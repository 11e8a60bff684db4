// The request texts of the AMTK, Zavio_2M and Gemtek rows that their row
// tables and the end to end both expect, for the parameters of
// IoRowsSupport.h ("127.0.0.9:8080", "alarm", "cam3" unless given).
#pragma once

#include <string>

#include "tests/session/camera/IoRowsSupport.h"

namespace grouparows {

using iorows::Reply;

// AMTK and Gemtek cameras write their status line "200 Ok".
inline std::string Ok(const std::string& body) {
    return Reply(body, "HTTP/1.1 200 Ok");
}

inline const std::string kAmtk = "/axis-cgi/admin/param.cgi?action=";

inline std::string AmtkServer(const std::string& p, const std::string& server) {
    return p + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=http://" +
           server + "/alarm?Message=cam3";
}
inline std::string AmtkEvent(const std::string& p, const std::string& source, int server) {
    return p + "add&group=Event&template=event&Event.E.Type=T&Event.E." + source +
           "&Event.E.Actions.A8.Server=H" + std::to_string(server) + "&Event.E.Actions.A8.Protocol=HTTP";
}
inline std::string AmtkRollback(int server) {
    return kAmtk + "remove&group=EventServers.HTTP.H" + std::to_string(server);
}

inline const std::string kZ2Admin = "/cgi-bin/admin/param?action=";

inline std::string Z2ServerAdd(const std::string& name, const std::string& host, int port) {
    return "/cgi-bin/operator/param?action=add&group=Event.Server&template=HTTP&Event.Server.S.Name=" + name +
           "&Event.Server.S.URL=" + host +
           "&Event.Server.S.CGIPath=/alarm&Event.Server.S.Port=" + std::to_string(port) +
           "&Event.Server.S.Username=none&Event.Server.S.Password=none&Event.Server.S.ProxyAddr=none"
           "&Event.Server.S.ProxyPort=none&Event.Server.S.ProxyUsername=none&Event.Server.S.ProxyPassword="
           "none"
           "&group=Event.Media&template=Media&group=Seqno.Media&template=Seqno";
}
inline std::string Z2ServerUpdate(const std::string& host, int port) {
    return "/cgi-bin/operator/param?action=update&Event.Server.S0.Name=s0&Event.Server.S0.URL=" + host +
           "&Event.Server.S0.CGIPath=/alarm&Event.Server.S0.Port=" + std::to_string(port);
}
inline std::string Z2InputEvent(int di, char condition) {
    const std::string d = std::to_string(di);
    return kZ2Admin +
           "add&group=Event.List&template=Event&Event.List.E.Priority=1&Event.List.E.Name=e1&Event.List.E."
           "Enabled=on"
           "&Event.List.E.Trigger.Type=Dinput&Event.List.E.Interval=10&Event.List.E.Trigger.Param=" +
           d + "&Event.List.E.Trigger.Condition=DI" + d + ":" + condition +
           "&Event.List.E.Action.Local.L0.Enabled=off&Event.List.E.Action.Local.L3.Enabled=off"
           "&Event.List.E.Period=always";
}
inline const std::string kZ2MotionEvent =
    kZ2Admin +
    "add&group=Event.List&template=Event&Event.List.E.Priority=1&Event.List.E.Name=e0&Event.List.E.Enabled=on"
    "&Event.List.E.Trigger.Type=Motion&Event.List.E.Interval=10&Event.List.E.Trigger.Param=0"
    "&Event.List.E.Trigger.Condition=/&Event.List.E.Action.Local.L0.Enabled=off"
    "&Event.List.E.Action.Local.L3.Enabled=off&Event.List.E.Period=always";
inline std::string Z2EventServer(int event, int server) {
    const std::string e = std::to_string(event), s = std::to_string(server);
    return kZ2Admin + "add&group=Event.List.E" + e + ".Action.Server&template=Server&Event.List.E" + e +
           ".Action.Server.S.Enabled=on&Event.List.E" + e + ".Action.Server.S.Server=" + s + "&Event.List.E" +
           e + ".Action.Server.S.Media=" + s + "&Event.List.E" + e +
           ".Action.Server.S.Parameter=Message=cam3";
}
inline std::string Z2Priorities(int event) {
    const std::string e = std::to_string(event);
    return kZ2Admin + "update&Event.List.E" + e + ".Name=e" + e +
           "&Event.List.E0.Priority=1&Event.List.E1.Priority=2&Event.List.E2.Priority=3"
           "&Event.List.E3.Priority=4&Event.List.E4.Priority=5";
}
inline std::string Z2Removal(int event) {
    return kZ2Admin + "remove&group=Event.List.E" + std::to_string(event) + ".Action.Server.S0";
}
inline const std::string kZ2E1Update =
    kZ2Admin +
    "update&Event.List.E1.Enabled=on&Event.List.E1.Trigger.Type=Dinput&Event.List.E1.Interval=10"
    "&Event.List.E1.Trigger.Param=0&Event.List.E1.Trigger.Condition=DI1:/&Event.List.E1.Period=always";
inline const std::string kZ2E0Update =
    kZ2Admin +
    "update&Event.List.E0.Enabled=on&Event.List.E0.Trigger.Type=Motion&Event.List.E0.Interval=10"
    "&Event.List.E0.Trigger.Param=0&Event.List.E0.Trigger.Condition=/&Event.List.E0.Period=always";
inline const std::string kZ2Full = Reply("#Error: Exceed Max cnt\r\n");

inline const std::string kPolicy = "/cgi-bin/event.cgi?action=getEventPolicy";
inline const std::string kEvent = "/cgi-bin/event.cgi$action=";
inline const std::string kDone = Ok("Set successfully\r\n");
inline const std::string kMdAdd =
    kEvent + "addEventSetting&index=1&name=MD&eventID=MD&sched.type=0&actions=HTTP:NONE&enabled=1";

inline std::string GemtekAddress(const std::string& server) {
    return kEvent + "setHttp&enabled=1&HttpUrl=" + server + "/alarm&Message=Message=cam3";
}
inline std::string Policy(const std::string& settings) {
    return Ok("size=1\n" + settings);
}

}  // namespace grouparows
