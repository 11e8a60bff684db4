// The call-logging stand-in of the streaming control, driven by a host
// written the way the programs' windows use the control: through
// DravikControl only, so the same host runs with the real control.
#include "streaming/FakeDravik.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <type_traits>
#include <vector>

#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"

namespace {

using dravik::DravikControl;
using dravik::FakeDravik;

static_assert(std::is_convertible_v<dravik::Dravik*, DravikControl*>, "hosts take the real control as well");

// A grid window in miniature: its tiles keep the host's own channel, are
// connected from its timer until the control accepts, take a snapshot burst
// whose last picture opens the viewer, and the window unloads in the
// programs' order.
class GridHost {
public:
    GridHost(DravikControl& control, QString folder) : m_control(control), m_folder(std::move(folder)) {
        QObject::connect(&control, &DravikControl::OnGetSnapshot,
                         [this](int key, int index, const QString& path) {
                             shots.push_back({key, index});
                             if (index == kBurst) viewer = QImage(QDir(m_folder).filePath("Snap_1.bmp"));
                             (void)path;
                         });
        QObject::connect(&control, &DravikControl::OnIMDetectStart,
                         [this](int channel, int mode, int, int trigger) {
                             detections.push_back({channel, trigger});
                         });
    }
    void Load(int count) {
        for (int i = 0; i < count; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            tiles.back()->SetlCurrentChannel(100 + i);
            QObject::connect(
                tiles.back().get(), &pellion::CPellionCtrl::OnConnectionStatus,
                [this, i](int, int status) { statuses[static_cast<std::size_t>(i)].push_back(status); });
        }
        connected.assign(static_cast<std::size_t>(count), false);
        statuses.assign(static_cast<std::size_t>(count), {});
    }
    void Tick() {
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (!connected[i])
                connected[i] =
                    m_control.ConnectVideo(static_cast<int>(i), tiles[i].get(), "10.1.2.3", 80, 9877, "admin",
                                           "secret", static_cast<int>(i) + 1, 0, 0) == 1;
    }
    void Snapshot(std::size_t i) {
        QString base = "Snap";
        m_control.TakeSnapshot(tiles[i]->lCurrentChannel(), tiles[i].get(), m_folder, base, 1, kBurst, 10);
    }
    void Unload() {
        m_control.StopAllVideo();
        m_control.Shutdown();
    }

    static constexpr int kBurst = 3;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<bool> connected;
    std::vector<std::vector<int>> statuses;
    std::vector<std::pair<int, int>> shots, detections;
    QImage viewer;

private:
    DravikControl& m_control;
    QString m_folder;
};

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(FakeDravik, AHostDrivesItThroughTheControlInterface) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeDravik fake;
    GridHost host(fake, dir.path());
    host.Load(2);

    // The first attempt is refused, the next timer tick connects.
    fake.SetResult(1, -1);
    host.Tick();
    EXPECT_EQ(host.connected, (std::vector<bool>{false, false}));
    fake.SetResult(1, 1);
    host.Tick();
    EXPECT_EQ(host.connected, (std::vector<bool>{true, true}));
    EXPECT_EQ(fake.CallIds(), (std::vector<int>{1, 1, 1, 1}));
    const auto& connect = fake.Calls().back();
    EXPECT_EQ(connect.name, "ConnectVideo");
    ASSERT_EQ(connect.args.size(), 10);
    EXPECT_EQ(connect.args[0].toInt(), 1);
    EXPECT_EQ(connect.args[1].value<QObject*>(), host.tiles[1].get());
    EXPECT_EQ(connect.args[2].toString(), "10.1.2.3");
    EXPECT_EQ(connect.args[7].toInt(), 2);
    // The key is the tile's channel while bound; statuses come after the call.
    EXPECT_EQ(host.tiles[1]->lCurrentChannel(), 1);
    EXPECT_TRUE(host.statuses[1].empty());
    Settle();
    EXPECT_EQ(host.statuses[1], (std::vector<int>{3, 1}));

    // A snapshot burst: numbered stub bitmaps, one event each, in order.
    host.Snapshot(0);
    EXPECT_TRUE(host.shots.empty());
    Settle();
    EXPECT_EQ(host.shots, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(host.viewer.size(), QSize(16, 12));
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(QFile::exists(dir.filePath(QString("Snap_%1.bmp").arg(i))));

    // Scripted events reach the host like the control's own.
    fake.Play([](FakeDravik& f) { emit f.OnIMDetectStart(5, 1, 1'700'000'000, 7); });
    Settle();
    EXPECT_EQ(host.detections, (std::vector<std::pair<int, int>>{{5, 7}}));

    // Unload: the programs' order; the host's own channels come back.
    fake.ClearCalls();
    host.Unload();
    EXPECT_EQ(fake.CallIds(), (std::vector<int>{23, 39}));
    EXPECT_EQ(host.tiles[0]->lCurrentChannel(), 100);
    EXPECT_EQ(host.tiles[1]->lCurrentChannel(), 101);
    EXPECT_TRUE(fake.Tiles().empty());
    // Afterwards calls are logged and refused.
    host.connected.assign(2, false);
    host.Tick();
    EXPECT_EQ(host.connected, (std::vector<bool>{false, false}));
    EXPECT_EQ(fake.CallsOf(1).size(), 2u);
}

TEST(FakeDravik, PicturesOfEventsAndMissingPicturesAlwaysReport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeDravik fake;
    fake.SetPictureSize({33, 5});
    std::vector<std::tuple<int, int, QString>> snaps;
    std::vector<std::tuple<int, QString, int, int>> results;
    QObject::connect(&fake, &DravikControl::OnGetSnapshot,
                     [&](int id, int index, const QString& path) { snaps.emplace_back(id, index, path); });
    QObject::connect(&fake, &DravikControl::OnGetEventPictureResult,
                     [&](int id, const QString& path, int result, int time) {
                         results.emplace_back(id, path, result, time);
                     });

    // The detection picture of channel 4: id 1024 + 4, "<name>_1.bmp".
    EXPECT_TRUE(fake.RequestEventPicture(1028, 4, dir.path(), "Event_9", 1, 1, 1));
    // A recorded picture, then a failed one: the result comes either way.
    fake.GetEventSnapshot(4, "10.1.2.3", 9877, "admin", "secret", 4, 1'700'000'123, dir.path(), "Rec", 0);
    fake.SetResult(25, 0);
    fake.GetEventSnapshot(4, "10.1.2.3", 9877, "admin", "secret", 4, 1'700'000'124, dir.path(), "Lost", 0);
    // A burst on a tile that shows nothing ends with its last index.
    pellion::CPellionCtrl idle;
    QString base = "Idle";
    fake.TakeSnapshot(9, &idle, dir.path(), base, 1, 2, 10);
    Settle();

    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(std::get<0>(snaps[0]), 1028);
    EXPECT_EQ(std::get<1>(snaps[0]), 1);
    EXPECT_EQ(std::get<2>(snaps[0]), dir.filePath("Event_9_1.bmp"));
    EXPECT_EQ(QImage(std::get<2>(snaps[0])).size(), QSize(33, 5));
    EXPECT_EQ(snaps[1], std::make_tuple(9, 2, dir.filePath("Idle_2.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Idle_2.bmp")));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], std::make_tuple(4, dir.filePath("Rec.bmp"), 1, 1'700'000'123));
    EXPECT_EQ(results[1], std::make_tuple(4, QString(), 0, 1'700'000'124));
    EXPECT_EQ(fake.CallIds(), (std::vector<int>{30, 25, 25, 24}));
}

}  // namespace
