// The main client as its user runs it, measured from outside: the Feltmark
// program as built, started on a demo installation made for the run (the
// demo's two simulated recorders, no operator account, the main viewer on a
// fixed split of the first channels) under Xvfb when it is installed, else
// offscreen, with the SimRecorder program streaming clips made for the run.
//
//   BM_WholeClient/tiles:16  12 D1 (704 x 480) and 4 1080p channels, H.264
//                            Main, 25 pictures a second
//   BM_WholeClient/tiles:64  64 D1 channels of one recorder in a 64-split
//
// Once every tile shows video and a warm-up has passed
// (CADDOW_BENCH_CLIENT_WARMUP, 10 s), five rounds, each: the recorder and
// the client stopped (SIGSTOP) while the tight bare runs with SWS_FAST_BILINEAR
// and then with SWS_AREA (2 s each: together under the client's video-loss
// time), both continued and left 3 s to settle, then a live span of
// CADDOW_BENCH_CLIENT_SECONDS (10 s) of wall time (each round's own figures
// go to the standard error). Each round's bare runs on one processor of those
// the benchmark may use, a different one each round, spread evenly over them,
// its first 0.75 s there not counted: the processors of a shared host are not
// all as fast (the same tight rounds of these tiles took 1.20 to 1.55 ms a
// picture on different processors within a minute), and the client's threads
// spread over all of them, so a bare left where the scheduler puts it reads
// its processor more than its work (its rounds moved a run's ratios between
// 0.87 and 1.40, the client's own time within 6 %). Reported:
//   cpu_us_per_picture   the client's processor time (all its threads, from
//                        /proc/<pid>/stat) per picture shown
//   bare_fast_us, bare_area_us  the tight bare's per picture shown: the same
//                        bitstreams decoded by plain libavcodec on one thread,
//                        taking turns picture by picture, each picture
//                        converted once by libswscale to its tile's size in
//                        BGRA (benchdecode::InterleavedBare, ConvertWith),
//                        and in the same rounds the streams the client
//                        decodes for its analysis and no tile shows (the
//                        demo's channels with the workstation's motion
//                        detection on: the other recorder's first), decoded
//                        alone at their source size, as the client converts
//                        none of their pictures
//   ratio                the run's client time a shown picture against the
//                        cheaper of the two bares' time a picture over the
//                        run (goal 1.20); ratio_fast, ratio_area beside;
//                        ratio_round_median, ratio_low and ratio_high the
//                        rounds' own ratios (each against its one processor)
//   ratio_shown_only     against the same rounds' shown streams' time alone
//                        (bare_fast_shown_us, bare_area_shown_us), the
//                        reading before the hidden streams were in the bare
//   hidden_streams, hidden_share  how many streams the bare decodes unshown
//                        and their share of the cheaper bare's time
//   shown_of_offered     pictures painted over tiles x 25 a second of the
//                        span (the lowest round; goal 0.995)
//   taken_of_offered     pictures the tiles were given, the same way: what
//                        was lost before the tiles, beside what a tile lost
//                        by being given two between two paints
//   decoded_of_offered   pictures the decode workers committed for the
//                        client's streams, the same way (a stream only
//                        analysed commits none): what was lost before
//                        decoding (not sent, not received, skipped to catch
//                        up), beside what was committed and never given
//   x_us_per_picture     the X server's share beside (0 offscreen)
//   rss_MB               the client's resident memory at the end, and where
//                        it is (/proc/<pid>/smaps): rss_anon_MB (heap, pools,
//                        decoders' and pictures' buffers, stacks), rss_shm_MB
//                        (window surfaces shared with the X server),
//                        rss_files_MB (the program's and libraries' code)
//   built_decoders       1 when the client loaded the codec libraries built
//                        with its codecs only (scripts/build-decoders.sh), 0
//                        when Debian's full ones
//   tile_w, tile_h       the size the first tile shows its pictures at
//   client_cpus          the processors the client was kept on (0: all)
//   load                 the machine's load average during the run
//   rss_warm_MB, rss_first_span_MB  resident at the end of the warm-up and
//                        of the first live span (rss_MB beside them over a
//                        long CADDOW_BENCH_CLIENT_SECONDS: flat or not)
//
//   BM_ClientLayouts     the 16 tiles' client, after the warm-up, shown every
//                        split the main viewer has (1, 4, 6, 9, 13, 16, the
//                        16's next page, 25, 36, 64, and back to 16) by its
//                        split buttons, twice; each split is given
//                        CADDOW_BENCH_LAYOUT_SECONDS (4 s) to show its video.
//                        Reported: rss_warm_MB, rss_first_round_MB and
//                        rss_second_round_MB (resident after each round, 5 s
//                        after the return to 16), layout_growth_MB (the
//                        second round's over the first: nothing once every
//                        split was shown once) and the shares of the last.
//   BM_PacedTiles/threads:N  no client: the 16 tiles' bitstreams at the size
//                        their tiles show them (406 x 204 on this screen),
//                        converted as the fast bare, once decoded by the
//                        tight bare and once at live pace, each stream a
//                        picture every 40 ms, on N threads that sleep until
//                        their next picture is due (16: a thread a stream,
//                        as decode workers spread one stream each; 1: every
//                        stream on one thread). Three rounds of 2 s of the
//                        tight bare and 3 s paced, in turn. Reported:
//                        tight_us and paced_us per picture, ratio (paced
//                        over tight, the median round), wakeups_per_s.
// Pictures shown are counted by the tile probe (programs/TileProbe.cpp),
// loaded into the client with LD_PRELOAD: a tile's picture counts once it
// is painted. On two processors: CADDOW_BENCH_CLIENT_CPUS=0,1 keeps the
// client (every thread of it) on those processors, the recorder, the X
// server and the bare where the system puts them.
#include "bench/BareDecode.h"
#include "bench/RunClips.h"
#include "bench/Spawn.h"
#include "client/service/DetectionSetup.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/startup/StartupDatabase.h"
#include "tools/demo/DemoContent.h"
#include "tools/testclips/TestClip.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kVornAddress = "127.0.0.2";
constexpr const char* kPlainAddress = "127.0.0.3";
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "demo-admin";  // the demo's test account
constexpr int kFps = 25;

int EnvSeconds(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1, std::atoi(v)) : fallback;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path BenchFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A program started with extra environment entries, descriptors of this
// process given to it under other numbers, and its standard output to a
// descriptor (or nowhere); killed and waited for on destruction.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& extra, const std::map<int, int>& fds, int out = -1)
        : m_pid(benchspawn::Spawn(path, args, extra, fds, out)) {}
    ~Program() { Stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    void Pause() const {
        if (m_pid > 0) ::kill(m_pid, SIGSTOP);
    }
    void Resume() const {
        if (m_pid > 0) ::kill(m_pid, SIGCONT);
    }
    // SIGTERM, SIGKILL after 3 s.
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::kill(m_pid, SIGCONT);
        for (int i = 0; i < 30; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // Processor time of the whole process (every thread, ended ones too)
    // in seconds, from /proc/<pid>/stat.
    double CpuSeconds() const { return benchspawn::ProcessCpuSeconds(m_pid); }
    double ResidentMb() const {
        std::ifstream f("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
        return 0;
    }

private:
    pid_t m_pid = -1;
};

// Where a process's resident memory is, in MB: anonymous (heap, pools,
// decoder and picture buffers, thread stacks), shared memory (the window
// surfaces shared with the X server), and files mapped (the code and data of
// the program and its libraries), from /proc/<pid>/smaps.
struct ResidentShares {
    double anonymous = 0, shared = 0, files = 0;
    bool builtDecoders = false;  // the codec libraries of bin/decoders, not Debian's
};
ResidentShares SharesOf(pid_t pid) {
    ResidentShares r;
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    enum { kAnonymous, kShared, kFile } kind = kAnonymous;
    while (std::getline(f, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
            // "start-end perms offset dev inode [path]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields >> std::ws, path);
            if (path.find("/decoders/libavcodec.so") != std::string::npos) r.builtDecoders = true;
            if (path.empty() || path[0] == '[')
                kind = kAnonymous;
            else if (path.rfind("/dev/shm", 0) == 0 || path.rfind("/SYSV", 0) == 0 ||
                     path.find("(deleted)") != std::string::npos || path.rfind("/memfd:", 0) == 0)
                kind = kShared;
            else
                kind = kFile;
            continue;
        }
        if (line.rfind("Rss:", 0) != 0) continue;
        const double mb = std::atof(line.c_str() + 4) / 1024;
        (kind == kAnonymous ? r.anonymous : kind == kShared ? r.shared : r.files) += mb;
    }
    return r;
}

// Keeps every thread of process `pid` on the processors CADDOW_BENCH_CLIENT_CPUS
// lists ("0,1"); the number of them, 0 when none is asked for.
int PinProcess(pid_t pid) {
    const char* list = std::getenv("CADDOW_BENCH_CLIENT_CPUS");
    if (!list || !*list) return 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream cpus(list);
    for (std::string cpu; std::getline(cpus, cpu, ',');)
        if (!cpu.empty()) CPU_SET(std::atoi(cpu.c_str()), &set);
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ::sched_setaffinity(pid_t(std::stol(task.path().filename().string())), sizeof set, &set);
    return CPU_COUNT(&set);
}

// Reads one line from `fd` within `limit`; empty when none came.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    char c = 0;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return {};
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

// A port free on both loopback addresses of the demo.
bool Bindable(const char* address, uint16_t port, uint16_t* got) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    socklen_t len = sizeof a;
    if (ok && got) {
        ok = ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
        *got = ntohs(a.sin_port);
    }
    ::close(s);
    return ok;
}
uint16_t FreePort(uint16_t other = 0) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        uint16_t p = 0;
        if (Bindable(kVornAddress, 0, &p) && p != other && Bindable(kPlainAddress, p, nullptr)) return p;
    }
    return 0;
}

// The X server of the run, when Xvfb is installed.
struct XServer {
    std::unique_ptr<Program> program;
    std::string display;

    bool Start() {
        const char* xvfb = "/usr/bin/Xvfb";
        if (::access(xvfb, X_OK) != 0) return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        program = std::make_unique<Program>(
            xvfb,
            std::vector<std::string>{"-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, std::map<int, int>{{3, fds[1]}});
        ::close(fds[1]);
        const std::string number = ReadLine(fds[0], 20s);
        ::close(fds[0]);
        if (number.empty()) {
            program.reset();
            return false;
        }
        display = ":" + number;
        return true;
    }
};

// The station's clips, made for the run: H.264 Main, 25 pictures a second,
// a key frame a second, 2 s looped, each stamped with its channel number as
// the demo's are.
std::string StationClip(bool fullHd, int stamp) {
    const std::string size = fullHd ? "1080p" : "704x480";
    char name[64];
    std::snprintf(name, sizeof name, "station-%s-ch%02d", fullHd ? "1080p" : "d1", stamp);
    return benchrec::RunClip(
        name, "--codec h264 --profile main --size " + size +
                  " --fps 25 --frames 50 --key 25 --preset veryfast --crf 28 --picture stamp:" +
                  std::to_string(stamp));
}

struct Layout {
    int tiles = 16;
    std::vector<std::string> clips;  // of the Vorn recorder's channels 1 to n
    std::vector<std::string> plainClips;
};

std::optional<Layout> MakeLayout(int tiles) {
    Layout l;
    l.tiles = tiles;
    for (int c = 1; c <= tiles; ++c) {
        // 16 tiles: channels 13 to 16 are 1080p, as in the demo; 64: all D1,
        // 16 stamped clips over and over.
        const bool fullHd = tiles == 16 && c >= 13;
        const std::string path = StationClip(fullHd, (c - 1) % 16 + 1);
        if (path.empty()) return std::nullopt;
        l.clips.push_back(path);
    }
    for (int c = 1; c <= 4; ++c) l.plainClips.push_back(l.clips[size_t(c - 1)]);
    return l;
}

std::string SimConfig(const Layout& l, uint16_t vtc, uint16_t http) {
    std::string text = "[recorder]\nname station-vorn\naddress " + std::string(kVornAddress) + "\nvtc_port " +
                       std::to_string(vtc) + "\nhttp_port " + std::to_string(http) +
                       "\nsessions 256\nframe_phases spread\naccount " + kUser + " " + kPassword + "\n";
    for (size_t c = 0; c < l.clips.size(); ++c)
        text += "channel " + std::to_string(c + 1) + " " + l.clips[c] + "\n";
    text += "\n[recorder]\nname station-plain\naddress " + std::string(kPlainAddress) + "\nvtc_port " +
            std::to_string(vtc) + "\nhttp_port " + std::to_string(http) + "\nfamily plain\naccount " + kUser +
            " " + kPassword + "\n";
    for (size_t c = 0; c < l.plainClips.size(); ++c)
        text += "channel " + std::to_string(c + 1) + " " + l.plainClips[c] + "\n";
    return text;
}

// Widens the demo's Vorn recorder to `channels` channels (copies of its
// first one) and starts the main viewer on a split of that many.
bool Widen(const fs::path& folder, int channels) {
    g_AppPath = folder.string();
    if (StartupDatabase::OpenConfiguration() == 0) return false;
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    Module_DB_Access::GetZelmEx();
    ZelmInfo& z = g_ZelmInfo[0];
    for (int c = z.iZelm_Maxchannel; c < channels; ++c) {
        const auto s = size_t(c);
        z.iSub_Channel[s] = z.iSub_ChannelID[s] = int16_t(c + 1);
        z.sSub_CH_Name[s] = "Camera " + std::to_string(c + 1);
        z.sSub_CH_IP[s] = z.sSub_CH_IP[0];
        z.iSub_CH_HttpPort[s] = z.iSub_CH_HttpPort[0];
        z.sSub_CH_VideoFormat[s] = z.sSub_CH_VideoFormat[0];
        z.sSub_CH_Resolution[s] = "704x480";
        z.iPower[s] = z.iPower[0];
    }
    z.iZelm_Maxchannel = int16_t(channels);
    bool ok = Module_DB_Access::SaveMyZelm(0);
    g_LoginUser = "Anonymous_Freeuser";
    Module_DB_Access::GetDefaultStart();
    g_DefaultStart.iStartSplit = int16_t(channels);
    ok = Module_DB_Access::SaveDefaultStart() && ok;
    Module_DB_Access::CloseDB();
    Module_DB_Access::ReleaseDBObject();
    return ok;
}

struct TileCount {
    bool ok = false;
    long tiles = 0, shown = 0, taken = 0, decoded = 0;
    std::map<int, std::pair<int, int>> sizes;  // by channel
};

TileCount Ask(int socket) {
    TileCount t;
    if (::write(socket, "?", 1) != 1) return t;
    const std::string line = ReadLine(socket, 5s);
    char sizes[8192] = {};
    if (std::sscanf(line.c_str(), "tiles %ld shown %ld taken %ld decoded %ld sizes %8191s", &t.tiles,
                    &t.shown, &t.taken, &t.decoded, sizes) != 5)
        return t;
    std::istringstream list(sizes);
    std::string entry;
    while (std::getline(list, entry, ',')) {
        int ch = 0, w = 0, h = 0;
        if (std::sscanf(entry.c_str(), "%d:%dx%d", &ch, &w, &h) == 3) t.sizes[ch] = {w, h};
    }
    t.ok = true;
    return t;
}

// The run's installation, recorders, X server and client.
struct Station {
    fs::path folder;
    std::unique_ptr<XServer> x;
    std::unique_ptr<Program> recorder, client;
    int probe = -1;  // this side of the probe's socket
    int cpus = 0;    // the processors the client is kept on (0: all)
    std::string why;

    ~Station() {
        client.reset();
        recorder.reset();
        x.reset();
        if (probe >= 0) ::close(probe);
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    bool Start(const Layout& layout) {
        const uint16_t vtc = FreePort(), http = FreePort(vtc);
        if (!vtc || !http) return Fail("no free ports");
        char pattern[] = "/tmp/caddow-station-XXXXXX";
        if (!::mkdtemp(pattern)) return Fail("no folder");
        const fs::path parent = pattern;
        folder = parent;  // removed as a whole
        const fs::path home = parent / "home";
        {
            Program maker(benchrec::BuildProgram("MakeDemoInstallation", "CADDOW_MAKEDEMO"),
                          {"--clips", "camera", "--ports", std::to_string(vtc) + "," + std::to_string(http),
                           home.string()},
                          {}, {});
            int status = 0;
            if (maker.Pid() <= 0 || ::waitpid(maker.Pid(), &status, 0) != maker.Pid() || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
                return Fail("the demo installation was not made");
        }
        if (layout.tiles > 16 && !Widen(home, layout.tiles)) return Fail("the recorder was not widened");
        const fs::path conf = parent / "station-simrec.conf";
        std::ofstream(conf) << SimConfig(layout, vtc, http);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return Fail("no pipe");
        recorder =
            std::make_unique<Program>(benchrec::BuildProgram("SimRecorder", "CADDOW_SIMRECORDER"),
                                      std::vector<std::string>{conf.string()},
                                      std::map<std::string, std::string>{}, std::map<int, int>{}, out[1]);
        ::close(out[1]);
        bool ready = false;
        for (std::string line; !(line = ReadLine(out[0], 30s)).empty();)
            if (line.rfind("ready", 0) == 0) {
                ready = true;
                break;
            }
        ::close(out[0]);
        if (!ready) return Fail("the simulated recorders did not start");

        std::map<std::string, std::string> env{{"CADDOW_HOME", home.string()},
                                               {"LD_PRELOAD", (BenchFolder() / "libtile_probe.so").string()},
                                               {"CADDOW_TILE_PROBE_FD", "3"}};
        x = std::make_unique<XServer>();
        if (x->Start()) {
            env["DISPLAY"] = x->display;
            env["QT_QPA_PLATFORM"] = "xcb";
        } else {
            x.reset();
            env["QT_QPA_PLATFORM"] = "offscreen";
        }
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Fail("no socket pair");
        client = std::make_unique<Program>(benchrec::BuildProgram("Feltmark", "CADDOW_FELTMARK"),
                                           std::vector<std::string>{}, env, std::map<int, int>{{3, pair[1]}});
        ::close(pair[1]);
        probe = pair[0];
        PinProcess(client->Pid());
        // Every tile of the split shows video.
        const auto end = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(500ms);
            if (!client->Running()) return Fail("the client ended");
            const TileCount t = Ask(probe);
            if (!t.ok) continue;
            long showing = 0;
            for (const auto& [ch, size] : t.sizes) showing += size.first > 0;
            if (t.tiles == layout.tiles && showing == layout.tiles) {
                cpus = PinProcess(client->Pid());  // the threads started meanwhile too
                return true;
            }
            why =
                "only " + std::to_string(showing) + " of " + std::to_string(t.tiles) + " tiles showed video";
        }
        return Fail(why.empty() ? "the probe did not answer" : why);
    }

    bool Fail(const std::string& text) {
        why = text;
        return false;
    }
};

void ReportShares(benchmark::State& state, pid_t pid) {
    const ResidentShares shares = SharesOf(pid);
    state.counters["rss_anon_MB"] = shares.anonymous;
    state.counters["rss_shm_MB"] = shares.shared;
    state.counters["rss_files_MB"] = shares.files;
    state.counters["built_decoders"] = shares.builtDecoders ? 1 : 0;
}

// Presses split button `button` (0 to 8) through the probe.
bool PressSplit(int socket, int button) {
    const char press = char('a' + button);
    if (::write(socket, &press, 1) != 1) return false;
    return ReadLine(socket, 5s) == "pressed " + std::to_string(button);
}

// The clips and the running station of `tiles` tiles; false (the run
// skipped with the reason) when either could not be made.
bool StartStation(benchmark::State& state, int tiles, std::optional<Layout>& layout, Station& station) {
    layout = MakeLayout(tiles);
    if (!layout) {
        state.SkipWithError("the clips could not be made");
        return false;
    }
    if (!station.Start(*layout)) {
        state.SkipWithError(station.why.c_str());
        return false;
    }
    return true;
}

// The demo's channels (recorder slot, channel from 1) with the workstation's
// motion detection on: the client opens a stream of each for its analysis,
// shown or not.
std::vector<std::pair<int, int>> AnalysedChannels() {
    return {{0, demo::kMotionChannel}, {1, demo::kInputChannel}};
}

// The clip at `path`, read once into `clips`; none when it cannot be read.
const testclips::Clip* ReadOnce(std::map<std::string, testclips::Clip>& clips, const std::string& path) {
    if (auto it = clips.find(path); it != clips.end()) return &it->second;
    auto clip = testclips::ReadClip(path);
    return clip ? &clips.emplace(path, std::move(*clip)).first->second : nullptr;
}

void BM_WholeClient(benchmark::State& state) {
    const int tiles = int(state.range(0));
    std::optional<Layout> layout;
    Station station;
    if (!StartStation(state, tiles, layout, station)) return;
    // The bare of the same bitstreams at the sizes the tiles show them.
    const TileCount first = Ask(station.probe);
    std::map<std::string, testclips::Clip> clips;
    std::vector<benchdecode::InterleavedBare::Tile> bareTiles;
    for (const auto& [channel, size] : first.sizes) {
        const testclips::Clip* clip = ReadOnce(clips, layout->clips.at(size_t(channel)));
        if (!clip) {
            state.SkipWithError("a clip could not be read");
            return;
        }
        bareTiles.push_back({clip, size.first, size.second});
    }
    // The streams the client decodes for its own analysis and no tile shows:
    // the demo's channels with the workstation's motion detection on, each
    // decoded at its source size with no picture made (the client converts
    // none for a stream only analysed).
    int hiddenStreams = 0;
    for (const auto& [recorder, channel] : AnalysedChannels()) {
        if (first.sizes.count(DetectionSetup::GlobalChannel(recorder, channel - 1))) continue;
        const auto& served = recorder == 0 ? layout->clips : layout->plainClips;
        const testclips::Clip* clip =
            size_t(channel) <= served.size() ? ReadOnce(clips, served[size_t(channel - 1)]) : nullptr;
        if (!clip) {
            state.SkipWithError("an analysed channel's clip could not be read");
            return;
        }
        bareTiles.push_back({clip, 0, 0, false});
        ++hiddenStreams;
    }
    benchdecode::InterleavedBare bare(bareTiles);
    if (!bare.Ok()) {
        state.SkipWithError("the bare decoders did not open");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(EnvSeconds("CADDOW_BENCH_CLIENT_WARMUP", 10)));
    const double warmRss = station.client->ResidentMb();
    double firstSpanRss = 0;
    const auto span = std::chrono::seconds(EnvSeconds("CADDOW_BENCH_CLIENT_SECONDS", 10));

    std::vector<double> ratios, hiddenShare, shownShare, takenShare, decodedShare, loads;
    double clientCpu = 0, xCpu = 0, fastCpu = 0, areaCpu = 0, fastHidden = 0, areaHidden = 0;
    int64_t fastPictures = 0, areaPictures = 0, shown = 0;
    const std::vector<int> processors = benchdecode::InterleavedBare::AllowedProcessors();
    constexpr int kRounds = 5;
    constexpr auto kSettle = std::chrono::milliseconds(750);
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int round = 0; round < kRounds; ++round) {
            const int processor = processors.empty() ? 0 : processors[round * processors.size() / kRounds];
            station.recorder->Pause();
            station.client->Pause();
            bare.ConvertWith(AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR);
            const benchdecode::PacedResult fast = bare.RunPinned(2s, processor, kSettle);
            bare.ConvertWith(AV_PIX_FMT_BGRA, SWS_AREA);
            const benchdecode::PacedResult area = bare.RunPinned(2s, processor, kSettle);
            station.client->Resume();
            station.recorder->Resume();
            std::this_thread::sleep_for(3s);

            loads.push_back(benchdecode::LoadAverage());
            const TileCount before = Ask(station.probe);
            const double cpu0 = station.client->CpuSeconds();
            const double x0 = station.x ? station.x->program->CpuSeconds() : 0;
            const auto t0 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(span);
            const TileCount after = Ask(station.probe);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double cpu = station.client->CpuSeconds() - cpu0;
            const double xs = station.x ? station.x->program->CpuSeconds() - x0 : 0;
            if (round == 0) firstSpanRss = station.client->ResidentMb();
            if (!before.ok || !after.ok || after.shown <= before.shown || fast.pictures == 0 ||
                area.pictures == 0)
                continue;
            const double n = double(after.shown - before.shown);
            const double perPicture = cpu / n;
            const double fastPer = fast.cpuSeconds / double(fast.pictures);
            const double areaPer = area.cpuSeconds / double(area.pictures);
            // Each round's own figures, so that a run's spread shows which side moved.
            std::fprintf(
                stderr,
                "round %d: client %.0f us a shown picture, bare %.0f (fast) and %.0f (area) on processor %d, "
                "load %.2f\n",
                round + 1, perPicture * 1e6, fastPer * 1e6, areaPer * 1e6, processor, loads.back());
            ratios.push_back(perPicture / std::min(fastPer, areaPer));
            const benchdecode::PacedResult& cheaper = fastPer <= areaPer ? fast : area;
            hiddenShare.push_back(cheaper.hiddenSeconds / cheaper.cpuSeconds);
            shownShare.push_back(n / (double(tiles) * kFps * seconds));
            takenShare.push_back(double(after.taken - before.taken) / (double(tiles) * kFps * seconds));
            decodedShare.push_back(double(after.decoded - before.decoded) / (double(tiles) * kFps * seconds));
            clientCpu += cpu;
            xCpu += xs;
            shown += after.shown - before.shown;
            fastCpu += fast.cpuSeconds;
            fastPictures += fast.pictures;
            areaCpu += area.cpuSeconds;
            areaPictures += area.pictures;
            fastHidden += fast.hiddenSeconds;
            areaHidden += area.hiddenSeconds;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (ratios.empty()) {
        state.SkipWithError("no picture was shown in the live spans");
        return;
    }
    const double n = double(shown);
    state.counters["cpu_us_per_picture"] = clientCpu / n * 1e6;
    state.counters["bare_fast_us"] = fastCpu / double(fastPictures) * 1e6;
    state.counters["bare_area_us"] = areaCpu / double(areaPictures) * 1e6;
    // The goal's reading is the run's totals: each side's time over all its
    // rounds, the bare's over all the processors it was run on.
    const double clientPer = clientCpu / n;
    const double fastPer = fastCpu / double(fastPictures), areaPer = areaCpu / double(areaPictures);
    const double fastShownPer = (fastCpu - fastHidden) / double(fastPictures);
    const double areaShownPer = (areaCpu - areaHidden) / double(areaPictures);
    state.counters["ratio"] = clientPer / std::min(fastPer, areaPer);
    state.counters["ratio_fast"] = clientPer / fastPer;
    state.counters["ratio_area"] = clientPer / areaPer;
    state.counters["ratio_shown_only"] = clientPer / std::min(fastShownPer, areaShownPer);
    state.counters["ratio_round_median"] = Median(ratios);
    state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["bare_fast_shown_us"] = (fastCpu - fastHidden) / double(fastPictures) * 1e6;
    state.counters["bare_area_shown_us"] = (areaCpu - areaHidden) / double(areaPictures) * 1e6;
    state.counters["hidden_streams"] = hiddenStreams;
    state.counters["hidden_share"] = Median(hiddenShare);
    state.counters["shown_of_offered"] = *std::min_element(shownShare.begin(), shownShare.end());
    state.counters["taken_of_offered"] = *std::min_element(takenShare.begin(), takenShare.end());
    state.counters["decoded_of_offered"] = *std::min_element(decodedShare.begin(), decodedShare.end());
    state.counters["x_us_per_picture"] = xCpu / n * 1e6;
    state.counters["rss_MB"] = station.client->ResidentMb();
    state.counters["rss_warm_MB"] = warmRss;
    state.counters["rss_first_span_MB"] = firstSpanRss;
    ReportShares(state, station.client->Pid());
    state.counters["load"] = Median(loads);
    state.counters["xvfb"] = station.x ? 1 : 0;
    state.counters["client_cpus"] = station.cpus;
    const auto& size = first.sizes.begin()->second;
    state.counters["tile_w"] = size.first;
    state.counters["tile_h"] = size.second;
}

void BM_ClientLayouts(benchmark::State& state) {
    std::optional<Layout> layout;
    Station station;
    if (!StartStation(state, 16, layout, station)) return;
    std::this_thread::sleep_for(std::chrono::seconds(EnvSeconds("CADDOW_BENCH_CLIENT_WARMUP", 10)));
    const auto settle = std::chrono::seconds(EnvSeconds("CADDOW_BENCH_LAYOUT_SECONDS", 4));
    // The split buttons: 1, 4, 6, 9, 13, 16, 16 again (its next page), 25,
    // 36, 64, and 16 to end where the client started.
    constexpr int kRound[] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 5};
    double rounds[2] = {};
    const double warmRss = station.client->ResidentMb();
    std::vector<double> loads;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (double& rss : rounds) {
            for (const int button : kRound) {
                if (!PressSplit(station.probe, button)) {
                    state.SkipWithError("a split button could not be pressed");
                    return;
                }
                std::this_thread::sleep_for(settle);
            }
            std::this_thread::sleep_for(5s);
            loads.push_back(benchdecode::LoadAverage());
            rss = station.client->ResidentMb();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    const TileCount last = Ask(station.probe);
    state.counters["tiles"] = double(last.tiles);
    state.counters["rss_warm_MB"] = warmRss;
    state.counters["rss_first_round_MB"] = rounds[0];
    state.counters["rss_second_round_MB"] = rounds[1];
    state.counters["layout_growth_MB"] = rounds[1] - rounds[0];
    ReportShares(state, station.client->Pid());
    state.counters["load"] = Median(loads);
}

// The cost of sleeping between pictures alone, without the client: what
// the same decoding costs a thread that wakes for each picture of its few
// streams against the tight loop the whole client is read against.
void BM_PacedTiles(benchmark::State& state) {
    const int threads = int(state.range(0));
    const std::optional<Layout> layout = MakeLayout(16);
    if (!layout) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    constexpr int kTileWidth = 406, kTileHeight = 204;  // the 16-split's tiles on the 1920 x 1080 screen
    std::map<std::string, testclips::Clip> clips;
    std::vector<benchdecode::BareTile> tiles;
    for (const std::string& path : layout->clips) {
        const testclips::Clip* clip = ReadOnce(clips, path);
        if (!clip) {
            state.SkipWithError("a clip could not be read");
            return;
        }
        tiles.push_back({clip, kTileWidth, kTileHeight});
    }
    benchdecode::InterleavedBare tight(tiles);
    if (!tight.Ok()) {
        state.SkipWithError("the bare decoders did not open");
        return;
    }
    tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR);
    std::vector<double> ratios, loads;
    benchdecode::PacedResult tightSum, pacedSum;
    int64_t wakeUps = 0;
    double pacedSeconds = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int round = 0; round < 3; ++round) {
            loads.push_back(benchdecode::LoadAverage());
            const benchdecode::PacedResult t = tight.Run(2s);
            const benchdecode::PacedResult p =
                benchdecode::PacedTiles(tiles, threads, 3s, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, &wakeUps);
            pacedSeconds += 3;
            if (t.pictures == 0 || p.pictures == 0) continue;
            ratios.push_back((p.cpuSeconds / double(p.pictures)) / (t.cpuSeconds / double(t.pictures)));
            tightSum.Add(t);
            pacedSum.Add(p);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (ratios.empty()) {
        state.SkipWithError("no picture was decoded");
        return;
    }
    state.counters["tight_us"] = tightSum.cpuSeconds / double(tightSum.pictures) * 1e6;
    state.counters["paced_us"] = pacedSum.cpuSeconds / double(pacedSum.pictures) * 1e6;
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["wakeups_per_s"] = double(wakeUps) / pacedSeconds;
    state.counters["load"] = Median(loads);
}

}  // namespace

BENCHMARK(BM_ClientLayouts)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_WholeClient)
    ->ArgName("tiles")
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_PacedTiles)
    ->ArgName("threads")
    ->Arg(16)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
