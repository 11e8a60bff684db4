// What the tests of the recorder checks and synchronisation share: stand-in
// requests that record what was sent, a log that collects lines, recorder
// slots, and a fixture with the real event-log database, a clock the test
// steps (UTC zone) and the process tables of these steps emptied.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/events/ChannelStatus.h"
#include "client/events/EventListSyncZelm.h"
#include "client/events/RecorderRequests.h"
#include "client/events/StartTimeQuery.h"
#include "client/events/SyncEventArray.h"
#include "client/startup/StartupGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Parameter.h"
#include "common/runtime/VornControl.h"
#include "tests/common/config/EventLogTest.h"

namespace eventstest {

// Every request as one text: "cgi <rec> <path> <userData> <kind> <timeout>"
// or "xml <rec> <kind> <body>". Handles count up from 0; `refuse` refuses.
// `answer`, when set, runs after a request was recorded (a test's recorder).
struct FakeRequests : RecorderRequests {
    std::vector<std::string> sent;
    bool refuse = false;
    int16_t next = 0;
    std::function<void(int16_t rec, const std::string& kind, const std::string& text)> answer;

    int16_t GeneralCGI(int16_t rec, const std::string& path, const std::string& userData,
                       const std::string& kind, int32_t timeoutSec) override {
        sent.push_back("cgi " + std::to_string(rec) + " " + path + " " + userData + " " + kind + " " +
                       std::to_string(timeoutSec));
        return Reply(rec, kind, path);
    }
    int16_t TransmitCommand(int16_t rec, const std::string& body, const std::string& kind) override {
        sent.push_back("xml " + std::to_string(rec) + " " + kind + " " + body);
        return Reply(rec, kind, body);
    }
    // The requests sent since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }

private:
    int16_t Reply(int16_t rec, const std::string& kind, const std::string& text) {
        if (refuse) return -1;
        const int16_t h = next++;
        if (answer) answer(rec, kind, text);
        return h;
    }
};

// Log lines as "source|message".
struct LogLines {
    std::vector<std::string> lines;
    std::function<void(const std::string&, const std::string&)> Fn() {
        return [this](const std::string& source, const std::string& message) {
            lines.push_back(source + "|" + message);
        };
    }
    std::size_t Count(const std::string& part) const {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
};

class EventsTest : public testsupport::EventLogTest {
protected:
    void SetUp() override {
        EventLogTest::SetUp();
        g_ZelmInfo = {};
        g_ZelmAlive.fill(0);
        g_ZelmUserID.fill(0);
        g_EventSync = {};
        g_StartTimeQuery = {};
        SyncEventArray::Reset();
        VornControl::ResetMyVornControl();
        g_bClosing = 0;
        g_iSelectedZelmNo = 0;
        Module_Parameter::InitEventTypeTable();
    }
    // Recorder index r with an address, account and `channels` channels,
    // each with a camera unless `cameras` names the ones that have one.
    static ZelmInfo& Recorder(int r, const std::string& type, int16_t channels = 4,
                              std::vector<int> cameras = {}) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        z.iZelm_Num = static_cast<int16_t>(r + 1);
        z.iZelmId = z.iZelm_Num;
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw" + std::to_string(r);
        z.iZelm_Maxchannel = channels;
        z.sZelm_DeviceType = type;
        for (int c = 0; c < channels; ++c) {
            const bool camera = cameras.empty() || std::count(cameras.begin(), cameras.end(), c + 1);
            z.sSub_CH_IP[static_cast<std::size_t>(c)] = camera ? "192.168.0." + std::to_string(c + 1) : "";
            z.sSub_CH_Name[static_cast<std::size_t>(c)] = camera ? "cam" + std::to_string(c + 1) : "";
            z.iSub_Channel[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 1);
        }
        return z;
    }
    void Step(int64_t seconds) { now_ += seconds; }

    FakeRequests requests;
    LogLines log;
};

}  // namespace eventstest
