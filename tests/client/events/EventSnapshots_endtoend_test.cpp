// End to end on the real components under a stepped clock: a motion event
// of a plain recorder (the simulated recorder on 127.0.0.2, recording at the
// event's time) gets its JPEG under GetImage/Zelm001 within 10 s and the
// row its path; an earlier-picked event of a silent recorder frees the item
// within its bound first, and the next event still gets its picture. A
// Vorn-family recorder (127.0.0.3, its session opened by the service
// window's load) gets its event's picture through the session's media frame
// tunnel under GetImage/Zelm003. Storages read from the table as the
// setup's save writes it: the picture goes under the first one's GetImage.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>

#include "client/service/Form_Service.h"
#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/VornControl.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tests/client/events/ServiceOnComponents.h"
#include "tests/client/events/SimRecorders.h"
#include "tests/common/runtime/FakeVolumes.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

class EventPicturesEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        storage = appPath_.path() / "pictures";
        g_SnapshotStorage = {{"/", storage.string(), 100, 0}};
        recording = Start("127.0.0.2", false);
        silent = Start("127.0.0.4", true);
        vorn = Start("127.0.0.3", false);
        ASSERT_TRUE(recording && silent && vorn);
        eventstest::PointAt(Recorder(0, "Zelm", 4), *recording).iSub_ChannelID[0] = 1;
        eventstest::PointAt(Recorder(1, "Zelm", 4), *silent).iSub_ChannelID[0] = 1;
        eventstest::PointAt(Recorder(2, "CaddowVorn", 4), *vorn).iSub_ChannelID[0] = 1;
        Form_COM::Install(RealComponents::Factory(&service), &service);
        ASSERT_TRUE(eventstest::LoadServiceOnComponents(service));
        service.StopWork();  // the test runs the picture timer's ticks itself
    }
    void TearDown() override {
        Form_COM::Unload();
        recording.reset();
        silent.reset();
        vorn.reset();
        g_SnapshotStorage.clear();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    std::unique_ptr<simrec::SimRecorder> Start(const std::string& address, bool quiet) {
        simrec::RecorderSetup setup;
        setup.name = address;
        setup.address = address;
        setup.accounts = {{"admin", eventstest::kSimPassword}};
        setup.channels = {{1, testclips::kClipH264, true, {{now_ - 600, now_ + 600}}, false}};
        setup.faults.silent = quiet;
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        if (r->Start(&why) != rt::kSuccess) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        return r;
    }
    // One second of the stepped clock: a tick of the picture timer, then the
    // components' work in real time.
    void Second() {
        ASSERT_TRUE(service.EventPictures().timer_NVRSync1());
        const auto until = std::chrono::steady_clock::now() + 150ms;
        while (std::chrono::steady_clock::now() < until) {
            Form_COM::Instance().Host().Tick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        Step(1);
    }
    std::string Picture(int zelm, int32_t time) {
        const auto v =
            Column("sPicPath", "Zelm = " + std::to_string(zelm) + " AND TimeStamp = " + std::to_string(time));
        return v.empty() ? "?" : v[0];
    }

    fs::path storage;
    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> recording, silent, vorn;
};

TEST_F(EventPicturesEndToEnd, ASilentRecorderIsLeftInBoundAndTheNextEventGetsItsPictureInTenSeconds) {
    const auto early = static_cast<int32_t>(now_ - 60), late = static_cast<int32_t>(now_ - 30);
    Add({.mode = "MD", .zelm = 2, .ch = 1, .time = late});  // newest: picked first
    int seconds = 0;
    while (g_EventSnapshotItem[0].iZelm != 1 && seconds < 3) {
        Second();
        ++seconds;
    }
    ASSERT_EQ(g_EventSnapshotItem[0].iZelm, 1);
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = early});
    seconds = 0;
    while (g_EventSnapshotItem[0].iZelm == 1 && seconds < EventSnapshots::kPlainBoundSec + 3) {
        Second();
        ++seconds;
    }
    EXPECT_LT(seconds, EventSnapshots::kPlainBoundSec + 3);
    EXPECT_EQ(Picture(2, late), "");
    seconds = 0;
    while (Picture(1, early).empty() && seconds < 10) {
        Second();
        ++seconds;
    }
    const fs::path jpeg = storage / "GetImage" / "Zelm001" / ("1_1_" + std::to_string(early) + ".jpg");
    EXPECT_EQ(Picture(1, early), jpeg.string());
    EXPECT_GT(fs::file_size(jpeg), 100u);
    EXPECT_FALSE(fs::exists(fs::path(jpeg).replace_extension(".bmp")));
}

TEST_F(EventPicturesEndToEnd, AVornFamilyEventGetsItsRecordedPictureThroughTheSession) {
    // Picked at once, before the session is up: the row waits its first
    // deferral, then gets its picture.
    const auto time = static_cast<int32_t>(now_ - 45);
    Add({.mode = "MD", .zelm = 3, .ch = 1, .time = time});
    int seconds = 0;
    while (Picture(3, time).empty() && seconds < EventSnapshots::kFirstDeferSec + 30) {
        Second();
        ++seconds;
    }
    const fs::path jpeg = storage / "GetImage" / "Zelm003" / ("3_1_" + std::to_string(time) + ".jpg");
    ASSERT_EQ(Picture(3, time), jpeg.string()) << "after " << seconds << " s";
    EXPECT_GT(fs::file_size(jpeg), 100u);
    const VornControlItem* session = VornControl::SessionOf(2);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->iServiceID, 0) << "the only Vorn recorder's session";
    EXPECT_EQ(session->iServiceStatus, 9);
}

TEST_F(EventPicturesEndToEnd, ThePictureGoesUnderTheFirstStorageOfTheSavedList) {
    // Two storages on two fixed drives (real folders behind a fake mount
    // table), written as the setup's save writes them and loaded as the
    // client's start loads them.
    const fs::path first = appPath_.path() / "d1" / "pics", second = appPath_.path() / "d2" / "pics";
    fs::create_directories(first);
    fs::create_directories(second);
    auto volumes = testsupport::InstallFakeVolumes();
    volumes->Add("/dev/vda", "/", "ext4", 100 * testsupport::kGiB, 50 * testsupport::kGiB)
        .Add("/dev/vdb1", (appPath_.path() / "d1").string(), "ext4", 40 * testsupport::kGiB,
             20 * testsupport::kGiB)
        .Add("/dev/vdc1", (appPath_.path() / "d2").string(), "ext4", 40 * testsupport::kGiB,
             30 * testsupport::kGiB);
    g_SnapshotStorage = {{(appPath_.path() / "d1").string(), first.string(), 0, 0},
                         {(appPath_.path() / "d2").string(), second.string(), 0, 0}};
    ASSERT_EQ(Module_DB_Access::SetEventSnapshotStorage(), 1);
    g_SnapshotStorage.clear();
    Module_DB_Access::GetEventSnapshotStorageData();
    Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    ASSERT_EQ(g_SnapshotStorage.size(), 2u);
    ASSERT_EQ(g_SnapshotStorage[0].StoragePath, first.string());

    const auto time = static_cast<int32_t>(now_ - 40);
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = time});
    int seconds = 0;
    while (Picture(1, time).empty() && seconds < 15) {
        Second();
        ++seconds;
    }
    const fs::path jpeg = first / "GetImage" / "Zelm001" / ("1_1_" + std::to_string(time) + ".jpg");
    EXPECT_EQ(Picture(1, time), jpeg.string()) << "after " << seconds << " s";
    EXPECT_GT(fs::file_size(jpeg), 100u);
    EXPECT_FALSE(fs::exists(second / "GetImage"));
    g_OSInfo.reset();
}

}  // namespace
