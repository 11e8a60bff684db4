// The simulated recorders of the event tests that run end to end: four
// channels and one account, started on a loopback address of their own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Zelm.h"
#include "tools/simrec/SimRecorder.h"

namespace eventstest {

inline constexpr const char* kSimPassword = "test-secret";

// A recorder at `address` that logged `events` before it started; null
// (and a test failure) when it does not start.
inline std::unique_ptr<simrec::SimRecorder> StartSimRecorder(const std::string& address,
                                                             std::vector<simrec::LoggedEvent> events = {}) {
    simrec::RecorderSetup setup;
    setup.name = address;
    setup.address = address;
    setup.accounts = {{"admin", kSimPassword}};
    for (uint16_t c = 1; c <= 4; ++c) setup.channels.push_back({c, "", true, {}, false});
    setup.events = std::move(events);
    auto recorder = std::make_unique<simrec::SimRecorder>(setup);
    std::string why;
    if (recorder->Start(&why) != rt::kSuccess) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    return recorder;
}

// Points a configured recorder slot at the simulated recorder `at`.
inline ZelmInfo& PointAt(ZelmInfo& z, const simrec::SimRecorder& at) {
    z.sZelm_IP = at.Address();
    z.iZelm_HttpPort = at.HttpPort();
    z.iZelm_VideoPort = at.VtcPort();
    z.sZelm_Password = kSimPassword;
    return z;
}

}  // namespace eventstest
