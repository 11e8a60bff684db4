// The answers of AMTK, Zavio_2M, Gemtek, Compro, ZAVIO and Solvitek
// cameras to the event set-up engine: AMTK and Zavio_2M number the servers
// and events they add (or refuse them on a full table), Gemtek keeps event
// settings by name that its policy lists and its removals take away.
#include <algorithm>

#include "tools/fakehttp/EventSetupPersona.h"

namespace fakehttp {

namespace {

// The match is case-sensitive and may start anywhere, so a pattern also hits a longer value that
// begins with it.
bool Contains(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

// The value of a form field in a POST body, up to the next "&".
std::string Field(const std::string& body, const std::string& name) {
    const std::size_t at = body.find(name + "=");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 1;
    // With no "&" after the value, find gives npos, and npos - from is still larger than what is
    // left, so substr clips it to the end of the body. In "action=x&name=A" from is 14 and the
    // result is "A". Nothing is percent-decoded.
    return body.substr(from, body.find('&', from) - from);
}

}  // namespace

// Has to name the same families as the cases of GroupABody: one listed here but not there would be
// answered with an empty body.
bool EventSetupPersona::GroupA() const {
    switch (m_family) {
        case Family::Amtk:
        case Family::Zavio2m:
        case Family::Gemtek:
        case Family::Compro:
        case Family::Zavio:
        case Family::Solvitek:
            return true;
        default:
            return false;
    }
}

// Runs the target through the family's tests from top to bottom, and the first hit answers. Adding
// and removing change m_nextServer, m_nextEvent or m_settings, and no lock is taken here, so calls
// that can overlap need one around them.
std::string EventSetupPersona::GroupABody(const RecordedRequest& request) {
    const Options& o = m_options;
    const std::string& t = request.target;
    const std::string inputs = std::to_string(o.inputs);
    switch (m_family) {
        case Family::Amtk:
            if (Contains(t, "group=Input.NbrOfInputs")) return "root.Input.NbrOfInputs=" + inputs + "\r\n";
            // Comes before the plain Motion test because a target with "group=Motion.M0" matches
            // that pattern too, and with motion off the two answers differ.
            if (Contains(t, "action=list&group=Motion.M0"))
                return o.motionOn ? "root.Motion.M0.Name=Window0\r\n" : "# no motion window\r\n";
            if (Contains(t, "action=list&group=Motion"))
                return o.motionOn ? "root.Motion.M0.Name=Window0\r\n" : "Error -1 getting param\r\n";
            // The post-increment puts the old value in the answer: with m_nextServer at 3 this
            // gives "H3 OK" and the next add gives "H4 OK".
            if (Contains(t, "action=add&group=EventServers.HTTP"))
                return "H" + std::to_string(m_nextServer++) + " OK\r\n";
            // The closing "&" keeps EventServers out of this test. On a full table the other
            // branch isn't evaluated, so m_nextEvent doesn't move.
            if (Contains(t, "action=add&group=Event&"))
                return o.tableFull ? "# Request failed: err=-8\r\n"
                                   : "E" + std::to_string(m_nextEvent++) + " OK\r\n";
            return "OK\r\n";
        case Family::Zavio2m:
            if (Contains(t, "group=Input.NbrOfInputs")) return "root.Input.NbrOfInputs=" + inputs + "\r\n";
            if (Contains(t, "action=list&group=Motion"))
                return o.motionOn ? "root.Motion.M0.Name=Window0\r\nroot.Motion.M0.Enabled=yes\r\n"
                                  : "root.Motion.M0.Enabled=no\r\n";
            // A full table refuses servers as well as events here, while the AMTK case refuses
            // events alone.
            if (Contains(t, "action=add&group=Event.Server&"))
                return o.tableFull ? "#Error: Exceed Max cnt\r\n"
                                   : "OK\nS" + std::to_string(m_nextServer++) + "\r\n";
            if (Contains(t, "action=add&group=Event.List&"))
                return o.tableFull ? "#Error: Exceed Max cnt\r\n"
                                   : "OK\nE" + std::to_string(m_nextEvent++) + "\r\n";
            return "OK\r\n";
        case Family::Gemtek: {
            if (Contains(t, "action=getHttp")) return "HttpUrl=\r\nenabled=0\r\n";
            if (Contains(t, "capability.cgi")) {
                std::string events = "Events=";
                // Two inputs with motion on give "Events=DI1,DI2,MD"; with motion off the comma
                // after DI2 stays.
                for (int i = 1; i <= o.inputs; ++i) events += "DI" + std::to_string(i) + ",";
                return events + (o.motionOn ? "MD" : "") + "\r\n";
            }
            if (Contains(t, "motiondetection.cgi"))
                return std::string("region1.enabled=") + (o.motionOn ? "1" : "0") + "\r\n";
            if (Contains(t, "action=getEventPolicy")) {
                std::string policy = "size=" + std::to_string(m_settings.size()) + "\n";
                for (const std::string& name : m_settings) policy += "name=" + name + "\n";
                return policy;
            }
            // The requests above are told apart by their target, the ones from here on by fields
            // in the body.
            const std::string action = Field(request.body, "action");
            const std::string name = Field(request.body, "name");
            if (action == "removeEventSetting") {
                const auto at = std::find(m_settings.begin(), m_settings.end(), name);
                if (at == m_settings.end()) return "Remove failed\r\n";
                // With keepsSettings the removal is reported as done, yet the policy goes on
                // listing the name.
                if (!o.keepsSettings) m_settings.erase(at);
                return "Remove successfully\r\n";
            }
            if (action == "addEventSetting") {
                // A name is stored once however often it is added, so erasing one entry is enough
                // to remove it.
                if (std::find(m_settings.begin(), m_settings.end(), name) == m_settings.end())
                    m_settings.push_back(name);
                return "Add successfully\r\n";
            }
            return "Set successfully\r\n";
        }
        case Family::Compro:
            if (Contains(t, "Group=HttpServer") && Contains(t, "Action=List"))
                return "EnableHTTPServer=1\nUrl=\n";
            if (Contains(t, "Group=IO")) {
                std::string io;
                for (int i = 1; i <= o.inputs; ++i) io += "IO.InPort" + std::to_string(i) + "=0\n";
                return io + "IO.OutPort1=0\n";
            }
            if (Contains(t, "Group=MotionDetect"))
                return o.motionOn ? "Region:0\nX1:16\nY1:16\nX2:300\nY2:200\n"
                                  : "Region:0\nX1:0\nY1:0\nX2:0\nY2:0\n";
            return "OK\n";
        case Family::Zavio:
            if (Contains(t, "group=Input.NbrOfInputs")) return "Input.NbrOfInputs=" + inputs + "\r\n";
            if (Contains(t, "group=HTTPEvent.Alarm.Motion")) return "HTTPEvent.Alarm.Motion=off\r\n";
            // M0 follows motionOn and M3 stays off. The std::string is needed because two
            // character pointers can't be added.
            if (Contains(t, "action=list&group=Motion"))
                return std::string("Motion.M0.Enabled=") + (o.motionOn ? "yes" : "no") +
                       "\r\nMotion.M3.Enabled=no\r\n";
            return "OK\r\n";
        case Family::Solvitek:
            if (Contains(t, "Act=1&Page=15")) return "HTTPServer=\r\nNotiType=0\r\n";
            if (Contains(t, "Act=1&Page=20")) return "gpio_in_count=" + inputs + "\r\ngpio_out_count=1\r\n";
            if (Contains(t, "Act=1&Page=5"))
                return std::string("MotEn0=") + (o.motionOn ? "1" : "0") + "\r\n";
            return "OK\r\n";
        default:
            return {};
    }
}

// AMTK and Gemtek write their success "200 Ok"; Compro ends its lines with a bare "\n".
void EventSetupPersona::GroupAHead(Route& route) const {
    const bool amtkOrGemtek = m_family == Family::Amtk || m_family == Family::Gemtek;
    // Replies that are already raw are skipped, so a second call changes nothing, and modes such
    // as Silent stay as they are.
    if (route.mode != Route::Mode::Reply || !(amtkOrGemtek || m_family == Family::Compro)) return;
    const std::string reason = route.status != 200 ? "Internal Server Error" : amtkOrGemtek ? "Ok" : "OK";
    const char* eol = m_family == Family::Compro ? "\n" : "\r\n";
    route.mode = Route::Mode::Raw;
    // Serve sends a Raw body untouched, so the head has to be built here, and route.headers play
    // no part. The right side is evaluated before the assignment, so the length is that of the old
    // body: a Compro "OK\n" gives "Content-Length: 3".
    route.body = "HTTP/1.1 " + std::to_string(route.status) + " " + reason + eol +
                 "Content-Type: text/plain" + eol + "Content-Length: " + std::to_string(route.body.size()) +
                 eol + eol + route.body;
}

}  // namespace fakehttp
