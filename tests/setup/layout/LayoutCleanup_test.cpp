// The clean-up of the login user's layouts after a recorder change, on
// in-memory records: panes of channels that went, patterns left without a
// channel dropped and renumbered, the sequence lists of the start-up record,
// the full-screen windows and the walls pruned, the start modes that fall
// back, the marks, and entries that name nothing.
#include "setup/layout/LayoutCleanup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using LayoutCleanup::kByChannel;
using LayoutCleanup::kByPattern;
using LayoutCleanup::kByRecorder;
using ::testing::ElementsAre;

class LayoutCleanupTest : public ::testing::Test {
protected:
    LayoutCleanupTest() : recorders(std::make_unique<ZelmInfoArray>()) {
        for (int slot : {0, 1, 2}) Configure(slot);
        edits.defaultStart.FullScreenSEQ = {0, 0, 0};
        edits.fullscreens.resize(3);
        for (size_t p = 0; p < edits.fullscreens.size(); ++p)
            for (auto& sequence : edits.fullscreens[p])
                sequence.info = Module_DB_Access::DefaultFullscreenSEQ("ann", static_cast<int16_t>(p));
    }

    // Slot `slot` holds a recorder with 8 channels with addresses.
    void Configure(int slot) {
        ZelmInfo& z = Slot(slot);
        z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
        for (size_t c = 0; c < 64; ++c) {
            z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            if (c < 8) z.sSub_CH_IP[c] = z.sZelm_IP;
        }
    }
    // The slot as removing its recorder leaves it.
    void RemoveRecorder(int slot) {
        ZelmInfo& z = Slot(slot);
        z = ZelmInfo{};
        z.bChanged = -1;
        for (size_t c = 0; c < 64; ++c) z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    }
    // The slot as the camera window leaves it after removing one channel.
    void RemoveChannel(int slot, int position) {
        ZelmInfo& z = Slot(slot);
        z.sSub_CH_IP[static_cast<size_t>(position)].clear();
        z.iSub_Channel[static_cast<size_t>(position)] = static_cast<int16_t>(position + 1);
        z.bChanged = -1;
    }
    ZelmInfo& Slot(int slot) { return (*recorders)[static_cast<size_t>(slot)]; }

    // Patterns named and laid out as given, numbered from 1.
    void SetPatterns(const std::vector<std::pair<std::string, std::string>>& patterns) {
        edits.patterns.clear();
        for (const auto& [name, cells] : patterns)
            edits.patterns.push_back(
                {"ann", static_cast<int16_t>(edits.patterns.size() + 1), 4, cells, name});
    }
    // "id name [cells]", "*" when marked.
    static std::vector<std::string> Shown(const std::vector<PatternInfo>& patterns) {
        std::vector<std::string> out;
        for (const PatternInfo& p : patterns)
            out.push_back(std::to_string(p.iID) + " " + p.sName + " [" + p.sCHSequence + "]" +
                          (p.bChanged != 0 ? "*" : ""));
        return out;
    }
    // One window sequence's list, "*" when marked.
    std::string List(size_t window, LayoutCleanup::SequenceKind kind) const {
        const auto& sequence = edits.fullscreens[window][kind];
        const std::string& list = kind == kByChannel    ? sequence.info.ChannelList
                                  : kind == kByRecorder ? sequence.info.NVRList
                                                        : sequence.info.PatternList;
        return list + (sequence.bChanged != 0 ? "*" : "");
    }
    // Everything a clean-up may change, as text.
    std::string Dump() const {
        const DefaultStartInfo& s = edits.defaultStart;
        std::string out = "start " + s.sStartPatternName + "|" + s.sSEQPatternList + "|" + s.sSEQZelmList +
                          "|" + std::to_string(s.iSEQMode) + "|" + std::to_string(s.bChanged) + "|";
        for (int16_t kind : s.FullScreenSEQ) out += std::to_string(kind) + ",";
        for (const std::string& p : Shown(edits.patterns)) out += "\n" + p;
        for (size_t w = 0; w < edits.fullscreens.size(); ++w)
            for (auto kind : {kByChannel, kByRecorder, kByPattern}) out += "\nwindow " + List(w, kind);
        for (const VideoWallInfo& wall : edits.walls)
            out += "\nwall " + wall.sDS_Pattern + "|" + wall.sSEQPatternList + "|" +
                   std::to_string(wall.iSplit) + "|" + std::to_string(wall.iDS_FixDisplayMode) + "|" +
                   std::to_string(wall.bChanged);
        return out;
    }

    bool CheckPatterns() {
        return LayoutCleanup::CheckPatternAfterZelmChange(*recorders, edits.patterns, before, log);
    }
    void CheckSequences(int16_t mode) {
        LayoutCleanup::CheckDefaultStartAfterZelmChange(mode, *recorders, before, edits, monitors, log);
    }
    // The whole clean-up of a removal.
    void CleanAfterRemoval() {
        CheckPatterns();
        for (int16_t mode : {0, 1, 2}) CheckSequences(mode);
    }

    std::unique_ptr<ZelmInfoArray> recorders;
    LayoutCleanup::LayoutEdits edits;
    std::vector<PatternInfo> before;
    int16_t monitors = 2;
    std::vector<std::string> logs;
    LayoutCleanup::Log log = [this](const std::string& line) { logs.push_back(line); };
};

}  // namespace

TEST_F(LayoutCleanupTest, ARemovedRecorderEmptiesItsPanesAndDropsThePatternsLeftWithoutAChannel) {
    // Recorder 2 is slot 1: its channels are 64 to 127.
    SetPatterns({{"Lobby", "0,70,-1,65"},
                 {"Dock", "64,65,-1,-1"},
                 {"Idle", "-1,-1,-1,-1"},
                 {"Spare", ""},
                 {"Yard", "1,128"}});
    RemoveRecorder(1);
    EXPECT_TRUE(CheckPatterns());
    EXPECT_THAT(Shown(edits.patterns), ElementsAre("1 Lobby [0,-1,-1,-1]*", "2 Spare []*", "3 Yard [1,128]*"))
        << "an all-empty pattern goes whichever recorder changed; an empty layout never";
    EXPECT_THAT(Shown(before), ElementsAre("1 Lobby [0,-1,-1,-1]", "2 Dock [-1,-1,-1,-1]",
                                           "3 Idle [-1,-1,-1,-1]", "4 Spare []", "5 Yard [1,128]"))
        << "the list as it was before the drop, with its ids";
    EXPECT_TRUE(logs.empty());
}

TEST_F(LayoutCleanupTest, OnlyPanesOfMarkedSlotsAreLookedAt) {
    // Slot 2 lost its channels' addresses but is not marked (yet).
    for (std::string& address : Slot(2).sSub_CH_IP) address.clear();
    SetPatterns({{"Gate", "128,3"}});
    RemoveChannel(0, 5);
    EXPECT_FALSE(CheckPatterns());
    EXPECT_THAT(Shown(edits.patterns), ElementsAre("1 Gate [128,3]")) << "nothing changed, nothing marked";

    Slot(2).bChanged = -1;
    EXPECT_TRUE(CheckPatterns());
    EXPECT_THAT(Shown(edits.patterns), ElementsAre("1 Gate [-1,3]*"));
}

TEST_F(LayoutCleanupTest, AChannelRemovedInTheCameraWindowEmptiesOnlyItsPanes) {
    // Channel 3 of recorder 1 is global channel 2.
    SetPatterns({{"Gate", "2,3,2,66"}, {"Solo", "2"}, {"Yard", "4"}});
    RemoveChannel(0, 2);
    EXPECT_TRUE(CheckPatterns());
    EXPECT_THAT(Shown(edits.patterns), ElementsAre("1 Gate [-1,3,-1,66]*", "2 Yard [4]*"));
}

TEST_F(LayoutCleanupTest, ChannelSequencesKeepTheChannelsWithAnAddressAndTheirRows) {
    edits.fullscreens[0][kByChannel].info.ChannelList = "1\\1,2\\5,2\\6";
    edits.fullscreens[1][kByChannel].info.ChannelList = "1\\1,3\\2";
    edits.defaultStart.FullScreenSEQ = {1, 1, 1};
    RemoveRecorder(1);
    CleanAfterRemoval();
    EXPECT_EQ(List(0, kByChannel), "*") << "one entry left is no sequence; the row is kept";
    EXPECT_EQ(List(1, kByChannel), "1\\1,3\\2*") << "written again though nothing went";
    EXPECT_EQ(List(2, kByChannel), "") << "a window without a sequence: nothing to write";
    EXPECT_THAT(edits.defaultStart.FullScreenSEQ, ElementsAre(0, 1, 1));
    EXPECT_EQ(edits.defaultStart.bChanged, -1);
}

TEST_F(LayoutCleanupTest, FullScreenPatternListsFollowTheRenumbering) {
    struct Case {
        const char* dropped;
        const char* list;
        const char* expected;
        int16_t kind;
    };
    for (const Case& c :
         {Case{"A", "2,3", "1,2*", 3}, Case{"B", "2,3", "*", 0}, Case{"B", "3,1,2", "2,1*", 3}}) {
        SCOPED_TRACE(std::string(c.dropped) + " from " + c.list);
        // The dropped pattern shows only recorder 2's channel 1.
        const auto cells = [&](const char* name) { return std::string(name) == c.dropped ? "64" : "1"; };
        SetPatterns({{"A", cells("A")}, {"B", cells("B")}, {"C", cells("C")}});
        edits.fullscreens[1][kByPattern].info.PatternList = c.list;
        edits.defaultStart.FullScreenSEQ = {3, 3, 3};
        Configure(1);
        RemoveRecorder(1);
        CheckPatterns();
        CheckSequences(1);
        EXPECT_EQ(List(1, kByPattern), c.expected);
        EXPECT_THAT(edits.defaultStart.FullScreenSEQ, ElementsAre(3, c.kind, 3));
    }
}

TEST_F(LayoutCleanupTest, StartAndWallReferencesLoseTheDroppedPattern) {
    struct Case {
        const char* list;
        int16_t mode;
        const char* expectedList;
        int16_t expectedMode;
    };
    for (const Case& c : {Case{"Lobby,Gate,Yard", 2, "Lobby,Yard", 2}, Case{"Lobby,Gate", 2, "", 0},
                          Case{"Lobby,Gate", 1, "", 1}, Case{"Lobby,yard,Yard", 2, "Lobby,Yard", 2}}) {
        SCOPED_TRACE(c.list);
        Configure(1);
        SetPatterns({{"Lobby", "1"}, {"Gate", "64"}, {"Yard", "2"}});
        DefaultStartInfo& start = edits.defaultStart;
        start.bChanged = 0;
        start.sStartPatternName = "Gate";
        start.sSEQPatternList = c.list;
        start.iSEQMode = c.mode;
        RemoveRecorder(1);
        CleanAfterRemoval();
        EXPECT_EQ(start.sStartPatternName, "");
        EXPECT_EQ(start.sSEQPatternList, c.expectedList) << "names compare exactly";
        EXPECT_EQ(start.iSEQMode, c.expectedMode);
        EXPECT_EQ(start.bChanged, -1);
    }

    // The walls: with one monitor they are not looked at.
    const auto wall = [](const std::string& shown, const std::string& list) {
        VideoWallInfo w;
        w.sDS_Pattern = shown;
        w.sSEQPatternList = list;
        w.iSplit = 16;
        w.iDS_FixDisplayMode = 1;
        return w;
    };
    for (int16_t count : {1, 2}) {
        SCOPED_TRACE(count);
        monitors = count;
        Configure(1);
        SetPatterns({{"Lobby", "1"}, {"Gate", "64"}, {"Yard", "2"}});
        edits.walls = {wall("Gate", "Lobby,Gate,Yard"), wall("Yard", "Gate,Yard"), wall("Yard", "")};
        RemoveRecorder(1);
        CleanAfterRemoval();
        const std::string after = Dump().substr(Dump().find("\nwall"));
        if (count == 1) {
            EXPECT_EQ(after,
                      "\nwall Gate|Lobby,Gate,Yard|16|1|0\nwall Yard|Gate,Yard|16|1|0\nwall Yard||16|1|0");
        } else {
            EXPECT_EQ(after, "\nwall |Lobby,Yard|16|1|-1\nwall Yard||9|0|-1\nwall Yard||16|1|0")
                << "a wall's shown pattern goes; a list below two entries falls back to split 9";
        }
    }
}

TEST_F(LayoutCleanupTest, RecorderSequencesKeepTheRecordersWithAnAddress) {
    struct Case {
        const char* list;
        int16_t mode;
        const char* expectedList;
        int16_t expectedMode;
        int16_t expectedMark;
    };
    for (const Case& c : {Case{"1,2,3", 1, "1,3", 1, -1}, Case{"1,2", 1, "", 0, -1},
                          Case{"2,3", 2, "", 2, -1}, Case{"1,3", 1, "1,3", 1, 0}}) {
        SCOPED_TRACE(c.list);
        DefaultStartInfo& start = edits.defaultStart;
        start.bChanged = 0;
        start.sSEQZelmList = c.list;
        start.iSEQMode = c.mode;
        Configure(1);
        RemoveRecorder(1);
        CheckSequences(2);
        EXPECT_EQ(start.sSEQZelmList, c.expectedList);
        EXPECT_EQ(start.iSEQMode, c.expectedMode);
        EXPECT_EQ(start.bChanged, c.expectedMark);
    }

    edits.fullscreens[0][kByRecorder].info.NVRList = "2,3";
    edits.fullscreens[1][kByRecorder].info.NVRList = "1,3,2";
    edits.defaultStart.FullScreenSEQ = {2, 2, 2};
    CheckSequences(2);
    EXPECT_EQ(List(0, kByRecorder), "*");
    EXPECT_EQ(List(1, kByRecorder), "1,3*");
    EXPECT_EQ(List(2, kByRecorder), "");
    EXPECT_THAT(edits.defaultStart.FullScreenSEQ, ElementsAre(0, 2, 2));
}

TEST_F(LayoutCleanupTest, AnUnknownModeOrAListNeverLoadedChangesNothing) {
    SetPatterns({{"Lobby", "1"}, {"Gate", "64"}});
    edits.defaultStart.sStartPatternName = "Gate";
    edits.defaultStart.sSEQZelmList = "1,2";
    edits.fullscreens[0][kByChannel].info.ChannelList = "2\\1,1\\1";
    edits.fullscreens[0][kByRecorder].info.NVRList = "2,1";
    edits.fullscreens[0][kByPattern].info.PatternList = "1,2";
    edits.walls = {VideoWallInfo{}};
    edits.walls[0].sSEQPatternList = "Lobby,Gate";
    RemoveRecorder(1);
    before = edits.patterns;
    const std::string untouched = Dump();
    for (int16_t mode : {3, -1, 7}) CheckSequences(mode);
    EXPECT_EQ(Dump(), untouched);

    // Patterns whose load failed: the references to them may well be good.
    edits.patterns.clear();
    before.clear();
    const std::string withoutPatterns = Dump();
    CheckSequences(1);
    EXPECT_EQ(Dump(), withoutPatterns);
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(LayoutCleanupTest, EntriesThatNameNothingGoWithOneLineEach) {
    SetPatterns({{"A", "x,0"}, {"B", "-5,1"}, {"C", "1024,2"}, {"D", "-1,3"}});
    edits.fullscreens[0][kByChannel].info.ChannelList = "3,1\\x,17\\1,1\\65,0\\1,1\\1\\1,1\\1,1\\2";
    edits.fullscreens[0][kByRecorder].info.NVRList = "x,0,17,1,3";
    edits.fullscreens[0][kByPattern].info.PatternList = "x,1,2";
    edits.defaultStart.sSEQZelmList = "1,x,3";
    RemoveChannel(2, 10);  // marks a slot; no pattern shows that channel
    CleanAfterRemoval();
    EXPECT_THAT(Shown(edits.patterns),
                ElementsAre("1 A [-1,0]*", "2 B [-1,1]*", "3 C [-1,2]*", "4 D [-1,3]*"));
    EXPECT_EQ(List(0, kByChannel), "1\\1,1\\2*");
    EXPECT_EQ(List(0, kByRecorder), "1,3*");
    EXPECT_EQ(List(0, kByPattern), "1,2*");
    EXPECT_EQ(edits.defaultStart.sSEQZelmList, "1,3");
    // 3 panes, 6 channel entries, 3 recorder entries, 1 start entry, 1 pattern id.
    EXPECT_EQ(logs.size(), 14u);
    EXPECT_THAT(logs, ::testing::Contains("pattern \"C\": pane \"1024\" names no channel"));
    EXPECT_THAT(logs,
                ::testing::Contains("full-screen window 0: channel entry \"1\\1\\1\" names no channel"));
    EXPECT_THAT(logs, ::testing::Contains("full-screen window 0: recorder entry \"17\" names no recorder"));
    EXPECT_THAT(logs, ::testing::Contains("full-screen window 0: pattern entry \"x\" is no number"));
}
