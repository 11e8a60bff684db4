// The panes' channels and streams: the cells, a pattern or the default
// layout give each pane its channel, the connect timer brings the panes up
// one per tick, the periodic reconnection renews them, and the tiles'
// events write the stream's state into the pane.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "platform/rt/Clock.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace fullscreen {

namespace {

using Module_DB_Access::kMaxChannel;

std::string Outside(int32_t g) {
    return "channel " + std::to_string(g) + " lies outside 0-1023";
}

// A pattern item as a whole number: decimal digits with an optional sign,
// nothing else.
int32_t WholeNumber(const std::string& item) {
    int32_t value = 0;
    const char* end = item.data() + item.size();
    const auto [ptr, ec] = std::from_chars(item.data(), end, value);
    if (ec != std::errc() || ptr != end || item.empty())
        throw std::invalid_argument("the pattern item \"" + item + "\" is no whole number");
    return value;
}

std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        items.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return items;
        from = comma + 1;
    }
}

}  // namespace

int32_t FullScreenLogic::Connect(int pane, int32_t g) {
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kMaxChannel)];
    livegrid::StreamTarget to;
    to.address = z.sZelm_IP;
    to.httpPort = z.iZelm_HttpPort;
    to.videoPort = z.iZelm_VideoPort;
    to.user = z.sZelm_UserName;
    to.password = z.sZelm_Password;
    to.channelId = z.iSub_ChannelID[size_t(g % kMaxChannel)];
    return Streams().ConnectVideo(pane, g, to);
}

// ---------------------------------------------------------------- the cells

void FullScreenLogic::VideoConnect() {
    const LoadGuard step([this](const std::string& d) { Log("VideoConnect", d); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        step([&] {
            FullScreenTileState& tiles = Tiles();
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            tiles.TileConnected[size_t(i)] = 0;
        });
        if (i >= iSplitMode) continue;
        step([&] {
            const int32_t g = Cells().Channel[size_t(i)];
            if (g == -1) return;
            if (!IsChannelValue(g))
                throw std::out_of_range("cell " + std::to_string(i + 1) + ": " + Outside(g));
            if (!IsConfigured(g) || !MayView(g)) return;
            // The connect timer asks for the stream, one pane per tick.
            Tiles().TileChannel[size_t(i)] = g;
            Pane(i).SetlCurrentChannel(g);
        });
    }
}

void FullScreenLogic::PatternVideo_Connect(const std::string& sPatternName) {
    const LoadGuard step([this](const std::string& d) { Log("PatternVideo_Connect", d); });
    int16_t split = 0;
    std::vector<std::string> items;
    step([&] {
        for (const PatternInfo& p : g_PatternInfo) {
            if (p.sName != sPatternName) continue;
            split = p.iSplit;
            items = Items(p.sCHSequence);
            Cells().iSplit = p.iSplit;
        }
    });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetlOsdSize(12); });
        step([&] { Pane(i).SetOsdColor(255, 0, 0, -1, -1, -1); });
        step([&] { m_view.SetOsdPosition(i, 0); });
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Pane(i).DrawVideoBorder(-1, -1, -1); });
        step([&] {
            FullScreenInfo& cells = Cells();
            cells.OSD_Color[size_t(i)] = 0;
            cells.OSD_Size[size_t(i)] = 1;
        });
        step([&] {
            FullScreenTileState& tiles = Tiles();
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            tiles.TileConnected[size_t(i)] = 0;
        });
    }
    step([&] { ChangePosition(split, 0); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        if (i >= split) continue;
        // A missing or bad item leaves the pane empty and its cell as it was.
        step([&] {
            if (size_t(i) >= items.size())
                throw std::out_of_range("the pattern has no item for pane " + std::to_string(i + 1));
            const int32_t g = WholeNumber(items[size_t(i)]);
            if (!IsChannelValue(g))
                throw std::out_of_range("pane " + std::to_string(i + 1) + ": " + Outside(g));
            Cells().Channel[size_t(i)] = g;
            Pane(i).SetlCurrentChannel(g);
            if (g == -1 || !IsConfigured(g)) return;
            if (MayView(g)) Tiles().TileChannel[size_t(i)] = g;
            PrintOSD(int16_t(i), ChannelCaption(g), "");
        });
    }
}

void FullScreenLogic::InitialVideo() {
    const LoadGuard step([this](const std::string& d) { Log("InitialVideo", d); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { m_view.SetOsdPosition(i, 4); });
        step([&] { Pane(i).SetlOsdSize(24); });
        step([&] { m_view.SetOsdBkTrans(i, true); });
        step([&] { Pane(i).SetOsdColor(30, 30, 30, -1, -1, -1); });
        step([&] { Pane(i).SetsOsdString(std::to_string(i + 1)); });
    }
    step([&] { bOSDOn.fill(false); });
    step([&] {
        FullScreenInfo& cells = Cells();
        for (int32_t g : cells.Channel)
            if (g != -1) return;
        cells.iSplit = 16;
        FillDefaultChannels();
    });
    step([&] { ChangeSplitMode(Cells().iSplit, 0); });
    step([&] { VideoConnect(); });
}

// ---------------------------------------------------------------- the connect timer

void FullScreenLogic::Timer_ChkConnect_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_ChkConnect_Timer", d); });
    step([&] {
        FullScreenTileState& tiles = Tiles();
        for (int i = 0; i < kPanes; ++i) {
            const int32_t g = tiles.TileChannel[size_t(i)];
            if (g == -1 || tiles.TileConnected[size_t(i)] != 0) continue;
            ++tiles.TileAttempts[size_t(i)];
            if (!IsChannelValue(g)) {
                // Nothing can show it: the pane becomes empty.
                tiles.TileChannel[size_t(i)] = -1;
                Log("Timer_ChkConnect_Timer", "pane " + std::to_string(i + 1) + ": " + Outside(g));
                continue;
            }
            // A channel the group may not see is finished without a stream,
            // so it never holds back the panes after it.
            const bool allowed = MayView(g);
            int32_t k = 0;
            if (allowed) {
                step([&] { k = Connect(i, g); });
                if (tiles.TileAttempts[size_t(i)] < kConnectAttempts && k != 1) return;
            }
            tiles.TileConnected[size_t(i)] = kFlagTrue;
            step([&] { Cells().Channel[size_t(i)] = g; });
            step([&] { UpdateOSDonVideo(); });
            if (allowed) return;
        }
        bConnectReady = kFlagTrue;
    });
}

void FullScreenLogic::Timer1000_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer1000_Timer", d); });
    // The sequence steps come here once the window runs sequences.
    step([&] {
        if (g_FullScreenSEQMode.at(size_t(FullscreenIndex)) >= 1) return;
        const int64_t now = rt::GetClock().Now().sec;
        const std::tm local = rt::LocalTime(now);
        if (local.tm_sec != 0 || local.tm_min % (kReconnectSeconds / 60) != 0) return;
        // Several ticks fall in the mark's second; the first one reconnects.
        if (now == m_lastReconnectMark) return;
        m_lastReconnectMark = now;
        proAutoReconnectVideo();
    });
}

// The first error ends it.
void FullScreenLogic::proAutoReconnectVideo() {
    try {
        for (int i = 0; i < kPanes; ++i) {
            const int32_t g = Pane(i).lCurrentChannel();
            if (g < 0) continue;
            Streams().DisconnectVideo(i);
            if (g > kLastChannel) {
                Log("proAutoReconnectVideo", "pane " + std::to_string(i + 1) + ": " + Outside(g));
                continue;
            }
            if (!MayView(g)) continue;
            Connect(i, g);
        }
    } catch (const std::exception& e) {
        Log("proAutoReconnectVideo", e.what());
    }
}

// ---------------------------------------------------------------- the tiles' events

void FullScreenLogic::Video_OnConnectionStatus(int16_t Index, int32_t, int32_t lStatus) {
    const LoadGuard step([this](const std::string& d) { Log("Video_OnConnectionStatus", d); });
    step([&] {
        const int32_t g = Pane(Index).lCurrentChannel();
        if (g < 0) return;
        if (g >= kOsdFlags) throw std::out_of_range(Outside(g));
        if (!bOSDOn[size_t(g)]) return;
        int32_t text = 0;
        switch (lStatus) {
            case 1:
            case 5:
                UpdateOSDonInSingleVideo(Index);
                return;
            case 2:
                text = kTextEventTrigger;
                break;
            case 3:
                text = kTextConnecting;
                break;
            case 4:
                text = kTextVideoLoss;
                break;
            default:
                return;
        }
        Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(text));
        SetStatusOSDStyle(Index);
    });
}

void FullScreenLogic::Video_OnVideoLoss(int16_t Index, int32_t) {
    const LoadGuard step([this](const std::string& d) { Log("Video_OnVideoLoss", d); });
    step([&] { Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(kTextVideoLoss)); });
    step([&] { m_view.SetOsdPosition(Index, 4); });
    step([&] { Pane(Index).SetlOsdSize(StatusTextSize(Index)); });
    step([&] { m_view.SetOsdBkTrans(Index, true); });
    step([&] { Pane(Index).SetOsdColor(255, 0, 0, -1, -1, -1); });
}

void FullScreenLogic::Video_OnVideoReturn(int16_t Index, int32_t) {
    const LoadGuard step([this](const std::string& d) { Log("Video_OnVideoReturn", d); });
    step([&] { Pane(Index).SetsOsdString(""); });
    step([&] { CheckOSD(Index); });
}

int32_t FullScreenLogic::StatusTextSize(int pane) const {
    // The height in the window system's units (15 to the pixel), rounded
    // half to even, over 150.
    const auto units = int32_t(std::nearbyint(double(Place(pane).height) * 15.0));
    return units / 150;
}

// No handling of its own: an error reaches the caller.
void FullScreenLogic::SetStatusOSDStyle(int16_t Index) {
    m_view.SetOsdPosition(Index, 4);
    Pane(Index).SetlOsdSize(StatusTextSize(Index));
    Pane(Index).SetOsdColor(255, 0, 0, -1, -1, -1);
    Pane(Index).DrawVideoBorder(-1, -1, -1);
}

}  // namespace fullscreen
