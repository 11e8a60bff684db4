// The setup program's session rules on a stand-in session control: the
// start opens sessions only for "Zelm740" recorders that need one and
// leaves standing sessions alone; Connect2Service refuses a recorder whose
// address and video port another one has, reuses a session the caller still
// sees, and otherwise closes it, frees its entry and opens a new one, the
// table growing to the new id; status events are only stored.
#include "common/command/SessionTable.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/common/command/CommandTest.h"

namespace {

struct Sessions {
    std::vector<std::string> calls;
    std::deque<long> ids;  // what the next connects return
    long timeout = 0;
    long ConnectService(const std::string& url, long port, const std::string& user,
                        const std::string& password, const std::string& app) {
        calls.push_back("connect " + url + ":" + std::to_string(port) + " " + user + "/" + password + " " +
                        app);
        const long id = ids.empty() ? -1 : ids.front();
        if (!ids.empty()) ids.pop_front();
        return id;
    }
    long DisconnectService(long id) {
        calls.push_back("disconnect " + std::to_string(id));
        return 0;
    }
    void ConnectionTimeOut(long seconds) { timeout = seconds; }
};

class SetupSessionsTest : public testsupport::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_ZelmInfoEdit = {};
    }
    void TearDown() override {
        g_ZelmInfoEdit = {};
        CommandTest::TearDown();
    }
    static ZelmInfo& Edit(int r, const std::string& ip, int32_t videoPort) {
        ZelmInfo& z = g_ZelmInfoEdit[static_cast<std::size_t>(r)];
        z.sZelm_IP = ip;
        z.iZelm_VideoPort = videoPort;
        return z;
    }
    static std::vector<int16_t> Recorders() {
        std::vector<int16_t> out;
        for (const auto& e : g_MyVornControl) out.push_back(e.iZelmIndex);
        return out;
    }

    Sessions control;
};

TEST_F(SetupSessionsTest, Connect2ServiceReusesRefusesOrReconnects) {
    const std::string app = Module_Log::kAppTitle;
    const std::string connect = "connect 10.0.0.5:9000 admin/pw " + app;
    const struct {
        const char* name;
        int16_t status;  // of recorder 1's entry 0; -100: no entry
        const char* sourceIp;
        int32_t sourcePort;
        std::deque<long> ids;
        long result;
        std::vector<std::string> calls;
        std::vector<int16_t> recorders;  // of the table's entries afterwards
    } cases[] = {
        {"no session yet", -100, "", 0, {0}, 1, {connect}, {1}},
        {"an id past the end", -100, "", 0, {3}, 1, {connect}, {-1, -1, -1, 1}},
        {"refused", -100, "", 0, {-5}, -2, {connect}, {-1}},
        {"standing, seen by the caller", 9, "10.0.0.5", 9000, {}, 1, {}, {1}},
        {"status 0, seen by the caller", 0, "10.0.0.5", 9000, {}, 1, {}, {1}},
        {"empty source address", 9, "", 0, {2}, 1, {"disconnect 0", connect}, {-1, -1, 1}},
        {"another source port", 9, "10.0.0.5", 9001, {0}, 1, {"disconnect 0", connect}, {1}},
        {"login sent", 16, "10.0.0.5", 9000, {1}, 1, {"disconnect 0", connect}, {-1, 1}},
        {"lost", -3, "10.0.0.5", 9000, {1}, 1, {"disconnect 0", connect}, {-1, 1}},
        {"refused on the reconnect", -3, "10.0.0.5", 9000, {-5}, -2, {"disconnect 0", connect}, {-1}},
    };
    for (const auto& c : cases) {
        VornControl::ResetMyVornControl();
        control = {};
        control.ids = c.ids;
        Edit(1, "10.0.0.5", 9000);
        Edit(2, "10.0.0.5", 9001);  // the same address, another port
        if (c.status != -100) {
            g_MyVornControl[0].iZelmIndex = 1;
            g_MyVornControl[0].iServiceStatus = c.status;
        }
        g_ConnectTime = 0;
        EXPECT_EQ(SessionTable::Connect2Service(control, 1, "10.0.0.5", 80, 9000, "admin", "pw", c.sourceIp,
                                                c.sourcePort),
                  c.result)
            << c.name;
        EXPECT_EQ(control.calls, c.calls) << c.name;
        EXPECT_EQ(Recorders(), c.recorders) << c.name;
        EXPECT_EQ(control.timeout, 20) << c.name;
        EXPECT_EQ(g_ConnectTime, SessionTable::LocalSeconds()) << c.name;
        // The recorder's look-up finds its new session, never the closed one.
        if (c.result == 1 && !c.ids.empty()) {
            EXPECT_EQ(Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, 1), c.ids.front())
                << c.name;
        }
        for (const auto& e : g_MyVornControl) {
            if (e.iZelmIndex < 0) {
                EXPECT_EQ(e.iServiceStatus, 0) << c.name;
            }
        }
    }
}

TEST_F(SetupSessionsTest, Connect2ServiceTouchesNothingForADuplicateAddressAndPort) {
    Edit(1, "10.0.0.5", 9000);
    Edit(6, "10.0.0.5", 9000);
    g_MyVornControl[0].iZelmIndex = 1;
    g_MyVornControl[0].iServiceStatus = 9;
    g_ConnectTime = 0;
    EXPECT_EQ(SessionTable::Connect2Service(control, 1, "10.0.0.5", 80, 9000, "admin", "pw", "", 0), -1);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(control.timeout, 0);
    EXPECT_EQ(g_ConnectTime, 0);
    EXPECT_EQ(g_MyVornControl[0].iServiceStatus, 9);
}

TEST_F(SetupSessionsTest, TheStartOpensSessionsOnlyForZelm740RecordersThatNeedOne) {
    const auto recorder = [](int r, const char* type, const char* ip, int16_t needed) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        z.sZelm_DeviceType = type;
        z.sZelm_IP = ip;
        z.iZelm_VideoPort = 9000 + r;
        z.sZelm_UserName = "u" + std::to_string(r);
        z.sZelm_Password = "p";
        z.bCamMDSession = needed;
    };
    recorder(0, "Zelm740", "10.0.0.1", -1);
    recorder(1, "CaddowVorn", "10.0.0.2", -1);
    recorder(2, "Zelm740", "10.0.0.3", 0);
    recorder(3, "Zelm740", "", -1);
    recorder(4, "Zelm740", "10.0.0.5", -1);  // standing session: left alone
    recorder(5, "Zelm740", "10.0.0.6", -1);  // status 0: reopened, refused
    recorder(6, "Zelm740", "10.0.0.7", -1);  // lost: reopened
    recorder(7, "zelm740", "10.0.0.8", -1);
    g_MyVornControl.resize(3);
    g_MyVornControl[0] = {};
    g_MyVornControl[0].iZelmIndex = 4;
    g_MyVornControl[0].iServiceStatus = 9;
    g_MyVornControl[1].iZelmIndex = 5;
    g_MyVornControl[2].iZelmIndex = 6;
    g_MyVornControl[2].iServiceStatus = -1;
    control.ids = {6, -4, 2};
    SessionTable::SetupSetVornToControlCOM(control);
    const std::string app = Module_Log::kAppTitle;
    EXPECT_EQ(control.calls, (std::vector<std::string>{"connect 10.0.0.1:9000 u0/p " + app, "disconnect 1",
                                                       "connect 10.0.0.6:9005 u5/p " + app, "disconnect 2",
                                                       "connect 10.0.0.7:9006 u6/p " + app}));
    EXPECT_EQ(control.timeout, 40);
    EXPECT_EQ(Recorders(), (std::vector<int16_t>{4, -1, 6, -1, -1, -1, 0}));
    EXPECT_EQ(g_MyVornControl[2].iServiceStatus, 0);

    // Its status events are stored and nothing else; one past the end is
    // logged and changes nothing.
    SessionTable::SetupNotifyServiceStatus(6, 9);
    SessionTable::SetupNotifyServiceStatus(7, 9);
    EXPECT_EQ(g_MyVornControl[6].iServiceStatus, 9);
    EXPECT_EQ(g_MyVornControl.size(), 7u);
    EXPECT_EQ(g_ZelmInfo[0].bAlive, 0);
    EXPECT_EQ(g_ZelmAlive[0], 0);
    EXPECT_NE(LogText().find("Form_COM - ControlCOM_OnNotifyServiceStatus"), std::string::npos);
}

}  // namespace
