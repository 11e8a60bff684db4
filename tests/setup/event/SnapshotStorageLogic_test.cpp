// The storage page's rules on a fake view: the buttons in each mode, what
// OK does to the list for an addition, a change and a removal, and the
// size cells, with drive sizes from a table (no disk is asked).
#include "setup/event/SnapshotStorageLogic.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using Entries = std::vector<SnapshotStorageItem>;
using Buttons = std::array<bool, 5>;
constexpr uint64_t kStorageGiB = 1ull << 30;

// Answers at once from a table; a drive not in it reports zeros.
struct TableAsker final : DriveSpaceAsker {
    explicit TableAsker(std::map<std::string, DriveSpaceInfo> table) : table(std::move(table)) {}
    void Ask(const std::vector<std::string>& drives, std::function<void(Spaces)> answered) override {
        Spaces spaces;
        for (const std::string& drive : drives)
            spaces.push_back(table.count(drive) ? table[drive] : DriveSpaceInfo{});
        answered(spaces);
    }
    std::map<std::string, DriveSpaceInfo> table;
};

struct RecordingView final : SnapshotStorageView {
    GridSpec NewGrid() override { return GridSpec{.widthTwips = 9700, .heightTwips = 8300}; }
    void ShowGrid(const GridSpec& g) override { grid = g; }
    void SetButtons(const Buttons& enabled) override { buttons = enabled; }
    void ShowPage() override { ++pagesShown; }
    void OpenChooser(const SnapshotStorageItem& record,
                     std::function<void(const SnapshotStorageItem&)> closed) override {
        handedIn = record;
        chooserClosed = std::move(closed);
    }
    void Inform(const std::string& text) override { informed.push_back(text); }

    // The operator confirms `folder` on `drive` in the open chooser.
    void Choose(const std::string& drive, const std::string& folder) {
        ASSERT_TRUE(chooserClosed) << "no chooser open";
        SnapshotStorageItem back = *handedIn;
        back.sDrive = drive;
        back.StoragePath = folder;
        std::exchange(chooserClosed, nullptr)(back);
    }
    void CancelChooser() {
        ASSERT_TRUE(chooserClosed) << "no chooser open";
        std::exchange(chooserClosed, nullptr)(*handedIn);
    }

    GridSpec grid;
    Buttons buttons{};
    int pagesShown = 0;
    std::optional<SnapshotStorageItem> handedIn;
    std::function<void(const SnapshotStorageItem&)> chooserClosed;
    std::vector<std::string> informed;
};

// Index order of the buttons: Cancel, OK, Modify, Remove, Add.
constexpr Buttons kOnlyAdd{false, false, false, false, true};

class StoragePageTest : public testing::Test {
protected:
    void Open(Entries entries, std::map<std::string, DriveSpaceInfo> sizes = {}) {
        list = std::move(entries);
        logic = std::make_unique<SnapshotStorageLogic>(
            view, list, changed, std::make_unique<TableAsker>(sizes),
            [this](const std::string& folder) { return unwritable.count(folder) == 0; });
        logic->OpenEventSnapshotStorageConfigFrame();
    }
    void Press(SnapshotStorageLogic::Button button) { logic->cmdEventSnapshot_Click(button); }
    std::vector<std::string> Column(size_t c) const {
        std::vector<std::string> texts;
        for (const GridSpec::Row& row : view.grid.rows) texts.push_back(row.cells.at(c).text);
        return texts;
    }
    static std::vector<std::string> Paths(const Entries& entries) {
        std::vector<std::string> paths;
        for (const SnapshotStorageItem& e : entries) paths.push_back(e.sDrive + " " + e.StoragePath);
        return paths;
    }

    RecordingView view;
    Entries list;
    bool changed = false;
    std::set<std::string> unwritable;
    std::unique_ptr<SnapshotStorageLogic> logic;
};

TEST_F(StoragePageTest, RowsFollowTheListWithTheSizesOfTheirDrives) {
    DriveSpaceInfo big{250 * kStorageGiB, 1024 * kStorageGiB, 250 * kStorageGiB};
    Open({{"/srv", "/srv/pics", 0, 0},
          {"", "/lost", 0, 0},
          {"/gone", "/gone/pics", 0, 0},
          {"/", "/var/pics", 0, 0}},
         {{"/srv", big}, {"/", {kStorageGiB, 4 * kStorageGiB, kStorageGiB}}});
    EXPECT_EQ(view.pagesShown, 1);
    ASSERT_EQ(view.grid.columns.size(), 5u);
    EXPECT_EQ(view.grid.columns[4].twips, 9700 - 800 - 3 * 1300) << "the path takes the rest of the width";
    EXPECT_EQ(view.grid.look.scrollBars, GridSpec::ScrollBars::Vertical);
    // The entry without a drive has no row; a drive that is gone shows no size.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"/srv", "/gone", "/"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1024.00", "0.00", "4.00"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"250.00", "0.00", "1.00"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"75.59%", "", "75.00%"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"/srv/pics", "/gone/pics", "/var/pics"}));
    EXPECT_EQ(logic->Buttons(), (Buttons{true, false, false, false, true}))
        << "as the window loads: Add and Cancel";
}

TEST_F(StoragePageTest, ButtonsOfAClickedRow) {
    struct Case {
        const char* what;
        Entries entries;
        Buttons afterClick;
    } cases[] = {
        {"one entry: no Remove", {{"/srv", "/srv/a", 0, 0}}, {true, false, true, false, false}},
        {"two entries", {{"/srv", "/srv/a", 0, 0}, {"/", "/b", 0, 0}}, {true, false, true, true, false}},
        {"a second entry without a drive is none",
         {{"/srv", "/srv/a", 0, 0}, {"", "", 0, 0}},
         {true, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.entries);
        logic->gridEventSnapshotStoragePath_Click(0);
        EXPECT_EQ(view.buttons, c.afterClick);
        EXPECT_EQ(logic->iSnapshotSelIndex(), 0);
    }
}

TEST_F(StoragePageTest, RemoveTakesEveryEntryOfTheDriveAndKeepsTheOrder) {
    Open({{"/a", "/a/1", 0, 0},
          {"/b", "/b/1", 0, 0},
          {"", "", 0, 0},
          {"/a", "/a/2", 0, 0},
          {"/c", "/c/1", 0, 0}});
    logic->gridEventSnapshotStoragePath_Click(2);  // /a/2
    Press(SnapshotStorageLogic::kRemove);
    EXPECT_EQ(list.size(), 5u) << "nothing changes before OK";
    EXPECT_EQ(view.buttons, (Buttons{true, true, false, false, false}));
    Press(SnapshotStorageLogic::kOK);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/b /b/1", "/c /c/1"}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"/b", "/c"}));
}

TEST_F(StoragePageTest, AddAppendsTheChosenFolderAtOk) {
    Open({{"/a", "/a/1", 0, 0}});
    Press(SnapshotStorageLogic::kAdd);
    ASSERT_TRUE(view.handedIn);
    EXPECT_TRUE(view.handedIn->sDrive.empty()) << "an addition starts from an empty record";
    view.Choose("/b", "/b/pics");
    EXPECT_TRUE(logic->bSnapshotAddPending());
    EXPECT_EQ(logic->iSnapshotSelIndex(), 1);
    EXPECT_EQ(view.buttons, (Buttons{true, true, false, false, false}));
    EXPECT_FALSE(changed);
    Press(SnapshotStorageLogic::kOK);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a /a/1", "/b /b/pics"}));
    EXPECT_TRUE(changed);
}

TEST_F(StoragePageTest, AddCancelledOrRefusedChangesNothing) {
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "a folder that takes no files");
        unwritable = {"/b/ro"};
        view.informed.clear();
        Open({{"/a", "/a/1", 0, 0}});
        const Buttons before = view.buttons;
        Press(SnapshotStorageLogic::kAdd);
        if (cancelled) {
            view.CancelChooser();
        } else {
            view.Choose("/b", "/b/ro");
        }
        EXPECT_EQ(view.informed.size(), cancelled ? 0u : 1u);
        EXPECT_EQ(view.buttons, before);
        EXPECT_FALSE(logic->bSnapshotAddPending());
        EXPECT_EQ(logic->iSnapshotSelIndex(), -1);
        EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a /a/1"}));
        EXPECT_FALSE(changed);
    }
}

TEST_F(StoragePageTest, ModifyWritesTheEntryBackInItsPlace) {
    Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}});
    logic->gridEventSnapshotStoragePath_Click(0);
    Press(SnapshotStorageLogic::kModify);
    EXPECT_EQ(view.handedIn->StoragePath, "/a/1") << "the chooser starts from the chosen entry";
    view.Choose("/c", "/c/pics");
    Press(SnapshotStorageLogic::kOK);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/c /c/pics", "/b /b/1"}));
}

TEST_F(StoragePageTest, ModifyCancelledStillPendsAndOkCountsAsAChange) {
    Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}});
    logic->gridEventSnapshotStoragePath_Click(1);
    Press(SnapshotStorageLogic::kModify);
    view.CancelChooser();
    EXPECT_EQ(view.buttons, (Buttons{true, true, false, false, false}));
    Press(SnapshotStorageLogic::kOK);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a /a/1", "/b /b/1"}));
    EXPECT_TRUE(changed);
}

TEST_F(StoragePageTest, ARowMatchingNoEntryChoosesNothing) {
    Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}});
    list[0].StoragePath = "/a/elsewhere";  // the row's texts no longer name an entry
    logic->gridEventSnapshotStoragePath_Click(0);
    EXPECT_EQ(logic->iSnapshotSelIndex(), -1);
    EXPECT_EQ(view.buttons, (Buttons{true, false, false, true, false})) << "no Modify, no OK";
    Press(SnapshotStorageLogic::kRemove);
    EXPECT_EQ(view.buttons, (Buttons{true, false, false, false, false})) << "only Cancel leads on";
    Press(SnapshotStorageLogic::kOK);
    EXPECT_EQ(list.size(), 2u) << "a disabled OK does nothing";
}

TEST_F(StoragePageTest, AClickOnAnotherRowDropsAPendingAddition) {
    Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}});
    Press(SnapshotStorageLogic::kAdd);
    view.Choose("/c", "/c/new");
    logic->gridEventSnapshotStoragePath_Click(1);
    EXPECT_FALSE(logic->bSnapshotAddPending());
    Press(SnapshotStorageLogic::kModify);
    view.Choose("/d", "/d/moved");
    Press(SnapshotStorageLogic::kOK);
    // Not appended: the clicked entry is the one modified.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a /a/1", "/d /d/moved"}));
}

TEST_F(StoragePageTest, TwoEntriesWithTheSameTextsChooseTheFirst) {
    Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}, {"/a", "/a/1", 0, 0}});
    logic->gridEventSnapshotStoragePath_Click(2);
    EXPECT_EQ(logic->iSnapshotSelIndex(), 0);
    EXPECT_EQ(logic->HighlightedRow(), 2) << "the clicked row is the one highlighted";
}

TEST_F(StoragePageTest, OkAndCancelLeaveNoRowHighlightedAndOnlyAdd) {
    const GridSpec::Colour blue = GridSpec::Colour::Rgb(0, 0, 255);
    for (const auto button : {SnapshotStorageLogic::kOK, SnapshotStorageLogic::kCancel}) {
        Open({{"/a", "/a/1", 0, 0}, {"/b", "/b/1", 0, 0}});
        logic->gridEventSnapshotStoragePath_Click(1);
        EXPECT_EQ(view.grid.rows[1].cells[4].back, blue);
        EXPECT_EQ(view.grid.rows[1].cells[4].fore, GridSpec::Colour::Rgb(255, 255, 255));
        EXPECT_NE(view.grid.rows[0].cells[4].back, blue);
        Press(SnapshotStorageLogic::kRemove);
        Press(button);
        EXPECT_EQ(view.buttons, kOnlyAdd);
        EXPECT_EQ(logic->HighlightedRow(), -1);
        for (const GridSpec::Row& row : view.grid.rows) EXPECT_NE(row.cells[0].back, blue);
        EXPECT_EQ(list.size(), button == SnapshotStorageLogic::kOK ? 1u : 2u);
        EXPECT_EQ(changed, button == SnapshotStorageLogic::kOK);
        changed = false;
    }
}

TEST(StorageSpaceCells, SizesInGigabytesAndTheUsage) {
    struct Case {
        DriveSpaceInfo space;
        std::array<std::string, 3> cells;
    } cases[] = {
        {{250 * kStorageGiB, 1024 * kStorageGiB, 250 * kStorageGiB}, {"1024.00", "250.00", "75.59%"}},
        {{0, 0, 0}, {"0.00", "0.00", ""}},
        {{0, 3 * kStorageGiB / 2, 0}, {"1.50", "0.00", "100.00%"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapshotStorageLogic::SpaceCells(c.space), c.cells);
}

}  // namespace
