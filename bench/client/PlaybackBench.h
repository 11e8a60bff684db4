// What the playback window's benchmarks share: a recorder that answers the
// window's requests at once, with the playback group it plays.
#pragma once

#include "client/monitor/MonitorRequests.h"

#include <string>
#include <vector>

namespace clientbench {

struct InstantPlaybackRequests : eventmonitor::MonitorRequests {
    int32_t group = 7;  // the group (Vorn) or user id (plain) handed out

    void Transmit(int16_t, const std::string&, TransmitDone done) override {
        done(0, "<RESPONSE><GroupID>" + std::to_string(group) + "</GroupID></RESPONSE>");
    }
    void TransmitAndForget(int16_t, const std::string&) override {}
    void GetGroupItem(int16_t, int32_t, int32_t, GroupDone done) override { done(0, std::to_string(group)); }
    void SetGroup(int16_t, int32_t, int32_t, const std::vector<std::string>&) override {}
    void SetGroupReply(int16_t, int32_t, int32_t, const std::vector<std::string>&,
                       TransmitDone done) override {
        done(0, "OK\n1\n");
    }
    void GeneralCGI(int16_t, const std::string&, int32_t, TransmitDone done) override { done(0, ""); }
    void After(int32_t, std::function<void()> then) override { then(); }
};

}  // namespace clientbench
