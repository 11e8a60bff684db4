// The service window's snapshot results on the stand-in streaming control,
// with real files in the installation's Snapshot folder and the real viewer
// offscreen: a burst fills the viewer at its last picture only, the stream
// ids select live, playback and event pictures, event pictures become JPEG
// files, a missing first picture ends in one box, a burst that never ends
// gives up, and closing asks only while the burst is unsaved.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>

#include "client/grid/LiveTiles.h"
#include "client/service/Form_Service.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRequestTime = "2026-03-04 05:06:07";
constexpr const char* kStamp = "20260304050607";

// A timer the test fires by hand.
struct HandTimer : ITimerControl {
    int interval = 0;
    bool on = false;
    std::function<void()> tick;
    void Start(int ms, std::function<void()> t) override {
        interval = ms;
        on = true;
        tick = std::move(t);
    }
    void Stop() override { on = false; }
    bool Enabled() const override { return on; }
};

class ServiceSnapshotTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        Module_PublicFunction::SetLanguage(1);
        g_ZelmInfo = {};
        Recorder(1, 2, "Lobby", 4, 5, "Door");
        Recorder(1, 2, "Lobby", 63, 64, "Roof");
        Recorder(15, 16, "Yard", 63, 7, "Gate");
        g_BasicDefault.iSnapCount = 3;
        g_bClosing = 0;
        livegrid::g_SnapshotTime = kRequestTime;
        fs::create_directories(Folder());
        Make(service);
        QObject::connect(
            &dravik, &dravik::DravikControl::OnGetSnapshot, [this](int id, int index, const QString& path) {
                current->Dravik_OnGetSnapshot(id, index, path.toStdString());
                Form_Snapshot* v = current->Snapshots().Viewer();
                seen.push_back(
                    {index, v && v->Filled(), current->Menus().mnu_Snapshot_CH->text().toStdString()});
            });
    }
    void TearDown() override {
        g_ZelmInfo = {};
        g_BasicDefault = {};
        livegrid::g_SnapshotTime.clear();
    }
    static void Recorder(int index, int16_t number, const char* name, int slot, int16_t channel,
                         const char* channelName) {
        ZelmInfo& z = g_ZelmInfo[size_t(index)];
        z.iZelm_Num = number;
        z.sZelm_Name = name;
        z.iSub_Channel[size_t(slot)] = channel;
        z.sSub_CH_Name[size_t(slot)] = channelName;
    }
    // Wires a service window's snapshots to this test's flag, boxes and timer.
    void Make(Form_Service& s) {
        current = &s;
        SnapshotService& shots = s.Snapshots();
        shots.SetPendingFlag([this] { return pending; }, [this](int16_t v) { pending = v; });
        shots.SetPlaybackRecorder([this] { return selector; });
        shots.SetDravik(&dravik);
        shots.SetBoxes(
            [this](const std::string& text, const std::string&) { boxes.push_back(text); },
            [this](QWidget*, const std::string& text, const std::string&, std::function<void(bool)> reply) {
                questions.push_back(text);
                reply(answer);
            });
        shots.SetTimerFactory([this](const std::string&) {
            auto t = std::make_unique<HandTimer>();
            timer = t.get();
            return t;
        });
    }
    static fs::path Folder() { return fs::path(g_AppPath) / "Snapshot"; }
    static fs::path File(const std::string& name) { return Folder() / name; }
    // A picture file of w x h.
    static void Bitmap(const fs::path& file, int w = 64, int h = 48) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(30, 40, 90));
        ASSERT_TRUE(img.save(QString::fromStdString(file.string()), "BMP"));
    }
    // The tile's request: the flag, then the burst, then the viewer.
    void Request(int key, int count, QSize size = {64, 48}) {
        g_BasicDefault.iSnapCount = int16_t(count);
        dravik.SetPictureSize(size);
        pending = -1;
        QString base = QString::fromStdString(livegrid::SnapshotBaseName(2, 5, kRequestTime));
        dravik.TakeSnapshot(key, &tile, QString::fromStdString(Folder().string()), base, 1, count, 10);
        current->Snapshots().ShowSnapshotViewer(nullptr);
    }
    // Fires one result as the control does, queued, and lets it arrive.
    void Fire(long id, long index, const fs::path& file) {
        const QString path = QString::fromStdString(file.string());
        dravik.Play(
            [id, index, path](dravik::FakeDravik& d) { emit d.OnGetSnapshot(int(id), int(index), path); });
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Form_Snapshot* Viewer() { return current->Snapshots().Viewer(); }

    struct Seen {
        long index;
        bool filled;
        std::string channelLine;
    };
    dravik::FakeDravik dravik;
    pellion::CPellionCtrl tile;
    Form_Service service;
    Form_Service* current = nullptr;
    int16_t pending = 0;
    std::string selector;
    bool answer = false;
    std::vector<std::string> boxes, questions;
    std::vector<Seen> seen;
    HandTimer* timer = nullptr;
};

TEST_F(ServiceSnapshotTest, ABurstFillsTheViewerAtItsLastPictureOnly) {
    ASSERT_EQ(dravik.ConnectVideo(64 + 4, &tile, "127.0.0.2", 80, 9877, "admin", "pw", 1, 0, 0), 1);
    for (int count : {3, 1}) {
        seen.clear();
        Request(64 + 4, count, {640, 480});
        Settle();
        ASSERT_EQ(seen.size(), size_t(count)) << count;
        for (int i = 0; i + 1 < count; ++i) {
            EXPECT_FALSE(seen[size_t(i)].filled) << "picture " << i + 1 << " changes nothing";
            EXPECT_EQ(seen[size_t(i)].channelLine, count == 3 ? "CH : " : "NVR :2 CH:5");
        }
        EXPECT_TRUE(seen.back().filled);
        EXPECT_EQ(seen.back().channelLine, "NVR :2 CH:5");

        Form_Snapshot* v = Viewer();
        ASSERT_NE(v, nullptr);
        // The pictures carry the request's time, not the moment they came.
        EXPECT_EQ(v->sFileName(), std::string("2_5_") + kStamp);
        EXPECT_EQ(v->windowTitle().toStdString(), "Snapshot-NVR :2[ Lobby ] / CH:5[ Door ]");
        EXPECT_EQ(v->txtPage->text().toStdString(), "1/" + std::to_string(count));
        EXPECT_EQ(v->ImageBuffer.size(), QSize(640, 480));
        EXPECT_EQ(v->size(), QSize(640, 480)) << "the medium layout";
        EXPECT_FALSE(v->TxtLoading->isVisible());
        EXPECT_EQ(v->Cmd_Ctrl[1]->isVisibleTo(v), count > 1);
        EXPECT_EQ(current->Menus().mnu_Snapshot_Path->text().toStdString(),
                  "Path:[" + (Folder() / "").string());
        if (count > 1) {
            v->Cmd_Ctrl[1]->click();
            EXPECT_EQ(v->txtPage->text().toStdString(), "2/3");
        }
        // "No" deletes every page's bitmap, not only the one shown.
        answer = false;
        v->close();
        Settle();
        EXPECT_EQ(questions.size(), count == 3 ? 1u : 2u);
        EXPECT_EQ(pending, 0);
        EXPECT_EQ(Viewer(), nullptr);
        EXPECT_TRUE(fs::is_empty(Folder()));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServiceSnapshotTest, TheStreamIdSaysWhatAResultIs) {
    struct Case {
        long id;
        long index;
        int16_t pending;
        const char* file;      // the result's first picture, written beforehand
        const char* filledAs;  // the channel line once filled; null: nothing happens
    };
    selector = "2:Lobby";
    const std::string last = std::string("_") + kStamp + "_1.bmp";
    const Case cases[] = {
        {1023, 3, -1, "16_7", "NVR :16 CH:64"},  // the last live channel
        {2177, 3, -1, "2_64", "NVR :2 CH:64"},   // playback channel 64 of the chosen recorder
        {68, 2, -1, "2_5", nullptr},             // not the last picture
        {68, 3, 0, "2_5", nullptr},              // no snapshot pending
        {2113, 3, -1, "2_5", nullptr},           // no playback channel 0
        {2178, 3, -1, "2_5", nullptr},           // no snapshot stream at all
    };
    for (const Case& c : cases) {
        Form_Service s;
        Make(s);
        pending = c.pending;
        const fs::path first = File(c.file + last);
        Bitmap(first);
        s.Snapshots().ShowSnapshotViewer(nullptr);
        Fire(c.id, c.index, first);
        const std::string at = "id " + std::to_string(c.id);
        ASSERT_NE(Viewer(), nullptr) << at;
        EXPECT_EQ(Viewer()->Filled(), c.filledAs != nullptr) << at;
        EXPECT_EQ(s.Menus().mnu_Snapshot_CH->text().toStdString(), c.filledAs ? c.filledAs : "CH : ") << at;
        EXPECT_TRUE(boxes.empty()) << at;
        EXPECT_TRUE(fs::exists(first)) << at;
        Viewer()->Logic().sFileName.clear();  // closes without a question
        Viewer()->close();
        Settle();
        fs::remove(first);
    }
}

TEST_F(ServiceSnapshotTest, EventPicturesBecomeJpegFilesWhateverThePendingFlag) {
    struct Case {
        long id;
        const char* name;
        enum { Picture, Truncated, Missing } content;
        const char* jpeg;  // what it becomes; null: left as it is
    };
    const Case cases[] = {
        {1024, "E1_1.bmp", Case::Picture, "E1.jpg"},   // the first event-picture id
        {2047, "E2_1.Bmp", Case::Picture, "E2.jpg"},   // the last channel's; any letter case
        {1500, "E3_1.png", Case::Picture, nullptr},    // not named a bitmap
        {1500, "E4_1.bmp", Case::Truncated, nullptr},  // cut short
        {1500, "E5_1.bmp", Case::Missing, nullptr},
    };
    pending = 0;
    for (const Case& c : cases) {
        const fs::path file = File(c.name);
        if (c.content != Case::Missing) Bitmap(file, 40, 30);
        if (c.content == Case::Truncated) fs::resize_file(file, fs::file_size(file) / 2);
        Fire(c.id, 1, file);
        if (c.jpeg) {
            EXPECT_FALSE(fs::exists(file)) << c.name;
            EXPECT_EQ(QImage(QString::fromStdString(File(c.jpeg).string())).size(), QSize(40, 30)) << c.name;
            fs::remove(File(c.jpeg));
        } else {
            EXPECT_EQ(fs::exists(file), c.content != Case::Missing) << c.name;
            EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()),
                      c.content == Case::Missing ? 0 : 1)
                << c.name;
            fs::remove(file);
        }
    }
    EXPECT_TRUE(boxes.empty());
    // While closing nothing is converted.
    g_bClosing = -1;
    Bitmap(File("E6_1.bmp"));
    Fire(1024, 1, File("E6_1.bmp"));
    EXPECT_TRUE(fs::exists(File("E6_1.bmp")));
}

TEST_F(ServiceSnapshotTest, AMissingFirstPictureShowsOneBoxAndClosesWithoutAsking) {
    Request(68, 3);  // no tile bound: only the last index comes, its file missing
    Settle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Snapshot Error!"});
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(Viewer(), nullptr);
    EXPECT_EQ(pending, 0);
}

TEST_F(ServiceSnapshotTest, AViewerWhoseBurstNeverEndsGivesUp) {
    pending = -1;
    service.Snapshots().ShowSnapshotViewer(nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->on);
    EXPECT_EQ(timer->interval, dravik.TimeOutMSec() + 5000);
    timer->on = false;
    const fs::path first = File(std::string("2_5_") + kStamp + "_1.bmp");
    Bitmap(first);
    Fire(68, 1, first);
    EXPECT_TRUE(timer->on) << "an earlier picture: the viewer waits on";
    // The rest of the burst never comes.
    ASSERT_NE(Viewer(), nullptr);
    timer->tick();
    Settle();
    EXPECT_EQ(boxes, std::vector<std::string>{"Snapshot Error!"});
    EXPECT_EQ(Viewer(), nullptr);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(pending, 0);
}

TEST_F(ServiceSnapshotTest, ClosingAsksOnlyWhileTheBurstIsUnsaved) {
    ASSERT_EQ(dravik.ConnectVideo(64 + 4, &tile, "127.0.0.2", 80, 9877, "admin", "pw", 1, 0, 0), 1);
    const auto page = [](int n, const char* ext) {
        return File(std::string("2_5_") + kStamp + "_" + std::to_string(n) + ext);
    };
    // Saved from the pop-up: the pages are JPEG files and closing asks nothing.
    Request(68, 3);
    Settle();
    ASSERT_TRUE(Viewer() && Viewer()->Filled());
    service.Menus().mnu_Snapshot_savetojpg->trigger();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(fs::exists(page(n, ".bmp"))) << n;
        EXPECT_FALSE(QImage(QString::fromStdString(page(n, ".jpg").string())).isNull()) << n;
    }
    service.Menus().mnu_Snapshot_Exit->trigger();
    Settle();
    EXPECT_EQ(Viewer(), nullptr);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(pending, 0);

    // "Yes" on closing saves; "Yes" while the client closes too.
    for (const auto& f : fs::directory_iterator(Folder())) fs::remove(f.path());
    g_bClosing = 0;
    Request(68, 3);
    Settle();
    ASSERT_TRUE(Viewer() && Viewer()->Filled());
    g_bClosing = -1;
    answer = true;
    Viewer()->close();
    Settle();
    g_bClosing = 0;
    EXPECT_EQ(questions.size(), 1u);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(fs::exists(page(n, ".jpg"))) << n;
}

}  // namespace
