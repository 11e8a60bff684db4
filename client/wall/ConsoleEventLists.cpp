/*
 * Turns trigger strings and waiting events into rows of text cells, held in two vectors that RowAt
 * reads. Setup fixes the live list's length and the bottom edge, so it comes before the others:
 * until then Receive has no row to fill. Receive moves the live rows down and writes the top one,
 * while Rebuild makes the reset rows and their place afresh. Receive also relies on g_ZelmInfo to
 * tell which channels have an address.
 */
#include "client/wall/ConsoleEventLists.h"

#include "client/viewer/EventLists.h"
#include "client/wall/ConsoleLayout.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace wall {

namespace {

constexpr int kEventListChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;

}  // namespace

ConsoleEventLists::ConsoleEventLists(TimeTextFn timeText, LogFn log)
    : m_timeText(std::move(timeText)), m_log(std::move(log)) {}

void ConsoleEventLists::Setup(float liveHeightPixels, float backgroundBottomPixels) {
    const float heightTwips = std::max(liveHeightPixels, 0.0F) * kConsoleTwipsPerPixel;
    // Whole rows are counted and the header takes the rest: 4000 twips give 15 rows, 14 of them
    // for events, and a header of 4000 - 14 * 255 = 430. At least one row remains, so a tiny grid
    // is header alone.
    m_liveGridRows = std::max(int(std::lround(heightTwips)) / int(kEventRowTwips), 1);
    m_liveHeaderTwips = heightTwips - float(m_liveGridRows - 1) * kEventRowTwips;
    m_bottom = backgroundBottomPixels;
    m_live.assign(size_t(m_liveGridRows - 1), ConsoleEventRow{});
}

std::string ConsoleEventLists::TimeText(int32_t channel, int32_t utc, const char* procedure) const {
    try {
        // Thrown inside the try, so a missing clock ends like a failing one, with a log line and
        // an empty text.
        if (!m_timeText) throw std::logic_error("no clock of the recorders' time");
        return m_timeText(channel / Module_DB_Access::kMaxChannel, utc);
    } catch (const std::exception& e) {
        if (m_log) m_log(procedure, e.what());
        return {};
    }
}

void ConsoleEventLists::Receive(const std::string& triggerstr) {
    const char* kProcedure = "EventReceive";
    if (triggerstr.find(',') == std::string::npos) return;
    const std::vector<std::string> f = Module_DB_Access::SplitText(triggerstr, ',');
    const std::optional<int32_t> g = XmlReply::Int32Of(f[0]);
    if (!g || *g < 0 || *g >= kEventListChannels) {
        if (m_log) m_log(kProcedure, "trigger string \"" + triggerstr + "\" names no channel 0 to 1023");
        return;
    }
    const int32_t r = *g / Module_DB_Access::kMaxChannel, k = *g % Module_DB_Access::kMaxChannel;
    if (size_t(r) >= g_ZelmInfo.size()) {
        if (m_log) m_log(kProcedure, "trigger string \"" + triggerstr + "\" names no recorder slot");
        return;
    }
    if (g_ZelmInfo[size_t(r)].sSub_CH_IP[size_t(k)].empty()) return;
    std::string name = f[1];
    // One leading underscore is dropped: "_THREAT" is listed as "THREAT".
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    if (m_live.empty()) return;

    // An empty recorder number marks a free top row, so the first event moves nothing.
    if (!m_live[0].cells[1].empty()) {
        // Every event a row down, the last one lost; a row without an event
        // keeps its (empty) picture.
        for (size_t t = m_live.size(); t >= 2; --t) {
            // Going from the bottom up, each row is copied on before it is overwritten.
            ConsoleEventRow& to = m_live[t - 1];
            const ConsoleEventRow& from = m_live[t - 2];
            for (size_t c = 1; c <= 7; ++c) to.cells[c] = from.cells[c];
            if (!to.cells[4].empty()) to.picture = mainviewer::EventPicture(to.cells[4]);
        }
    }
    ConsoleEventRow& row = m_live[0];
    row.cells[1] = std::to_string(r + 1);
    row.cells[2] = std::to_string(k + 1);
    row.cells[4] = name;
    row.cells[5] = f[0];
    // The row may still hold the event just copied below, and a time is written only if the third
    // field is a number, so the old one must go first.
    row.cells[3].clear();
    row.cells[6] = f.size() > 2 ? f[2] : std::string();
    row.cells[7] = f.size() > 3 ? f[3] : std::string();
    if (f.size() < 4)
        if (m_log) m_log(kProcedure, "trigger string \"" + triggerstr + "\" lacks its time or trigger id");
    if (f.size() > 2) {
        if (const std::optional<int32_t> t = XmlReply::Int32Of(f[2])) {
            row.cells[3] = TimeText(*g, *t, kProcedure);
        } else if (m_log) {
            m_log(kProcedure, "trigger string \"" + triggerstr + "\" carries no time in seconds");
        }
    }
    row.picture = mainviewer::EventPicture(name);
}

void ConsoleEventLists::Rebuild(const std::vector<NonResetEventItem>& entries) {
    // Indexes are kept because column 8 must point back into the whole list, reset entries
    // included. They hold until that list changes, and then the rows must be rebuilt.
    std::vector<size_t> waiting;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].bReset == 0) waiting.push_back(i);
    const int n = int(waiting.size());
    const int half = m_liveGridRows / 2;
    // The added row is the header: 3 waiting events make (3 + 1) * 17 = 68 pixels, with the top 68
    // above the bottom edge.
    if (n <= half) {
        const float h = float(n + 1) * kEventRowPixels;
        m_resetPlace = {m_bottom - h, h, false};
    } else {
        const float h = float(half) * kEventRowPixels;
        m_resetPlace = {m_bottom - h, h, true};
    }
    m_reset.clear();
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        const NonResetEventItem& e = entries[*it];
        ConsoleEventRow row;
        const int32_t g = e.iChannel;
        row.cells[1] = std::to_string(g / Module_DB_Access::kMaxChannel + 1);
        row.cells[2] = std::to_string(g % Module_DB_Access::kMaxChannel + 1);
        if (g >= 0 && g < kEventListChannels) {
            row.cells[3] = TimeText(g, e.lTimestamp, "RefreshResetList");
        } else if (m_log) {
            m_log("RefreshResetList", "channel " + std::to_string(g) + " lies outside the recorder table");
        }
        row.cells[4] = e.sType;
        row.cells[5] = std::to_string(g);
        row.cells[6] = std::to_string(e.lTimestamp);
        row.cells[7] = std::to_string(e.iTriggerID);
        row.cells[8] = std::to_string(*it);
        row.picture = mainviewer::EventPicture(e.sType);
        m_reset.push_back(std::move(row));
    }
}

const ConsoleEventRow* ConsoleEventLists::RowAt(int list, int row) const {
    const std::vector<ConsoleEventRow>& rows = list == 0 ? m_live : m_reset;
    // The pointer leads into the list itself, so it must not be kept past the next Setup or
    // Rebuild.
    if ((list != 0 && list != 1) || row < 1 || size_t(row) > rows.size()) return nullptr;
    return &rows[size_t(row - 1)];
}

std::array<float, kEventColumns> ConsoleEventLists::ColumnWidths(int list, float gridWidthPixels) {
    // Columns 4 to 8 stay 0 wide, which hides them. In a grid of 4500 twips, column 3 of list 0
    // gets 4500 - 250 - 500 - 400 = 3350.
    std::array<float, kEventColumns> w{};
    w[0] = 250;
    w[1] = 500;
    w[2] = list == 0 ? 400 : 500;
    w[3] = std::max(std::round(gridWidthPixels * kConsoleTwipsPerPixel - w[0] - w[1] - w[2]), 0.0F);
    return w;
}

}  // namespace wall
