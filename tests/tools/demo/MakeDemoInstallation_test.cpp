// The demo installation maker: the program on a new folder writes the
// database (two recorders of both families, their channel names, no
// operator account, the built-in user's 16-split start) and the simulated
// recorders' configuration with the last day recorded; on a folder that
// holds anything it is refused and every byte stays as it was; a failure
// leaves nothing behind.
#include "tools/demo/DemoInstallation.h"

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "tools/demo/DemoContent.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"
#include "tools/simrec/SimConfig.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads in binary so that byte comparisons hold. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry below `folder`: its kind, permissions and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // symlink_status() does not follow links, so a dangling link is recorded as a link with
        // its target text instead of as a missing file. Folders contribute only their kind and
        // permissions.
        const auto s = e.symlink_status();
        std::string what = std::to_string(int(s.type())) + "/" + std::to_string(int(s.permissions())) + "/";
        if (s.type() == fs::file_type::symlink) what += fs::read_symlink(e.path()).string();
        if (s.type() == fs::file_type::regular) what += ReadFile(e.path());
        // Keyed by relative path in a sorted map, so two snapshots compare with == whatever order
        // the folder is walked in, and an added or removed entry shows as well as a changed one.
        out[fs::relative(e.path(), folder).string()] = what;
    }
    return out;
}

// The status stays -1 when the program did not exit by itself in time, which none of the expected
// exit codes equals.
struct MakerRun {
    int status = -1;
    std::string error;
};

// Runs the built program on `folder` and waits for it. `ports` is the session port, then the HTTP
// port, then optionally the event control port. `errors` receives the program's error output and
// has to lie outside `folder`, or the folder would no longer be new or unchanged. It also counts
// as one entry wherever a test counts what lies beside the folder.
MakerRun Make(const fs::path& folder, const fs::path& errors, const std::string& ports = "29877,28080") {
    testsupport::ChildProgram maker(testsupport::BuiltProgram("MakeDemoInstallation"),
                                    {"--clips", "test", "--ports", ports, folder.string()}, {},
                                    errors.string());
    const auto status = maker.Wait(60s);
    MakerRun run;
    if (status && WIFEXITED(*status)) run.status = WEXITSTATUS(*status);
    // Read after the wait, when the program has written all it had to say.
    run.error = ReadFile(errors);
    return run;
}

TEST(MakeDemoInstallation, AFreshFolderGetsBothRecordersTheBuiltInUsersStartAndTheRecordersConfiguration) {
    testsupport::TempDir scratch;
    const fs::path home = scratch.path() / "caddow";
    // `home` does not exist yet; the program has to create it. The two entries expected in
    // `scratch` below are this folder and errors.txt.
    const MakerRun run = Make(home, scratch.path() / "errors.txt");
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(fs::is_regular_file(home / demo::kMarkerFile));
    EXPECT_TRUE(fs::is_directory(home / "Images" / "Skin")) << "the programs' pictures are copied";
    // Made beside the folder and renamed into place: nothing else is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2);
    // The user's alone, as the programs keep their own files.
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all);
    // Folders must be 0700 and files 0600. The link's own status is used, so a symbolic link in
    // the installation would be judged by itself and not by its target.
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        const bool folder = e.is_directory();
        EXPECT_EQ(e.symlink_status().permissions(),
                  folder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write)
            << fs::relative(e.path(), home);
    }

    // The recorders' configuration: the same addresses and ports, a clip per
    // channel, the last day recorded and recording on.
    std::string why;
    const auto config = simrec::ReadConfig((home / demo::kSimConfigFile).string(), &why);
    ASSERT_TRUE(config) << why;
    ASSERT_EQ(config->recorders.size(), 2u);
    // Address and channel count of each recorder, in order. The configuration and the database are
    // both compared with this one list, so they also have to agree with each other.
    const std::pair<const char*, size_t> expected[] = {{"127.0.0.2", 16}, {"127.0.0.3", 4}};
    // Taken after the program has ended, so it is slightly later than the time the recordings were
    // given; the five seconds allowed below cover that gap.
    const int64_t now = std::time(nullptr);
    for (size_t r = 0; r < 2; ++r) {
        const simrec::RecorderSetup& s = config->recorders[r];
        EXPECT_EQ(s.address, expected[r].first);
        EXPECT_EQ(s.vtcPort, 29877);
        EXPECT_EQ(s.httpPort, 28080);
        ASSERT_EQ(s.channels.size(), expected[r].second);
        for (const simrec::ChannelSetup& c : s.channels) {
            // Recorders are counted from 1 here and from 0 in the list, hence r + 1: the second
            // recorder, r = 1, asks for the clips of recorder 2.
            EXPECT_EQ(c.clip, demo::ClipOf(demo::Clips::Test, int(r) + 1, c.number));
            // Has to stop the test on failure, because the lines below read the first recording.
            ASSERT_EQ(c.recordings.size(), 1u);
            EXPECT_EQ(c.recordings[0].end - c.recordings[0].begin, demo::kRecordedSeconds);
            EXPECT_NEAR(double(c.recordings[0].end), double(now), 5.0);
            EXPECT_TRUE(c.recordings[0].ongoing) << "the events it raises are recorded too";
        }
    }

    // The database as the main client reads it.
    testsupport::TempAppPath app;
    // Points the database module at the new installation. This comes before InitialDB() so that
    // the demo's database is the one examined.
    g_AppPath = home.string();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    Module_DB_Access::GetZelmEx();
    const struct {
        const char* name;
        const char* type;
        int16_t channels;
        const char* firstChannel;
    } recorders[] = {{"Demo Vorn", "CaddowVorn", 16, "Gate"}, {"Demo Plain", "Zelm", 4, "Shop front"}};
    for (size_t r = 0; r < 2; ++r) {
        const ZelmInfo& z = g_ZelmInfo[r];
        EXPECT_EQ(z.sZelm_Name, recorders[r].name);
        EXPECT_EQ(z.sZelm_DeviceType, recorders[r].type);
        EXPECT_EQ(z.sZelm_IP, expected[r].first);
        EXPECT_EQ(z.iZelm_VideoPort, 29877);
        EXPECT_EQ(z.sZelm_Password, demo::kPassword) << "the stored password opens";
        EXPECT_EQ(z.iZelm_Maxchannel, recorders[r].channels);
        EXPECT_EQ(z.sSub_CH_Name[0], recorders[r].firstChannel);
        // Channel IDs count from 1 while the arrays count from 0: with 16 channels, index 15 must
        // hold ID 16.
        EXPECT_EQ(z.iSub_ChannelID[size_t(recorders[r].channels - 1)], recorders[r].channels);
    }
    db::Connection& c = Module_DB_Access::SharedConnection();
    db::Recordset users;
    users.OpenTable(c, "UserData");
    EXPECT_EQ(users.RecordCount(), 0) << "no operator account";
    db::Recordset start;
    // The start settings belong to the built-in user by name, which is why they can exist although
    // the table of operators is empty.
    start.OpenQuery(c, "SELECT * FROM DefaultStart WHERE sOwner = ?", {db::Value("Anonymous_Freeuser")});
    ASSERT_EQ(start.RecordCount(), 1);
    start.MoveFirst();
    EXPECT_EQ(start.Field("iForm_MainViewer").ToInt16(), 1);
    // Flags in this database read as -1 when set and 0 when clear, so a comparison with 1 would
    // fail.
    EXPECT_EQ(start.Field("bFixStart").ToInt16(), -1);
    EXPECT_EQ(start.Field("iFixDisplayMode").ToInt16(), 0);
    EXPECT_EQ(start.Field("iStartSplit").ToInt16(), 16);
    // The first full-screen window's sequence by recorder is ready to start.
    SEQByNVRInfo byRecorder;
    ASSERT_TRUE(Module_DB_Access::GetMyFullscreenSEQByNVR("Anonymous_Freeuser", 0, byRecorder));
    EXPECT_EQ(byRecorder.DisplayAll, -1);
    EXPECT_EQ(byRecorder.DurationTime, 10);
    // The connection is shared by the whole process, so it is closed here before `scratch` goes
    // out of scope and before another test opens its own database.
    Module_DB_Access::CloseDB();
}

// What there is to try beyond live video, written so that both the client
// (database) and the simulated recorders (configuration) agree on it.
TEST(MakeDemoInstallation, TheDemoHasPtzSoundEventsMotionDetectionAndAnEMap) {
    // Makes a fresh installation and checks it twice, first through the recorders' configuration
    // and then through the database. The same demo:: constants are used on both sides, so a
    // feature present in only one of them fails.
    testsupport::TempDir scratch;
    const fs::path home = scratch.path() / "caddow";
    const MakerRun run = Make(home, scratch.path() / "errors.txt");
    ASSERT_EQ(run.status, 0) << run.error;

    std::string why;
    const auto config = simrec::ReadConfig((home / demo::kSimConfigFile).string(), &why);
    ASSERT_TRUE(config) << why;
    const simrec::RecorderSetup& vorn = config->recorders[0];
    const simrec::RecorderSetup& plain = config->recorders[1];
    EXPECT_EQ(vorn.identity.family, simrec::Family::Vorn);
    EXPECT_EQ(plain.identity.family, simrec::Family::Plain);
    // at() throws for a channel without PTZ, which also fails the test. The keys are channel
    // numbers from 1, not indexes.
    for (const int c : demo::kPtzChannels) EXPECT_EQ(vorn.ptz.at(uint16_t(c)).presets.size(), 3u) << c;
    EXPECT_TRUE(vorn.audio.count(demo::kMicrophoneChannel) && vorn.audio.count(demo::kSpeakerChannel));
    // The whole list is compared, so a second repeating event on this recorder would fail as well
    // as a missing one.
    EXPECT_EQ(vorn.liveEvents.every,
              (std::vector<simrec::EventEvery>{
                  {demo::kMotionEverySeconds, demo::kMotionChannel, simrec::LiveEventKind::Motion}}));
    EXPECT_EQ(plain.liveEvents.every,
              (std::vector<simrec::EventEvery>{
                  {demo::kInputEverySeconds, demo::kInputChannel, simrec::LiveEventKind::Input}}));
    // The event control port moves with the session port (29877).
    EXPECT_EQ(vorn.liveEvents.controlPort, 29879);
    EXPECT_EQ(plain.liveEvents.controlPort, 29879);
    // Logged events of both recorders lie inside the recorded day, so each
    // has its picture.
    for (const simrec::RecorderSetup* r : {&vorn, &plain}) {
        EXPECT_GE(r->events.size(), 10u) << r->name;
        for (const simrec::LoggedEvent& e : r->events) {
            // The channel number is turned into an index, and the event is compared with the
            // recording of its own channel. The end is exclusive: an event exactly at day.end has
            // no picture.
            const simrec::Recording& day = r->channels.at(size_t(e.channel - 1)).recordings.at(0);
            EXPECT_TRUE(e.time >= day.begin && e.time < day.end) << r->name << " " << e.time;
        }
    }

    testsupport::TempAppPath app;
    g_AppPath = home.string();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    Module_DB_Access::GetZelmEx();
    // References into the global list, used until the end of the test, so the recorders must not
    // be loaded again in between.
    const ZelmInfo& v = g_ZelmInfo[0];
    const ZelmInfo& p = g_ZelmInfo[1];
    // Channel c is at index c - 1 in each of these arrays. The PTZ flag, the preset's name and the
    // Vorn preset flag have to be set together for a channel.
    for (const int c : demo::kPtzChannels) {
        EXPECT_EQ(v.bSub_CH_PTZ[size_t(c - 1)], -1) << c;
        EXPECT_FALSE(v.Preset[size_t(c - 1)].sPresetName[2].empty()) << c;
        EXPECT_EQ(g_VornInfo[0].bCH_Vorn_SetPreset[size_t(c - 1)], -1) << c;
    }
    EXPECT_EQ(v.Preset[0].sPresetName[2], "Car park");
    // Index 2 is channel 3, which is not among the PTZ channels.
    EXPECT_EQ(v.bSub_CH_PTZ[2], 0) << "the others are fixed cameras";
    // The audio column tells the two directions apart: 1 for the microphone channel and 2 for the
    // speaker channel.
    EXPECT_EQ(v.iSub_CH_Audio[size_t(demo::kMicrophoneChannel - 1)], 1);
    EXPECT_EQ(v.iSub_CH_Audio[size_t(demo::kSpeakerChannel - 1)], 2);
    // The motion detection of one channel each, on the motion-enable list
    // at its place; every channel's events taken in.
    const struct {
        // `watched` is the one channel with motion detection, and `place` is its position on a
        // list that runs across both recorders, so the second recorder's channel has place 2 and
        // not 1.
        const ZelmInfo& z;
        int channels, watched;
        int32_t place;
    } detection[] = {{v, demo::kVornChannels, demo::kMotionChannel, 1},
                     {p, demo::kPlainChannels, demo::kInputChannel, 2}};
    for (const auto& d : detection)
        for (int c = 1; c <= d.channels; ++c) {
            const auto i = size_t(c - 1);
            // -1 has two meanings below. In the flag columns it means set, but in
            // lSub_CH_IntelligentID it means the channel has no place on the list. For the first
            // recorder's watched channel the values are therefore -1, -1 and 1, and for its other
            // channels 0, 0 and -1.
            const bool watched = c == d.watched;
            EXPECT_EQ(d.z.bSub_CH_MD_Enable[i], watched ? -1 : 0) << d.z.sZelm_Name << " " << c;
            EXPECT_EQ(d.z.bEventSet[i], watched ? -1 : 0) << d.z.sZelm_Name << " " << c;
            EXPECT_EQ(d.z.lSub_CH_IntelligentID[i], watched ? d.place : -1) << d.z.sZelm_Name << " " << c;
            EXPECT_EQ(d.z.bSub_CH_Cam_MD_Enabled[i], -1) << d.z.sZelm_Name << " " << c;
        }

    Module_DB_Access::Get_NewMD_ROI();
    // One grid for each watched channel, two in all.
    ASSERT_EQ(g_MDROI.size(), 2u);
    for (const MDROIInfo& grid : g_MDROI) {
        // The region is a string with one character per cell, so its length must be columns times
        // rows. Needing both '1' and '0' rules out a grid that watches everything or nothing.
        EXPECT_EQ(grid.sROI.size(), size_t(grid.iCol * grid.iRow));
        EXPECT_NE(grid.sROI.find('1'), std::string::npos) << "a region is watched";
        EXPECT_NE(grid.sROI.find('0'), std::string::npos) << "not the whole picture";
    }

    ASSERT_TRUE(Module_DB_Access::GetEMapGroup());
    ASSERT_TRUE(Module_DB_Access::GetEMapIconEx());
    // The main map and four items below it. The main map is checked by its file in the MAP folder,
    // so the loop starts at 1.
    ASSERT_EQ(g_EMapGroup.size(), 5u);
    EXPECT_EQ(g_EMapGroup[0].sName, "MainMap");
    EXPECT_TRUE(fs::is_regular_file(home / "MAP" / "Main_Map.jpg"));
    for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
        // Each item's picture is a JPEG where the finished installation lies.
        const std::string bytes = ReadFile(g_EMapGroup[i].sMap_Path);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << g_EMapGroup[i].sName << " " << g_EMapGroup[i].sMap_Path;
    }
    // The icons are indexed like the recorders, then by channel - 1, and each channel's icon names
    // its recorder as parent. Index 13 of the first set belongs to the sub-map instead.
    EXPECT_EQ(g_EMapIcon[0].sParent[size_t(demo::kMotionChannel - 1)], "Demo Vorn");
    EXPECT_EQ(g_EMapIcon[0].sParent[13], demo::kSubMap);
    EXPECT_EQ(g_EMapIcon[1].sParent[size_t(demo::kInputChannel - 1)], "Demo Plain");
    Module_DB_Access::CloseDB();
}

// The event control port: two above the session port, the one given, or
// a free one where two above would meet the HTTP port or pass 65535; one
// that meets another port is refused.
TEST(MakeDemoInstallation, TheEventControlPortMovesWithTheSessionPortOrIsGiven) {
    // `control` is the port expected in the configuration, and 0 means that a free one is chosen.
    // 29877 + 2 = 29879 is used in the first case but is already the HTTP port in the third, and
    // 65535 + 2 = 65537 is out of range in the fourth. In the last case the given port equals the
    // HTTP port, so the program exits with 2.
    const struct {
        const char* ports;
        int status;
        int control;
    } cases[] = {{"29877,28080", 0, 29879},
                 {"29877,28080,29990", 0, 29990},
                 {"29877,29879", 0, 0},
                 {"65535,28080", 0, 0},
                 {"29877,28080,28080", 2, -1}};
    for (const auto& c : cases) {
        testsupport::TempDir scratch;
        const fs::path home = scratch.path() / "caddow";
        const MakerRun run = Make(home, scratch.path() / "errors.txt", c.ports);
        ASSERT_EQ(run.status, c.status) << c.ports << ": " << run.error;
        // A refused run has no configuration to read, so its `control` value is not used.
        if (c.status != 0) continue;
        std::string why;
        const auto config = simrec::ReadConfig((home / demo::kSimConfigFile).string(), &why);
        ASSERT_TRUE(config) << why;
        // Both recorders share the port number; their addresses differ.
        for (const simrec::RecorderSetup& r : config->recorders)
            EXPECT_EQ(r.liveEvents.controlPort, c.control) << c.ports << " " << r.name;
    }
}

// Whatever a folder holds keeps every byte: a database (made by the demo,
// damaged and unreadable, or a dangling link) and anything else. An empty
// folder takes the demo.
TEST(MakeDemoInstallation, AFolderThatHoldsAnythingIsLeftAsItIs) {
    // `fill` prepares the folder before the run, `status` is the expected exit code and `says` is
    // text that the error output must contain. The codes tell the reasons apart: 3 for a database,
    // 4 for other content and 0 for success.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> fill;
        int status;
        const char* says;
    };
    const auto database = [](const fs::path& home) { return home / "Database" / "Database.mdb"; };
    const Case cases[] = {
        {"a demo installation", [](const fs::path&) {}, 3, "holds a database"},
        {"an unreadable damaged database",
         [&](const fs::path& home) {
             fs::create_directories(database(home).parent_path());
             std::ofstream(database(home)) << "not a database";
             // Access is removed after the text is written. The program must then refuse because
             // the file is there, without being able to open it.
             fs::permissions(database(home), fs::perms::none);
         },
         3, "holds a database"},
        {"a dangling link as the database",
         [&](const fs::path& home) {
             fs::create_directories(database(home).parent_path());
             // The target is not created, so a plain exists() on the database path says false. The
             // program still has to take the link itself as a database.
             fs::create_symlink(home / "elsewhere.mdb", database(home));
         },
         3, "holds a database"},
        {"other files", [](const fs::path& home) { std::ofstream(home / "notes.txt") << "mine"; }, 4,
         "is not empty"},
        {"an empty folder", [](const fs::path&) {}, 0, ""},
    };
    for (const Case& c : cases) {
        testsupport::TempDir scratch;
        const fs::path home = scratch.path() / "caddow";
        // This case is recognised by its label, so the text here and in the table must stay the
        // same. Its folder is made by the program itself, and its `fill` is not called.
        const bool demoFirst = std::string(c.what) == "a demo installation";
        if (demoFirst) {
            ASSERT_EQ(Make(home, scratch.path() / "first.txt").status, 0) << c.what;
        } else {
            fs::create_directories(home);
            c.fill(home);
        }
        // Taken after the folder is filled and before the run under test, so a difference can come
        // only from that run.
        const auto before = Snapshot(home);
        const MakerRun run = Make(home, scratch.path() / "errors.txt");
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.error;
        EXPECT_NE(run.error.find(c.says), std::string::npos) << c.what << ": " << run.error;
        // The empty folder is the one case that is meant to change.
        if (c.status != 0) {
            EXPECT_EQ(Snapshot(home), before) << c.what;
        }
        // The folder and errors.txt make two entries; the demo case has first.txt as well, which
        // makes three. A working folder left behind would add one.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()),
                  demoFirst ? 3 : 2)
            << c.what << ": nothing left beside the folder";
        // Gives the owner access again to the file that was made unreadable. exists() follows
        // links, so the dangling link is passed over; permissions() would throw on it.
        if (fs::exists(database(home))) fs::permissions(database(home), fs::perms::owner_all);
    }
}

// A demo that cannot be finished leaves neither the folder nor its work.
TEST(MakeDemoInstallation, AFailureLeavesNothingBehind) {
    testsupport::TempDir scratch;
    // Calls the maker directly instead of through Make(), which has no way to name a template
    // file.
    demo::Options options;
    options.folder = scratch.path() / "caddow";
    options.templateFile = scratch.path() / "not-a-template.mdb";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // maker reads it. The template exists but is no database, so the failure comes from its
    // content and not from a missing file.
    std::ofstream(options.templateFile) << "not a database";
    const demo::Result result = demo::MakeDemoInstallation(options);
    EXPECT_EQ(result.outcome, demo::Outcome::kFailed);
    EXPECT_NE(result.message.find("not made"), std::string::npos) << result.message;
    EXPECT_FALSE(fs::exists(options.folder));
    // The one entry left is the template itself. No program is started here, so there is no
    // errors.txt to count.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

}  // namespace
