// The playback window's logic on a recording window with real display
// tiles, a recording search and the call-logging streaming control; and the
// recorders of its tests, written straight into the in-memory tables.
#pragma once

#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackView.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace playbacktest {

using namespace playback;
// Both windows name their layouts alike; these are this window's, also
// where the other window's test fakes share a unity build.
using playback::Layout;
using playback::LayoutInput;

// Stands in for the window by memory alone: setters with a value keep the last one per control and
// index, so a second write replaces the first, while the procedures logged in `calls` also keep
// their order. A test drives the logic, then reads the maps for the end state and `calls` for the
// sequence.
struct FakeView : PlayBackView {
    std::array<pellion::CPellionCtrl, kPanes> tiles;
    std::map<std::pair<Ctl, int>, std::string> texts;
    std::map<std::pair<Ctl, int>, std::string> tags;
    std::map<std::pair<Ctl, int>, int> pictures;  // list 2 pictures as 100 + n
    std::map<std::pair<Ctl, int>, bool> visible;
    std::map<std::pair<Ctl, int>, bool> enabled;
    std::map<Timer, bool> timers;
    std::vector<std::string> recorders;
    // Index into `recorders`, with -1 for no choice; RecorderText turns it into the item's text.
    int selected = -1;
    std::string placed;
    std::array<Rect, kPanes> frames{};
    std::array<PaneContents, kPanes> contents{};
    // An empty entry means the pane's square has not been set since construction or the last
    // Reset, which a plain colour could not tell.
    std::array<std::optional<StateColour>, kPanes> squares{};
    std::vector<std::string> calls;  // the procedures without a value of their own
    // Set by the test before the logic lays the window out: SkinInput hands it over and
    // ApplyLayout leaves the answer in `applied`.
    LayoutInput input;
    Layout applied;
    std::string caption;
    int unloads = 0;
    std::optional<int> indicatorLeft;
    std::optional<std::array<BarSlot, kBarSlots>> bar;
    int outlinedHour = -1;
    bool busy = false;

    // Kept as one text so that a test compares position and size at once: left 10, top 20, 800 by
    // 600 becomes "10,20 800x600".
    void PlaceWindow(int l, int t, int w, int h) override {
        placed =
            std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" + std::to_string(h);
    }
    void TakeProgramIcon() override {}
    std::vector<std::string> Skin_Load() override { return {}; }
    LayoutInput SkinInput() override { return input; }
    void ApplyLayout(const Layout& l) override { applied = l; }
    // Only the grid's enum number and its dimensions are logged, so a plan of 6 rows and 7 columns
    // for grid 1 reads "DrawGrid 1 6x7".
    void DrawGrid(Grid grid, const GridPlan& plan) override {
        calls.push_back("DrawGrid " + std::to_string(int(grid)) + " " + std::to_string(plan.rows) + "x" +
                        std::to_string(plan.cols));
    }
    void SetTag(Ctl c, int i, const std::string& tag) override { tags[{c, i}] = tag; }
    void ApplyTagCaptions() override { calls.push_back("ApplyTagCaptions"); }
    void SetCharsets() override { calls.push_back("SetCharsets"); }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetText(Ctl c, int i, const std::string& text) override { texts[{c, i}] = text; }
    // A control never written reads as empty text. The lookup uses find, so reading adds no entry
    // and `texts` still shows which controls were written.
    std::string Text(Ctl c, int i) override {
        const auto it = texts.find({c, i});
        return it == texts.end() ? std::string() : it->second;
    }
    // The offset keeps the two lists apart in one map: picture 5 of ImageList2 is stored as 105,
    // picture 5 of another list as 5. Expectations on ImageList2 pictures have to include the 100.
    void SetPicture(Ctl c, int i, Pictures list, int n) override {
        pictures[{c, i}] = list == Pictures::ImageList2 ? 100 + n : n;
    }
    void SetVisible(Ctl c, int i, bool v) override { visible[{c, i}] = v; }
    void SetEnabled(Ctl c, int i, bool e) override { enabled[{c, i}] = e; }
    void SetSearchCaptionBlack() override { calls.push_back("SetSearchCaptionBlack"); }
    void SetSearchCaptionRed() override { calls.push_back("SetSearchCaptionRed"); }
    // Kept both ways: the flag gives the state at the end, the log shows that busy came before
    // idle and what ran between them.
    void SetBusy(bool on) override {
        busy = on;
        calls.push_back(on ? "busy" : "idle");
    }
    void PlaceIndicatorAtStart() override { calls.push_back("PlaceIndicatorAtStart"); }
    void PlaceIndicator(int left) override { indicatorLeft = left; }
    void PaintTimeBar(const std::array<BarSlot, kBarSlots>& b) override { bar = b; }
    void OutlineHourBar(int h) override { outlinedHour = h; }
    // The pane indexes a fixed array without a check, here as in PlaceFrame, PlacePaneContents and
    // Tile, so it must lie in 0 to kPanes - 1.
    void SetStateSquare(int pane, StateColour colour) override { squares[size_t(pane)] = colour; }
    void ShowInformation(const std::string& text, const std::string& caption) override {
        calls.push_back("ShowInformation " + text + " | " + caption);
    }
    void SetTimer(Timer t, bool on) override { timers[t] = on; }
    void SetDefaultPointer() override {}
    // A new list drops the selection, because the old index would point at a different item. A
    // choice therefore has to be made after the fill.
    void FillRecorderList(const std::vector<std::string>& items) override {
        recorders = items;
        selected = -1;
    }
    void SelectRecorder(int item) override { selected = item; }
    // An index outside the list, including -1, gives empty text, so asking is allowed before the
    // list is filled or a recorder chosen.
    std::string RecorderText() override {
        return selected >= 0 && size_t(selected) < recorders.size() ? recorders[size_t(selected)]
                                                                    : std::string();
    }
    void ClearHourBar(int h) override { calls.push_back("ClearHourBar " + std::to_string(h)); }
    void ClearTimeBar() override { calls.push_back("ClearTimeBar"); }
    void PlaceFrame(int pane, const Rect& frame) override { frames[size_t(pane)] = frame; }
    void PlacePaneContents(int pane, const PaneContents& c) override { contents[size_t(pane)] = c; }
    // The pointer goes into the view's own array: the view keeps ownership, and the pointer is
    // good only while the view lives.
    pellion::CPellionCtrl* Tile(int pane) override { return &tiles[size_t(pane)]; }
    void UnloadWindow() override { ++unloads; }

    // Back to a window never opened; the tiles stay, emptied.
    void Reset() {
        texts.clear();
        tags.clear();
        pictures.clear();
        visible.clear();
        enabled.clear();
        timers.clear();
        recorders.clear();
        selected = -1;
        placed.clear();
        frames = {};
        contents = {};
        squares = {};
        calls.clear();
        input = {};
        // Must follow the line above, which would wipe the widths again.
        input.hourLabelWidth.fill(120);
        applied = {};
        caption.clear();
        unloads = 0;
        busy = false;
        // The tile objects are emptied through their own calls and not replaced, so pointers
        // handed out by Tile still refer to them after a Reset.
        for (pellion::CPellionCtrl& tile : tiles) {
            tile.CleanVideo();
            tile.SetlCurrentChannel(-1);
        }
    }

    std::string Title(int pane) { return Text(Ctl::lbVideoTitle, pane); }
    // Gives 0 for a control that never got a picture, which looks the same as picture 0 of a list
    // other than ImageList2; look in `pictures` where the difference matters.
    int Picture(Ctl c, int i) {
        const auto it = pictures.find({c, i});
        return it == pictures.end() ? 0 : it->second;
    }
    // Compares whole entries, arguments included: "ClearHourBar 3" counts the calls for hour 3,
    // while "ClearHourBar" alone matches none.
    size_t Count(const std::string& call) const {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }
};

// The search's procedures, recorded; its recorder choice takes the number
// in front of the chosen item, as the real one does.
struct FakeSearch : PlaybackSearch {
    // Both are references, so the state and the view must outlive the search; the recorder choice
    // reads the view and writes the state.
    PlaybackState& state;
    FakeView& view;
    std::vector<std::string> calls;
    FakeSearch(PlaybackState& s, FakeView& v) : state(s), view(v) {}
    void Combo_Zelm_Click() override {
        calls.push_back("Combo_Zelm_Click " + view.RecorderText());
        // The items carry 1-based numbers and iSelZelm is 0-based, so an item numbered 2 selects
        // 1. Text without a number leaves the earlier choice standing, though the call is logged
        // all the same.
        if (const auto n = RecorderNumberOf(view.RecorderText())) state.iSelZelm = int16_t(*n - 1);
    }
    void Grid_Zelm_SubCH_Fillpic(bool reachable) override {
        calls.push_back(std::string("Grid_Zelm_SubCH_Fillpic ") + (reachable ? "1" : "0"));
    }
    void GetEventCountinDay() override { calls.push_back("GetEventCountinDay"); }
    // The month is logged without padding: flag 0 for May 2010 reads "PutDay 0 2010-5".
    void PutDay(int16_t flag, int16_t year, int16_t month) override {
        calls.push_back("PutDay " + std::to_string(flag) + " " + std::to_string(year) + "-" +
                        std::to_string(month));
    }
};

// The search panel's cells as the window would paint them.
struct FakeCells : SearchCells {
    // Here and in the maps below, a missing key means that the cell was not painted, and a repaint
    // replaces the earlier value.
    std::map<int, ChannelCell> channels;
    std::map<std::pair<int, int>, DayCell> days;
    std::array<std::string, 7> titles;
    std::string dayBar;
    std::map<int, HourBar> hours;
    int borderResets = 0;
    void SetChannelCell(int index, ChannelCell state) override { channels[index] = state; }
    void SetDayCell(int week, int weekDay, const DayCell& cell) override { days[{week, weekDay}] = cell; }
    void SetWeekTitle(int weekDay, const std::string& text) override { titles[size_t(weekDay)] = text; }
    void SetDayBar(const std::string& text) override { dayBar = text; }
    void DrawHourBar(int hour, const HourBar& bar) override { hours[hour] = bar; }
    void RemoveHourBorders() override { ++borderResets; }
};

// Recorder `slot` (0-based) with its channels named "CH<n>".
inline void AddRecorder(int slot, const std::string& name, int channels = 4) {
    ZelmInfo& z = g_ZelmInfo[size_t(slot)];
    // Clearing first keeps a slot that is filled twice from holding on to channels of a longer
    // earlier list.
    z = {};
    z.iZelm_Num = int16_t(slot + 1);
    z.sZelm_Name = name;
    z.sZelm_IP = "127.0.0." + std::to_string(slot + 2);
    z.sZelm_DeviceType = "CaddowVorn";
    z.iZelm_HttpPort = 80;
    z.iZelm_VideoPort = 5000;
    // Channel numbers start at 1 while the arrays start at 0, so entry 0 is channel 1, "CH1".
    // `channels` is not checked and must fit the arrays.
    for (int c = 0; c < channels; ++c) {
        z.iSub_Channel[size_t(c)] = int16_t(c + 1);
        z.sSub_CH_Name[size_t(c)] = "CH" + std::to_string(c + 1);
    }
}

// The station of a test: monitors, screen layout, users and the window-open
// flags as a freshly started client has them.
inline void ResetStation() {
    // Empties the recorder table, so this has to run before any AddRecorder of the test.
    g_ZelmInfo = {};
    g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
    // Must agree with the number of entries in the monitor list above.
    g_MonitorCount = 1;
    g_ScreenPlayBack = 1;
    // Replaces all the groups, so rights that an earlier test gave are gone and a test sets its
    // own after this call.
    g_UserGroup.assign(7, UserGroupItem{});
    g_LoginUserGroup = 0;
    g_LoginUser = "alice";
    g_bFormOpen.fill(0);
}

}  // namespace playbacktest
