// The fake camera's answers as a FlexWATCH, ACTi, Vivotek, TRENDnet,
// FitivsionV4, DynaColor, FOSCAM, QISDA or PSS camera: the reads report the
// inputs and the motion switch of the options, every other request is taken
// with "OK" (FOSCAM: "ok.").
#include <string>

#include "tools/fakehttp/EventSetupPersona.h"

namespace fakehttp {

namespace {

bool Contains(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string EventSetupPersona::FixedEntryBody(const std::string& t) {
    const Options& o = m_options;
    const std::string inputs = std::to_string(o.inputs);
    switch (m_family) {
        case Family::Flexwatch:
            if (Contains(t, "/asp-get/fwdioget.asp")) return "DICOUNT=" + inputs + ";DOCOUNT=1;\r\n";
            if (Contains(t, "/asp-get/fwvmdget.asp")) return "NUM_OF_CAM=1;VMD_COUNT=4;\r\n";
            if (Contains(t, "/asp-get/fwcamget.asp"))
                return o.motionOn ? "MDENABLE=1;\r\n" : "MDENABLE=0;\r\n";
            return "OK\r\n";
        case Family::Acti:
            if (EndsWith(t, "&HTTP_SERVER")) return "HTTP_SERVER=1,0,,80,,,10\r\n";
            if (EndsWith(t, "&SYSTEM_INFO"))
                return "Firmware Version = A1D-220\r\nDI = " + inputs + "\r\nDO = 1\r\n";
            if (EndsWith(t, "&MOTION_ENABLED"))
                return o.motionOn ? "MOTION_ENABLED=1\r\n" : "MOTION_ENABLED=0\r\n";
            return "OK\r\n";
        case Family::Vivotek:
            if (EndsWith(t, "getparam.cgi?capability_ndi")) return "capability_ndi='" + inputs + "'\r\n";
            if (EndsWith(t, "getparam.cgi?motion_c0_enable"))
                return o.motionOn ? "motion_c0_enable='1'\r\n" : "motion_c0_enable='0'\r\n";
            return "OK\r\n";
        case Family::Trendnet:
            if (EndsWith(t, "action=alllist"))
                return "HTTP.GPIOTrig.0.Host=\r\nHTTP.GPIOTrig.1.Host=\r\nHTTP.MotionTrig.Host=\r\n";
            if (EndsWith(t, "group=Hardware")) return "TriggerIn=" + inputs + "\r\nTriggerOut=1\r\n";
            if (EndsWith(t, "action=list&group=HTTP.MotionTrig")) return "HTTP.MotionTrig.Host=\r\n";
            if (Contains(t, "/cgi/motion/md.cgi"))
                return o.motionOn ? "id=0\r\nenable=1\r\n" : "id=0\r\nenable=0\r\n";
            return "OK\r\n";
        case Family::Fitivision:
            if (m_fixedEvents < 0) m_fixedEvents = o.storedEvents;
            if (Contains(t, "group=EventServers.HTTP&"))
                return "H" + std::to_string(m_nextServer++) + " OK\r\n";
            if (Contains(t, "group=Event&")) {
                ++m_fixedEvents;
                return "E" + std::to_string(m_nextEvent++) + " OK\r\n";
            }
            if (EndsWith(t, "group=Hardware"))
                return "TriggerIn=" + inputs + "\r\nMotionDetect=" + (o.motionOn ? "1" : "0") + "\r\n";
            if (Contains(t, "/cgi/motion/md.cgi"))
                return o.motionOn ? "id=0\r\nenable=1\r\n" : "id=0\r\nenable=0\r\n";
            if (EndsWith(t, "scheduledel=event")) {
                if (m_fixedEvents == 0) return "NG scheduledel\r\n";
                --m_fixedEvents;
                return "OK scheduledel\r\n";
            }
            return "OK\r\n";
        case Family::Dynacolor:
            if (EndsWith(t, "list&group=EventServers.HTTP")) return "root.EventServers.HTTP.H0.Address=\r\n";
            if (EndsWith(t, "list&group=Input.NbrOfInputs")) return "Input.NbrOfInputs=" + inputs + "\r\n";
            if (EndsWith(t, "list&group=Motion.M0.Enabled") || EndsWith(t, "list&group=Motion"))
                return o.motionOn ? "Motion.M0.Enabled=yes\r\n" : "Motion.M0.Enabled=no\r\n";
            return "OK\r\n";
        case Family::Foscam:
            if (EndsWith(t, "/get_params.cgi"))
                return std::string("var sys_ver='11.22.2.38';\r\nvar app_ver='") +
                       (o.inputs > 0 ? "2.4.8.14" : "2.4.10.3") +
                       "';\r\nvar alarm_motion_armed=" + (o.motionOn ? "1" : "0") + ";\r\n";
            return "ok.\r\n";
        case Family::Qisda:
            if (EndsWith(t, "?seserverindex")) return "seserverindex=0\r\n";
            if (EndsWith(t, "?exttriggerinput")) return o.inputs > 0 ? "exttriggerinput=0\r\n" : "\r\n";
            if (EndsWith(t, "?motionenable")) return "motionenable=1\r\n";
            if (EndsWith(t, "?motionblock"))
                return o.motionOn ? "motionblock=010\r\n" : "motionblock=000\r\n";
            return "OK\r\n";
        case Family::Pss:
            if (EndsWith(t, "/cgi-bin/getinfo?FILE=1"))
                return o.inputs > 0 ? "NAME=WV-NP502\r\nVER=1.20\r\n" : "NAME=WV-SP105\r\nVER=1.20\r\n";
            if (EndsWith(t, "/cgi-bin/setdata"))
                return o.motionOn ? "VMDSTATUS1,\"enable\"\r\n" : "VMDSTATUS1,\"disable\"\r\n";
            return "OK\r\n";
        default:
            return {};
    }
}

}  // namespace fakehttp
