// The discovery's LAN search moved to loopback for the recorder page's
// tests: every probe row off, the SSDP requests and the own recorders'
// request sent to one simulated recorder's search port on its address.
#pragma once

#include "discovery/SearchEngine.h"
#include "tools/simrec/SimRecorder.h"

namespace recorderstest {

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
