// The live grid model on the call-logging streaming control: 64 display
// tiles (not shown) as its panes, a fixed-width text measurer, and the
// recorder and group tables filled by the test. The panes record what the
// display tile cannot tell back (on-screen text colours, border, clears).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/grid/LiveGrid.h"
#include "client/grid/PellionTilePane.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/grid/TestMeasurer.h"

namespace gridtest {

// Slot c of recorder r as the grid sees it.
struct Slot {
    int r = 0;
    int c = 0;
    int16_t power = 9;  // the level needed to view it
    std::string name = "Cam";
};

inline int32_t Gc(int r, int c) {
    return r * 64 + c;
}

// A display tile's pane that remembers the colours it was given.
class RecordingPane final : public livegrid::ITilePane {
public:
    explicit RecordingPane(pellion::CPellionCtrl* tile) : m_pane(tile) {}
    int32_t lCurrentChannel() const override { return m_pane.lCurrentChannel(); }
    void SetlCurrentChannel(int32_t channel) override { m_pane.SetlCurrentChannel(channel); }
    void CleanVideo() override {
        ++cleans;
        m_pane.CleanVideo();
    }
    void SetOsdColor(int32_t tr, int32_t tg, int32_t tb, int32_t br, int32_t bg, int32_t bb) override {
        osdColour = {tr, tg, tb, br, bg, bb};
        m_pane.SetOsdColor(tr, tg, tb, br, bg, bb);
    }
    void SetsOsdString(const std::string& text) override { m_pane.SetsOsdString(text); }
    void SetlOsdSize(int32_t points) override { m_pane.SetlOsdSize(points); }
    bool bPtzMode() const override { return m_pane.bPtzMode(); }
    void SetbPtzMode(bool on) override { m_pane.SetbPtzMode(on); }
    bool bDigiPTZ_On() const override { return m_pane.bDigiPTZ_On(); }
    void SetbDigiPTZ_On(bool on) override { m_pane.SetbDigiPTZ_On(on); }
    bool bImageEnhanceOn() const override { return m_pane.bImageEnhanceOn(); }
    void SetbImageEnhanceOn(bool on) override { m_pane.SetbImageEnhanceOn(on); }
    bool bImageKeepRatio() const override { return m_pane.bImageKeepRatio(); }
    void SetbImageKeepRatio(bool on) override { m_pane.SetbImageKeepRatio(on); }
    void DrawVideoBorder(int32_t r, int32_t g, int32_t b) override {
        border = {r, g, b};
        m_pane.DrawVideoBorder(r, g, b);
    }
    std::string Tag() const override { return m_pane.Tag(); }
    void SetTag(const std::string& tag) override { m_pane.SetTag(tag); }

    std::array<int32_t, 6> osdColour{};
    std::array<int32_t, 3> border{-1, -1, -1};
    int cleans = 0;

private:
    livegrid::PellionTilePane m_pane;
};

// Recorder r gets `maxChannels` slots and a camera address in each slot listed.
inline void AddRecorder(int r, int16_t maxChannels, const std::vector<Slot>& list) {
    ZelmInfo& z = g_ZelmInfo[size_t(r)];
    z.iZelm_Num = int16_t(r + 1);
    z.sZelm_IP = "127.0.0." + std::to_string(r + 2);
    z.iZelm_VideoPort = 9877;
    z.iZelm_Maxchannel = maxChannels;
    for (const Slot& s : list) {
        z.sSub_CH_IP[size_t(s.c)] = "10.0.0." + std::to_string(s.c + 1);
        z.iSub_Channel[size_t(s.c)] = int16_t(s.c + 1);
        z.iSub_ChannelID[size_t(s.c)] = int16_t(s.c + 1);
        z.sSub_CH_Name[size_t(s.c)] = s.name;
        z.iPower[size_t(s.c)] = s.power;
    }
}

// Slots first .. first + count - 1 of recorder r, all viewable.
inline std::vector<Slot> Slots(int r, int first, int count) {
    std::vector<Slot> out;
    for (int c = first; c < first + count; ++c) out.push_back({r, c});
    return out;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Group 0 may view levels 3 and above.
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].iPower = 3;
        for (int i = 0; i < livegrid::kTiles; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<RecordingPane>(tiles.back().get()));
        }
        streams = std::make_unique<livegrid::DravikLiveStreams>(dravik, [this](int i) { return Tile(i); });
        livegrid::LiveGrid::Seams seams;
        for (int i = 0; i < livegrid::kTiles; ++i) seams.panes[size_t(i)] = panes[size_t(i)].get();
        seams.streams = streams.get();
        seams.measurer = &measurer;
        grid.Attach(seams);
        grid.SetVideoArea(704, 551);
    }
    void TearDown() override {
        grid.Detach();
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    }

    pellion::CPellionCtrl* Tile(int i) { return tiles[size_t(i)].get(); }

    // The channels of tiles 0 .. count - 1 (g_TileChannel), checked against
    // the panes' own lCurrentChannel.
    std::vector<int32_t> Channels(int count) {
        std::vector<int32_t> out;
        for (int i = 0; i < count; ++i) {
            const int32_t g = grid.TileState().g_TileChannel[size_t(i)];
            EXPECT_EQ(Tile(i)->lCurrentChannel(), g) << "tile " << i;
            out.push_back(g);
        }
        return out;
    }
    // The on-screen texts of tiles 0 .. count - 1.
    std::vector<std::string> Osd(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(Tile(i)->sOsdString().toStdString());
        return out;
    }
    // The tiles the streaming control was asked to stop, in call order.
    std::vector<int> Disconnected() {
        std::vector<int> out;
        for (const auto& call : dravik.CallsOf(2))
            for (int i = 0; i < livegrid::kTiles; ++i)
                if (call.args.at(0).value<QObject*>() == Tile(i)) out.push_back(i);
        return out;
    }

    dravik::FakeDravik dravik;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<RecordingPane>> panes;
    std::unique_ptr<livegrid::DravikLiveStreams> streams;
    TestMeasurer measurer = TestMeasurer::FixedWidth(6);
    std::vector<std::string> logs;
    std::vector<std::pair<std::string, std::string>> infos;
    livegrid::LiveGrid grid{TestHooks()};

private:
    // Information boxes and log lines are collected.
    livegrid::LiveGrid::Hooks TestHooks() {
        livegrid::LiveGrid::Hooks hooks;
        hooks.showInfo = [this](const std::string& text, const std::string& caption) {
            infos.emplace_back(text, caption);
        };
        hooks.logError = [this](const std::string& source, const std::string& description) {
            logs.push_back(source + ": " + description);
        };
        return hooks;
    }
};

}  // namespace gridtest
