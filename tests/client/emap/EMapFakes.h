// The e-map window's logic on a recording window, the event monitor's
// recording shell, the call-logging streaming control and a manual clock,
// with the e-map items of each test written straight into g_EMapGroup.
#pragma once

#include "client/emap/EMapMonitorLogic.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/FakeDravik.h"
#include "tests/client/monitor/MonitorFakes.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace emaptest {

using namespace emap;
using GC = emap::GroupControl;

struct FakeEMapView : EMapMonitorView {
    TwRect placed;
    std::set<int> missingSkins;
    TwSize cornerPicture{300, 600};
    std::optional<SkinLayout> skin;
    std::vector<std::string> mapLoads;
    std::set<std::string> badMaps;
    int mapClears = 0;
    int tagCaptions = 0;
    int changed = 0;
    std::map<std::pair<int, int>, std::unique_ptr<pellion::CPellionCtrl>> tiles;

    void PlaceWindow(const TwRect& r) override { placed = r; }
    void TakeLogoIcon() override {}
    std::optional<TwSize> LoadSkinPicture(int piece, const std::string&) override {
        if (missingSkins.count(piece)) return std::nullopt;
        return cornerPicture;
    }
    void ApplySkin(const SkinLayout& l) override { skin = l; }
    void BringMapToFront() override {}
    void SetSmallMapDragIcon() override {}
    void ApplyTagCaptions() override { ++tagCaptions; }
    bool LoadMapPicture(const std::string& path, TwSize, std::string& why) override {
        mapLoads.push_back(path);
        if (!badMaps.count(path)) return true;
        why = "cannot be decoded";
        return false;
    }
    void ClearMapPicture() override { ++mapClears; }
    bool LoadSmallMapPicture(const std::string& path, TwSize, std::string& why) override {
        if (!badMaps.count(path)) return true;
        why = "cannot be decoded";
        return false;
    }
    void ClearSmallMapPicture() override {}
    double EventRowWidth(const std::string& text) override { return 100.0 * double(text.size()); }
    pellion::CPellionCtrl* Tile(int set, int k, bool make) override {
        auto& t = tiles[{set, k}];
        if (!t && make) t = std::make_unique<pellion::CPellionCtrl>();
        return t.get();
    }
    void Changed() override { ++changed; }
};

inline EMapGroupInfo Item(int16_t kind, int16_t id, const std::string& name, double x = 0, double y = 0,
                          const std::string& parent = "MainMap", int16_t place = 1) {
    EMapGroupInfo g;
    g.iMap_Type = kind;
    g.iMap_ID = id;
    g.sName = name;
    g.sParent = parent;
    g.dMapX = x;
    g.dMapY = y;
    g.iInfo_Position = place;
    return g;
}

// One monitor of 1024 × 768 (with corner pictures of 20 × 40 pixels the
// map area is 14530 × 10115 twips at 400, 960), the user alice, the main
// map item alone with a picture path that loads.
struct EMapRig {
    rt::ManualClock clock{{1'750'000'000, 0}};
    dravik::FakeDravik dravik;
    FakeEMapView view;
    monitortest::FakeShell shell;
    viewertest::LogLines log;
    std::vector<std::string> savedLog;
    std::unique_ptr<EMapMonitorLogic> logic;

    void SetUpRig() {
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_MonitorCount = 1;
        g_ScreenEMapView = 1;
        g_LoginUser = "alice";
        g_bFormOpen = {};
        g_EMapGroup.assign(1, Item(0, 0, "MainMap", 0, 0, ""));
        g_EMapGroup[0].sMap_Path = g_AppPath;  // a path that exists
    }

    EMapMonitorLogic::Seams Seams() {
        EMapMonitorLogic::Seams s;
        s.dravik = &dravik;
        s.clock = &clock;
        s.log = log.Fn();
        s.saveSystemLog = [this](int32_t utc, const std::string& user, const std::string& text) {
            savedLog.push_back(std::to_string(utc) + " " + user + ": " + text);
        };
        return s;
    }

    void Make() { logic = std::make_unique<EMapMonitorLogic>(view, shell, Seams()); }
    void Load() {
        Make();
        logic->Form_Load();
    }
    void DrawMain() { logic->DrawComponentInMap(0, "MainMap", 0, -1); }
    IconGroup& G(int k, int set = 0) { return logic->Group(set, k); }
    EMapControl& Icon(int k) { return G(k)[GC::ImgPoint]; }
    TwPoint IconAt(int k) { return {Icon(k).rect.left, Icon(k).rect.top}; }
    std::vector<std::string> Lines(const char* procedure) const {
        return log.Of(std::string("Form_EMapMonitor - ") + procedure);
    }
    size_t Disconnects() const { return dravik.CallsOf(2).size(); }
};

class EMapTest : public ::testing::Test, public EMapRig {
protected:
    testsupport::TempAppPath app;
    void SetUp() override { SetUpRig(); }
};

}  // namespace emaptest
