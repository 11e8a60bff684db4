/*
 * Drives the logic of a two-list selection dialog without a window and checks its lists, button
 * states and result text. A test loads the logic, hands over recorders or patterns with an initial
 * text, and activates it, which fills the lists; then it selects rows, presses arrows and ends
 * with OK or the close box. Recorders come from a callable that returns a table, patterns are
 * passed in directly and filtered by the global g_LoginUser.
 */
#include "common/runtime/Form_List_Select_Logic.h"

#include "common/runtime/AppGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using L = Form_List_Select_Logic;

namespace {

// Sixteen slots numbered from 1, so recorder n sits at index n - 1. Channel counts are n * 4,
// which lets a test tell the rows apart: recorder 9 shows 36.
std::vector<ListSelectRecorder> Slots() {
    std::vector<ListSelectRecorder> table(16);
    for (int16_t i = 0; i < 16; ++i) {
        table[i].iZelm_Num = static_cast<int16_t>(i + 1);
    }
    // Recorders 1 to 5 and 9 are configured; 6 has a name but no address.
    for (int16_t n : {1, 2, 3, 4, 5, 9}) {
        table[n - 1].sZelm_IP = "10.0.0." + std::to_string(n);
        table[n - 1].sZelm_Name = "NVR" + std::to_string(n);
        table[n - 1].iConfiguredChannels = static_cast<int16_t>(n * 4);
    }
    // Recorder 6 must not be offered, which shows that the address decides and not the name.
    table[5].sZelm_Name = "spare";
    return table;
}

// The texts of one column from top to bottom: 0 is the number or ID, 1 the channels or panes, 2
// the name.
std::vector<std::string> Column(const L& logic, L::List list, int column) {
    std::vector<std::string> out;
    for (const L::Row& row : logic.rows(list)) {
        out.push_back(row.columns[static_cast<size_t>(column)]);
    }
    return out;
}

using Texts = std::vector<std::string>;

class ListSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_LoginUser = "alice";
        logic_.Load();
    }
    // The login user is global and would otherwise carry over into later tests.
    void TearDown() override { g_LoginUser.clear(); }

    // Marking rows alone does not stand for a user's click; ItemClick follows to bring the buttons
    // up to date. With no rows given it is a bare click on the list.
    void Select(L::List list, std::initializer_list<size_t> rows) {
        for (size_t r : rows) logic_.SetRowSelected(list, r, true);
        logic_.ItemClick(list);
    }
    // The button states in table order: Add, Remove, Down, Up, OK, Cancel.
    std::string Buttons() const {
        std::string s;
        // Relies on the Button values 0 to 3 being Add, Remove, Down and Up in that order.
        for (int b = 0; b < 4; ++b) s += logic_.enabled(static_cast<L::Button>(b)) ? '1' : '0';
        s += logic_.okEnabled() ? '1' : '0';
        s += logic_.cancelEnabled() ? '1' : '0';
        return s;
    }

    // The function itself is passed, not its result, so the logic can read the table again at
    // later steps.
    L logic_{Slots};
};

// Each entry holds user, ID, panes, an empty text and the name. The awkward cases are deliberate
// test data: ID 2 occurs twice, two users have a "Lobby", one name is empty and one contains a
// comma.
std::vector<PatternInfo> Patterns() {
    return {
        {"alice", 7, 4, "", "Lobby"}, {"alice", 2, 16, "", "Big"}, {"bob", 3, 4, "", "Lobby"},
        {"alice", 5, 9, "", "Gate"},  {"alice", 4, 1, "", ""},     {"alice", 2, 6, "", "Twin"},
        {"alice", 9, 4, "", "a,b"},   {"alice", 1, 4, "", "Yard"},
    };
}

}  // namespace

TEST_F(ListSelectTest, EmptyListOffersEveryConfiguredRecorderAndOkWaitsForAnArrow) {
    EXPECT_EQ(Buttons(), "000001");
    // A last argument of -1 keeps the selection sorted and hides the move buttons; 0 keeps the
    // given order and shows them.
    logic_.SetSettingLiveNVR(0, "", -1);
    logic_.Activate();
    EXPECT_EQ(Column(logic_, L::kTotal, 0), (Texts{"1", "2", "3", "4", "5", "9"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 1), (Texts{"4", "8", "12", "16", "20", "36"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 2), (Texts{"NVR1", "NVR2", "NVR3", "NVR4", "NVR5", "NVR9"}));
    EXPECT_TRUE(logic_.rows(L::kSelected).empty());
    EXPECT_FALSE(logic_.moveButtonsVisible());
    EXPECT_EQ(logic_.captionText(), 558);
    EXPECT_EQ(Buttons(), "000001");

    // Add with no row selected adds nothing but enables OK; OK hands back the empty text.
    logic_.Direction(L::kAdd);
    EXPECT_TRUE(logic_.selection().empty());
    EXPECT_EQ(Buttons(), "000011");
    EXPECT_EQ(logic_.Ok(), L::OkOutcome::Accepted);
    EXPECT_EQ(logic_.result(), "");
    EXPECT_TRUE(logic_.closed());
    EXPECT_EQ(Buttons(), "000000");
}

TEST_F(ListSelectTest, RecorderListTextStopsAtAnItemThatIsNoNumber) {
    // Reading ends at "x", so the 5 behind it is lost as well.
    logic_.SetSettingLiveNVR(0, "3,x,5", -1);
    ASSERT_EQ(logic_.selection().size(), 1u);
    EXPECT_EQ(logic_.selection()[0].key, 3);

    // The blank before 4 does no harm, and in unsorted mode the repeated 2 is kept, which makes
    // four entries.
    logic_.SetSettingLiveNVR(0, "12, 4,2,2", 0);  // slot 12 has no address but is searched all the same
    EXPECT_EQ(logic_.selection().size(), 4u);
    logic_.SetSettingLiveNVR(0, "17,4", 0);  // no slot holds 17: skipped
    ASSERT_EQ(logic_.selection().size(), 1u);
    EXPECT_EQ(logic_.selection()[0].key, 4);
}

TEST_F(ListSelectTest, SortedRecorderListShowsEachNumberOnceInOrder) {
    logic_.SetSettingLiveNVR(0, "5,3,3", -1);
    logic_.Activate();
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"3", "5"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 0), (Texts{"1", "2", "4", "9"}));

    // Both items are the same recorder, so just one row is left. OK refuses a single recorder
    // although it accepts an empty list; the refusal disables OK, leaves the dialog open and puts
    // the focus on the selected list.
    logic_.SetSettingLiveNVR(0, "3,3", -1);
    logic_.Activate();
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"3"}));
    logic_.Direction(L::kMoveUp);  // any arrow enables OK
    EXPECT_EQ(logic_.Ok(), L::OkOutcome::Refused);
    EXPECT_FALSE(logic_.closed());
    EXPECT_EQ(Buttons().substr(4), "01");
    EXPECT_EQ(logic_.focus(), L::kSelected);
}

TEST_F(ListSelectTest, AddAndRemoveFollowTheButtonTable) {
    logic_.SetSettingLiveNVR(0, "2", 0);
    logic_.Activate();
    Select(L::kTotal, {0, 2});  // recorders 1 and 4
    EXPECT_EQ(Buttons(), "100001");
    logic_.Direction(L::kAdd);
    // Added recorders go behind the existing ones in the order of their rows, since this list is
    // unsorted.
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"2", "1", "4"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 0), (Texts{"3", "5", "9"}));
    EXPECT_EQ(logic_.selectedRowCount(L::kTotal) + logic_.selectedRowCount(L::kSelected), 0u);
    EXPECT_EQ(logic_.focus(), L::kSelected);
    // The added rows are no longer selected, so Add goes off again, while the arrow has enabled
    // OK.
    EXPECT_EQ(Buttons(), "000011");

    Select(L::kSelected, {1});
    EXPECT_EQ(Buttons(), "011111");
    logic_.SetRowSelected(L::kTotal, 0, true);
    logic_.ItemClick(L::kSelected);  // a click on one list deselects the other
    EXPECT_EQ(logic_.selectedRowCount(L::kTotal), 0u);
    logic_.Direction(L::kRemove);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"2", "4"}));
    EXPECT_EQ(logic_.focus(), L::kTotal);
    EXPECT_EQ(Buttons(), "000011");

    Select(L::kTotal, {});
    EXPECT_EQ(Buttons(), "000011");
    logic_.SetRowSelected(L::kSelected, 0, true);
    // A click on a header drops the row selection but does not sort the list.
    logic_.HeaderClick();
    EXPECT_EQ(logic_.selectedRowCount(L::kSelected), 0u);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"2", "4"}));

    EXPECT_EQ(logic_.Ok(), L::OkOutcome::Accepted);
    EXPECT_EQ(logic_.result(), "2,4");
}

TEST_F(ListSelectTest, MovesShiftSelectedRowsButNotARunAtTheEnd) {
    logic_.SetSettingLiveNVR(0, "1,2,3,4", 0);
    logic_.Activate();
    EXPECT_TRUE(logic_.moveButtonsVisible());
    // Rows 1 and 2 hold recorders 2 and 3. Moving both down lets 4 pass above them: 1,2,3,4
    // becomes 1,4,2,3, and the row selection moves along to rows 2 and 3.
    Select(L::kSelected, {1, 2});
    logic_.Direction(L::kMoveDown);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"1", "4", "2", "3"}));
    EXPECT_TRUE(logic_.rowSelected(L::kSelected, 2));
    EXPECT_TRUE(logic_.rowSelected(L::kSelected, 3));
    EXPECT_EQ(logic_.selectedRowCount(L::kSelected), 2u);
    EXPECT_EQ(Buttons(), "011111");  // the move buttons keep their state
    // The selected run now touches the end, so a second move changes nothing; its rows must not
    // swap with each other.
    logic_.Direction(L::kMoveDown);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"1", "4", "2", "3"}));

    logic_.SetSettingLiveNVR(0, "1,2,3,4", 0);
    logic_.Activate();
    // Row 0 is already at the top and stays; only recorder 3 in row 2 moves up, past 2, and ends
    // next to it.
    Select(L::kSelected, {0, 2});
    logic_.Direction(L::kMoveUp);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"1", "3", "2", "4"}));
    EXPECT_TRUE(logic_.rowSelected(L::kSelected, 0));
    EXPECT_TRUE(logic_.rowSelected(L::kSelected, 1));

    // Activation loses the row selections but not the selection or the buttons.
    logic_.Activate();
    EXPECT_EQ(logic_.selectedRowCount(L::kSelected), 0u);
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"1", "3", "2", "4"}));
    EXPECT_EQ(Buttons(), "011111");
    EXPECT_EQ(logic_.Ok(), L::OkOutcome::Accepted);
    EXPECT_EQ(logic_.result(), "1,3,2,4");
}

TEST(ListSelectClose, CloseBoxCancelsOrAsksOnceSomethingChanged) {
    // Each case needs its own dialog, because closing or a refused OK changes its state for good.
    auto opened = [] {
        L logic(Slots);
        logic.Load();
        logic.SetSettingLiveNVR(0, "1,2", 0);
        logic.Activate();
        return logic;
    };
    // Counts the questions, so that a close without one can be told from a close answered with
    // yes.
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };

    L unchanged = opened();
    EXPECT_EQ(unchanged.Close(yes), L::CloseOutcome::Close);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(unchanged.result(), "cancel");

    // Removing recorder 2 leaves only recorder 1. Answering yes then runs into the refusal of a
    // single recorder, so the dialog stays open.
    L oneLeft = opened();
    oneLeft.SetRowSelected(L::kSelected, 1, true);
    oneLeft.ItemClick(L::kSelected);
    oneLeft.Direction(L::kRemove);
    EXPECT_EQ(oneLeft.Close(yes), L::CloseOutcome::Stay);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(oneLeft.closed());
    // OK refused: only Cancel is left, and the close box acts as Cancel.
    EXPECT_EQ(oneLeft.Close(yes), L::CloseOutcome::Close);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(oneLeft.result(), "cancel");

    L answeredNo = opened();
    // No row is selected and nothing moves, yet the pressed arrow alone counts as a change and
    // brings up the question.
    answeredNo.Direction(L::kMoveDown);
    EXPECT_EQ(answeredNo.Close([] { return false; }), L::CloseOutcome::Close);
    EXPECT_EQ(answeredNo.result(), "cancel");

    L answeredYes = opened();
    answeredYes.Direction(L::kMoveDown);
    EXPECT_EQ(answeredYes.Close(yes), L::CloseOutcome::Close);
    EXPECT_EQ(answeredYes.result(), "1,2");
}

TEST_F(ListSelectTest, PatternsOfTheLoginUserByNameAndSortedById) {
    // Twin and Big share ID 2 and keep the order they have in the text; Lobby with ID 7 comes
    // last.
    logic_.SetSettingPattern(1, Patterns(), "Lobby,Gone,Twin,a,b,Big", -1);
    logic_.Activate();
    EXPECT_EQ(logic_.captionText(), 559);
    // "Gone" names no pattern, "a,b" splits into two items that match nothing.
    EXPECT_EQ(Column(logic_, L::kSelected, 2), (Texts{"Twin", "Big", "Lobby"}));  // IDs 2, 2, 7
    EXPECT_EQ(Column(logic_, L::kSelected, 1), (Texts{"6", "16", "4"}));
    // The other list keeps the table's order and leaves out bob's Lobby and the pattern without a
    // name.
    EXPECT_EQ(Column(logic_, L::kTotal, 2), (Texts{"Gate", "a,b", "Yard"}));

    // Removing a row removes every entry with its ID.
    Select(L::kSelected, {0});
    // Row 0 is Twin with ID 2, so Big goes with it.
    logic_.Direction(L::kRemove);
    EXPECT_EQ(Column(logic_, L::kSelected, 2), (Texts{"Lobby"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 2), (Texts{"Big", "Gate", "Twin", "a,b", "Yard"}));

    // Rows 2 and 4 are Twin and Yard. Unlike Remove, Add takes just the chosen rows: Big has
    // Twin's ID but stays behind. Sorting by the IDs 1, 2 and 7 then puts Yard first.
    Select(L::kTotal, {2, 4});
    logic_.Direction(L::kAdd);
    EXPECT_EQ(Column(logic_, L::kSelected, 2), (Texts{"Yard", "Twin", "Lobby"}));
    logic_.Ok();
    // For patterns the result lists names, where recorders give their numbers.
    EXPECT_EQ(logic_.result(), "Yard,Twin,Lobby");
}

TEST_F(ListSelectTest, SmallPatternModeOffersAtMostNinePanesButKeepsTheInitialList) {
    // Big has 16 panes and stays because the initial text names it; Gate with exactly 9 is still
    // offered.
    logic_.SetSettingPattern(2, Patterns(), "Big,Yard", 0);
    logic_.Activate();
    EXPECT_EQ(Column(logic_, L::kSelected, 2), (Texts{"Big", "Yard"}));
    EXPECT_EQ(Column(logic_, L::kTotal, 2), (Texts{"Lobby", "Gate", "Twin", "a,b"}));
    EXPECT_TRUE(logic_.moveButtonsVisible());

    // For bob only his own Lobby with ID 3 is found, as Big belongs to alice.
    g_LoginUser = "bob";
    logic_.SetSettingPattern(2, Patterns(), "Big,Lobby", 0);
    logic_.Activate();
    EXPECT_EQ(Column(logic_, L::kSelected, 0), (Texts{"3"}));
}

TEST_F(ListSelectTest, ColumnsFollowTheMode) {
    logic_.SetSettingLiveNVR(0, "", 0);
    EXPECT_EQ(logic_.columnHeaders()[0], "ID");
    EXPECT_EQ(logic_.columnHeaders()[1], "CHs");
    auto w = logic_.columnWidths(4000, 8);
    EXPECT_EQ(w[0], 450);
    EXPECT_EQ(w[1], 600);  // 8 pt x 15 twips per pixel x 5
    // The name column takes the rest: 4000 - 450 - 600.
    EXPECT_EQ(w[2], 2950);

    logic_.SetSettingPattern(1, Patterns(), "", 0);
    w = logic_.columnWidths(4000, 8);
    EXPECT_EQ(w[0], 450);
    // For patterns the second column depends on its header's length: 120 twips a character, which
    // is 8 x 15, plus 100.
    EXPECT_EQ(w[1], 100 + 120 * static_cast<int32_t>(logic_.columnHeaders()[1].size()));
    EXPECT_EQ(w[0] + w[1] + w[2], 4000);
}

// A failing step is logged under the dialog step it belongs to, and the
// steps around it go on.
TEST(ListSelectErrors, AFailingRecorderTableIsLoggedUnderTheStepThatReadIt) {
    // Captured by reference, so the table can be read normally while the dialog is set up and fail
    // only from the arrow on.
    bool failing = false;
    L logic([&] {
        if (failing) throw std::runtime_error("table gone");
        return Slots();
    });
    logic.Load();
    logic.SetSettingLiveNVR(0, "", 0);
    logic.Activate();
    logic.SetRowSelected(L::kTotal, 0, true);
    logic.ItemClick(L::kTotal);
    failing = true;
    // The arrow reads the table both to collect the chosen recorders and to show the lists. Each
    // step logs its own failure and returns, so nothing is added but the arrow still gets to
    // enable OK.
    logic.Direction(L::kAdd);
    EXPECT_TRUE(logic.selection().empty());
    EXPECT_TRUE(logic.okEnabled()) << "the arrow step itself ended";

    std::string log;
    // Joins all files in the log folder, so the test needs no knowledge of their names.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(g_AppPath) / "log")) {
        std::ifstream in(file.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("\"Form_List_Select - GetSelectLiveZelmList\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Form_List_Select - DisplayNVRList\""), std::string::npos) << log;
    // The arrow handler's own name would appear only if an error had escaped from the inner steps.
    EXPECT_EQ(log.find("cmdDirection_Click"), std::string::npos) << log;
}
