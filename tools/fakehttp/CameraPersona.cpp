/*
 * Plays a network camera of one family: an HTTP side that answers the commands and queries of that
 * family, and an alarm stream that carries its motion and input events. Four families send the
 * stream over the HTTP port itself, the others over a second FakeHttpDevice that OpenStream makes.
 * Both devices have one catch-all route and hand each request to Answer or StreamAnswer, which
 * fill in the route. An event takes two steps: MotionEvent or InputEvent changes the state and
 * returns the family's bytes, and Push sends them to the open streams. m_m guards the faults, the
 * alarm state and the bytes a stall holds back, as the devices' responders and the caller's
 * methods share them.
 */
#include "tools/fakehttp/CameraPersona.h"

#include <thread>

#include "platform/rt/Codec.h"

namespace fakehttp {

namespace {

bool Starts(const std::string& target, const char* prefix) {
    // Searching backwards from position 0 leaves that position as the one place to match, so this
    // compares the start and does not scan the rest.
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
    // No answer in Body names the stream port for this family, so a client cannot learn it from
    // there and the default has to be a fixed one. A port set in the options stays.
    if (m_family == Family::HikVision && m_options.streamPort == 0) m_options.streamPort = 80;
}

CameraPersona::~CameraPersona() {
    // The responders hold this object's address, so both devices are stopped before any member is
    // destroyed.
    Stop();
}

// Decides for nearly every method here whether m_http or m_stream is the device to ask. A family
// in this list never gets a second device through Start, and its stream request is told from its
// commands by StreamPath alone.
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

// The result speaks for the HTTP port only; whether a separate stream port opened is told by
// StreamListening. With the stream option off that port stays closed until RefuseStream(false)
// opens it.
bool CameraPersona::Start(const std::string& address) {
    m_address = address;
    m_http.SetCredentials(m_options.user, m_options.password);
    Route all;
    all.method = "*";
    all.pathPrefix = "/";
    m_http.AddRoute(all);
    // The route and the responder are in place before the port opens, so the first request already
    // gets the family's answer.
    m_http.SetResponder([this](const RecordedRequest& r, Route& route) { Answer(r, route); });
    if (!m_http.Start(0, address)) return false;
    if (!StreamOnHttpPort() && m_options.stream) OpenStream();
    return true;
}

// Opens the separate stream port, for the first time or again after RefuseStream(true). The device
// is made and set up once and then kept, so its logs can be read over a refusal and StreamDevice
// can hand out its pointer.
bool CameraPersona::OpenStream() {
    std::lock_guard lk(m_m);
    if (!m_stream) {
        m_stream = std::make_unique<FakeHttpDevice>();
        // These two families have no request path for their stream (StreamPath is empty), so the
        // device takes raw connections. For the second, the number passed is the length of the
        // Base64 text of "user:password" and so changes with the account.
        if (m_family == Family::Syaciph) m_stream->SetRawStreams(0);
        if (m_family == Family::Provideo)
            m_stream->SetRawStreams(rt::Base64Encode(m_options.user + ":" + m_options.password).size());
        m_stream->SetCredentials(m_options.user, m_options.password);
        Route all;
        all.method = "*";
        all.pathPrefix = "/";
        m_stream->AddRoute(all);
        m_stream->SetResponder([this](const RecordedRequest& r, Route& route) { StreamAnswer(r, route); });
    }
    // After the first opening the port that was really used is taken again, so a client finds the
    // stream where it was before, even when the options left the port open with 0.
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
    // Before the first opening only the configured port is known; afterwards the real one counts.
    // Body puts this number into its answers, which is how a client finds the stream in the
    // families that report it.
    return m_streamPort ? m_streamPort : m_options.streamPort;
}

bool CameraPersona::StreamListening() const {
    if (StreamOnHttpPort()) return true;
    std::lock_guard lk(m_m);
    return m_streamOpen;
}

std::vector<RecordedRequest> CameraPersona::Requests() const {
    std::vector<RecordedRequest> out = m_http.Requests();
    // The stream request reaches the same device as the commands here, and is taken out so that
    // the list holds commands and queries alone. StreamRequests returns the stream's side.
    if (StreamOnHttpPort())
        std::erase_if(out, [&](const RecordedRequest& r) { return r.target == StreamPath(); });
    return out;
}

bool CameraPersona::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    return m_http.WaitForRequests(count, limit);
}

// The index counts from 0 over the requests Answer handles, without stream requests on the HTTP
// port. An entry goes before FailAll, and Fault::None is an entry too: after FailAll(Silence),
// FailRequest(2, None) lets just the third request through.
void CameraPersona::FailRequest(std::size_t index, Fault fault) {
    std::lock_guard lk(m_m);
    m_faults[index] = fault;
}

// Holds for commands and for new stream requests alike until it is set to another fault;
// Fault::None ends it.
void CameraPersona::FailAll(Fault fault) {
    std::lock_guard lk(m_m);
    m_all = fault;
}

std::vector<FakeHttpDevice::ConnectionRecord> CameraPersona::StreamConnections() const {
    std::vector<FakeHttpDevice::ConnectionRecord> out;
    if (StreamOnHttpPort()) {
        // The log mixes command and stream connections on a shared port, so the stream mark picks
        // out the right ones. A separate port's log is returned whole.
        for (const auto& c : m_http.ConnectionLog())
            if (c.stream) out.push_back(c);
        return out;
    }
    std::lock_guard lk(m_m);
    return m_stream ? m_stream->ConnectionLog() : out;
}

// Looks every 5 ms until the log holds `count` connections. StreamConnections takes m_m for each
// look and gives it back, so the lock is not held during the sleep.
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

// Where the stream shares the HTTP port, refusing it pauses the commands as well; elsewhere the
// HTTP side goes on answering. Refusing returns false when no stream device was ever made.
bool CameraPersona::RefuseStream(bool refuse) {
    if (StreamOnHttpPort()) return refuse ? m_http.Pause() : m_http.Start(m_http.Port(), m_address);
    // A port that is already listening is left alone, so allowing the stream twice does not start
    // the device twice. Both calls lock m_m themselves, which is why the lock below is taken only
    // after this line.
    if (!refuse) return StreamListening() || OpenStream();
    std::lock_guard lk(m_m);
    m_streamOpen = false;
    return m_stream && m_stream->Pause();
}

bool CameraPersona::Restarting() const {
    return m_restarting;
}

// Ends the restart that a reboot command began in Answer. The flag goes down even if the port
// cannot be opened again; the result tells of that.
bool CameraPersona::FinishRestart() {
    m_restarting = false;
    return RefuseStream(false);
}

void CameraPersona::Answer(const RecordedRequest& request, Route& route) {
    // Sorted out before the counting below, so a stream request does not use up an index of
    // FailRequest.
    if (StreamOnHttpPort() && request.target == StreamPath()) return StreamAnswer(request, route);
    Fault fault;
    {
        std::lock_guard lk(m_m);
        // A request is counted whether it fails or not. The number only rises, so an entry in
        // m_faults hits one request at most.
        const std::size_t number = m_seen++;
        auto it = m_faults.find(number);
        fault = it != m_faults.end() ? it->second : m_all;
    }
    // The lock has ended with the block above: the reboot case further down calls RefuseStream,
    // which takes m_m itself.
    if (Faulty(fault, route)) return;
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

// Returns true when the fault has settled the answer and the caller must add nothing. Headers and
// body are emptied for Fault::None as well, so the caller starts from a blank route.
bool CameraPersona::Faulty(Fault fault, Route& route) {
    route.headers.clear();
    route.body.clear();
    switch (fault) {
        case Fault::Unauthorized:
            route.status = 401;
            route.body = "Unauthorized";
            return true;
        case Fault::NotFound:
            route.status = 404;
            route.body = "Not Found";
            return true;
        case Fault::NoContent:
            route.status = 204;
            return true;
        case Fault::CloseWithoutReply:
            route.mode = Route::Mode::CloseAtOnce;
            return true;
        case Fault::Silence:
            route.mode = Route::Mode::Silent;
            return true;
        case Fault::None:
            break;
    }
    return false;
}

// The family's answer to one request; 404 for a request it does not know.
std::string CameraPersona::Body(const RecordedRequest& r, int& status) const {
    // The answers come from the options and the stream port, not from m_motion or m_inputs, so a
    // pushed event does not change what a query returns. Queries are mostly compared whole and
    // settings by their prefix: "/config/motion.cgi" reads, "/config/motion.cgi?" with anything
    // behind it sets and is simply confirmed. Nothing that is set is stored.
    const std::string& t = r.target;
    const Options& o = m_options;
    const std::string port = std::to_string(StreamPort());
    const std::string inputs = std::to_string(o.inputs);
    switch (m_family) {
        case Family::Sony:
            if (t == "/command/inquiry.cgi?inq=system") {
                std::string body = "ModelName=SNC-X\r\n";
                if (!o.sonyAlarmData.empty()) body += "AlarmData=" + o.sonyAlarmData + "\r\n";
                // Sensors are numbered from 1: two inputs give Sensor1Mode and Sensor2Mode.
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
            // The parameter's name is echoed from the query: "?surveillance.motion.x" is answered
            // with "surveillance.motion.x=1" while motion is on.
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
            // Any PUT is confirmed, whatever its path, so the paths below are reached by the other
            // methods only.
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
    // Reached by each break above, that is, by a request the family has no answer for. The caller
    // presets 200, so the returns above need not touch the status.
    status = 404;
    return "Not Found";
}

// ------------------------------------------------------------------ the alarm stream

namespace {

// The dashes belong to the name: the same text is announced in the Content-Type header and written
// at the head of each part. The other multipart families announce the bare name and write two
// dashes before it in their parts.
constexpr const char* kSonyBoundary = "--caddowalarm";

// Makes a record of exactly 16 bytes: "MDALARM" gets nine zero bytes, and a longer text would be
// cut.
std::string Padded(std::string record) {
    record.resize(16, '\0');
    return record;
}

std::string Flag(bool on, const char* yes, const char* no) {
    return on ? yes : no;
}

}  // namespace

// The full target, query included, that opens the stream; StreamAnswer compares it exactly. Empty
// marks the raw families, whose clients send a greeting and no HTTP request, and StreamRequests
// goes by that.
std::string CameraPersona::StreamPath() const {
    switch (m_family) {
        case Family::Sony:
            return "/command/alarmdata.cgi?interval=0";
        case Family::Etrovision:
            return "/config/notify_stream.cgi?waittime=2";
        case Family::Etrovision2M:
            return "/config/notify_stream.cgi";
        case Family::IQinVision:
            return "/now.jpg?snap=spush&pragma=trigger&noimage";
        case Family::Ingrasys:
            return "/operator/get_event.cgi";
        case Family::HikVision:
            return "/Event/notification/alertStream";
        case Family::Cnb:
            return "/cnb-cgi/event.cgi";
        case Family::Fuho:
            return "/armio.htm";
        case Family::Syaciph:
        case Family::Provideo:
            break;
    }
    return "";
}

// The pointer stays good after the lock is gone because m_stream is not replaced once made; it is
// null before the first OpenStream. Callers use it without holding m_m, which matters for
// WaitForStream: StreamAnswer needs that lock to answer the very stream being waited for.
FakeHttpDevice* CameraPersona::StreamDevice() const {
    if (StreamOnHttpPort()) return const_cast<FakeHttpDevice*>(&m_http);
    std::lock_guard lk(m_m);
    return m_stream.get();
}

std::vector<std::string> CameraPersona::StreamRequests() const {
    std::vector<std::string> out;
    const FakeHttpDevice* device = StreamDevice();
    if (!device) return out;
    if (StreamPath().empty()) {
        for (const auto& c : device->ConnectionLog()) out.push_back(c.greeting);
        return out;
    }
    // On a shared port only requests for the stream's path count; on a separate port each request
    // does, also one with a wrong path.
    for (const auto& r : device->Requests())
        if (r.target == StreamPath() || !StreamOnHttpPort()) out.push_back(r.raw);
    return out;
}

bool CameraPersona::WaitForStream(std::size_t count, std::chrono::milliseconds limit) const {
    const FakeHttpDevice* device = StreamDevice();
    return device && device->WaitForStreams(count, limit);
}

std::size_t CameraPersona::OpenStreams() const {
    const FakeHttpDevice* device = StreamDevice();
    return device ? device->OpenStreams() : 0;
}

std::string CameraPersona::SonyPart(const std::string& lines) const {
    return std::string(kSonyBoundary) + "\r\nContent-Type: text/plain\r\n\r\n" + lines;
}

// Reports the whole state, not a change, so it serves as the first part of a new stream and as the
// message for any event. With two inputs, the second closed and no motion, the body is
// "motion1=inactive", "alarm1=open", "alarm2=close" on three lines, 41 bytes. The caller holds
// m_m.
std::string CameraPersona::IngrasysPart() const {
    std::string body = std::string("motion1=") + Flag(m_motion, "active", "inactive");
    for (int i = 0; i < m_options.inputs; ++i)
        body += "\nalarm" + std::to_string(i + 1) + "=" + Flag((m_inputs >> i) & 1, "close", "open");
    return "--ingalarm\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body + "\r\n";
}

void CameraPersona::StreamAnswer(const RecordedRequest& request, Route& route) {
    Fault fault;
    {
        std::lock_guard lk(m_m);
        // Only the fault for all requests applies to a stream; the numbered ones belong to Answer.
        fault = m_all;
    }
    if (Faulty(fault, route)) return;
    if (request.target != StreamPath()) {
        route.status = 404;
        route.body = "Not Found";
        return;
    }
    // Held to the end, as the opening bodies below read m_motion and m_inputs.
    std::lock_guard lk(m_m);
    route.mode = Route::Mode::Stream;
    route.status = 200;
    // The boundary runs to the head's end: Content-Type is the last header.
    auto contentType = [&](const std::string& type) { route.headers = {{"Content-Type", type}}; };
    switch (m_family) {
        case Family::Sony: {
            contentType(std::string("multipart/x-mixed-replace; boundary=") + kSonyBoundary);
            std::string lines;
            // At least two sensors are listed, even for a camera with fewer inputs. The client
            // thus gets the present state on connecting, before any event.
            for (int i = 0; i < std::max(m_options.inputs, 2); ++i)
                lines +=
                    "Sensor" + std::to_string(i + 1) + "=" + Flag((m_inputs >> i) & 1, "1", "0") + "\r\n";
            route.body = SonyPart(lines + "MdWin1=" + Flag(m_motion, "1", "0") + "\r\n");
            break;
        }
        case Family::Etrovision:
            contentType("multipart/x-mixed-replace;boundary=\"etroalarm\"");
            break;
        case Family::Etrovision2M:
            contentType("multipart/x-mixed-replace;boundary=\"etro2m\"");
            // In this family the boundary follows each part (see Message) instead of leading it,
            // so the first one has to be sent here or the first event would have none before it.
            route.body = "--etro2m\r\n";
            break;
        case Family::IQinVision:
            contentType("multipart/x-mixed-replace;boundary=iqalarm");
            break;
        case Family::Ingrasys:
            contentType("multipart/x-mixed-replace;boundary=ingalarm");
            route.body = IngrasysPart();
            break;
        case Family::HikVision:
            contentType("multipart/mixed; boundary=hikalarm");
            break;
        case Family::Cnb:
        case Family::Fuho:
            contentType("text/plain");
            break;
        case Family::Syaciph:
        case Family::Provideo:
            break;
    }
}

// Changes the state and returns the bytes without sending them; the caller passes them to Push.
// The state is set before Message runs, since some families report it whole.
std::string CameraPersona::MotionEvent(bool on) {
    std::lock_guard lk(m_m);
    m_motion = on;
    return Message(-1, on, m_inputs);
}

// Inputs count from 0 and are bits of m_inputs, so `input` must lie between 0 and 31 for the
// shift. The old mask is kept because one family reports the state before and after the change.
std::string CameraPersona::InputEvent(int input, bool on) {
    std::lock_guard lk(m_m);
    const uint32_t before = m_inputs;
    if (on)
        m_inputs |= 1u << input;
    else
        m_inputs &= ~(1u << input);
    return Message(input, on, before);
}

// Builds one event in the family's format; a negative input stands for motion. It takes no lock
// and relies on the caller's. An empty result means that the family has no message for this
// change, as with the end of motion in some of them.
std::string CameraPersona::Message(int input, bool on, uint32_t before) const {
    const bool motion = input < 0;
    // Texts count inputs from 1, except the Cnb one, which writes the index from 0.
    const std::string number = std::to_string(input + 1);
    // The text that names the change in the families that write texts.
    const std::string etro =
        motion ? Flag(on, "md1=on", "md1=off") : "input" + number + "=" + Flag(on, "on", "off");
    switch (m_family) {
        case Family::Sony:
            return SonyPart((motion ? "MdWin1=" : "Sensor" + number + "=") + Flag(on, "1", "0") + "\r\n");
        case Family::Etrovision:
            return "--etroalarm\r\nContent-Type: text/plain\r\n\r\n" + etro + "\r\n\r\n\r\n";
        case Family::Etrovision2M:
            return "Content-Type: text/plain\r\n\r\n" + etro + "\r\n--etro2m\r\n";
        case Family::IQinVision:
            // The trigger names no particular input: any input that goes on is "input1", and any
            // end, of motion or input, is "none".
            return std::string("--iqalarm\r\nContent-Type: image/jpeg\r\nPragma: trigger=") +
                   (on ? (motion ? "motion" : "input1") : "none") + "\r\n\r\n\r\n\r\n";
        case Family::Ingrasys:
            return IngrasysPart();
        case Family::HikVision: {
            const std::string xml =
                std::string("<EventNotificationAlert version=\"2.0\">\n") +
                (motion ? "<channelID>1</channelID>\n<eventType>VMD</eventType>\n"
                        : "<inputIOPortID>" + number + "</inputIOPortID>\n<eventType>IO</eventType>\n") +
                "<eventState>" + Flag(on, "active", "inactive") +
                "</eventState>\n</EventNotificationAlert>\n";
            return "--hikalarm\r\nContent-Type: application/xml\r\nContent-Length: " +
                   std::to_string(xml.size()) + "\r\n\r\n" + xml + "\r\n";
        }
        case Family::Cnb:
            if (motion) return on ? "action=event&type=motion&area=1\r\n" : "";
            return "action=event&type=sensor&sensor=" + std::to_string(input) + Flag(on, "&on=1", "&on=0") +
                   "\r\n";
        case Family::Fuho:
            // Motion is bit 0 and the inputs follow from bit 1. Second input on together with
            // motion: (2 << 1) | 1 = 5.
            return std::to_string((m_inputs << 1) | (m_motion ? 1 : 0)) + "\r\n";
        case Family::Syaciph: {
            // The explicit length keeps the zero bytes; without it the string would end at the
            // first of them, after 9 of the 16 bytes.
            const std::string head("DOOFTEN\x01\x02\x00\x00\x00\x00\x00\x00\x00", 16);
            if (motion) return on ? head + "type=md ch=0 info=motion\n" : "";
            // Only the first two inputs fit the masks. With input 0 on, switching on input 1 gives
            // prevmask=1 and currmask=3.
            return head + "type=di prevmask=" + std::to_string(before & 3) +
                   " currmask=" + std::to_string(m_inputs & 3) + " info=di\n";
        }
        case Family::Provideo:
            // Only the start of an alarm has a record here; going off yields nothing, for motion
            // and inputs alike.
            return on ? Padded(motion ? "MDALARM" : "IO" + number + "ALARM") : "";
    }
    return "";
}

// Gives 32 bytes that fit no family's message: 25 of noise, filled up with ';' to 30, and a line
// end.
std::string CameraPersona::Garbage() {
    std::string noise = "\x16\x03\x01\x02 ~ noise ~ \xfe\xff [] {} |";
    noise.resize(30, ';');
    return noise + "\r\n";
}

// Sends the bytes to the open streams, or only their beginning when StallAfter was called. After
// StallAfter(10) a message of 25 bytes sends 10 and keeps 15 for Resume. False also when there is
// no stream device yet.
bool CameraPersona::Push(const std::string& bytes) {
    std::string now = bytes;
    {
        std::lock_guard lk(m_m);
        if (m_stallAfter > 0 && m_stallAfter < now.size()) {
            m_held = now.substr(m_stallAfter);
            now.resize(m_stallAfter);
        }
        // The stall is for one push, and is used up even by a message too short to be cut, which
        // then goes out whole.
        m_stallAfter = 0;
    }
    FakeHttpDevice* device = StreamDevice();
    return device && device->Push(now) > 0;
}

// Lets a message break off in the middle, so that a client has to cope with a part that arrives in
// two pieces. 0 takes the stall back.
void CameraPersona::StallAfter(std::size_t bytes) {
    std::lock_guard lk(m_m);
    m_stallAfter = bytes;
}

bool CameraPersona::Resume() {
    std::string rest;
    {
        std::lock_guard lk(m_m);
        // Swapping empties m_held, so the rest goes out once. Call this before another stalled
        // push, which would replace what is held.
        rest.swap(m_held);
    }
    FakeHttpDevice* device = StreamDevice();
    return device && device->Push(rest) > 0;
}

// Ends the streams that are open but leaves m_streamOpen as it is; keeping clients from coming
// back is RefuseStream's part.
void CameraPersona::CloseStream() {
    if (FakeHttpDevice* device = StreamDevice()) device->CloseStreams();
}

}  // namespace fakehttp
