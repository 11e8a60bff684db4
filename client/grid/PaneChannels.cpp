#include "client/grid/PaneChannels.h"

#include "client/grid/LiveGrid.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace livegrid {

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;

// Channel slots of a recorder that count: below its channel count.
int CountedSlots(const ZelmInfo& z) {
    return std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
}

}  // namespace

bool IsChannelValue(int32_t g) {
    return g >= -1 && g <= kLastGlobalChannelValue;
}

bool IsConfigured(int32_t g) {
    return g >= 0 && g <= kLastGlobalChannelValue &&
           !g_ZelmInfo[size_t(g / kMaxChannel)].sSub_CH_IP[size_t(g % kMaxChannel)].empty();
}

bool MayView(int32_t g) {
    if (g < 0 || g > kLastGlobalChannelValue) return false;
    if (g_LoginUserGroup < 0 || size_t(g_LoginUserGroup) >= g_UserGroup.size()) return false;
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kMaxChannel)];
    return g_UserGroup[size_t(g_LoginUserGroup)].iPower <= z.iPower[size_t(g % kMaxChannel)];
}

StreamTarget LiveTarget(int32_t g) {
    const ZelmInfo& z = g_ZelmInfo.at(size_t(g / kMaxChannel));
    StreamTarget to;
    to.address = z.sZelm_IP;
    to.httpPort = z.iZelm_HttpPort;
    to.videoPort = z.iZelm_VideoPort;
    to.user = z.sZelm_UserName;
    to.password = z.sZelm_Password;
    to.channelId = z.iSub_ChannelID.at(size_t(g % kMaxChannel));
    return to;
}

std::string OutsideText(int64_t g) {
    return "channel " + std::to_string(g) + " lies outside 0-1023";
}

void FillConfiguredChannels(std::span<int32_t> cells, int split) {
    int32_t next = 0;
    for (size_t j = 0; j < cells.size(); ++j) {
        if (int(j) >= split) {
            cells[j] = -1;
            continue;
        }
        bool found = false;
        for (int r = next / kMaxChannel; r < kMaxZelm && !found; ++r) {
            const ZelmInfo& z = g_ZelmInfo[size_t(r)];
            const int first = r == next / kMaxChannel ? next % kMaxChannel : 0;
            for (int c = first; c < CountedSlots(z); ++c) {
                if (z.sSub_CH_IP[size_t(c)].empty()) continue;
                cells[j] = r * kMaxChannel + c;
                next = r * kMaxChannel + c + 1;
                found = true;
                break;
            }
        }
        if (!found) next = kMaxZelm * kMaxChannel;
    }
}

const PatternInfo* LastPattern(const std::string& name) {
    const PatternInfo* found = nullptr;
    for (const PatternInfo& p : g_PatternInfo)
        if (p.sName == name) found = &p;
    return found;
}

std::vector<std::string> PatternItems(const std::string& sequence) {
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        const size_t comma = sequence.find(',', from);
        items.push_back(sequence.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return items;
        from = comma + 1;
    }
}

int32_t PatternItemChannel(const std::vector<std::string>& items, int i) {
    if (i < 0 || size_t(i) >= items.size())
        throw std::out_of_range("the pattern has no item for pane " + std::to_string(i + 1));
    const std::optional<int64_t> g = ListEntryNumber(items[size_t(i)]);
    if (!g) throw std::invalid_argument("the pattern item \"" + items[size_t(i)] + "\" is no whole number");
    if (*g < -1 || *g > kLastGlobalChannelValue)
        throw std::out_of_range("pane " + std::to_string(i + 1) + ": " + OutsideText(*g));
    return int32_t(*g);
}

// ---------------------------------------------------------------- the connect timer's step

bool ConnectNextPane(const PendingPanes& panes, int attemptsAllowed, const PaneConnectHooks& hooks) {
    const auto log = [&](const std::string& d) {
        try {
            if (hooks.log) hooks.log(d);
        } catch (...) {
        }
    };
    const auto finish = [&](int i, int32_t g, PaneOutcome outcome) {
        panes.finished[size_t(i)] = kFlagTrue;
        try {
            if (hooks.finished) hooks.finished(i, g, outcome);
        } catch (const std::exception& e) {
            log(e.what());
        }
    };
    const size_t count = std::min({panes.channel.size(), panes.finished.size(), panes.attempts.size()});
    for (size_t k = 0; k < count; ++k) {
        const int i = int(k);
        const int32_t g = panes.channel[k];
        if (g == -1 || panes.finished[k] != 0) continue;
        ++panes.attempts[k];
        if (g < 0 || g > kLastGlobalChannelValue) {
            // Nothing can show it: the pane becomes empty.
            panes.channel[k] = -1;
            log("pane " + std::to_string(i + 1) + ": " + OutsideText(g));
            continue;
        }
        // A channel the group may not see is finished without a stream, so
        // it never holds back the panes after it.
        if (!MayView(g)) {
            finish(i, g, PaneOutcome::NotForTheGroup);
            continue;
        }
        int32_t result = 0;
        try {
            if (hooks.connect) result = hooks.connect(i, g);
        } catch (const std::exception& e) {
            log(e.what());
        }
        if (result == 1)
            finish(i, g, PaneOutcome::Connected);
        else if (panes.attempts[k] >= attemptsAllowed)
            finish(i, g, PaneOutcome::Refused);
        return false;
    }
    return true;
}

}  // namespace livegrid
