// The recorder requests of a window's playback, answered by hand: each
// request is recorded as text and waits until the test answers it; timers
// wait until the test fires them.
#pragma once

#include "client/monitor/MonitorRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace monitortest {

struct FakeRequests : eventmonitor::MonitorRequests {
    std::vector<std::string> sent;
    std::vector<std::function<void(int32_t, const std::string&)>> pending;
    std::vector<std::pair<int32_t, std::function<void()>>> timers;

    void Transmit(int16_t rec, const std::string& body, TransmitDone done) override {
        sent.push_back(std::to_string(rec) + " " + body);
        pending.push_back(std::move(done));
    }
    void TransmitAndForget(int16_t rec, const std::string& body) override {
        sent.push_back(std::to_string(rec) + " forget " + body);
    }
    void GetGroupItem(int16_t rec, int32_t group, int32_t videoId, GroupDone done) override {
        sent.push_back(std::to_string(rec) + " get group " + std::to_string(group) + " video " +
                       std::to_string(videoId));
        pending.push_back(std::move(done));
    }
    void SetGroup(int16_t rec, int32_t group, int32_t videoId,
                  const std::vector<std::string>& items) override {
        std::string text =
            std::to_string(rec) + " set group " + std::to_string(group) + " video " + std::to_string(videoId);
        for (const std::string& i : items) text += " " + i;
        sent.push_back(text);
    }
    void SetGroupReply(int16_t rec, int32_t group, int32_t videoId, const std::vector<std::string>& items,
                       TransmitDone done) override {
        SetGroup(rec, group, videoId, items);
        sent.back() += " (reply)";
        pending.push_back(std::move(done));
    }
    void GeneralCGI(int16_t rec, const std::string& path, int32_t timeoutSec, TransmitDone done) override {
        sent.push_back(std::to_string(rec) + " cgi " + path + " within " + std::to_string(timeoutSec));
        pending.push_back(std::move(done));
    }
    void After(int32_t ms, std::function<void()> then) override { timers.emplace_back(ms, std::move(then)); }

    // Answers the oldest waiting request.
    void Answer(const std::string& reply, int32_t result = 0) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result, reply);
    }
    // Runs the oldest timer.
    void Fire() {
        ASSERT_FALSE(timers.empty());
        auto then = std::move(timers.front().second);
        timers.erase(timers.begin());
        then();
    }
};

}  // namespace monitortest
