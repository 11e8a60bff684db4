// A stand-in for the detection page's session table: the statuses the test
// sets, the sessions opened (Open's result as `openResult` says; a session
// begun reports 0, still connecting) and closed.
#pragma once

#include "setup/detect/DetectionPageLogic.h"

#include <map>
#include <vector>

namespace detecttest {

struct FakeSessions final : DetectionSessions {
    int16_t Status(int16_t rec) override {
        const auto it = status.find(rec);
        return it == status.end() ? kNone : it->second;
    }
    long Open(int16_t rec) override {
        opened.push_back(rec);
        if (openResult == 1) status[rec] = 0;
        return openResult;
    }
    void Close(int16_t rec) override {
        closed.push_back(rec);
        status.erase(rec);
    }
    std::map<int16_t, int16_t> status;
    long openResult = 1;
    std::vector<int16_t> opened, closed;
};

}  // namespace detecttest
