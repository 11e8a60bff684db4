// Fakes of the PTZ command path's seams for the windows' PTZ tests: a device
// command control that keeps every call as text, and lens-mode reads that
// wait until the test answers them.
#pragma once

#include "common/command/PtzCommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace ptztest {

// Every call as text: "xml <command>" for an XML command, "<item>=<value>"
// for a group item, "group v<id> g<group>" for a group command. Handles
// count up from 40, or `nextHandle` when it is negative (no free handle).
struct RecordingPtzControl final : PtzCommandControl {
    std::vector<std::string> calls;
    int32_t nextHandle = 40;

    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string& body, int32_t, int32_t) override {
        const std::string mark = "type=action&xml=";
        calls.push_back("xml " + body.substr(body.find(mark) + mark.size()));
        return -1;
    }
    std::string GetTransmitItemValue(int32_t) override { return {}; }
    int32_t GetNewHandleID(int32_t) override { return nextHandle < 0 ? nextHandle : nextHandle++; }
    int32_t SetCgiItemValue(int32_t, int32_t item, const std::string& value) override {
        calls.push_back(std::to_string(item) + "=" + value);
        return 1;
    }
    int32_t SetGroupCgi(int32_t, const std::string&, int32_t, const std::string&, const std::string&, int32_t,
                        int32_t videoId, int32_t group, int32_t) override {
        calls.push_back("group v" + std::to_string(videoId) + " g" + std::to_string(group));
        return 1;
    }
    int32_t ReleaseHandleID(int32_t, int32_t) override { return 1; }
};

// The lens-mode reads of plain two-lens cameras, each waiting for Answer().
struct WaitingLensReads final : PtzRequests {
    std::vector<std::string> sent;
    std::deque<Done> waiting;
    void Query(int16_t, const std::string&, Done) override {}
    void Command(int16_t, const std::string&) override {}
    void ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) override {
        sent.push_back(std::to_string(rec) + " g" + std::to_string(group) + " v" + std::to_string(videoId) +
                       " i" + std::to_string(item));
        waiting.push_back(std::move(done));
    }
    void WriteGroupItem(int16_t, int32_t, int32_t, int32_t, const std::string&) override {}
    void Cgi(int16_t, const std::string&, int32_t, Done) override {}
    void Answer(const std::string& reply, bool ok = true) {
        ASSERT_FALSE(waiting.empty());
        Done done = std::move(waiting.front());
        waiting.pop_front();
        done(ok, reply);
    }
};

}  // namespace ptztest
