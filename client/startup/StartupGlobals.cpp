#include "client/startup/StartupGlobals.h"

#include "common/runtime/StateReset.h"

std::vector<int16_t> g_FullScreenOpen;
std::vector<int16_t> g_FullScreenSEQMode;
std::vector<int16_t> g_VideoWallOpen;
std::vector<int16_t> g_WallSEQFlag;
std::vector<int16_t> g_WallSEQPos;
std::vector<int16_t> g_WallSavedSplit;
std::vector<std::string> g_WallSavedChannels;
std::array<int16_t, 4> g_SenderBusyCount{};

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_FullScreenOpen);
    StateReset::Renew(g_FullScreenSEQMode);
    StateReset::Renew(g_VideoWallOpen);
    StateReset::Renew(g_WallSEQFlag);
    StateReset::Renew(g_WallSEQPos);
    StateReset::Renew(g_WallSavedSplit);
    StateReset::Renew(g_WallSavedChannels);
    g_SenderBusyCount.fill(0);
});
}  // namespace

namespace StartupGlobals {

int16_t VideoWallCount(int16_t monitors) {
    if (monitors <= 1) return 0;
    return monitors <= 5 ? static_cast<int16_t>(monitors - 1) : int16_t{4};
}

void SizeWindowState(int16_t monitors) {
    const auto screens = static_cast<size_t>(monitors > 0 ? monitors : 0);
    g_FullScreenOpen.assign(screens, 0);
    g_FullScreenSEQMode.assign(screens, 0);
    const auto walls = static_cast<size_t>(VideoWallCount(monitors));
    g_VideoWallOpen.assign(walls, 0);
    g_WallSEQFlag.assign(walls, 0);
    g_WallSEQPos.assign(walls, 0);
    g_WallSavedSplit.assign(walls, 0);
    g_WallSavedChannels.assign(walls, std::string());
}

}  // namespace StartupGlobals
