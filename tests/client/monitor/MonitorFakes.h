// The event monitor's logic on a recording window, a recording shell, the
// call-logging streaming control and a manual clock; and the recorders of
// its tests, written straight into the in-memory tables.
#pragma once

#include "client/monitor/EventMonitorModel.h"
#include "client/monitor/EventMonitorView.h"
#include "client/service/RecorderTimeZones.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/modTimeZone.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/FakeDravik.h"
#include "tests/client/monitor/FakeMonitorRequests.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

using namespace eventmonitor;
// Both windows name their layouts alike; these are this window's, also
// where the other window's test fakes share a unity build.
using eventmonitor::Layout;
using eventmonitor::LayoutInput;

struct FakeView : EventMonitorView {
    pellion::CPellionCtrl tile;
    std::array<std::string, kDetailRows> detail{};
    std::array<std::string, kDetailRows> labels{};
    std::string title, caption;
    bool chkSearch = true;
    bool resultShown = false;
    bool deviceIconShown = false;
    int searchPicture = 0;
    int firstItemsSelected = 0;
    Rect lists;
    std::vector<int> iconPictures;
    float iconLeft = -1, iconTop = -1;
    std::vector<std::string> mapLoads;
    int mapPaints = 0;
    int mapClears = 0;
    int cleanVideo = 0;
    Size map{300, 200};
    LayoutInput input;
    Layout applied;
    std::array<std::string, 3> options{};
    int16_t optionsKeepEnd = -1;
    std::vector<std::string> recorders;
    std::string placed;

    FakeView() { Reset(); }
    // Back to a window never loaded (the tile stays).
    void Reset() {
        detail = labels = {};
        title = caption = placed = {};
        chkSearch = true;
        resultShown = deviceIconShown = false;
        searchPicture = firstItemsSelected = mapPaints = mapClears = cleanVideo = 0;
        lists = {};
        iconPictures.clear();
        mapLoads.clear();
        iconLeft = iconTop = -1;
        map = {300, 200};
        input = {};
        for (int k : {0, 2}) input.corners[size_t(k)] = {18, 38};
        for (int k : {6, 8}) input.corners[size_t(k)] = {18, 18};
        applied = {};
        options = {};
        optionsKeepEnd = -1;
        recorders.clear();
    }

    void SetRecorderOptionCaption(const std::string&) override {}
    void FillRecorderList(const std::vector<std::string>& items) override { recorders = items; }
    void PlaceWindow(int l, int t, int w, int h) override {
        placed =
            std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" + std::to_string(h);
    }
    void TakeLogoIcon() override {}
    void Skin_Load() override {}
    LayoutInput SkinInput() override { return input; }
    void ApplyLayout(const Layout& l) override { applied = l; }
    void FillEventTypes(const std::vector<std::string>&) override {}
    void PlaceSearchPicture(float) override {}
    void SetUpEventLists(int32_t, const std::array<int32_t, kEventColumns>&) override {}
    int32_t EventListWidthPx() override { return int32_t(applied.frameEvent.w); }
    Size DetailGridTwips() override { return {applied.detailGrid.w, applied.detailGrid.h}; }
    void SetUpDetailGrid(const DetailGridPlan&) override {}
    void SetDetailLabel(int row, const std::string& text) override { labels[size_t(row)] = text; }
    void SetSearchPickersToNow() override {}
    void ApplyTagCaptions() override {}
    void SetGridCharsets() override {}
    void SetCaption(const std::string& text) override { caption = text; }
    void FitOptionCaptions(const std::array<std::string, 3>& texts, int16_t keepEnd) override {
        options = texts;
        optionsKeepEnd = keepEnd;
    }
    void SetTitle(const std::string& text) override { title = text; }
    void SetChkSearch(bool ticked) override { chkSearch = ticked; }
    void PlaceLists(const Rect& place) override { lists = place; }
    void SetSearchPicture(int n) override { searchPicture = n; }
    void ShowResultList(bool shown) override { resultShown = shown; }
    void SelectFirstSearchItems() override { ++firstItemsSelected; }
    pellion::CPellionCtrl* Tile() override { return &tile; }
    void CleanVideo() override { ++cleanVideo; }
    void SetDetailValue(int row, const std::string& text) override { detail[size_t(row)] = text; }
    bool LoadMapPicture(const std::string& path, std::string&) override {
        mapLoads.push_back(path);
        return true;
    }
    void PaintMap() override { ++mapPaints; }
    void ClearMap() override { ++mapClears; }
    Size MapSize() override { return map; }
    void ShowDeviceIcon(bool shown) override { deviceIconShown = shown; }
    void PlaceDeviceIcon(float left, float top) override {
        iconLeft = left;
        iconTop = top;
    }
    void SetDeviceIconPicture(int n) override { iconPictures.push_back(n); }

    SearchInput search;
    std::array<bool, 2> criterionEnabled{};
    std::string pickers;  // "y/m/d h:mi:s"
    bool busy = false;
    std::vector<std::string> infos;
    SearchInput SearchCriteria() override { return search; }
    void EnableSearchCriterion(int index, bool enabled) override {
        criterionEnabled.at(size_t(index)) = enabled;
    }
    void SetSearchPickers(int y, int mo, int d, int h, int mi, int s) override {
        char text[64];
        std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d", y, mo, d, h, mi, s);
        pickers = text;
    }
    void SetBusy(bool b) override { busy = b; }
    void ShowInformation(const std::string& text) override { infos.push_back(text); }
};

// The recorder requests of the playback, answered by the test: each request
// is logged as "<rec> <what>" and waits in `pending` for Answer().
struct FakeShell : EventMonitorShell {
    std::vector<std::string> calls;
    bool mainViewer = false;
    void Reg_Form(const std::string& name) override { calls.push_back("Reg_Form " + name); }
    void UnReg_Form(const std::string& name) override { calls.push_back("UnReg_Form " + name); }
    bool MainViewerSystemLogRec(const std::string& text) override {
        if (!mainViewer) return false;
        calls.push_back("main viewer log " + text);
        return true;
    }
};

// Recorder slot `rec` with `channels` configured channels (camera address
// set, level 0, recordings from second 1) of device type `type`.
inline void AddRecorder(int rec, const std::string& type, int channels, const std::string& name = {}) {
    ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    z.iZelm_Num = int16_t(rec + 1);
    z.sZelm_Name = name.empty() ? "rec" + std::to_string(rec + 1) : name;
    z.sZelm_IP = "127.0.0." + std::to_string(rec + 2);
    z.iZelm_HttpPort = 80;
    z.iZelm_VideoPort = 9877;
    z.sZelm_UserName = "admin";
    z.sZelm_Password = "test-admin";
    z.iZelm_Maxchannel = int16_t(channels);
    z.iZelm_TimeZoneNum = 5;
    z.sZelm_DeviceType = type;
    for (int c = 0; c < channels; ++c) {
        z.iSub_Channel[size_t(c)] = int16_t(c + 1);
        z.iSub_ChannelID[size_t(c)] = int16_t(c);
        z.sSub_CH_Name[size_t(c)] = "Gate" + std::to_string(c + 1);
        z.sSub_CH_IP[size_t(c)] = "10.0." + std::to_string(rec) + "." + std::to_string(c + 1);
        z.lFirstRecTime[size_t(c)] = 1;
    }
    g_ZelmAlive[size_t(rec)] = -1;
}

// "y,m,d,h,mi,s,0" of UTC seconds: the session component on a UTC workstation.
inline std::string UtcFields(int32_t utc) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime({utc});
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,0", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                  f.Second);
    return text;
}

// A loaded event monitor over the fakes: one monitor of 1024 × 768, the
// user alice (phone 555) of group 0, recorders 1 ("CaddowVorn", 4 channels),
// 2 ("Zelm", 16 channels) and 3 ("CaddowVorn", 4 channels).
struct MonitorRig {
    rt::ManualClock clock;
    dravik::FakeDravik dravik;
    FakeView view;
    FakeShell shell;
    FakeRequests requests;
    viewertest::LogLines log;
    std::vector<std::string> savedLog;
    std::unique_ptr<EventMonitorModel> model;

    void SetUpRig() {
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_MonitorCount = 1;
        g_ScreenEventMonitor = 1;
        g_UserGroup.assign(7, UserGroupItem{});
        g_UserData.assign(1, UserDataItem{});
        g_UserData[0].sUser = "alice";
        g_UserData[0].sPhone = "555";
        g_LoginUser = "alice";
        g_LoginUserIndex = 0;
        g_LoginUserGroup = 0;
        AddRecorder(0, "CaddowVorn", 4);
        AddRecorder(1, "Zelm", 16);
        AddRecorder(2, "CaddowVorn", 4);
        Load();
    }

    EventMonitorModel::Seams Seams() {
        EventMonitorModel::Seams s;
        s.dravik = &dravik;
        s.clock = &clock;
        s.convert2LocalTime = UtcFields;
        s.requests = &requests;
        s.utcNow = [] { return 2'000'000'000; };
        s.log = log.Fn();
        s.saveSystemLog = [this](int32_t, const std::string& user, const std::string& text) {
            savedLog.push_back(user + ": " + text);
        };
        return s;
    }

    void Load() {
        model = std::make_unique<EventMonitorModel>(view, shell, Seams());
        model->Form_Load();
    }

    void Advance(int seconds) { clock.Advance(std::chrono::seconds(seconds)); }
    int64_t Now() const { return model->NowSeconds(); }
    EventRows& Live() { return model->gridEventList(0); }
    size_t Connects() const { return dravik.CallsOf(1).size(); }
    const std::string& Cell(int row, EventListColumn c) { return Live().At(row).cells[c]; }
};

class MonitorTest : public ::testing::Test, public MonitorRig {
protected:
    testsupport::TempAppPath app;
    void SetUp() override { SetUpRig(); }
};

}  // namespace monitortest
