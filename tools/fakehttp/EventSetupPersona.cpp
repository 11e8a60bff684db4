#include "tools/fakehttp/EventSetupPersona.h"

namespace fakehttp {

namespace {

bool Has(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

}  // namespace

EventSetupPersona::EventSetupPersona(Family family) : EventSetupPersona(family, Options{}) {}

EventSetupPersona::EventSetupPersona(Family family, Options options)
    : m_family(family),
      m_options(std::move(options)),
      m_nextServer(m_options.firstServer),
      m_nextEvent(m_options.firstEvent),
      m_settings(m_options.settings),
      m_nextAction(m_options.firstAction) {}

EventSetupPersona::~EventSetupPersona() {
    Stop();
}

bool EventSetupPersona::Start(const std::string& address) {
    m_http.SetCredentials(m_options.user, m_options.password);
    Route all;
    all.method = "*";
    all.pathPrefix = "/";
    m_http.AddRoute(all);
    m_http.SetResponder([this](const RecordedRequest& r, Route& route) { Answer(r, route); });
    return m_http.Start(0, address);
}

void EventSetupPersona::Stop() {
    m_http.Stop();
}

std::vector<std::string> EventSetupPersona::Log() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : m_http.Requests())
        out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
}

void EventSetupPersona::FailRequest(std::size_t index, Fault fault) {
    std::lock_guard lk(m_m);
    m_faults[index] = fault;
}

void EventSetupPersona::FailAll(Fault fault) {
    std::lock_guard lk(m_m);
    m_all = fault;
}

// What the family answers to a target (under m_m).
std::string EventSetupPersona::Body(const std::string& t) {
    const Options& o = m_options;
    switch (m_family) {
        case Family::Syacipm:
            if (Has(t, "/io/input.cgi"))
                return o.inputs >= 2   ? "input1=inactive\r\ninput2=inactive\r\n"
                       : o.inputs == 1 ? "input1=inactive\r\n"
                                       : "";
            if (Has(t, "action=list&group=Motion"))
                return o.motionOn ? "Motion.M0.Name=Window0\r\nMotion.M0.Sensitivity=50\r\n"
                                  : "# Error: no group Motion.M0\r\n";
            if (Has(t, "action=add&group=EventServers.TCP"))
                return "T" + std::to_string(m_nextServer++) + " OK\r\n";
            if (Has(t, "action=add&Event.E.Name") || Has(t, "action=add&group=Event&"))
                return "E" + std::to_string(m_nextEvent++) + " OK\r\n";
            return "OK\r\n";
        case Family::Avtech:
            if (Has(t, "Capability.cgi"))
                return o.inputs > 0 ? "Capability.Peripherals=AlarmIn,AlarmOut,Audio\r\n"
                                    : "Capability.Peripherals=Audio\r\n";
            if (Has(t, "category=Notification.Trigger.HttpNotify.*"))
                return "Notification.Trigger.HttpNotify.Enable=DISABLE\r\nNotification.Trigger.HttpNotify."
                       "ServerURL=\r\n";
            if (Has(t, "category=Notification.*"))
                return std::string(
                           "Notification.Trigger.HttpNotify.Enable=DISABLE\r\nNotification.EMailRuleList=") +
                       (o.motionOn ? "ALARM,MOTION" : "ALARM") + "\r\n";
            if (Has(t, "category=Camera.Detection.*"))
                return std::string("Camera.Detection.MaskArea=") +
                       (o.motionOn ? "ffff,00f0,ffff" : "ffff,ffff,ffff") +
                       "\r\nCamera.Detection.Sensitivity=5\r\n";
            return "OK\r\n";
        case Family::Pcc:
            if (Has(t, "Func=Sensor&Kind=1"))
                return o.inputs >= 1 ? "Return:0\r\nData:0\r\n" : "Return:-1\r\n";
            if (Has(t, "Func=Sensor&Kind=2"))
                return o.inputs >= 2 ? "Return:0\r\nData:0\r\n" : "Return:-1\r\n";
            if (Has(t, "/Get?Func=ImageTransfer")) return "Return:0\r\nTaskEnable=0\r\nTCondition=0\r\n";
            if (Has(t, "/Get?Func=MotionDetect"))
                return std::string("Return:0\r\nData:") + (o.motionOn ? "1" : "0") + "\r\n";
            return "Return:0\r\n";
        case Family::Canon:
            if (Has(t, "el=oi10"))
                return std::string("Status=0\r\nValoi10-0=") + (o.motionOn ? "1" : "0") + "\r\n";
            return "Status=0\r\n";
        case Family::Alinking:
        case Family::ThreeS:
            if (Has(t, "group=Input.NbrOfInputs"))
                return "Input.NbrOfInputs=\"" + std::to_string(o.inputs) + "\"\r\n";
            if (Has(t, "group=Properties.Firmware.DisplayModel"))
                return "Properties.Firmware.DisplayModel=\"IPC-9453\"\r\n";
            if (Has(t, "group=Motion.M0.Enable"))
                return std::string("Motion.M0.Enable=\"") + (o.motionOn ? "enable" : "disable") + "\"\r\n";
            return "OK\r\n";
        case Family::Amtk:
        case Family::Zavio2m:
        case Family::Gemtek:
        case Family::Compro:
        case Family::Zavio:
        case Family::Solvitek:
            break;  // GroupABody
        case Family::Axis:
        case Family::Raylios:
        case Family::Hunt:
        case Family::Syaciph:
        case Family::Sercomm:
        case Family::Ntic:
        case Family::Pixord:
            return TableBody(t);
        case Family::Flexwatch:
        case Family::Acti:
        case Family::Vivotek:
        case Family::Trendnet:
        case Family::Fitivision:
        case Family::Dynacolor:
        case Family::Foscam:
        case Family::Qisda:
        case Family::Pss:
            return FixedEntryBody(t);
    }
    return {};
}

void EventSetupPersona::Answer(const RecordedRequest& request, Route& route) {
    Fault fault;
    std::string body;
    {
        std::lock_guard lk(m_m);
        const std::size_t index = m_seen++;
        const auto f = m_faults.find(index);
        fault = f != m_faults.end() ? f->second : m_all;
        body = GroupA() ? GroupABody(request) : Body(request.target);
    }
    route.status = 200;
    route.headers = {{"Content-Type", "text/plain"}};
    route.body = body;
    route.mode = Route::Mode::Reply;
    // 3S writes its status line in lower case.
    bool lowerCaseOk = m_family == Family::ThreeS;
    switch (fault) {
        case Fault::None:
            break;
        case Fault::NoMark:
            // What each family sends when it did not take the request.
            if (m_family == Family::Avtech)
                route.body = "ERROR: bad parameter\r\n";
            else if (m_family == Family::Pcc)
                route.body = "Return:-1\r\n";
            else if (m_family == Family::Canon)
                route.body = "Status=1\r\n";
            else if (m_family == Family::Acti)
                route.body = "ERROR: bad parameter\r\n";
            else if (m_family == Family::Foscam)
                route.body = "error: bad parameter\r\n";
            else if (m_family == Family::ThreeS)
                lowerCaseOk = false;
            else if (m_family == Family::Syaciph)
                route.body = "#400|bad request|\r\n";
            else
                route.status = 500;
            break;
        case Fault::ErrorBody:
            route.body = "Error";
            break;
        case Fault::TableFull:
            route.body = "Error -1 adding group: err=-8\r\n";
            break;
        case Fault::Unnumbered:
            route.body = "OK\r\n";
            break;
        case Fault::Silence:
            route.mode = Route::Mode::Silent;
            return;
        case Fault::CloseMidReply:
            route.mode = Route::Mode::CutShort;
            return;
    }
    if (GroupA()) return GroupAHead(route);
    if (lowerCaseOk) {
        route.mode = Route::Mode::Raw;
        route.body = "HTTP/1.1 200 ok\r\nContent-Type: text/plain\r\nContent-Length: " +
                     std::to_string(route.body.size()) + "\r\n\r\n" + route.body;
    }
}

}  // namespace fakehttp
