// The main client on its real parts, offscreen, on the station of two
// simulated recorders (tests/client/startup/TwoRecorderStation.h), with
// the e-map window opened as the main viewer's menu opens it.
#pragma once

#include "client/emap/Form_EMapMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <chrono>

namespace emaptest {

struct EMapClient {
    Form_Service service;
    struct Host {
        explicit Host(Form_Service& s) { Form_COM::Install(RealComponents::Factory(&s), &s); }
    } host{service};
    ClientWindows windows{service};
    QPointer<Form_EMapMonitor> map;

    // Logs alice in and opens the e-map window from the main viewer's menu.
    ::testing::AssertionResult Open() {
        using namespace std::chrono_literals;
        if (auto in = startuptest::StartAndLogIn(windows); !in) return in;
        if (!windows.mainViewer()) return ::testing::AssertionFailure() << "no main viewer";
        windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kEMapMonitor);
        map = windows.eMapMonitor();
        if (map.isNull()) return ::testing::AssertionFailure() << "the menu opened no e-map window";
        if (!startuptest::WaitFor([&] { return map->isVisible(); }, 5s))
            return ::testing::AssertionFailure() << "the e-map window is not shown";
        return ::testing::AssertionSuccess();
    }

    ~EMapClient() {
        windows.UnloadEMapMonitor();
        windows.UnloadMainViewer();
        Form_COM::Unload();
    }
};

}  // namespace emaptest
