#include "tools/fakehttp/CameraPersona.h"

#include <thread>

namespace fakehttp {

namespace {

bool Starts(const std::string& target, const char* prefix) {
    return target.rfind(prefix, 0) == 0;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

}  // namespace

CameraPersona::CameraPersona(Family family) : CameraPersona(family, Options{}) {}

CameraPersona::CameraPersona(Family family, Options options)
    : m_family(family), m_options(std::move(options)) {
    if (m_family == Family::HikVision && m_options.streamPort == 0) m_options.streamPort = 80;
}

CameraPersona::~CameraPersona() {
    Stop();
}

bool CameraPersona::StreamOnHttpPort() const {
    switch (m_family) {
        case Family::Sony:
        case Family::Etrovision:
        case Family::Etrovision2M:
        case Family::Fuho:
            return true;
        default:
            return false;
    }
}

bool CameraPersona::Start(const std::string& address) {
    m_address = address;
    m_http.SetCredentials(m_options.user, m_options.password);
    Route all;
    all.method = "*";
    all.pathPrefix = "/";
    m_http.AddRoute(all);
    m_http.SetResponder([this](const RecordedRequest& r, Route& route) { Answer(r, route); });
    if (!m_http.Start(0, address)) return false;
    if (!StreamOnHttpPort() && m_options.stream) OpenStream();
    return true;
}

bool CameraPersona::OpenStream() {
    std::lock_guard lk(m_m);
    if (!m_stream) m_stream = std::make_unique<FakeHttpDevice>();
    if (!m_stream->Start(m_streamPort ? m_streamPort : m_options.streamPort, m_address)) return false;
    m_streamPort = m_stream->Port();
    m_streamOpen = true;
    return true;
}

void CameraPersona::Stop() {
    {
        std::lock_guard lk(m_m);
        if (m_stream) m_stream->Stop();
        m_streamOpen = false;
    }
    m_http.Stop();
}

uint16_t CameraPersona::StreamPort() const {
    if (StreamOnHttpPort()) return m_http.Port();
    return m_streamPort ? m_streamPort : m_options.streamPort;
}

bool CameraPersona::StreamListening() const {
    if (StreamOnHttpPort()) return true;
    std::lock_guard lk(m_m);
    return m_streamOpen;
}

std::vector<RecordedRequest> CameraPersona::Requests() const {
    return m_http.Requests();
}

bool CameraPersona::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    return m_http.WaitForRequests(count, limit);
}

void CameraPersona::FailRequest(std::size_t index, Fault fault) {
    std::lock_guard lk(m_m);
    m_faults[index] = fault;
}

void CameraPersona::FailAll(Fault fault) {
    std::lock_guard lk(m_m);
    m_all = fault;
}

std::vector<FakeHttpDevice::ConnectionRecord> CameraPersona::StreamConnections() const {
    std::vector<FakeHttpDevice::ConnectionRecord> out;
    if (StreamOnHttpPort()) {
        // The stream's connections are those that bring no request.
        for (const auto& c : m_http.ConnectionLog())
            if (c.requests == 0) out.push_back(c);
        return out;
    }
    std::lock_guard lk(m_m);
    return m_stream ? m_stream->ConnectionLog() : out;
}

bool CameraPersona::WaitForStreamConnections(std::size_t count, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (StreamConnections().size() < count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CameraPersona::ResetStream() {
    if (StreamOnHttpPort()) return m_http.ResetConnections();
    std::lock_guard lk(m_m);
    if (m_stream) m_stream->ResetConnections();
}

bool CameraPersona::RefuseStream(bool refuse) {
    if (StreamOnHttpPort()) return refuse ? m_http.Pause() : m_http.Start(m_http.Port(), m_address);
    if (!refuse) return StreamListening() || OpenStream();
    std::lock_guard lk(m_m);
    m_streamOpen = false;
    return m_stream && m_stream->Pause();
}

bool CameraPersona::Restarting() const {
    return m_restarting;
}

bool CameraPersona::FinishRestart() {
    m_restarting = false;
    return RefuseStream(false);
}

void CameraPersona::Answer(const RecordedRequest& request, Route& route) {
    Fault fault;
    {
        std::lock_guard lk(m_m);
        const std::size_t number = m_seen++;
        auto it = m_faults.find(number);
        fault = it != m_faults.end() ? it->second : m_all;
    }
    route.headers.clear();
    route.body.clear();
    switch (fault) {
        case Fault::Unauthorized:
            route.status = 401;
            route.body = "Unauthorized";
            return;
        case Fault::NotFound:
            route.status = 404;
            route.body = "Not Found";
            return;
        case Fault::NoContent:
            route.status = 204;
            return;
        case Fault::CloseWithoutReply:
            route.mode = Route::Mode::CloseAtOnce;
            return;
        case Fault::Silence:
            route.mode = Route::Mode::Silent;
            return;
        case Fault::None:
            break;
    }
    int status = 200;
    route.body = Body(request, status);
    route.status = status;
    if (m_family == Family::HikVision && request.method == "PUT" &&
        Starts(request.target, "/System/reboot")) {
        // The camera goes away for its restart: no stream until it is back.
        m_restarting = true;
        RefuseStream(true);
    }
}

// The family's answer to one request; 404 for a request it does not know.
std::string CameraPersona::Body(const RecordedRequest& r, int& status) const {
    const std::string& t = r.target;
    const Options& o = m_options;
    const std::string port = std::to_string(StreamPort());
    const std::string inputs = std::to_string(o.inputs);
    switch (m_family) {
        case Family::Sony:
            if (t == "/command/inquiry.cgi?inq=system") {
                std::string body = "ModelName=SNC-X\r\n";
                if (!o.sonyAlarmData.empty()) body += "AlarmData=" + o.sonyAlarmData + "\r\n";
                for (int i = 1; i <= o.inputs; ++i) body += "Sensor" + std::to_string(i) + "Mode=0\r\n";
                return body;
            }
            if (t == "/command/inquiry.cgi?inq=sensor") {
                std::string body;
                for (int i = 1; i <= o.inputs; ++i) body += "Sensor" + std::to_string(i) + "=0\r\n";
                return body;
            }
            if (t == "/command/inquiry.cgi?inq=objectdetection")
                return o.motionOn ? "Win1=on\r\n" : "Win1=off\r\n";
            if (t == "/command/inquiry.cgi?inq=motiondetection") return "MdAlarmData=on\r\n";
            if (Starts(t, "/command/system.cgi?") || Starts(t, "/command/motiondetection.cgi?"))
                return "OK\r\n";
            break;
        case Family::Etrovision:
            if (t == "/common/info.cgi") return "model=EV\ninputs=" + inputs + "\n";
            if (t == "/config/motion.cgi") return "mdw1=1\n";
            if (Starts(t, "/config/motion.cgi?") || Starts(t, "/config/event.cgi?") ||
                Starts(t, "/config/event_input.cgi?"))
                return "OK\n";
            break;
        case Family::Syaciph:
            if (t == "/nvc-cgi/admin/param.cgi?action=list&group=DIDO.DI.nbrofchannel")
                return "DIDO.DI.nbrofchannel=" + inputs + "\r\n";
            if (t == "/nvc-cgi/admin/param.cgi?action=list&group=Event")
                return "Event.Notify.tcp.enable=yes\r\nEvent.Notify.tcp.listenport=" + port + "\r\n";
            if (Starts(t, "/nvc-cgi/admin/param.cgi?action=update&")) return "#200 OK\r\n";
            break;
        case Family::IQinVision:
            if (Starts(t, "/set.oid?")) return "cmd_done\r\n";
            if (t == "/get.oid?7.1") return "<xmp>" + port + "</xmp>";
            if (t == "/get.oid?2.8") return "IQeye 7\r\n";
            break;
        case Family::Ingrasys:
            if (Starts(t, "/operator/get_param.cgi?surveillance.motion"))
                return t.substr(t.find('?') + 1) + "=" + (o.motionOn ? "1" : "0") + "\r\n";
            if (t == "/operator/get_param.cgi?system.feature.alarm_num")
                return "system.feature.alarm_num=" + inputs + "\r\n";
            if (t == "/operator/get_param.cgi?network.http.port") return "network.http.port=" + port + "\r\n";
            if (Starts(t, "/operator/set_param.cgi?")) return "OK\r\n";
            break;
        case Family::Provideo:
            if (t == "/cgi-bin/sysparam.cgi?group=port") return "--port--\nALARMPORT=" + port + "\n";
            if (t == "/cgi-bin/sysparam.cgi?group=io") return "--io--\nDI_TOTAL=" + inputs + "\n";
            if (t == "/cgi-bin/sysparam.cgi?group=system") return "--system--\nMODEL=PV\n";
            if (Starts(t, "/cgi-bin/motionset.cgi?") || Starts(t, "/cgi-bin/IoAlarm.cgi?")) return "OK\n";
            break;
        case Family::HikVision:
            if (r.method == "PUT") return "<ResponseStatus><statusCode>1</statusCode></ResponseStatus>\n";
            if (t == "/IO/inputs")
                return "<IOInputPortList><IOInputPort><id>1</id></IOInputPort></IOInputPortList>\n";
            if (t == "/MotionDetection")
                return "<MotionDetection><enabled>true</enabled></MotionDetection>\n";
            break;
        case Family::Cnb:
            if (t == "/cgi-bin/Param.cgi?action=list&group=sysinfo")
                return "sysinfo.model = X\nsysinfo.platform = " + o.cnbPlatform + "\n";
            if (t == "/cgi-bin/Param.cgi?action=list&group=network")
                return "network.ip = " + m_address + "\nnetwork.httpport = " + port + "\n";
            if (t == "/cgi-bin/Param.cgi?action=list&group=motion") return "motion.enable = 1\n";
            if (Starts(t, "/cgi-bin/Param.cgi?action=update&")) return "OK\n";
            break;
        case Family::Etrovision2M:
            if (t == "/config/event_input.cgi") return "{\"input\":\"" + inputs + "\",\"type\":\"NO\"}";
            if (t == "/config/motion.cgi") return "{\"mdw__1\":\"on\"}";
            if (Starts(t, "/config/motion.cgi?") || Starts(t, "/config/event_input.cgi?")) return "OK";
            break;
        case Family::Fuho:
            if (t == "/ini.htm")
                return Repeat("inenable=1\r\n", o.inputs) + "supportinputnum=" + inputs +
                       "\r\nsupportmotion=1\r\nmotionblock=" + (o.motionOn ? "111" : "000") + "\r\n";
            if (Starts(t, "/vb.htm?")) return "OK\r\n";
            break;
    }
    status = 404;
    return "Not Found";
}

}  // namespace fakehttp
