// Removing a recorder on fakes: the working copies at once, the device
// steps only once the save has committed (on scripted requests and a
// scripted session control), nothing at all when the operator leaves
// without saving.
#include "setup/recorders/RecorderRemoval.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/VornControl.h"
#include "setup/shell/SaveService.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/setup/shell/SaveFakes.h"
#include "tests/support/TempAppPath.h"

namespace {

// Drives RecorderRemoval::RemoveZelm over the global working copies and checks which effects come
// at once and which wait for the save. Each test fills the g_...Edit globals, calls RemoveZelm
// with the fixture's copies and seams, and then either saves or drops the deferred steps. Requests
// to the device end up in `requests` and closed sessions in `closed`, so both must stay empty
// until Save() has run. The copies, the seams and the two recording lists belong to the fixture,
// while the recorder data and the session list are process-wide and have to be emptied before each
// scenario.
class RecorderRemovalTest : public testsupport::AppPathTest {
protected:
    // Also called by hand inside a test that loops over cases, so it must be repeatable. It leaves
    // `requests`, `closed`, `copies` and `log` as they are; a loop has to empty the first two
    // itself.
    void SetUp() override {
        g_ZelmInfo = {};
        g_ZelmInfoEdit = {};
        g_DetectSettingEdit = {};
        g_EMapIconEdit = {};
        g_EMapGroupEdit.clear();
        g_MDROIEdit.clear();
        g_ObjectLossROIEdit.clear();
        g_TripwireLineEdit.clear();
        VornControl::ResetMyVornControl();
        seams.requests = [this] { return &requests; };
        // Records the id instead of closing anything; the order of the ids is the order of the
        // calls.
        seams.disconnectService = [this](long id) { closed.push_back(id); };
    }
    // Recorder slot `slot` in both copies, as a load and a save left it.
    static void Recorder(int slot, const std::string& type, int channels, bool customEvents) {
        ZelmInfo& z = g_ZelmInfoEdit[static_cast<std::size_t>(slot)];
        z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
        z.sZelm_Name = "R";
        z.iZelm_HttpPort = 8080;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        z.sZelm_DeviceType = type;
        z.iZelm_Maxchannel = static_cast<int16_t>(channels);
        z.bZelm_CEventSupport = customEvents ? int16_t{-1} : int16_t{0};
        z.iZelmId = 7;
        for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
            z.sSub_CH_IP[c] = "192.168.1.1";
            z.iSub_ChannelID[c] = static_cast<int16_t>(c + 1);
            z.bEventSet[c] = -1;
        }
        // Copied last, so that both copies agree on every field set above and a later difference
        // comes from the removal or the test itself.
        g_ZelmInfo[static_cast<std::size_t>(slot)] = z;
    }
    // Session entries naming recorder indexes `of`, in this order.
    static void Sessions(std::initializer_list<int16_t> of) {
        g_MyVornControl.clear();
        for (int16_t i : of) {
            VornControlItem e;
            e.iZelmIndex = i;
            g_MyVornControl.push_back(e);
        }
    }
    // Runs the real SaveService on fake writers. The deferred device steps run inside this call,
    // which is why the tests can look at `requests` and `closed` straight after it.
    bool Save() {
        savetest::FakeWriters writers(log);
        SaveService save(copies, writers);
        return save.SaveCheck();
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent)
            out.push_back(s.to.ip + ":" + std::to_string(s.to.httpPort) + " " + s.to.user + " " +
                          s.request.text);
        return out;
    }

    WorkingCopies copies;
    RecorderRemoval::Seams seams;
    recorderstest::ScriptedRequests requests;
    std::vector<long> closed;
    savetest::Lines log;
};

// Shows the order removal, save, device steps for each device type. Custom event support decides
// whether a request goes out, and the type decides whether sessions are closed.
TEST_F(RecorderRemovalTest, TheDeviceHearsOfItOnlyAfterTheSave) {
    struct Case {
        const char* type;
        bool customEvents;
        int channels;
        std::vector<std::string> sent;
        std::vector<long> closed;
    };
    // One request switches off all channels: the parameters run from customevent_c1 to
    // customevent_c16, as many as the recorder has channels.
    std::string sixteen;
    for (int n = 1; n <= 16; ++n) sixteen += "&customevent_c" + std::to_string(n) + "=0";
    const Case cases[] = {
        {"Zelm", true, 16, {"10.0.0.2:8080 admin /event/basicevent.cgi?action=set" + sixteen}, {}},
        {"Zelm", false, 16, {}, {}},
        {"CaddowVorn", false, 4, {}, {}},  // its session stays open
        {"Zelm740",
         true,
         1,
         {"10.0.0.2:8080 admin /event/basicevent.cgi?action=set&customevent_c1=0"},
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The test framework runs SetUp once per test, so each further case needs its own call to
        // start from empty globals.
        SetUp();
        Recorder(1, c.type, c.channels, c.customEvents);
        // Set after Recorder() has copied the slot, so only the saved copy carries it.
        g_ZelmInfo[1].bCamMDSession = -1;
        // Two entries name recorder index 1 and one names 4. The ids expected in `closed` are
        // positions in this list, hence {0, 2} and not the recorder index.
        Sessions({1, 4, 1});
        RecorderRemoval::RemoveZelm(1, copies, seams);
        // RemoveZelm has returned but nothing is saved yet, so neither list may hold an entry.
        EXPECT_TRUE(requests.sent.empty());
        EXPECT_TRUE(closed.empty());
        ASSERT_TRUE(Save());
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(closed, c.closed);
        const bool session = std::string(c.type) == "Zelm740";
        // A closed session's entry stays in the list with index -1, so the positions of the others
        // do not shift.
        EXPECT_EQ(g_MyVornControl[0].iZelmIndex, session ? -1 : 1);
        EXPECT_EQ(g_MyVornControl[1].iZelmIndex, 4);
        EXPECT_EQ(g_MyVornControl[2].iZelmIndex, session ? -1 : 1);
        // The save rewrote the slot: it is free in the saved copy too.
        EXPECT_TRUE(g_ZelmInfo[1].sZelm_IP.empty());
        requests.Reset();
        closed.clear();
    }
}

// Uses a Zelm740 with custom events, the combination that both sends a request and closes sessions
// once saved, so silence here comes from dropping the deferred steps.
TEST_F(RecorderRemovalTest, LeavingWithoutSavingTellsTheDeviceNothing) {
    Recorder(0, "Zelm740", 8, true);
    Sessions({0});
    RecorderRemoval::RemoveZelm(0, copies, seams);
    EXPECT_TRUE(copies.ExitCheck());  // the exit asks to save
    // Has to come before Save(), which would otherwise run these steps.
    copies.TakeDeferred();            // what leaving without saving drops
    ASSERT_TRUE(Save());
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, 0);
}

// Recorder slots count from 0 but regions and maps name recorders from 1: slot 0 is recorder 1 and
// slot 11 is recorder 12. The pair is chosen because "S1" is also the start of "S12".
TEST_F(RecorderRemovalTest, TheSlotAndWhatNamesItLeaveTheWorkingCopies) {
    Recorder(0, "Zelm", 2, false);
    Recorder(11, "Zelm", 2, false);
    auto map = [](int16_t type, int16_t id, const char* name, const char* parent) {
        EMapGroupInfo g;
        g.iMap_Type = type;
        g.iMap_ID = id;
        g.sName = name;
        g.sParent = parent;
        return g;
    };
    // "Lobby" goes by its id 1 and "Lobby floor" by its parent "S1"; "Yard" with id 12 and "Yard
    // shed" under "S12" must stay.
    g_EMapGroupEdit = {map(0, 0, "MainMap", ""), map(2, 1, "Lobby", "MainMap"), map(2, 12, "Yard", "MainMap"),
                       map(3, 3, "Lobby floor", "S1"), map(3, 4, "Yard shed", "S12")};
    // Regions of recorder 1 channel 2 and of recorder 12 channel 2.
    for (int16_t r : {int16_t{1}, int16_t{12}}) {
        MDROIInfo m;
        m.iZelm = r;
        m.iCH = 2;
        g_MDROIEdit.push_back(m);
    }
    ObjectLossROIInfo loss;
    loss.iZelm = 1;
    loss.iCH = 1;
    g_ObjectLossROIEdit = {loss};
    g_DetectSettingEdit[0].iTripwireSensitivity[5] = 10;
    // An icon placed on a map that is about to go; its parent name must be emptied along with the
    // map.
    g_EMapIconEdit[0].sParent[1] = "Lobby";
    int layouts = 0;
    seams.layoutsChanged = [&] { ++layouts; };

    RecorderRemoval::RemoveZelm(0, copies, seams);

    const ZelmInfo& z = g_ZelmInfoEdit[0];
    EXPECT_TRUE(z.sZelm_IP.empty());
    EXPECT_TRUE(z.sZelm_UserName.empty());
    // From here on the slot must hold its defaults, not just blanks: ports 80 and 554, and
    // numbered arrays counting from 1, so index 63 holds 64. bChanged is -1 so the slot counts as
    // edited.
    EXPECT_EQ(z.iZelm_HttpPort, 80);
    EXPECT_EQ(z.iZelm_VideoPort, 554);
    EXPECT_EQ(z.bChanged, -1);
    EXPECT_EQ(z.iZelmId, 7);  // the id stays
    EXPECT_EQ(z.iSub_ChannelID[0], -1);
    EXPECT_EQ(z.iSub_Channel[63], 64);
    EXPECT_EQ(z.iPower[3], 1);
    EXPECT_EQ(z.lSub_CH_IntelligentID[0], -1);
    EXPECT_EQ(z.Preset[0].iPresetNo[7], 8);
    EXPECT_EQ(z.bEventSet[0], 0);
    EXPECT_EQ(g_DetectSettingEdit[0].iTripwireSensitivity[5], 80);
    EXPECT_EQ(g_DetectSettingEdit[0].bChanged[5], -1);
    EXPECT_TRUE(g_EMapIconEdit[0].sParent[1].empty());
    EXPECT_EQ(g_EMapIconEdit[0].iInfo_Position[1], 4);
    EXPECT_EQ(layouts, 1);
    // Recorder 12 and what hangs on it stay; by number, not by the first digit.
    std::vector<std::string> maps;
    for (const auto& g : g_EMapGroupEdit) maps.push_back(g.sName);
    EXPECT_EQ(maps, (std::vector<std::string>{"MainMap", "Yard", "Yard shed"}));
    // Asserted before the element is read, since indexing a list of the wrong size would be
    // undefined.
    ASSERT_EQ(g_MDROIEdit.size(), 1u);
    EXPECT_EQ(g_MDROIEdit[0].iZelm, 12);
    // The object-loss list had only recorder 1's: its empty form.
    ASSERT_EQ(g_ObjectLossROIEdit.size(), 1u);
    EXPECT_EQ(g_ObjectLossROIEdit[0].iZelm, -1);
    EXPECT_EQ(g_ObjectLossROIEdit[0].bChanged, -1);
    EXPECT_FALSE(g_ZelmInfoEdit[11].sZelm_IP.empty());
}

// Slot 2 is recorder 3, and the only region belongs to recorder 5. With no match the list must
// keep its unchanged mark.
TEST_F(RecorderRemovalTest, RegionListsArePackedOnlyWhenTheRecorderHadRegions) {
    Recorder(2, "Zelm", 1, false);
    MDROIInfo other;
    other.iZelm = 5;
    other.iCH = 1;
    g_MDROIEdit = {other};
    RecorderRemoval::RemoveZelm(2, copies, seams);
    EXPECT_EQ(g_MDROIEdit[0].bChanged, 0);  // not packed: not marked
}

}  // namespace
