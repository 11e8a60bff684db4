// The session table on the real session control against the system's own
// listening side on 127.0.0.2, whose handler answers the login by user
// name (RET 0, or 3001 for "u3001"): entries follow recorder order and
// service ids, status 9 marks the recorder reachable, a refused or timed-out
// session is reopened at the next upkeep, stray channel numbers are ignored.
#include <gtest/gtest.h>

#include "common/command/SessionTable.h"
#include "common/runtime/DeviceArray.h"
#include "session/VornControlCOM.h"
#include "tests/session/control/RecorderPeer.h"
#include "tests/support/TempAppPath.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

void AnswerLogin(RecorderPeer& peer, uint16_t conn, uint32_t kind, uint32_t tag, const std::string& text) {
    if (kind != 1 || tag != 322) return;
    const int ret = text.find("<UserName>u3001</UserName>") != std::string::npos ? 3001 : 0;
    peer.WriteTo(conn, 2, tag, "<RESPONSE TYPE=\"CMD\" ID=\"4107\" RET=\"" + std::to_string(ret) + "\"/>");
}

struct Forward : DVornControlCOMEvents {
    void OnNotifyServiceStatus(long id, long status) override {
        SessionTable::VornControlCOM_OnNotifyServiceStatus(id, status);
    }
};

class SessionTableTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        peer.SetDataHook(AnswerLogin);
        control = CreateVornControl();
        control->Advise(&sink);
        g_ZelmInfo = {};
        g_ZelmAlive.fill(0);
        VornControl::ResetMyVornControl();
        for (int16_t r : {2, 5}) {
            ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
            z.sZelm_DeviceType = "CaddowVorn";
            z.sZelm_IP = kHost;
            z.sZelm_Password = "pw";
        }
        g_ZelmInfo[2].iZelm_VideoPort = side.port;
        g_ZelmInfo[2].sZelm_UserName = "u3001";
        g_ZelmInfo[5].iZelm_VideoPort = 1;  // nothing listens there
        g_ZelmInfo[5].sZelm_UserName = "admin";
        g_ZelmInfo[7].sZelm_DeviceType = "CaddowVorn";  // no address: no entry
    }
    void TearDown() override {
        control.reset();
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
        rt::SetClock(nullptr);
    }
    // Ticks until done, moving the clock a second every five ticks (for
    // time-outs) while `mayStep` allows: a login under way waits in real time,
    // so a loaded machine's slow answer is not taken for a silent recorder.
    template <class Pred, class Step = bool (*)()>
    bool TickUntil(
        Pred done, Step mayStep = [] { return true; }) {
        for (int i = 0; i < 1200; ++i) {
            control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
            if (i % 5 == 4 && mayStep()) clock.Advance(1s);
        }
        return done();
    }
    int16_t Status(std::size_t e) const { return g_MyVornControl[e].iServiceStatus; }

    rt::ManualClock clock;
    ListeningSide side;
    RecorderPeer peer;
    std::unique_ptr<DVornControlCOM> control;
    Forward sink;
};

TEST_F(SessionTableTest, SessionsOpenInRecorderOrderAndLostOnesReopenAtTheUpkeep) {
    SessionTable::SetMyVornControl();
    ASSERT_EQ(g_MyVornControl.size(), 2u);
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, 2);
    EXPECT_EQ(g_MyVornControl[1].iZelmIndex, 5);

    EXPECT_EQ(g_MyVornControl[0].iServiceID, -1) << "no session yet";
    SessionTable::SetVornToControlCOM(*control);
    // Each entry keeps the service id of its session.
    EXPECT_EQ(g_MyVornControl[0].iServiceID, 0);
    EXPECT_EQ(g_MyVornControl[1].iServiceID, 1);
    ASSERT_TRUE(TickUntil([&] { return Status(0) == -11 && Status(1) == -15; }))
        << Status(0) << " " << Status(1);
    EXPECT_EQ(g_ZelmAlive[2], 0);
    EXPECT_EQ(g_ZelmAlive[5], 0);

    // The next upkeep reopens both; with the account mended recorder 2 logs in.
    g_ZelmInfo[2].sZelm_UserName = "admin";
    SessionTable::SetVornToControlCOM(*control);
    EXPECT_EQ(g_MyVornControl.size(), 2u);
    ASSERT_TRUE(TickUntil([&] { return Status(0) == 9; }, [&] { return Status(0) != 8; })) << Status(0);
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, 2);
    EXPECT_EQ(g_ZelmAlive[2], -1);
    EXPECT_EQ(g_ZelmInfo[2].bAlive, -1);
    EXPECT_EQ(g_ZelmInfo[5].bAlive, 0);
    EXPECT_EQ(control->ServiceStatus(0), 9);
    EXPECT_EQ(VornControl::SessionOf(2)->iServiceID, 0) << "the reopened session's id";

    // A live session is left alone; a later 0 does not clear the mark.
    SessionTable::SetVornToControlCOM(*control);
    EXPECT_EQ(control->ServiceStatus(0), 9);
    SessionTable::VornControlCOM_OnNotifyServiceStatus(0, 0);
    EXPECT_EQ(g_ZelmAlive[2], -1);
    EXPECT_EQ(g_ZelmInfo[2].bAlive, -1);
}

TEST_F(SessionTableTest, StatusEventsOutsideTheTableOrChannelRangeStoreNothing) {
    SessionTable::SetMyVornControl();
    for (long ch : {0L, 65L}) SessionTable::VornControlCOM_OnNotifyChannelStatus(0, ch, 7);
    SessionTable::VornControlCOM_OnNotifyChannelStatus(0, 64, 7);
    SessionTable::VornControlCOM_OnNotifyChannelStatus(9, 1, 7);
    SessionTable::VornControlCOM_OnNotifyServiceStatus(9, 9);
    SessionTable::VornControlCOM_OnNotifyServiceStatus(1, 16);
    EXPECT_EQ(g_ZelmInfo[2].lChannelStatus[63], 7);
    EXPECT_EQ(g_ZelmInfo[2].lChannelStatus[0], 0);
    EXPECT_EQ(g_ZelmAlive[5], 0);
    EXPECT_EQ(Status(1), 16);

    // A service id beyond the table grows it with free entries.
    ASSERT_TRUE(SessionTable::EnsureEntry(4));
    EXPECT_EQ(g_MyVornControl.size(), 5u);
    EXPECT_EQ(g_MyVornControl[3].iZelmIndex, -1);
}

TEST_F(SessionTableTest, TheNextVornRecorderIsTheFirstQualifyingOneInArrayOrder) {
    g_DeviceArray.assign(4, DeviceArrayItem{});
    const int16_t recs[] = {2, 5, 6, 8};
    for (std::size_t k = 0; k < 4; ++k) {
        g_DeviceArray[k].iZelmIndex = recs[k];
        g_DeviceArray[k].sDeviceType = "CaddowVorn";
        g_ZelmAlive[static_cast<std::size_t>(recs[k])] = -1;
    }
    g_DeviceArray[0].bSyncBusy = -1;       // request outstanding
    g_DeviceArray[1].lSyncPickTime = 100;  // equals the bound
    g_DeviceArray[2].lSyncPickTime = 50;
    g_DeviceArray[3].lSyncPickTime = 10;  // older, but later in the array
    EXPECT_EQ(ControlVorn::GetSmallBeginTimeForVORN(100), 6);
    g_ZelmAlive.fill(0);
    EXPECT_EQ(ControlVorn::GetSmallBeginTimeForVORN(100), -1);
    SessionTable::SetMyVornControl();
    EXPECT_EQ(ControlVorn::GetVornControlIndex(5), 1);
    EXPECT_EQ(ControlVorn::GetVornControlIndex(6), -1);
    g_DeviceArray.assign(1, DeviceArrayItem{});
}

}  // namespace
