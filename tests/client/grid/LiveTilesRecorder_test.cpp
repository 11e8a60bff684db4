// The grid widget's tiles on the real streaming control against the
// simulated recorder on 127.0.0.2, one solid-colour clip per channel: a
// 16-split grid shows every channel in its colour, with blue marks and
// frame rates in the titles; a stopped channel turns its tile yellow with
// "Video Loss" and back; a snapshot click writes its pictures; a manual
// recording click's start and stop reach the recorder.
#include "client/grid/FrameVideoMain.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <filesystem>

#include "client/grid/LiveTiles.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "tests/client/grid/RecorderConfig.h"
#include "tests/streaming/StreamingFixture.h"
#include "tests/support/TempAppPath.h"

namespace {

using namespace std::chrono_literals;
using namespace livegrid;

constexpr int kChannels = 16;

class TilesOnRecorder : public streamtest::StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        std::vector<std::string> clips;
        for (int i = 0; i < kChannels; ++i) clips.push_back(testclips::SolidClipName(i));
        Start(clips);
        gridtest::ConfigureSimRecorder(*recorder, kChannels);
        g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
        g_BasicDefault.iSnapCount = 2;
        tamblet.CGITimeout(5);
        ASSERT_EQ(tamblet.InitCGI(), tamblet::kTbSuccess);
    }
    void TearDown() override {
        widget.reset();
        grid.reset();
        tamblet.DestroyCGI();
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        StreamingTest::TearDown();
    }

    // The recorder's commands over HTTP go through the device command
    // control; the service window's manual-record timer is stood in for by
    // sending each list's start at once, as its run would.
    void MakeGrid() {
        grid = std::make_unique<LiveGrid>();
        LiveTiles::Hooks& h = grid->Tiles().GetHooks();
        h.sendTransmit = [this](int r, const std::string& body) { return Transmit(r, body); };
        h.timerManualRec = [this](bool run) {
            if (!run) return;
            for (int r = 0; r < 16; ++r)
                if (!g_ManualRecList[size_t(r)].empty())
                    Transmit(r, Module_XML::TransmitBody(Module_XML::Compose_ManualRecord_XML(
                                    int16_t(r), g_ManualRecList[size_t(r)], true)));
        };
        grid->Tiles().Forminitial();
        widget = std::make_unique<FrameVideoMain>(*grid, *dravik);
        widget->resize(704, 551);
        widget->show();
        grid->CountTotalCH();
    }
    int32_t Transmit(int r, const std::string& body) {
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        return XmlCommandSend::Send(tamblet,
                                    {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password}, body,
                                    XmlCommandSend::SendMode::FireAndForget)
            .lResult;
    }

    // The colour in the middle of a tile as it paints.
    QColor Centre(int tile) {
        pellion::CPellionCtrl* v = widget->Video(tile);
        QImage image(v->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        v->OnDraw(painter, image.rect());
        painter.end();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool Near(const QColor& a, const std::array<uint8_t, 3>& b) {
        return std::abs(a.red() - b[0]) <= 24 && std::abs(a.green() - b[1]) <= 24 &&
               std::abs(a.blue() - b[2]) <= 24;
    }

    bool Shows(int tile) {
        const TileFrame& f = grid->Frame(tile);
        return widget->Video(tile)->PicturesTaken() > 0 && f.stateColour == kMarkVideo &&
               f.tooltip.find(" [") != std::string::npos &&
               Near(Centre(tile), testclips::SolidClipColour(widget->Video(tile)->lCurrentChannel()));
    }

    size_t Commands(int id) {
        size_t n = 0;
        for (const auto& r : recorder->Requests())
            n += r.kind == simrec::LoggedRequest::Command && r.id == id;
        return n;
    }

    testsupport::TempAppPath app;
    tamblet::CTamblet2Ctrl tamblet;
    std::unique_ptr<LiveGrid> grid;
    std::unique_ptr<FrameVideoMain> widget;
};

TEST_F(TilesOnRecorder, SixteenChannelsInTheirColoursWithLossSnapshotAndManualRecording) {
    MakeGrid();
    grid->ImageSplit_Click(5);  // 16
    ASSERT_EQ(grid->iSplitMode, 16);
    ASSERT_TRUE(Pump(
        [&] {
            for (int i = 0; i < kChannels; ++i)
                if (!Shows(i)) return false;
            return true;
        },
        40ms, 15000ms));
    for (int i = 0; i < kChannels; ++i) {
        EXPECT_EQ(widget->Video(i)->lCurrentChannel(), i);
        EXPECT_EQ(widget->shapeICON_State(i)->palette().color(QPalette::Window), QColor(0, 0, 255)) << i;
        EXPECT_TRUE(widget->lbVideoTitle(i)->toolTip().endsWith("]")) << i;
    }

    // Channel 3 (tile 2) stops sending: video loss, then back.
    recorder->SetVideoStopped(3, true);
    ASSERT_TRUE(Pump([&] { return grid->Frame(2).stateColour == kMarkVideoLoss; }, 100ms, 10000ms));
    EXPECT_EQ(widget->Video(2)->sOsdString(), "Video Loss");
    EXPECT_EQ(widget->shapeICON_State(2)->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(grid->Frame(1).stateColour, kMarkVideo);
    recorder->SetVideoStopped(3, false);
    ASSERT_TRUE(Pump([&] { return grid->Frame(2).stateColour == kMarkVideo; }, 40ms, 10000ms));
    EXPECT_EQ(widget->Video(2)->sOsdString(), "");

    // A snapshot of tile 4: Snapshot/1_5_<time>_<k>.bmp.
    QTest::mouseClick(widget->ToolIcon(4, kIconSanp), Qt::LeftButton);
    const std::string base = SnapshotBaseName(1, 5, g_SnapshotTime);
    const auto folder = std::filesystem::path(g_AppPath) / "Snapshot";
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(folder / (base + "_2.bmp")); }, 40ms, 10000ms));
    EXPECT_TRUE(std::filesystem::exists(folder / (base + "_1.bmp")));
    EXPECT_EQ(grid->Tiles().GetSnapshotVar(), -1);

    // Manual recording of channel 1: the start (by the timer), the stop (by
    // the click), in that order.
    QTest::mouseClick(widget->ToolIcon(0, kIconManualRec), Qt::LeftButton);
    ASSERT_TRUE(recorder->WaitForRequests(simrec::LoggedRequest::Command, 1, 5s));
    ASSERT_TRUE(Pump([&] { return Commands(24579) == 1; }));
    QTest::mouseClick(widget->ToolIcon(0, kIconManualRec), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return Commands(24580) == 1; }));
    std::vector<int> order;
    for (const auto& r : recorder->Requests())
        if (r.kind == simrec::LoggedRequest::Command && (r.id == 24579 || r.id == 24580))
            order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<int>{24579, 24580}));
    EXPECT_EQ(g_ManualRecList[0], "");
    for (const auto& r : recorder->Requests()) {
        if (r.id == 24580) {
            EXPECT_NE(r.text.find("<CH>1</CH>"), std::string::npos);
        }
    }

    grid->proVideoStop(true);
}

}  // namespace
