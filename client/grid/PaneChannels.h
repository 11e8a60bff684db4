// The channel rules that the live windows covering one monitor (the
// full-screen windows and the video walls) share below both: which
// GlobalChannel a pane may show, the default channels of an empty layout,
// a user pattern's cells, and the connect timer's step, which brings the
// waiting panes up one per tick.
//
// Everything runs on the UI thread and reads the recorder and group tables
// (g_ZelmInfo, g_UserGroup) as they are.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct PatternInfo;

namespace livegrid {

inline constexpr int32_t kLastGlobalChannelValue = 1023;

// Whether the login user's group may see GlobalChannel g (0 to 1023): its
// level is not greater than the channel's.
bool MayView(int32_t g);
// A configured channel: its camera address is not empty.
bool IsConfigured(int32_t g);
// A cell's or a pattern item's channel: -1 or 0 to 1023.
bool IsChannelValue(int32_t g);
// What the streaming control needs to show GlobalChannel g (0 to 1023) live:
// its recorder's address, ports and account and the channel's id there.
StreamTarget LiveTarget(int32_t g);
// "channel <g> lies outside 0-1023".
std::string OutsideText(int64_t g);

// The configured channels in recorder and channel order (slots below each
// recorder's channel count), each once, into the cells below `split`; the
// cells at and beyond it become -1. A cell below the split for which no
// configured channel is left keeps its value.
void FillConfiguredChannels(std::span<int32_t> cells, int split);

// The login user's pattern of that name (exact, case-sensitive): the last
// of the name in g_PatternInfo, or null.
const PatternInfo* LastPattern(const std::string& name);
// A pattern's cells, its sCHSequence cut at commas.
std::vector<std::string> PatternItems(const std::string& sequence);
// Item i as a cell's channel (-1 or 0 to 1023); throws with a description
// when there is no item i or it is no such number.
int32_t PatternItemChannel(const std::vector<std::string>& items, int i);

// ---- the connect timer's step

// The panes waiting to be connected: a pane waits while it has a channel
// (not -1) and is not finished (0).
struct PendingPanes {
    std::span<int32_t> channel;
    std::span<int16_t> finished;  // -1 once the pane is done with
    std::span<int16_t> attempts;  // connect calls since the pane got its channel
};

enum class PaneOutcome : uint8_t {
    Connected,       // the streaming control took the channel
    Refused,         // refused on every attempt allowed: left without a stream
    NotForTheGroup,  // the group may not see it: never connected
};

struct PaneConnectHooks {
    // The connect call for pane `pane` and GlobalChannel g: 1 when the
    // streaming control took it.
    std::function<int32_t(int pane, int32_t g)> connect;
    // The pane is finished (after it is marked so).
    std::function<void(int pane, int32_t g, PaneOutcome outcome)> finished;
    // A failure or a pane that cannot be shown, one line each.
    std::function<void(const std::string& description)> log;
};

// One tick: the first waiting pane gets its connect call, and the tick
// ends there. A pane refused on fewer than `attemptsAllowed` calls waits
// for the next tick (the panes after it too); one refused on its last
// attempt is finished without a stream. A pane the group may not see is
// finished without a call, and one whose channel is outside 0-1023 is
// emptied (-1, one log line); after either the next waiting pane follows in
// the same tick. True when the tick found no pane to connect.
bool ConnectNextPane(const PendingPanes& panes, int attemptsAllowed, const PaneConnectHooks& hooks);

}  // namespace livegrid
