// The console's live event list, its reset list and the e-map spot.
#include "client/events/EventReset.h"
#include "client/monitor/RecorderTimeText.h"
#include "client/viewer/EventLists.h"
#include "client/wall/ConsoleLogic.h"
#include "common/command/XmlReply.h"
#include "streaming/DravikControl.h"

#include <optional>
#include <stdexcept>
#include <string_view>

namespace wall {

namespace {

// Throws when the cell holds no number, so that Grid_Event_DblClick gives up the whole reset
// rather than act on a made-up value.
int32_t EventCell(const ConsoleEventRow& row, size_t column) {
    const std::optional<int32_t> v = XmlReply::Int32Of(row.cells[column]);
    if (!v) throw std::invalid_argument("the row's column " + std::to_string(column) + " holds no number");
    return *v;
}

}  // namespace

// Without a streaming control there is no recorder time to show, and this throws instead of
// falling back to another clock.
std::string ConsoleLogic::EventTime(int rec, int32_t utc) const {
    dravik::DravikControl* control = m_seams.dravik ? m_seams.dravik() : nullptr;
    if (!control) throw std::logic_error("no streaming control gives the recorder's time");
    return eventmonitor::RecorderLocalTimeText(*control, rec, utc, &mainviewer::SlashDateTime);
}

void ConsoleLogic::EventTitleDraw() {
    const ConsoleRect& bg = m_layout.background;
    // The lists get the height of the first event grid and the bottom edge of the background.
    m_events.Setup(m_layout.eventGrid[0].h, bg.y + bg.h);
}

void ConsoleLogic::EventReceive(const std::string& triggerstr) {
    m_events.Receive(triggerstr);
}

// Column 8 of a reset row is an index into g_NonResetEvents, so the rows must be rebuilt when that
// list changes.
void ConsoleLogic::RefreshResetList() {
    m_events.Rebuild(g_NonResetEvents);
}

std::string ConsoleLogic::EventHeaderText(int k) const {
    switch (k) {
        case 1:
            return kEventRecorderHeader;
        case 2:
            return Text(kTextEventChannel);
        case 3:
            return Text(kTextEventTime);
        default:
            return {};
    }
}

void ConsoleLogic::Grid_Event_MouseDown(int16_t index, int row, float x, float y) {
    // Below the 17-pixel header, on a row that holds an event.
    const ConsoleEventRow* r =
        y / kConsoleTwipsPerPixel > kEventRowPixels ? m_events.RowAt(index, row) : nullptr;
    // Column 5 holds the channel. A press on the header, on an empty row or on a row without a
    // number sets the miss flag and clears the press position.
    const std::optional<int32_t> channel = r ? XmlReply::Int32Of(r->cells[5]) : std::nullopt;
    if (!channel) {
        m_bEventRowMiss = true;
        m_sngDownX = m_sngDownY = 0;
        return;
    }
    m_bEventRowMiss = false;
    // This is the channel that a later drop of the row onto a wall reads; the selected cell itself
    // stays.
    m_SelCell.lChannel = *channel;
    m_sngDownX = x;
    m_sngDownY = y;
}

void ConsoleLogic::Grid_Event_DblClick(int16_t index, int row) {
    if (index != 1) return;
    const ConsoleEventRow* r = m_events.RowAt(1, row);
    // The double click relies on the press before it: if that press missed, or the row has no
    // index, nothing is reset.
    if (!r || r->cells[8].empty() || m_bEventRowMiss) return;
    try {
        const int32_t i = EventCell(*r, 8), channel = EventCell(*r, 5), time = EventCell(*r, 6),
                      trigger = EventCell(*r, 7);
        // A copy, so the text does not depend on the row while the reset runs.
        const std::string type = r->cells[4];
        // The row must still name its waiting entry: a list that changed
        // under it resets nothing.
        if (i < 0 || size_t(i) >= g_NonResetEvents.size())
            throw std::out_of_range("event " + std::to_string(i) + " is no longer in the reset list");
        // The index alone is not enough, since another event may have moved into that place.
        // Channel, time, trigger and type must match too, and the entry must not be reset already.
        const NonResetEventItem& e = g_NonResetEvents[size_t(i)];
        if (e.bReset != 0 || e.iChannel != channel || e.lTimestamp != time || e.iTriggerID != trigger ||
            e.sType != type)
            throw std::out_of_range("event " + std::to_string(i) + " no longer waits for this reset");
        if (!m_seams.resetEvent) throw std::logic_error("no reset of events is available");
        m_seams.resetEvent(i, type, channel, time, trigger);
    } catch (const std::exception& e) {
        Log("Grid_Event_DblClick", e.what());
    }
}

void ConsoleLogic::EmapPrecess(int32_t channel) {
    try {
        m_mapSpot = ComputeMapSpot(channel, m_layout.map.w, m_layout.map.h,
                                   [this](const std::string& d) { Log("EmapPrecess", d); });
    } catch (const std::exception& e) {
        // A failure clears the spot, so the map does not go on marking the previous channel.
        m_mapSpot = {};
        Log("EmapPrecess", e.what());
    }
}

void ConsoleLogic::ShowMapSpot(int32_t channel) {
    // The spot is computed before the seam is called, so m_mapSpot already belongs to this channel
    // by then.
    EmapPrecess(channel);
    if (m_seams.emapPrecess) m_seams.emapPrecess(channel);
}

}  // namespace wall
