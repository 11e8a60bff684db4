// Backups end to end through the session control against the simulated
// recorder: ten minutes of four D1 channels copied at transfer speed into
// AVI files that plain FFmpeg decodes whole (ffprobe, ffmpeg) and the
// player's reader reads, and into a media database that the player's
// manager opens and its time control plays in step; a stop in the middle
// and a full disk (a small file system) leave readable files; a recorder
// whose process is killed in the middle ends both as failures.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/PlayTimeCtrl.h"
#include "session/VornControlCOM.h"
#include "tests/session/media/BackupTestSupport.h"
#include "tests/support/ProgramRunner.h"

namespace {

using namespace backuptest;

constexpr int64_t kTenMinutes = 600;
// 25 frames a second from the begin, the end's own frame included.
constexpr std::size_t kTenMinuteFrames = kTenMinutes * 25 + 1;
const std::vector<int> kFour = {1, 2, 3, 4};

struct BackupSink : DVornControlCOMEvents {
    std::vector<long> statuses, database;
    std::vector<std::pair<long, long>> avi;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
    void OnBackupToAVIStatus(long id, long status) override { avi.emplace_back(id, status); }
};

class BackupEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_unique<simrec::SimRecorder>(RecorderOf(4, testclips::kClipH264D1));
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
        Connect(recorder->Address(), recorder->VtcPort());
    }
    void Connect(const std::string& address, uint16_t port) {
        control = CreateVornControl();
        control->Advise(&sink);
        service = control->ConnectService(address, port, "admin", "test-pass", "Caddow Feltmark");
        ASSERT_GE(service, 0);
        ASSERT_TRUE(TickUntil([&] { return !sink.statuses.empty() && sink.statuses.back() == 9; }));
    }
    void TearDown() override {
        control.reset();
        recorder.reset();
    }
    // Ticks the control as its host does until `done` holds (bounded).
    template <class Pred>
    bool TickUntil(Pred done, std::chrono::milliseconds limit = 120s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }
    static std::string Command(int64_t begin, int64_t end, const std::string& folder) {
        return "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(begin) + "</BeginTime><EndTime>" +
               std::to_string(end) + "</EndTime><WritePath>" + folder +
               "</WritePath><FileName>ten</FileName>" + ChannelList(kFour) + "</Param></CMD>";
    }
    static std::string File(const Folder& f, int channel) {
        return f.Slash() + "ten-CH" + std::to_string(channel) + ".avi";
    }
    // Prints the copy's speed beside the test's result.
    static void Speed(const char* what, std::chrono::steady_clock::time_point since) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        std::printf("[ speed    ] %s: %.0f s of 4 D1 channels in %.2f s (%.0fx real time)\n", what,
                    double(kTenMinutes), s, double(kTenMinutes) / s);
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<DVornControlCOM> control;
    BackupSink sink;
    long service = -1;
};

// ffprobe's view of a file's video stream, key=value lines, from a full
// decode (-count_frames); whatever else it printed (decoding errors) under
// the key "errors".
std::map<std::string, std::string> Probe(const std::string& path) {
    std::string out;
    RunCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,width,height,nb_read_frames,duration -of default=nw=1 '" +
            path + "'",
        &out);
    std::map<std::string, std::string> facts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
        else
            facts["errors"] += line + "\n";
    return facts;
}

TEST_F(BackupEndToEndTest, TenMinutesOfFourD1ChannelsBecomeAviFilesThatPlainFfmpegDecodes) {
    Folder folder("bkp-e2e-avi");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(
        control->StartBackupToAVI(service, Command(kRecorded, kRecorded + kTenMinutes, folder.path.string())),
        0);
    EXPECT_EQ(control->GetBackupToAVIPercent(0), 0);
    ASSERT_TRUE(TickUntil([&] { return !sink.avi.empty(); }));
    Speed("AVI", start);
    EXPECT_EQ(sink.avi, (std::vector<std::pair<long, long>>{{0, 1}}));
    EXPECT_EQ(control->GetBackupToAVIPercent(0), -1);  // the slot is free again
    // The stop goes to the recorder after the status; it closes the group
    // when it has read it.
    EXPECT_TRUE(TickUntil([&] { return recorder->BackupGroups() == 0; }, 10s)) << "the group was closed";
    for (int ch : kFour) {
        SCOPED_TRACE(ch);
        const auto p = Probe(File(folder, ch));
        EXPECT_EQ(p.count("codec_name") ? p.at("codec_name") : "", "h264");
        EXPECT_EQ(p.count("width") ? p.at("width") : "", "704");
        EXPECT_EQ(p.count("height") ? p.at("height") : "", "576");
        EXPECT_EQ(p.count("nb_read_frames") ? p.at("nb_read_frames") : "", std::to_string(kTenMinuteFrames));
        ASSERT_TRUE(p.count("duration"));
        EXPECT_NEAR(std::stod(p.at("duration")), double(kTenMinutes), 1.0 / 25);
        EXPECT_EQ(p.count("errors") ? p.at("errors") : "", "");
        const AviFacts f = ReadAvi(File(folder, ch));
        ASSERT_TRUE(f.open) << f.why;
        EXPECT_EQ(f.frames, kTenMinuteFrames);
        EXPECT_EQ(f.firstMs, kRecorded * 1000);
        EXPECT_EQ(f.lastMs, (kRecorded + kTenMinutes) * 1000);
    }
}

// Frames the time control hands out of its output caches.
struct PlayedFrame {
    int channel;
    int64_t ms;
};

TEST_F(BackupEndToEndTest, TenMinutesOfFourD1ChannelsBecomeADatabaseThatPlaysInStep) {
    Folder folder("bkp-e2e-db");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(control->StartBackupDatabase(service,
                                           Command(kRecorded, kRecorded + kTenMinutes, folder.path.string())),
              1);
    EXPECT_EQ(control->StartBackupDatabase(service, Command(kRecorded, kRecorded + 5, folder.path.string())),
              -30);
    ASSERT_TRUE(TickUntil([&] { return !sink.database.empty(); }));
    Speed("database", start);
    EXPECT_EQ(sink.database, std::vector<long>{1});
    const auto spans = DatabaseSpans(folder.path.string(), kFour);
    for (int ch : kFour) {
        ASSERT_TRUE(spans.count(static_cast<uint16_t>(ch))) << ch;
        EXPECT_EQ(spans.at(static_cast<uint16_t>(ch)).firstMs, kRecorded * 1000) << ch;
        EXPECT_EQ(spans.at(static_cast<uint16_t>(ch)).lastMs, (kRecorded + kTenMinutes) * 1000) << ch;
    }

    // The player's way: the database opened read-only, its four channels in
    // one group of the time control, played from the begin at normal speed
    // (faster speeds play key frames only).
    MDB_PlayerInit();
    const uint16_t reads = 4;
    const uint16_t manager = MDB_Open(folder.path.string().c_str(), 0, false, nullptr, &reads, nullptr);
    ASSERT_NE(manager, 0);
    const uint16_t owner = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
    ASSERT_EQ(PlayTimeCtrl_Init(owner, 0), 0);
    const int group = PlayTimeCtrl_CreateGroup(1);
    ASSERT_GE(group, 0);
    int input[4], output[4], reader[4];
    for (int i = 0; i < 4; ++i) {
        input[i] = MPM_Create_Media_Cache(16, 16);
        output[i] = MPM_Create_Media_Cache(16, 16);
        reader[i] = MPM_RegisterSession(output[i], 1, 1, 0, 0);
        ASSERT_GE(PlayTimeCtrl_Register(group, manager, static_cast<uint16_t>(i + 1), input[i], output[i]),
                  0);
    }
    int registered = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            uint8_t buf[256];
            uint16_t length = sizeof buf, sender = 0;
            if (MCT_ReceiveMessage(owner, &length, &sender, buf) == PTC_Ack_Register) ++registered;
            return registered == 4;
        },
        10s));
    PlayTimeCtrl_Goto(group, 0, static_cast<uint32_t>(kRecorded));
    PlayTimeCtrl_Play(group, 1, 1);
    std::vector<int64_t> newest(4, -1);
    int64_t worstSpread = 0;
    std::vector<std::vector<int64_t>> times(4);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 4; ++i) {
            VideoFrameRecord* f = nullptr;
            while (MPM_GetVideoFrame(reader[i], &f) == 0 && f) {
                newest[i] = int64_t{f->mediaWord[MPM_FRAME_WORD_SECONDS]} * 1000 +
                            f->mediaWord[MPM_FRAME_WORD_MILLIS];
                times[i].push_back(newest[i]);
                MPM_RetVideoFrame(reader[i], f);
            }
        }
        if (*std::min_element(newest.begin(), newest.end()) >= 0)
            worstSpread = std::max(worstSpread, *std::max_element(newest.begin(), newest.end()) -
                                                    *std::min_element(newest.begin(), newest.end()));
        std::this_thread::sleep_for(5ms);
    }
    PlayTimeCtrl_Exit();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_GT(times[i].size(), 25u) << "the channel plays";
        EXPECT_EQ(times[i].front(), kRecorded * 1000);
        EXPECT_TRUE(std::is_sorted(times[i].begin(), times[i].end()));
        MPM_UnregisterSession(reader[i]);
        mpm_DestroyCache(input[i]);
        mpm_DestroyCache(output[i]);
    }
    // In step: no channel ran more than a second (of media) ahead of another.
    EXPECT_LE(worstSpread, 1000);
    MCT_UnregisterModule(owner);
    MDB_Close(manager);
    MDB_PlayerRelease();
}

// A stop in the middle (the recorder's channels go quiet at +60 s), and a
// disk that fills (a small file system): both end with the files written so
// far readable. The full disk ends the export as a failure (-1): not the
// whole range was copied.
TEST_F(BackupEndToEndTest, AStopOrAFullDiskLeavesReadableFiles) {
    for (int ch : kFour) recorder->SetBackupStop(static_cast<uint16_t>(ch), kRecorded + 60);
    {
        Folder folder("bkp-e2e-stop");
        ASSERT_EQ(control->StartBackupToAVI(
                      service, Command(kRecorded, kRecorded + kTenMinutes, folder.path.string())),
                  0);
        ASSERT_TRUE(TickUntil([&] { return control->GetBackupToAVIPercent(0) == 10; }));
        EXPECT_EQ(control->StopBackupToAVI(0, false), 1);
        ASSERT_TRUE(TickUntil([&] { return !sink.avi.empty(); }));
        EXPECT_EQ(sink.avi, (std::vector<std::pair<long, long>>{{0, 1}}));
        for (int ch : kFour) {
            const AviFacts f = ReadAvi(File(folder, ch));
            ASSERT_TRUE(f.open) << f.why;
            EXPECT_EQ(f.lastMs, (kRecorded + 60) * 1000);
            std::string errors;
            EXPECT_EQ(RunCommand("ffmpeg -v error -nostdin -i '" + File(folder, ch) + "' -f null -", &errors),
                      0)
                << errors;
        }
        Folder db("bkp-e2e-stop-db");
        ASSERT_EQ(control->StartBackupDatabase(service,
                                               Command(kRecorded, kRecorded + kTenMinutes, db.path.string())),
                  1);
        ASSERT_TRUE(TickUntil([&] { return control->GetBackupDatabasePercent() == 10; }));
        EXPECT_EQ(control->StopBackupDatabase(service), 1);
        ASSERT_TRUE(TickUntil([&] { return !sink.database.empty(); }));
        EXPECT_EQ(sink.database, std::vector<long>{1});
        // The database closes on the engine's thread once its channels are closed.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto spans = DatabaseSpans(db.path.string(), kFour);
                return spans.size() == 4 && spans.at(4).lastMs == (kRecorded + 60) * 1000;
            },
            20s));
    }
    for (int ch : kFour) recorder->SetBackupStop(static_cast<uint16_t>(ch), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "a small file system needs root to mount";
    Folder small("bkp-e2e-full");
    // 11 MiB: the AVI maker keeps 10 MiB free, so about 1 MiB is written.
    ASSERT_EQ(::mount("tmpfs", small.path.c_str(), "tmpfs", 0, "size=11m"), 0) << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small.path.string()};
    sink.avi.clear();
    ASSERT_EQ(
        control->StartBackupToAVI(service, Command(kRecorded, kRecorded + kTenMinutes, small.path.string())),
        0);
    ASSERT_TRUE(TickUntil([&] { return !sink.avi.empty(); }));
    EXPECT_EQ(sink.avi, (std::vector<std::pair<long, long>>{{0, -1}}));
    std::size_t frames = 0;
    for (int ch : kFour) {
        const AviFacts f = ReadAvi(File(small, ch));
        ASSERT_TRUE(f.open) << f.why;
        EXPECT_LT(f.frames, kTenMinuteFrames);
        frames += f.frames;
        std::string errors;
        EXPECT_EQ(RunCommand("ffmpeg -v error -nostdin -i '" + File(small, ch) + "' -f null -", &errors), 0)
            << errors;
    }
    EXPECT_GT(frames, 0u);
}

// The recorder as a program of its own, with the same four channels and
// recordings, so that its process can be killed.
class BackupRecorderKilledTest : public BackupEndToEndTest {
protected:
    void SetUp() override {
        std::string text =
            "[recorder]\nname dying\naddress 127.0.0.2\nvtc_port 0\nhttp_port 0\n"
            "account admin test-pass\naccount vorpa vorpa\n";
        for (int ch : kFour) {
            text += "channel " + std::to_string(ch) + " " + testclips::kClipH264D1 + "\n";
            text += "recording " + std::to_string(ch) + " " + std::to_string(kRecorded - 3600) + " " +
                    std::to_string(kRecorded + 3600) + "\n";
        }
        std::ofstream(conf.Slash() + "simrec.conf") << text;
        program = std::make_unique<testsupport::ChildProgram>(
            testsupport::BuiltProgram("SimRecorder"), std::vector<std::string>{conf.Slash() + "simrec.conf"},
            std::map<std::string, std::string>{}, "", true);
        ASSERT_TRUE(program->started());
        std::string address, port;
        while (address.empty()) {
            const std::optional<std::string> line = program->ReadLine(10s);
            ASSERT_TRUE(line) << "the recorder did not start";
            std::smatch m;
            if (std::regex_match(*line, m, std::regex(R"(dying session ([0-9.]+):(\d+).*)"))) {
                address = m[1];
                port = m[2];
            }
        }
        Connect(address, static_cast<uint16_t>(std::stoi(port)));
    }
    void TearDown() override {
        BackupEndToEndTest::TearDown();
        program.reset();
    }
    Folder conf{"bkp-e2e-killed-conf"};
    std::unique_ptr<testsupport::ChildProgram> program;
};

// kill -9 of the recorder some seconds into a two-hour copy: the AVI export
// and the database backup end as failures (-1 and 2), not as copies of the
// whole range, and what they wrote stays readable.
TEST_F(BackupRecorderKilledTest, BothBackupsEndAsFailures) {
    constexpr int64_t kTwoHours = 7200;
    Folder avi("bkp-e2e-killed-avi"), db("bkp-e2e-killed-db");
    ASSERT_EQ(control->StartBackupToAVI(
                  service, Command(kRecorded - 3600, kRecorded - 3600 + kTwoHours, avi.path.string())),
              0);
    ASSERT_EQ(control->StartBackupDatabase(
                  service, Command(kRecorded - 3600, kRecorded - 3600 + kTwoHours, db.path.string())),
              1);
    ASSERT_TRUE(TickUntil(
        [&] { return control->GetBackupToAVIPercent(0) >= 2 && control->GetBackupDatabasePercent() >= 2; }));
    ASSERT_TRUE(sink.avi.empty() && sink.database.empty()) << "the copy ended before the kill";
    program->Signal(SIGKILL);
    ASSERT_TRUE(program->Wait(10s));
    ASSERT_TRUE(TickUntil([&] { return !sink.avi.empty() && !sink.database.empty(); }, 90s));
    EXPECT_EQ(sink.avi, (std::vector<std::pair<long, long>>{{0, -1}}));
    EXPECT_EQ(sink.database, std::vector<long>{2});
    for (int ch : kFour) {
        const AviFacts f = ReadAvi(File(avi, ch));
        ASSERT_TRUE(f.open) << f.why;
        EXPECT_GT(f.frames, 0u);
        EXPECT_LT(f.frames, std::size_t{kTwoHours * 25});
    }
}

}  // namespace
