// The recorder setting page's rules on fakes: the add button with a full
// table, the remove question, the buttons by node kind and after the focus
// left the tree, the web pages opened, the LAN search's rows and the add
// of a found row up to its probe's login.
#include "setup/recorders/RecorderPagesLogic.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/AddZelmTestCopies.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::GetLangText;
using Found = RecorderPagesLogic::Found;

// Runs the page's logic without windows or network. The seams record what the logic asks for, and
// questions, dialogs and prompts store their callback, so a test decides when and how the operator
// answers. The counters and lists belong to the fixture and outlive a second Make.
class RecorderPagesLogicTest : public testsupport::AppPathTest, public AddZelmTestCopies {
protected:
    // Replaces any earlier logic with a new one on the same table and the same recording lists, so
    // a test that calls it twice must clear what it wants to count anew.
    RecorderPagesLogic& Make() {
        RecorderPagesLogic::Seams s;
        s.zelm = zelm.get();
        s.drawTree = [this](const Module_GridProcess::RecorderTree& t) {
            ++trees;
            lastTree = t.tree;
        };
        s.changed = [this] { ++changes; };
        s.inform = [this](const std::string& t) { informed.push_back(t); };
        // The answer isn't given here: the question stays open until the test calls the stored
        // callback with yes or no.
        s.ask = [this](const std::string& t, std::function<void(bool)> a) {
            asked.push_back(t);
            answer = std::move(a);
        };
        s.openAdd = [this](std::function<void(bool)> closed) { addClosed = std::move(closed); };
        s.openModify = [this](int16_t n) { modified.push_back(n); };
        s.openUrl = [this](const std::string& u) { urls.push_back(u); };
        s.detachVideo = [this] { ++detached; };
        s.connectVideo = [this](const ZelmInfo& z, int c) {
            shown.push_back(z.sZelm_IP + "#" + std::to_string(c));
        };
        s.removeZelm = [this](int16_t i) { removed.push_back(i); };
        // Counts the attempt even when the search is told not to start; searchStarts decides what
        // the logic hears.
        s.startSearch = [this] {
            ++searches;
            return searchStarts;
        };
        // The logic passes on the number from the search's event. It is cut to the size of the
        // list, so a number that is too high can't read past the end.
        s.readFound = [this](int32_t n) {
            return std::vector<Found>(network.begin(),
                                      network.begin() + std::min<std::size_t>(n, network.size()));
        };
        s.searchTimer = [this](bool on) { timerOn = on; };
        s.askAccount = [this](std::function<void(std::optional<RecorderPagesLogic::Account>)> closed) {
            ++prompts;
            accountClosed = std::move(closed);
        };
        s.probe.requests = &requests;
        // Copied from the seam above, which has to be set first, or the probe would get an empty
        // function. Page and probe messages then land in the same list.
        s.probe.inform = s.inform;
        // Does nothing, because these tests follow the adding of a recorder no further than its
        // login.
        s.probe.selectChannels = [](const SelectCHLogic::Request&,
                                    std::function<void(const SelectCHLogic::Result&)>) {};
        s.copies = Copies();
        logic = std::make_unique<RecorderPagesLogic>(std::move(s));
        return *logic;
    }
    // Fills the first slots and leaves the others as they are; it doesn't empty any.
    void Configure(int taken) {
        for (int i = 0; i < taken; ++i) {
            ZelmInfo& z = (*zelm)[static_cast<std::size_t>(i)];
            z.sZelm_IP = "10.0.0." + std::to_string(i + 1);
            z.sZelm_Name = "R" + std::to_string(i + 1);
            z.iZelm_HttpPort = 80;
            z.iZelm_Maxchannel = 2;
            z.sZelm_DeviceType = "Zelm";
            for (std::size_t c = 0; c < 2; ++c) {
                z.sSub_CH_IP[c] = "192.168.0." + std::to_string(10 * i + c + 1);
                z.iSub_CH_HttpPort[c] = 8000 + static_cast<int32_t>(c);
                z.sSub_CH_Name[c] = "Cam";
            }
        }
    }
    // One digit per button in the order 0, 1, 2, 4, 5; button 3 is not asked. "10011" means that
    // 0, 4 and 5 are enabled.
    std::string Buttons() const {
        std::string out;
        for (int i : {0, 1, 2, 4, 5}) out += logic->ButtonEnabled(i) ? '1' : '0';
        return out;
    }
    // Counts occurrences of the text, not lines: two in one line count as two.
    std::size_t LogLines(const std::string& word) const {
        const std::string log = appPath_.LogText();
        std::size_t n = 0;
        for (std::size_t at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++n;
        return n;
    }
    // A whole search in one call. The list is filled before the search ends, because the logic
    // reads it when the event arrives.
    void SearchFinds(std::vector<Found> found) {
        network = std::move(found);
        logic->cmdSearchZelm_Click();
        logic->ReceiveDevice(static_cast<int32_t>(network.size()));
    }

    recorderstest::ScriptedRequests requests;
    std::unique_ptr<RecorderPagesLogic> logic;
    int trees = 0, changes = 0, detached = 0, searches = 0, prompts = 0;
    TreeSpec lastTree;
    std::vector<std::string> informed, asked, urls, shown;
    std::vector<int16_t> modified, removed;
    std::function<void(bool)> answer, addClosed;
    std::function<void(std::optional<RecorderPagesLogic::Account>)> accountClosed;
    bool searchStarts = true, timerOn = false;
    std::vector<Found> network;
};

TEST_F(RecorderPagesLogicTest, AddOpensTheDialogUntilAllSixteenSlotsAreTaken) {
    // One slot free, then none.
    for (const int taken : {15, 16}) {
        SCOPED_TRACE(taken);
        Configure(taken);
        Make();
        informed.clear();
        // The callback of the first pass is dropped; left in place, it would look as if the dialog
        // had opened with a full table.
        addClosed = nullptr;
        logic->Cmd_Device_fm2_Click(0);
        if (taken == 15) {
            ASSERT_TRUE(addClosed);
            EXPECT_TRUE(informed.empty());
            const int before = trees;
            addClosed(true);  // a recorder added: the tree again
            EXPECT_EQ(trees, before + 1);
        } else {
            EXPECT_FALSE(addClosed);
            EXPECT_EQ(informed, std::vector<std::string>{GetLangText(715) + "(16)"});
        }
    }
}

TEST_F(RecorderPagesLogicTest, RemoveAsksAndRebuildsTheTreeWhateverTheAnswer) {
    Configure(3);
    Make().Open();
    // Key S003 selects recorder 3, and the tag holds that number as text.
    logic->Tree_NodeClick("S003");
    EXPECT_EQ(logic->Tag(), "3");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Selected again in each pass, since the rebuilt tree starts without a selection.
        logic->Tree_NodeClick("S003");
        const int before = trees;
        logic->Cmd_Device_fm2_Click(1);
        ASSERT_EQ(asked.back(), GetLangText(483));
        answer(yes);
        EXPECT_EQ(trees, before + 1);
        // Entry 2 is the third recorder: the key counts from 1, the removal from 0. A "no" leaves
        // the list empty although the tree was redrawn.
        EXPECT_EQ(removed, yes ? std::vector<int16_t>{2} : std::vector<int16_t>{});
        // Nothing is selected in the new tree: remove and modify wait for a click.
        EXPECT_EQ(Buttons(), "10000");
    }
}

TEST_F(RecorderPagesLogicTest, ButtonsFollowTheNodeKindAndTheFocus) {
    Configure(2);
    Make().Open();
    // A key clicked (or "-": the focus left the tree), then buttons 0 1 2 4 5.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"S001", "11101"}, {"C2-1", "10011"}, {"S002", "11101"}, {"-", "10001"},
        {"C1-2", "10011"}, {"-", "10011"},    {"X9", "10011"},  // a key of neither kind changes nothing
    };
    // The steps share one page, so each starts from the state the last one left. Leaving the tree
    // after S002 turns 1 and 2 off, giving "10001", while leaving it after C1-2 keeps "10011".
    for (const auto& [what, buttons] : steps) {
        SCOPED_TRACE(what);
        if (what == "-")
            logic->Tree_Validate();
        else
            logic->Tree_NodeClick(what);
        EXPECT_EQ(Buttons(), buttons);
    }
    // The channel click showed that channel of that recorder, the tile detached first.
    EXPECT_EQ(shown, (std::vector<std::string>{"10.0.0.2#0", "10.0.0.1#1"}));
    // The two channel clicks each detach the tile, so two is the least to expect.
    EXPECT_GE(detached, 2);
    logic->Cmd_Device_fm2_Click(4);
    EXPECT_EQ(shown.back(), "10.0.0.1#1");
    logic->Tree_NodeClick("S002");
    logic->Cmd_Device_fm2_Click(2);
    // Modify passes the recorder's number counted from 1, unlike the removal, which passes the
    // index.
    EXPECT_EQ(modified, std::vector<int16_t>{2});
    // Recorder 17 and channel 65 lie past the allowed ranges. Both calls are refused, and each
    // leaves one entry in the log.
    logic->ShowVideo(17, 1);
    logic->ShowVideo(1, 65);
    EXPECT_EQ(LogLines("Form_Initial - ShowVideo"), 2u);
}

TEST_F(RecorderPagesLogicTest, TheWebPageOfARecorderOrOfItsCameraOnlyForASoundAddress) {
    Configure(1);
    Make().Open();
    logic->Tree_NodeClick("S001");
    logic->Cmd_Device_fm2_Click(5);
    logic->Tree_NodeClick("C1-2");
    logic->Cmd_Device_fm2_Click(5);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://10.0.0.1:80", "http://192.168.0.2:8001"}));

    struct Case {
        std::string address;
        int32_t port;
        bool opens;
    };
    // Blanks around a host name are accepted, blanks within an address are not. The ports 0 and
    // 65536 lie just outside the valid range on either side.
    const Case cases[] = {
        {"1.2.3.4", 80, true},        {" nvr.example.lan ", 8080, true},
        {"1.2.3.4; rm x", 80, false}, {"1.2.3.4", 0, false},
        {"1.2.3.4", 65536, false},    {"-bad.host", 80, false},
        {"host/../x", 80, false},     {"", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + ":" + std::to_string(c.port));
        urls.clear();
        (*zelm)[0].sZelm_IP = c.address;
        (*zelm)[0].iZelm_HttpPort = c.port;
        // Clicked again after the slot was changed, so the page works with the new address.
        logic->Tree_NodeClick("S001");
        logic->Cmd_Device_fm2_Click(5);
        EXPECT_EQ(urls.size(), c.opens ? 1u : 0u);
    }
    // Six of the eight cases are refused, and each refusal is logged.
    EXPECT_GE(LogLines("Form_Initial - Cmd_Device_fm2_Click"), 6u);
}

TEST_F(RecorderPagesLogicTest, SearchRowsInTheDiscoveryOrderReplacedByTheNextSearch) {
    Make().Open();
    network = {{"10.1.1.7", 80, "Caddow", "SIM-NVR", "0a-1b-2c-3d-4e-5f"},
               {"10.1.1.3", 8080, "Other", "X", ""}};
    logic->cmdSearchZelm_Click();
    EXPECT_TRUE(logic->Searching());
    EXPECT_TRUE(logic->Busy());
    EXPECT_TRUE(timerOn);
    // Two ticks more than the bar has steps.
    for (int t = 1; t <= 14; ++t) logic->SearchTick();
    EXPECT_EQ(logic->SearchProgress(), 12);  // the bar stops at its end
    logic->ReceiveDevice(2);
    EXPECT_FALSE(logic->Searching());
    EXPECT_FALSE(timerOn);
    ASSERT_EQ(logic->SearchRows().size(), 2u);
    // Row numbers are texts counted from 1, and the hardware address is shown in capitals whatever
    // the case it was found in.
    EXPECT_EQ(logic->SearchRows()[0], (RecorderPagesLogic::SearchRow{"1", "10.1.1.7", "80", "Caddow",
                                                                     "SIM-NVR", "0A-1B-2C-3D-4E-5F"}));
    EXPECT_EQ(logic->SearchRows()[1][0], "2");

    SearchFinds({{"10.1.1.9", 81, "M", "N", "aa-bb-cc-dd-ee-ff"}});
    // One row and not three: the second search replaces the rows of the first.
    ASSERT_EQ(logic->SearchRows().size(), 1u);
    EXPECT_EQ(logic->SearchRows()[0][1], "10.1.1.9");

    // Nothing found, a search that cannot start, an event nobody asked for,
    // one that never ends: the header alone, and no message.
    SearchFinds({});
    EXPECT_TRUE(logic->SearchRows().empty());
    searchStarts = false;
    logic->cmdSearchZelm_Click();
    // When the start fails, the page stops searching at once and doesn't wait for the ticks to run
    // out.
    EXPECT_FALSE(logic->Searching());
    logic->ReceiveDevice(3);
    EXPECT_TRUE(logic->SearchRows().empty());
    searchStarts = true;
    logic->cmdSearchZelm_Click();
    // With no event at all, the ticks alone end the search once the give-up count is reached.
    for (int t = 0; t < RecorderPagesLogic::kSearchGiveUpTicks; ++t) logic->SearchTick();
    EXPECT_FALSE(logic->Searching());
    // Covers the whole test: none of the searches so far has told the operator anything.
    EXPECT_TRUE(informed.empty());
    // Opening the page again clears what a search found.
    SearchFinds({{"10.1.1.9", 81, "M", "N", ""}});
    logic->Open();
    EXPECT_TRUE(logic->SearchRows().empty());
}

TEST_F(RecorderPagesLogicTest, AFoundRowTakesTheLowestFreeSlotAndTheTypedAccount) {
    Configure(3);
    (*zelm)[1].sZelm_IP.clear();  // slots 1 and 3.. are free
    // Slot 2 lies free between two taken ones, so a page that only looked behind the last recorder
    // would choose slot 4 instead.
    Make().Open();
    // The second row has no address, so it can be shown but not added.
    SearchFinds({{"127.0.0.3", 8081, "Caddow", "SIM", "aa"}, {"", 80, "", "", ""}});

    // The header, a row without an address, a row past the last: nothing.
    for (const int row : {0, 2, 3}) logic->Grid_SearchResult_DblClick(row);
    // Grid row 0 is the header and row 1 the first found recorder; none of the three clicks asked
    // for an account.
    EXPECT_EQ(prompts, 0);

    // Closed by its frame: silent, nothing sent.
    logic->Grid_SearchResult_DblClick(1);
    ASSERT_EQ(prompts, 1);
    // No account at all means the prompt was closed, which differs from an account with blank
    // fields.
    accountClosed(std::nullopt);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(informed.empty());
    EXPECT_FALSE(logic->Busy());

    // A blank user is a user: the login is tried with it, not the defaults.
    logic->Grid_SearchResult_DblClick(1);
    accountClosed(RecorderPagesLogic::Account{" ", ""});
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].to.ip, "127.0.0.3");
    EXPECT_EQ(requests.sent[0].to.httpPort, 8081);
    EXPECT_EQ(requests.sent[0].to.user, " ");
    // The typed user is held only while the login is under way; it is checked here and again,
    // empty, after the refusal.
    EXPECT_EQ(logic->sUserTmp(), " ");
    EXPECT_TRUE(logic->Busy());
    // Until now the login was waiting, which is why the page was busy. Answering it as
    // unauthorised ends the adding.
    requests.AnswerAll([](const DeviceRequest&) { return DeviceReply{DeviceOutcome::Unauthorised, {}}; });
    // The refused login is told; the typed account is gone.
    EXPECT_EQ(informed, std::vector<std::string>{GetLangText(44)});
    EXPECT_TRUE(logic->sUserTmp().empty());
    EXPECT_FALSE(logic->Busy());
    // A refused login leaves the chosen slot free, so nothing of the found recorder is stored.
    EXPECT_TRUE((*zelm)[1].sZelm_IP.empty());

    // All sixteen taken: text 715 and no prompt.
    Configure(16);
    logic->Grid_SearchResult_DblClick(1);
    // Still the two prompts from before: the full table is noticed before an account is asked for.
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(informed.back(), GetLangText(715) + "(16)");
}

}  // namespace
