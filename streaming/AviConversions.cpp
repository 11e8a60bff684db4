/*
 * Turns thirteen text values into a checked request and runs it as an AVI backup on a session
 * control of its own. Start parses the values, attaches a new control and asks for a session, but
 * does not wait for the login. Tick, which the caller must keep calling, sends the command once
 * the login is through, gives up when that takes too long, and removes each ended job as it hands
 * out the result. The control reports into the Job through its event methods, and Stop only marks
 * or asks, so the result of a started job leaves through Tick alone.
 */
#include "streaming/AviConversions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"

namespace dravik {

namespace {

// Accepts one decimal number within lo..hi and writes *out only on success. strtoll tells an
// overflow from a real limit value only through errno, so errno is cleared first; in "80x" the end
// pointer stops at the x and the text is refused.
bool Number(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || !end || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Escapes one character at a time, so the ampersand of an entity just added is not escaped again.
// Quotes stay as they are, which is enough for element text but not for an attribute value.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The session control's statuses that end a login.
constexpr long kLoggedIn = 9;

}  // namespace

// Fills *r in step with the checks, so after a false return it holds only part of the new values
// and must not be used. A null why is allowed.
bool ParseConversion(const std::array<std::string, 13>& v, ConversionRequest* r, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    int64_t n = 0;
    r->address = v[0];
    if (r->address.empty()) return fail("no address");
    if (!Number(v[1], 0, 65535, &n)) return fail("the HTTP port is not a port");
    r->httpPort = static_cast<int>(n);
    if (!Number(v[2], 1, 65535, &n)) return fail("the video port is not a port");
    r->videoPort = static_cast<int>(n);
    r->user = v[3];
    r->password = v[4];
    r->channels.clear();
    std::string list = v[5];
    // Running while at equals the size gives an empty list, or the end of a trailing comma, one
    // empty item, which Number refuses. For "1, 2" the items start at 0 and 2, then at becomes 5,
    // past the size of 4, and the loop ends.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = list.substr(at, comma - at);
        item.erase(0, item.find_first_not_of(' '));
        // For an item of spaces only, the line above has removed everything; here npos + 1 wraps
        // to 0, so the erase is still valid.
        item.erase(item.find_last_not_of(' ') + 1);
        if (!Number(item, 1, 64, &n)) return fail("a channel is not 1..64");
        if (std::find(r->channels.begin(), r->channels.end(), n) != r->channels.end())
            return fail("a channel is named twice");
        r->channels.push_back(static_cast<int>(n));
        at = comma + 1;
    }
    if (!Number(v[6], 0, INT32_MAX, &r->begin) || !Number(v[7], 1, INT32_MAX, &r->end) || r->end < r->begin)
        return fail("the range is not a begin and an end in seconds");
    r->folder = v[8];
    struct stat st {};
    // Creating a file in a directory takes both write and search permission, hence the two access
    // bits.
    if (r->folder.empty() || ::stat(r->folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(r->folder.c_str(), W_OK | X_OK) != 0)
        return fail("the folder cannot be written");
    r->name = v[9];
    if (r->name.empty() || r->name.find('/') != std::string::npos) return fail("no file name");
    if (!Number(v[10], 0, 2048, &n)) return fail("the size is not 0..2048 MiB");
    r->megabytes = static_cast<int>(n);
    if (!Number(v[11], 0, 122, &n)) return fail("the time zone is not 0..122");
    r->zone = static_cast<int>(n);
    if (!Number(v[12], 0, 1, &n)) return fail("the summer-time flag is not 0 or 1");
    r->summer = static_cast<int>(n);
    return true;
}

// Folder and name are the only free text here, so they alone are escaped. The size is widened
// before it is multiplied: 2048 MiB is 2147483648 bytes, one more than a 32-bit int holds.
std::string ConversionCommand(const ConversionRequest& r) {
    std::string list;
    for (int c : r.channels) list += "<CH>" + std::to_string(c) + "</CH>";
    return "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(r.begin) + "</BeginTime><EndTime>" +
           std::to_string(r.end) + "</EndTime><WritePath>" + XmlText(r.folder) + "</WritePath><FileName>" +
           XmlText(r.name) + "</FileName><FileSize>" + std::to_string(uint64_t(r.megabytes) * 1024 * 1024) +
           "</FileSize><TimeZone>" + std::to_string(r.zone) + "</TimeZone><SummerTime>" +
           std::to_string(r.summer) + "</SummerTime><CHList>" + list + "</CHList></Param></CMD>";
}

// A job is the event receiver of its own control, so its address must not change while it is
// attached; the unique_ptr in the map sees to that.
struct AviConversions::Job : DVornControlCOMEvents {
    ConversionRequest request;
    std::unique_ptr<DVornControlCOM> control;
    long service = -1;
    long slot = -1;  // the control's AVI backup, once started
    bool stopped = false;
    std::chrono::microseconds since{0};
    long loginStatus = 0;
    bool ended = false;
    int result = 0;

    void OnNotifyServiceStatus(long, long status) override { loginStatus = status; }
    void OnBackupToAVIStatus(long id, long status) override {
        // Notices for another backup, or after the first end, are dropped, so the first result
        // stands.
        if (id != slot || ended) return;
        ended = true;
        // Status 1 becomes 0 if Stop was called and 1 if not; any other status is -1, even after a
        // Stop.
        result = status == 1 ? (stopped ? 0 : 1) : -1;
    }
};

AviConversions::AviConversions(Trace trace) : m_trace(std::move(trace)) {}

AviConversions::~AviConversions() {
    // Each control is detached before its job is destroyed, so that it does not call into a job
    // that is being torn down.
    for (auto& [id, job] : m_jobs)
        if (job->control) job->control->Advise(nullptr);
    m_jobs.clear();
}

int AviConversions::Start(const std::array<std::string, 13>& values) {
    auto job = std::make_unique<Job>();
    std::string why;
    if (!ParseConversion(values, &job->request, &why)) {
        if (m_trace) m_trace("StartConvertToAVI refused: " + why);
        return -1;
    }
    VornControlSettings settings;
    settings.backupUser = job->request.user;
    settings.backupPassword = job->request.password;
    job->control = CreateVornControl(settings);
    // The job is attached before the connect so that an early login status is not missed.
    job->control->Advise(job.get());
    job->service = job->control->ConnectService(job->request.address, job->request.videoPort,
                                                job->request.user, job->request.password, "Dravik");
    if (job->service < 0) {
        job->control->Advise(nullptr);
        if (m_trace) m_trace("StartConvertToAVI refused: no session to the recorder can be opened");
        return -1;
    }
    job->since = rt::GetClock().Monotonic();
    // Ids count up and are not used again; a refused start takes none.
    const int id = m_next++;
    m_jobs[id] = std::move(job);
    return id;
}

// With a backup under way this only asks for the stop: the job ends when the control reports, and
// a failure reported then still counts as -1. Before that it ends at once with 0. Either way the
// id stays known until Tick has reported it.
bool AviConversions::Stop(int id) {
    auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return false;
    Job& j = *it->second;
    j.stopped = true;
    if (j.slot >= 0) {
        j.control->StopBackupToAVI(j.slot, false);
    } else {
        j.ended = true;  // nothing was asked of the recorder yet
        j.result = 0;
    }
    return true;
}

// Results come out in ascending id order, the order of the map, and each id is reported once
// because its job is erased in the same pass.
std::vector<std::pair<int, int>> AviConversions::Tick() {
    std::vector<std::pair<int, int>> ended;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        Job& j = *it->second;
        if (!j.ended) j.control->Tick();
        // The ended flag is read again here, so a job that ended in the meantime does not start a
        // backup. A negative slot means that the command has not been sent yet.
        if (!j.ended && j.slot < 0) {
            // Either source is enough: the last status notice or the control's own answer.
            if (j.loginStatus == kLoggedIn || j.control->ServiceStatus(j.service) == kLoggedIn) {
                j.slot = j.control->StartBackupToAVI(j.service, ConversionCommand(j.request));
                if (j.slot < 0) {
                    if (m_trace)
                        m_trace("conversion " + std::to_string(it->first) + ": the export was refused (" +
                                std::to_string(j.slot) + ")");
                    j.ended = true;
                    j.result = -1;
                }
            } else if (rt::GetClock().Monotonic() - j.since > kLoginLimit) {
                // The limit covers the login alone; once the job has a slot, no time limit applies
                // here.
                if (m_trace)
                    m_trace("conversion " + std::to_string(it->first) + ": no login to the recorder");
                j.ended = true;
                j.result = -1;
            }
        }
        if (j.ended) {
            ended.emplace_back(it->first, j.result);
            // Detaching must come before the erase, which destroys the job together with its
            // control.
            j.control->Advise(nullptr);
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

}  // namespace dravik
