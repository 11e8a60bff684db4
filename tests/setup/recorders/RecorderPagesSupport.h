// What the recorder page's window tests share: the setup window with its
// recorder pages alone, offscreen, the preview on a stand-in streaming
// control, page 2 shown; and the discovery's LAN search moved to loopback
// (every probe row off, the SSDP requests and the own recorders' request
// sent to one simulated recorder's search port on its address).
#pragma once

#include <QTest>

#include <memory>

#include "discovery/SearchEngine.h"
#include "setup/recorders/Form_RecorderPages.h"
#include "setup/shell/Form_Initial.h"
#include "streaming/FakeDravik.h"
#include "tools/simrec/SimRecorder.h"

namespace recorderstest {

struct RecorderPagesOnly {
    dravik::FakeDravik dravik;
    std::unique_ptr<Form_Initial> window;
    Form_RecorderPages* pages = nullptr;

    // Makes and shows the window; false when it does not show.
    bool Open() {
        InitialLogic::Seams seams;
        seams.screens = [] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}}; };
        window = std::make_unique<Form_Initial>(seams);
        Form_RecorderPages::Options options;
        options.dravik = [this] { return &dravik; };
        pages = Form_RecorderPages::Install(*window, options);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        window->OpenPage(2);
        return true;
    }
};

inline void SearchOnlyFor(const simrec::SimRecorder& rec) {
    veskor::NetworkPlan plan = veskor::DefaultNetworkPlan();
    for (auto& row : plan.rows) row.enabled = false;
    plan.ssdp.joinGroup = false;
    plan.ssdp.group = rec.Address();
    plan.ssdp.groupPort = rec.DiscoveryPort();
    plan.ssdp.ownRecorders = rec.Address();
    plan.ssdp.ownRecorderPort = rec.DiscoveryPort();
    veskor::SEARCH_SetNetworkPlan(plan);
}

}  // namespace recorderstest
