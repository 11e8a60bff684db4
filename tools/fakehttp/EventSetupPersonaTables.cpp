// The answers of the cameras with parameter tables (AXIS, Raylios), fixed
// notification entries (HUNT, SYACIPH, Sercomm, Pixord) and numbered
// notification servers (NTIC).
#include <cstdlib>

#include "tools/fakehttp/EventSetupPersona.h"

namespace fakehttp {

namespace {

bool Has(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

// The number after `key` in the target, or -1.
int NumberAfter(const std::string& target, const char* key) {
    // atoi stops at the first character that isn't a digit, so "Remove=2&a=1" gives 2, and a key
    // with no number after it gives 0. The callers accept 1 and up, which rules out both 0 and -1.
    const std::size_t at = target.find(key);
    if (at == std::string::npos) return -1;
    return std::atoi(target.c_str() + at + std::char_traits<char>::length(key));
}

}  // namespace

// What the family answers to a target (under m_m).
std::string EventSetupPersona::TableBody(const std::string& t) {
    const Options& o = m_options;
    // The first matching test in a family's case answers. Adds move the counters and the NTIC case
    // rewrites m_options.servers, so one call can change the answers to later ones.
    switch (m_family) {
        case Family::Axis:
        case Family::Raylios:
            if (Has(t, "group=Input.NbrOfInputs"))
                return "root.Input.NbrOfInputs=" + std::to_string(o.inputs) + "\r\n";
            if (Has(t, "group=Brand.ProdNbr")) return "root.Brand.ProdNbr=" + o.model + "\r\n";
            // Servers, actions and events are counted separately, and what follows "group=Event"
            // tells the three adds apart: "Servers", ".E" or "&".
            if (Has(t, "action=add&group=EventServers.HTTP"))
                return "H" + std::to_string(m_nextServer++) + " OK\r\n";
            if (Has(t, "action=add&group=Event.E")) return "A" + std::to_string(m_nextAction++) + " OK\r\n";
            if (Has(t, "action=add&group=Event&")) return "E" + std::to_string(m_nextEvent++) + " OK\r\n";
            // The window number is fixed: repeated adds all answer M0.
            if (Has(t, "action=add&group=Motion")) return o.motionOn ? "M0 OK\r\n" : "Error\r\n";
            if (Has(t, "action=list&group=Motion"))
                return o.motionOn ? "root.Motion.M0.Name=Window\r\n" : "# Error: no group Motion.M0\r\n";
            if (Has(t, "action=list&group=Event")) return "root.Event.E0.Name=Event\r\n";
            return "OK\r\n";
        case Family::Hunt:
            if (Has(t, "/GetCameraType.cgi"))
                return "IO_InputNum=" + std::to_string(o.inputs) + "<br>IO_OutputNum=1<br>";
            if (Has(t, "/GetMotionDetect.cgi"))
                return o.motionOn ? "md_enable=1<br>md1_ulr=2<br>md1_ulc=2<br>md1_lrr=9<br>md1_lrc=9<br>"
                                  : "md_enable=0<br>md1_ulr=0<br>md1_ulc=0<br>md1_lrr=0<br>md1_lrc=0<br>";
            return "OK<br>";
        case Family::Syaciph:
            if (Has(t, "DIDO.DI.nbrofchannel"))
                return "#200|OK|\r\nDIDO.DI.nbrofchannel=" + std::to_string(o.inputs) + "\r\n";
            return "#200|OK|\r\n";
        case Family::Sercomm:
            if (Has(t, "/adm/file.cgi")) return "<html><body>description: saved</body></html>\r\n";
            if (Has(t, "get_group.cgi?group=EVENT"))
                return "[EVENT]\r\nevent_trigger=0\r\nevent_mt=email:0;ftpu:0;op1:0;httpn:0;smbc:0\r\n";
            if (Has(t, "get_group.cgi?group=MOTION"))
                return std::string("[MOTION]\r\nmd_switch1=") + (o.motionOn ? "1" : "0") + "\r\n";
            if (Has(t, "get_group.cgi?group=IO")) return "[IO]\r\nin1_trigger=1\r\nin2_trigger=0\r\n";
            if (Has(t, "/util/query.cgi")) return "hostname=camera\r\n";
            // Lists two inputs at most: with 4 inputs it still gives input_1 and input_2, and with
            // 0 an empty body.
            if (Has(t, "/io/query_io.cgi"))
                return o.inputs >= 2 ? "input_1=0\r\ninput_2=0\r\n" : o.inputs == 1 ? "input_1=0\r\n" : "";
            return "OK\r\n";
        case Family::Ntic: {
            // A slot is free when its string is empty. Numbers in requests and answers start at 1,
            // the vector at 0, and slots are emptied rather than erased so that the other servers
            // keep their numbers.
            std::vector<std::string>& servers = m_options.servers;
            // A number outside the table isn't refused here but falls through to the tests below.
            if (const int n = NumberAfter(t, "HttpServer=");
                n >= 1 && n <= static_cast<int>(servers.size())) {
                const std::string& url = servers[static_cast<std::size_t>(n - 1)];
                return url.empty() ? "Http Server Enable: 0\r\n"
                                   : "Http Server Enable: 1\r\nHttpUrl: " + url + "\r\n";
            }
            if (const std::size_t at = t.find("HttpUrl="); at != std::string::npos) {
                // The lowest free slot is taken: with slots "a", "" and "" the new server gets ID
                // 2.
                for (std::size_t i = 0; i < servers.size(); ++i) {
                    if (!servers[i].empty()) continue;
                    // The 8 is the length of "HttpUrl="; the stored text runs to the end of the
                    // target, undecoded, with any parameters that follow.
                    servers[i] = t.substr(at + 8);
                    return "Http Server ID: " + std::to_string(i + 1) + "\r\n";
                }
                return "Error: no free server\r\n";
            }
            // Only the inputs' CGI keeps the servers.
            if (const int n = NumberAfter(t, "Remove=");
                n >= 1 && n <= static_cast<int>(servers.size()) && Has(t, "InputTriggerHttpNotify"))
                servers[static_cast<std::size_t>(n - 1)].clear();
            // Also the answer to a Remove whose number is out of range or that went to another
            // CGI; the slots then stay as they were.
            return "OK\r\n";
        }
        case Family::Pixord:
            if (Has(t, "gpiostatus.cgi")) {
                std::string out;
                // Inputs are numbered from 0 here: two of them give I0 and I1, and none gives an
                // empty body.
                for (int i = 0; i < o.inputs; ++i) out += "Input.I" + std::to_string(i) + ".State=0\r\n";
                return out;
            }
            // The count is part of the name: two inputs give "GPIO2Detection=1".
            if (Has(t, "listgroup&GPIO")) return "GPIO" + std::to_string(o.inputs) + "Detection=1\r\n";
            if (Has(t, "listgroup&Motion"))
                return o.motionOn ? "Motion.M00.Name=Window\r\nMotionDetection.Server=1\r\n"
                                  : "Motion.Enabled=no\r\n";
            if (Has(t, "listgroup&Event.E00")) return "Event.E00.Name=NewEvent_MD\r\n";
            if (Has(t, "listgroup&Event.E01")) return "Event.E01.Name=NewEvent_DI\r\n";
            return "OK\r\n";
        default:
            return "OK\r\n";
    }
}

}  // namespace fakehttp
