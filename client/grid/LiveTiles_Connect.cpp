// The connect timer: one tile per tick handed to the streaming control.
#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"
#include "client/grid/PaneChannels.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/rt/Clock.h"

namespace livegrid {

void LiveTiles::Timer_ChkConnect_Timer() {
    ILiveStreams* streams = m_grid.Streams();
    if (!streams) return;
    LiveTileState& state = m_grid.TileState();
    const auto now = rt::GetClock().Monotonic();
    // In turn after the last tile tried, so that a tile that keeps failing
    // gives way to the others; refused channels wait their time out.
    for (int k = 1; k <= kTiles; ++k) {
        const int t = (m_lastTried + k) % kTiles;
        const int32_t g = state.g_TileChannel[size_t(t)];
        if (g == -1 || state.g_TileConnected[size_t(t)] != 0) continue;
        if (m_refusedChannel[size_t(t)] == g && now < m_retryAt[size_t(t)]) continue;
        // A channel the group may not view is passed over within the tick.
        if (!m_grid.MayView(g)) continue;
        m_grid.Pane(t).CleanVideo();
        const int32_t result = streams->ConnectVideo(t, g, LiveTarget(g));
        state.g_TileConnectRet[size_t(t)] = result;
        m_lastTried = t;
        if (result == 1) {
            state.g_TileConnected[size_t(t)] = -1;
            m_refusedChannel[size_t(t)] = -1;
        } else {
            m_refusedChannel[size_t(t)] = g;
            m_retryAt[size_t(t)] = now + kRefusedWait;
        }
        return;
    }
}

}  // namespace livegrid
