// The add dialog's rules: the free numbers, the keys of the boxes, the
// checks before anything is sent (a host name resolved without waiting),
// and what a probe's end does to the dialog.
#include "setup/recorders/AddZelmLogic.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/AddZelmTestCopies.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::GetLangText;
using Box = AddZelmLogic::Box;

class AddZelmLogicTest : public testsupport::AppPathTest, public AddZelmTestCopies {
protected:
    AddZelmLogic& Make() {
        AddZelmLogic::Seams s;
        s.probe.requests = &requests;
        s.probe.inform = [this](const std::string& t) { informed.push_back(t); };
        s.probe.selectChannels = [](const SelectCHLogic::Request&,
                                    std::function<void(const SelectCHLogic::Result&)>) {};
        s.resolve = [this](const std::string& host, std::function<void(bool)> then) {
            lookups.push_back(host);
            pending = std::move(then);
        };
        s.focus = [this](Box b) { focused.push_back(b); };
        s.clearAccount = [this] { ++cleared; };
        s.close = [this](bool added, int16_t slot) { closes.emplace_back(added, slot); };
        s.changed = [this] { ++changes; };
        logic = std::make_unique<AddZelmLogic>(std::move(s), Copies());
        return *logic;
    }
    static AddZelmLogic::Entries Good() { return {3, {"Hall", "10.0.0.5", "8080", " admin ", "pw"}}; }
    // The checks alone: true, false, or nothing yet.
    std::optional<bool> Check(const AddZelmLogic::Entries& e) {
        std::optional<bool> out;
        logic->CheckInputPass(e, [&out](bool passed) { out = passed; });
        return out;
    }

    recorderstest::ScriptedRequests requests;
    std::unique_ptr<AddZelmLogic> logic;
    std::vector<std::string> informed, lookups;
    std::vector<Box> focused;
    std::function<void(bool)> pending;
    std::vector<std::pair<bool, int16_t>> closes;
    int cleared = 0, changes = 0;
};

TEST_F(AddZelmLogicTest, FreeNumbersKeysAndCaptions) {
    (*zelm)[0].sZelm_IP = "a";
    (*zelm)[1].sZelm_IP = "b";
    (*zelm)[4].sZelm_IP = "c";
    const std::vector<int16_t> free = AddZelmLogic::FreeNumbers(*zelm);
    ASSERT_EQ(free.size(), 13u);
    EXPECT_EQ(free.front(), 3);
    EXPECT_EQ(free[2], 6);
    EXPECT_EQ(free.back(), 16);

    for (char32_t ch : {U'0', U'9', AddZelmLogic::kBackspace})
        EXPECT_TRUE(AddZelmLogic::TakesKey(Box::kPortBox, ch));
    for (char32_t ch : {U',', U'a', U' ', U'-', U'٣'})
        EXPECT_FALSE(AddZelmLogic::TakesKey(Box::kPortBox, ch));
    EXPECT_TRUE(AddZelmLogic::TakesKey(Box::kNameBox, U','));
    EXPECT_TRUE(AddZelmLogic::EnterAdds(Box::kPasswordBox));
    EXPECT_FALSE(AddZelmLogic::EnterAdds(Box::kUserBox));
    // Two blanks in English: the text itself begins with one.
    EXPECT_EQ(AddZelmLogic::WindowCaption(), "Zelm  Add");
    EXPECT_EQ(AddZelmLogic::NumberCaption(), "Zelm  NO.");
}

TEST_F(AddZelmLogicTest, TheChecksStopAtTheFirstFailureWithItsTextAndBox) {
    struct Case {
        const char* name;
        std::array<std::string, 5> text;
        int32_t message;  // 0: passes
        Box box;
    };
    const Case cases[] = {
        {"empty name", {"", "10.0.0.5", "80", "", ""}, 553, Box::kNameBox},
        {"name of blanks", {"   ", "10.0.0.5", "80", "", ""}, 553, Box::kNameBox},
        {"empty address", {"Hall", "  ", "", "", ""}, 491, Box::kAddressBox},
        {"the workstation", {"Hall", "127.0.0.1", "80", "", ""}, 554, Box::kAddressBox},
        {"empty port", {"Hall", "10.0.0.5", " ", "", ""}, 492, Box::kPortBox},
        {"port 0", {"Hall", "10.0.0.5", "0", "", ""}, 556, Box::kPortBox},
        {"port 70000", {"Hall", "10.0.0.5", "70000", "", ""}, 556, Box::kPortBox},
        {"port 65535", {"Hall", "10.0.0.5", "65535", "", ""}, 0, Box::kNameBox},
        {"blank before the workstation", {"Hall", " 127.0.0.1", "80", "", ""}, 0, Box::kNameBox},
        {"address with blanks", {"Hall", " 10.0.0.5 ", " 80 ", "", ""}, 0, Box::kNameBox},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        informed.clear();
        focused.clear();
        const std::optional<bool> passed = Check({1, c.text});
        ASSERT_TRUE(passed) << "a dotted address is not looked up";
        EXPECT_EQ(*passed, c.message == 0);
        if (c.message == 0) {
            EXPECT_TRUE(informed.empty());
            continue;
        }
        EXPECT_EQ(informed, std::vector<std::string>{GetLangText(c.message)});
        EXPECT_EQ(focused, std::vector<Box>{c.box});
    }
    EXPECT_TRUE(lookups.empty());
    EXPECT_TRUE(requests.sent.empty());
}

// A host name is looked up without waiting; the dialog is busy meanwhile;
// one that does not resolve is refused before any request.
TEST_F(AddZelmLogicTest, AHostNameIsResolvedBeforeTheProbe) {
    Make();
    AddZelmLogic::Entries e = Good();
    e.text[1] = " nvr.example ";
    logic->AddZelm_Click(0, e);
    ASSERT_EQ(lookups, std::vector<std::string>{"nvr.example"});
    EXPECT_TRUE(logic->Busy());
    EXPECT_TRUE(logic->Checking());
    logic->AddZelm_Click(0, e);  // Add again meanwhile: ignored
    EXPECT_EQ(lookups.size(), 1u);
    pending(false);
    EXPECT_FALSE(logic->Busy());
    EXPECT_EQ(informed, std::vector<std::string>{GetLangText(554)});
    EXPECT_EQ(focused, std::vector<Box>{Box::kAddressBox});
    EXPECT_TRUE(requests.sent.empty());

    logic->AddZelm_Click(0, e);
    pending(true);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].to.ip, "nvr.example") << "the name, not what it resolved to";
    EXPECT_EQ(requests.sent[0].to.user, "admin") << "trimmed";
    EXPECT_TRUE(logic->Busy());
    EXPECT_FALSE(logic->Checking());
}

TEST_F(AddZelmLogicTest, ARefusedLoginEmptiesTheAccountAndOtherStopsKeepTheEntries) {
    Make().AddZelm_Click(0, Good());
    ASSERT_EQ(requests.sent.size(), 1u);
    requests.End(requests.sent.at(0), {DeviceOutcome::Reply, "securitylevel=4"});
    EXPECT_EQ(informed, std::vector<std::string>{GetLangText(139)});
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(focused, std::vector<Box>{Box::kUserBox});
    EXPECT_FALSE(logic->Busy());
    EXPECT_TRUE(closes.empty());

    logic->AddZelm_Click(0, Good());
    requests.End(requests.sent.at(1), {DeviceOutcome::Reply, "securitylevel=7"});
    DeviceReply cap{DeviceOutcome::Reply, {}};
    cap.items = {"", "", "", "8", "1", "", "", "", "", "0", "Unknown", ""};
    requests.End(requests.sent.at(2), cap);
    EXPECT_EQ(informed.back(), GetLangText(619));
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(closes.empty());

    logic->AddZelm_Click(1, Good());
    EXPECT_EQ(closes, (std::vector<std::pair<bool, int16_t>>{{false, -1}}));
}

// Abandoned (the dialog closed): a late look-up does nothing.
TEST_F(AddZelmLogicTest, AnAbandonedCheckRunsNothingMore) {
    Make();
    AddZelmLogic::Entries e = Good();
    e.text[1] = "nvr.example";
    logic->AddZelm_Click(0, e);
    logic->Abandon();
    EXPECT_FALSE(logic->Busy());
    pending(true);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(informed.empty());
}

}  // namespace
