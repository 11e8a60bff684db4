// The steps of the full-screen sequences as pure functions of the
// recorders, the patterns, a record and the previous step: the split a
// step needs, the walk through every channel, a channel list, the
// recorders and the patterns, and the list entries that are skipped.
#include "client/fullscreen/FullScreenSequence.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/PatternInfo.h"
#include "tests/client/grid/GridFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fullscreen::SeqStep;
using fullscreen::StepEntry;

// Feeds settings through the record readers and walks the resulting records with the step
// functions, comparing each step with a list of recorder and channel pairs. A step function keeps
// no position of its own: the caller hands back the previous step, or the index variables for
// patterns, and the helpers here do that in a loop. The recorder and pattern tables are globals,
// so they are emptied around each test. Lines the readers log are collected in `logs` for the
// tests to count.
class SequenceStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        g_PatternInfo.clear();
    }
    // Empties the tables again, so that nothing set up here stays behind for other tests in the
    // same process.
    void TearDown() override { SetUp(); }

    // Recorder number r with the channel numbers `channels` configured.
    static void Recorder(int r, int16_t count, const std::vector<int>& channels) {
        // Callers count recorders and channels from 1, slots count from 0: Recorder(3, 16, {1, 2})
        // configures the slots {2, 0} and {2, 1}.
        std::vector<gridtest::Slot> configured;
        for (int c : channels) configured.push_back({r - 1, c - 1});
        gridtest::AddRecorder(r - 1, count, configured);
    }
    // Both ends are included; a `from` above `to` gives an empty list.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int c = from; c <= to; ++c) out.push_back(c);
        return out;
    }
    static SeqStep Entries(int r, const std::vector<int>& channels) {
        SeqStep out;
        for (int c : channels) out.emplace_back(int16_t(r), int16_t(c));
        return out;
    }
    static SeqStep Join(SeqStep a, const SeqStep& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // `all` is -1 for everything and 0 for the list. The same text goes into all three lists, so
    // one helper serves the channel, recorder and pattern readers.
    static FullscreenSEQInfo Info(int16_t all, std::string list) {
        FullscreenSEQInfo info = Module_DB_Access::DefaultFullscreenSEQ("alice", 0);
        info.DisplayAll = all;
        info.ChannelList = info.NVRList = info.PatternList = std::move(list);
        return info;
    }
    // `count` channel steps of `panes` panes from a start.
    static std::vector<SeqStep> ChannelSteps(const fullscreen::SeqRecord& r, int16_t panes, int count) {
        std::vector<SeqStep> out;
        // The empty entry stands for "no previous step", so the walk begins at the first channel.
        // Each result is then assigned to `step` and passed to the next call.
        SeqStep step{fullscreen::kEmptyEntry};
        for (int k = 0; k < count; ++k) out.push_back(step = fullscreen::GetSplitCHArrayList(r, panes, step));
        return out;
    }
    static std::vector<int16_t> RecorderSteps(const fullscreen::SeqRecord& r, int count) {
        std::vector<int16_t> out;
        int16_t previous = -1;
        for (int k = 0; k < count; ++k) {
            // Only the recorder number is carried from step to step; -1 starts the walk. Every
            // entry of a recorder step has the same recorder, so the last one will do.
            previous = fullscreen::GetSplitNVRArrayList(r, previous).back().first;
            out.push_back(previous);
        }
        return out;
    }

    std::vector<std::string> logs;
    fullscreen::SeqLogFn log = [this](const std::string& p, const std::string& d) {
        logs.push_back(p + ": " + d);
    };
};

TEST_F(SequenceStepsTest, AStepTakesTheSmallestSequenceSplitThatHoldsIt) {
    // 14 entries do not fit 13 panes and take 16; 17 entries go straight to 36, as 25 is not among
    // the splits a sequence uses. 70 entries exceed the largest split and are held at 64.
    const std::vector<std::pair<size_t, int16_t>> cases = {{1, 1},   {2, 4},   {4, 4},   {5, 6},
                                                           {9, 9},   {14, 16}, {17, 36}, {25, 36},
                                                           {36, 36}, {37, 64}, {64, 64}, {70, 64}};
    for (const auto& [entries, split] : cases)
        EXPECT_EQ(fullscreen::GetSplitCount(SeqStep(entries, StepEntry{1, 1})), split) << entries;
    // The dialog stores an index into the splits; a record holding a split
    // itself reads as that split; anything else names none.
    const std::vector<std::pair<int16_t, int16_t>> modes = {
        {0, 1}, {3, 9}, {7, 64}, {16, 16}, {9, 9}, {13, 13}, {8, 0}, {-1, 0}, {25, 0}, {36, 36}, {64, 64}};
    // Mode 3 is read as an index and gives 9, while 16 is no index and is taken as the split
    // itself. 8 is neither, and 25 is refused because sequences do not use it; both give 0.
    for (const auto& [mode, split] : modes) EXPECT_EQ(fullscreen::SplitOfDisplayMode(mode), split) << mode;
}

TEST_F(SequenceStepsTest, EveryChannelWalksTheConfiguredOnesAndBeginsAgainAfterTheLast) {
    Recorder(1, 16, Range(1, 10));
    Recorder(3, 16, {1, 2});
    const fullscreen::SeqRecord all = fullscreen::ReadChannelRecord(Info(-1, ""), log);
    // Twelve channels in steps of four: the third step runs over from recorder 1 to recorder 3,
    // passing recorder 2, which has nothing configured. The fourth begins again at the start.
    EXPECT_THAT(
        ChannelSteps(all, 4, 4),
        ::testing::ElementsAre(Entries(1, {1, 2, 3, 4}), Entries(1, {5, 6, 7, 8}),
                               Join(Entries(1, {9, 10}), Entries(3, {1, 2})), Entries(1, {1, 2, 3, 4})));

    // Gaps are passed over; a step that ends early ends the round.
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    // The record made above is used again on a changed table: when it stands for every channel,
    // the steps look up what is configured at the time of the call.
    Recorder(1, 16, {1, 2, 3, 4, 7, 8});
    // Only 7 and 8 are left for the second step. It is not filled up with 1 and 2; those wait for
    // the next round.
    EXPECT_THAT(ChannelSteps(all, 4, 3), ::testing::ElementsAre(Entries(1, {1, 2, 3, 4}), Entries(1, {7, 8}),
                                                                Entries(1, {1, 2, 3, 4})));
    // Nothing configured: the empty step.
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    // The empty step is one placeholder entry, not an empty vector.
    EXPECT_EQ(ChannelSteps(all, 4, 1).front(), SeqStep{fullscreen::kEmptyEntry});
}

TEST_F(SequenceStepsTest, AChannelListIsWalkedInItsOrderAsStored) {
    // The doubled backslash is one character in the string, so the first entry is recorder 1,
    // channel 3. No recorder is configured in this test: listed channels are walked without being
    // looked up in the table.
    const fullscreen::SeqRecord three = fullscreen::ReadChannelRecord(Info(0, "1\\3,2\\15,1\\1"), log);
    EXPECT_THAT(ChannelSteps(three, 1, 4),
                ::testing::ElementsAre(Entries(1, {3}), Entries(2, {15}), Entries(1, {1}), Entries(1, {3})));
    const fullscreen::SeqRecord five =
        fullscreen::ReadChannelRecord(Info(0, "1\\1,1\\2,1\\3,1\\4,1\\5"), log);
    EXPECT_THAT(ChannelSteps(five, 4, 3),
                ::testing::ElementsAre(Entries(1, {1, 2, 3, 4}), Entries(1, {5}), Entries(1, {1, 2, 3, 4})));
    EXPECT_TRUE(logs.empty());
}

TEST_F(SequenceStepsTest, ARecorderStepShowsItsChannelsUpToTheHighestConfiguredOne) {
    // Channels 3 and 4 are left unconfigured on purpose. The step still includes them, as it runs
    // from 1 to the highest configured channel, 10.
    Recorder(2, 16, {1, 2, 5, 6, 7, 8, 9, 10});
    Recorder(5, 4, Range(1, 4));
    const SeqStep step =
        fullscreen::GetSplitNVRArrayList(fullscreen::ReadRecorderRecord(Info(0, "2,5"), log), -1);
    EXPECT_EQ(step, Entries(2, Range(1, 10)));
    // Ten entries are one too many for split 9, so the next sequence split, 13, is taken.
    EXPECT_EQ(fullscreen::GetSplitCount(step), 13);

    EXPECT_THAT(RecorderSteps(fullscreen::ReadRecorderRecord(Info(0, "2,5"), log), 3),
                ::testing::ElementsAre(2, 5, 2));
    // A listed recorder without an address is passed over.
    EXPECT_THAT(RecorderSteps(fullscreen::ReadRecorderRecord(Info(0, "2,3,5"), log), 3),
                ::testing::ElementsAre(2, 5, 2));
    // Every recorder: those with an address in turn.
    EXPECT_THAT(RecorderSteps(fullscreen::ReadRecorderRecord(Info(-1, ""), log), 3),
                ::testing::ElementsAre(2, 5, 2));
    // A recorder with an address but no configured channel: the empty step.
    Recorder(7, 16, {});
    // Recorder 7 still takes its turn and yields the empty step; the walk does not move on to 2 as
    // it would for a recorder without an address.
    EXPECT_EQ(fullscreen::GetSplitNVRArrayList(fullscreen::ReadRecorderRecord(Info(0, "7,2"), log), -1),
              SeqStep{fullscreen::kEmptyEntry});
}

TEST_F(SequenceStepsTest, APatternStepHoldsItsChannelsWithoutTheEmptyCells) {
    const auto add = [](int16_t id, const std::string& cells) {
        PatternInfo p;
        p.iID = id;
        p.sName = "P" + std::to_string(id);
        p.iSplit = 4;
        p.sCHSequence = cells;
        g_PatternInfo.push_back(p);
    };
    // Cells hold channel numbers counted from 0 across all recorders, 64 to each, and -1 for an
    // empty cell. 5 becomes recorder 1, channel 6; 64 becomes recorder 2, channel 1.
    add(1, "5,-1,7,-1");
    add(2, "64,65");
    add(3, "-1,-1");
    const fullscreen::SeqRecord list = fullscreen::ReadPatternRecord(Info(0, "2,1,9"), log);
    // Both variables are handed back to every call and must keep their values in between. `index`
    // receives the pattern's position in g_PatternInfo, not its id: pattern 2 gives 1.
    int16_t index = -1;
    int16_t pos = -1;
    EXPECT_EQ(fullscreen::GetSplitChannelListFromPatten(list, index, pos), Entries(2, {1, 2}));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(fullscreen::GetSplitChannelListFromPatten(list, index, pos), Entries(1, {6, 8}));
    EXPECT_EQ(index, 0);
    // Pattern 9 is gone: no step, and the next one takes the entry after it.
    EXPECT_EQ(fullscreen::GetSplitChannelListFromPatten(list, index, pos), std::nullopt);
    EXPECT_EQ(fullscreen::GetSplitChannelListFromPatten(list, index, pos), Entries(2, {1, 2}));

    // With every pattern wanted, the table's own order counts. Pattern 3 exists but has only empty
    // cells, so it gives the empty step, whereas a missing pattern gives no step at all.
    const fullscreen::SeqRecord all = fullscreen::ReadPatternRecord(Info(-1, ""), log);
    index = pos = -1;
    std::vector<int16_t> order;
    for (int k = 0; k < 4; ++k) {
        const auto step = fullscreen::GetSplitChannelListFromPatten(all, index, pos);
        ASSERT_TRUE(step);
        order.push_back(index);
        if (index == 2) {
            EXPECT_EQ(*step, SeqStep{fullscreen::kEmptyEntry});
        }
    }
    EXPECT_THAT(order, ::testing::ElementsAre(0, 1, 2, 0));
}

TEST_F(SequenceStepsTest, BadListEntriesAreSkippedWithOneLineEach) {
    // Two of the eight entries stay. The others have a recorder that is no number, no backslash,
    // recorder 17, channel 65, a repeat of 1\3, and recorder 0.
    const fullscreen::SeqRecord ch =
        fullscreen::ReadChannelRecord(Info(0, "1\\3,x\\2,5,17\\1,1\\65,1\\3,2\\4,0\\1"), log);
    EXPECT_EQ(ch.channels, (SeqStep{{1, 3}, {2, 4}}));
    EXPECT_EQ(logs.size(), 6u);
    logs.clear();
    // Dropped are the letter, 0, 17 and the second 2. The space before 3 does no harm.
    const fullscreen::SeqRecord nvr = fullscreen::ReadRecorderRecord(Info(0, "2,a,0,17,2, 3"), log);
    EXPECT_THAT(nvr.numbers, ::testing::ElementsAre(2, 3));
    EXPECT_EQ(logs.size(), 4u);
    EXPECT_THAT(logs, ::testing::Each(::testing::HasSubstr("LoadFullscreenSEQ")));
    // A list whose entries all go has no content.
    EXPECT_FALSE(fullscreen::ReadRecorderRecord(Info(0, "x,y"), log).Usable());
    // A record for every recorder needs no list, so empty text still leaves it usable.
    EXPECT_TRUE(fullscreen::ReadRecorderRecord(Info(-1, ""), log).Usable());
    EXPECT_FALSE(fullscreen::ReadRecorderRecord(Info(0, "3"), log).Usable());
}

}  // namespace
