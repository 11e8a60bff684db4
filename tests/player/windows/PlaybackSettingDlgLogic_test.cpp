// The Playback Setting dialog's logic on a fake database: mounting with a
// separator, the password, channels, ranges, OK and its loading step.
#include "player/windows/PlaybackSettingDlgLogic.h"

#include <gtest/gtest.h>

#include "player/engine/TZ.h"

namespace {

// Drives PlaybackSettingDlgLogic without a real database. The fake answers the outgoing calls from
// its flags and counts them, while the tests deliver the replies by hand through OnInfoReply,
// OnChannelTimeReply and OnRangeReply. The usual order is OnInitDialog, Check, the channel list,
// the time range, Ok, and at last the range map that starts playback. Logic and fixture share one
// PlaybackDatabase, which keeps the mounted id, zone and last channel beyond the life of a single
// dialog.
struct FakeDatabaseSeams : PlaybackSettingSeams {
    bool mounts = true;
    bool isProtected = false;
    std::string password = "geheim";
    bool infoRead = true;
    bool sendOk = true;
    std::vector<std::string> mounted;
    int releases = 0, passwordChecks = 0, infoRequests = 0;
    std::vector<uint16_t> timeRequests;
    int rangeRequests = 0;
    struct Start {
        uint16_t channel;
        uint32_t start;
    };
    std::vector<Start> starts;

    uint16_t Mount(const std::string& path) override {
        mounted.push_back(path);
        return mounts ? 7 : 0;
    }
    void Release() override { ++releases; }
    bool IsProtected(uint16_t) override { return isProtected; }
    bool CheckPassword(uint16_t, const std::string& p) override {
        ++passwordChecks;
        return p == password;
    }
    bool ReadInfo(const std::string&, std::string* server, std::map<int, std::string>* names) override {
        if (!infoRead) return false;
        *server = "Lobby";
        (*names)[2] = "Door";
        (*names)[9] = "";
        return true;
    }
    bool SendGetInfo(uint16_t) override {
        ++infoRequests;
        return sendOk;
    }
    bool SendGetChannelTime(uint16_t, uint16_t channel) override {
        timeRequests.push_back(channel);
        return sendOk;
    }
    bool RequestRange(uint16_t, uint16_t, uint32_t, uint32_t) override {
        ++rangeRequests;
        return true;
    }
    bool StartPlayback(uint16_t, uint16_t channel, uint32_t start) override {
        starts.push_back({channel, start});
        return true;
    }
};

constexpr uint32_t kFirst = 1700000000, kLast = 1700003600;

// The logic is built from seams and db, so both must be declared before it: members are
// initialised in the order of declaration.
struct SettingFixture : ::testing::Test {
    FakeDatabaseSeams seams;
    PlaybackDatabase db;
    PlaybackSettingDlgLogic logic{seams, db};

    // TakeMessages empties the queue, so one call uses up every waiting message. Two messages from
    // the same step cannot be looked for with two calls.
    bool HasMessage(const std::string& text) {
        for (const auto& m : logic.TakeMessages())
            if (m.text == text) return true;
        return false;
    }
    // Check, with the channels 9, 2 and 30 in the reply, and the range of the first.
    void CheckedWithRange(uint32_t first = kFirst, uint32_t last = kLast) {
        // The replies must follow Check in this order. The ids arrive unsorted on purpose: the
        // list is sorted, so the range belongs to channel 2 and not to 9.
        logic.OnInitDialog();
        logic.SetPath("/media/copy");
        logic.Check();
        const uint16_t ids[] = {9, 2, 30};
        logic.OnInfoReply(0, ids, 3);
        logic.OnChannelTimeReply(first, last);
    }
};

TEST_F(SettingFixture, CheckMountsWithASeparatorAndListsTheChannelsInOrder) {
    db.lastPath = "/media/copy";
    logic.OnInitDialog();
    EXPECT_FALSE(logic.View().okEnabled);
    logic.Check();
    ASSERT_EQ(seams.mounted.size(), 1u);
    EXPECT_EQ(seams.mounted[0], "/media/copy/");
    EXPECT_EQ(logic.View().path, "/media/copy/");
    EXPECT_TRUE(logic.View().busy);
    const uint16_t ids[] = {9, 2, 30};
    logic.OnInfoReply(0, ids, 3);
    EXPECT_TRUE(HasMessage("Get Media Database Success!!"));
    EXPECT_EQ(logic.View().server, "Lobby");
    // Labels are the two-digit number plus the name. Channel 9 has an empty name and 30 has no
    // entry in the fake's map, and both show the bare number.
    EXPECT_EQ(logic.View().channels, (std::vector<std::string>{"02 Door", "09", "30"}));
    EXPECT_EQ(logic.View().channel, 0);
    ASSERT_EQ(seams.timeRequests, std::vector<uint16_t>{2}) << "the first channel's range is asked";
    // OK is already enabled once the range has been asked for, before OnChannelTimeReply comes; an
    // empty range disables it again.
    EXPECT_TRUE(logic.View().okEnabled);
    // Browse's folder comes back with a separator too.
    logic.Browse("/media/other");
    EXPECT_EQ(logic.View().path, "/media/other/");
}

TEST_F(SettingFixture, APasswordIsAskedOncePerPath) {
    seams.isProtected = true;
    logic.OnInitDialog();
    logic.SetPath("/media/copy");
    logic.Check();
    EXPECT_TRUE(logic.View().askingPassword);
    EXPECT_EQ(seams.infoRequests, 0) << "nothing is asked before the password";
    logic.PasswordEntered("geheim");
    EXPECT_EQ(seams.infoRequests, 1);
    const uint16_t ids[] = {2};
    // Listing the channels selects the first one, and that mounts the protected folder a second
    // time. Without the remembered password the user would be asked again here.
    logic.OnInfoReply(0, ids, 1);  // the selection mounts again
    EXPECT_FALSE(logic.View().askingPassword) << "the accepted password is reused";
    EXPECT_EQ(seams.timeRequests.size(), 1u);
    // Another folder asks again.
    logic.SetPath("/media/other/");
    logic.Check();
    EXPECT_TRUE(logic.View().askingPassword);
}

TEST_F(SettingFixture, AWrongPasswordOrCancelReleasesAndClears) {
    seams.isProtected = true;
    logic.OnInitDialog();
    logic.Check();
    logic.PasswordEntered("wrong");
    EXPECT_TRUE(HasMessage("Incorrect password !!"));
    EXPECT_EQ(db.id, 0);
    EXPECT_GE(seams.releases, 1);
    EXPECT_TRUE(logic.View().channels.empty());
    EXPECT_FALSE(logic.View().okEnabled);
    // The wrong password has already caused releases, so the cancel is measured against this
    // count.
    const int releases = seams.releases;
    logic.Check();
    logic.PasswordCancelled();
    EXPECT_EQ(seams.releases, releases + 1);
    EXPECT_EQ(db.id, 0);
    // Covers both halves of the test: neither a wrong password nor a cancel may let an info
    // request out.
    EXPECT_EQ(seams.infoRequests, 0);
}

TEST_F(SettingFixture, RepliesThatReportFailures) {
    logic.OnInitDialog();
    logic.Check();
    // Status 255 comes with no id array, so it has to be handled before any id is read.
    logic.OnInfoReply(255, nullptr, 0);
    EXPECT_TRUE(HasMessage("Invalid Media Database !!"));
    EXPECT_EQ(db.id, 0);
    EXPECT_FALSE(logic.View().okEnabled);

    // Runs on the same logic object, which also shows that a check can succeed after a failed one.
    // A range of 0 to 0 stands for a channel with no recordings.
    CheckedWithRange(0, 0);
    EXPECT_TRUE(HasMessage("No Record Data!!"));
    EXPECT_FALSE(logic.View().okEnabled) << "a channel without data cannot be played";
    EXPECT_TRUE(logic.View().firstText.empty());

    // Switched off only now, so that the check above got its replies and just the time request for
    // the new channel fails.
    seams.sendOk = false;
    logic.SelectionChanged(1, 0, false);
    EXPECT_TRUE(HasMessage("Invalid Channel !!"));
}

TEST_F(SettingFixture, AFolderThatNoLongerMountsStopsTheSelection) {
    CheckedWithRange();
    logic.TakeMessages();
    seams.mounts = false;
    const std::size_t asked = seams.timeRequests.size();
    // Entry 4 would store zone 5. The mount fails first, so db.timeZone must still be 0
    // afterwards.
    logic.SelectionChanged(1, 4, true);
    EXPECT_EQ(seams.timeRequests.size(), asked);
    EXPECT_EQ(db.timeZone, 0) << "the zone is not taken";
    EXPECT_TRUE(logic.TakeMessages().empty()) << "no message for a failed mount";
}

TEST_F(SettingFixture, AZoneOrSummerChangeAsksTheRangeAgainInThatZone) {
    CheckedWithRange();
    EXPECT_EQ(logic.View().firstText, "2023/11/14 22:13:20");
    // Row 0 is channel 2 again; only the zone entry, 19 for zone 20, and the summer flag differ
    // from before.
    logic.SelectionChanged(0, 19, true);
    EXPECT_EQ(seams.timeRequests.back(), 2);
    EXPECT_EQ(db.timeZone, 20);
    EXPECT_EQ(db.summerTime, 1);
    EXPECT_TRUE(logic.View().okEnabled);
    // The new reply repeats the same UTC range, so a changed picker value can come only from the
    // new zone.
    logic.OnChannelTimeReply(kFirst, kLast);
    EXPECT_EQ(logic.View().pickerLocal, TZ_UtcToLocal(kFirst, 20, 1));
}

TEST_F(SettingFixture, OkAcceptsTheLastTimeRefusesLaterAndStartsAfterTheBarsMap) {
    CheckedWithRange();
    logic.TakeMessages();
    logic.Ok(kLast + 1);  // zone 0: local = UTC
    EXPECT_TRUE(HasMessage("Invalid Start Time !!"));
    EXPECT_EQ(seams.rangeRequests, 0);
    // Only the upper end is checked. The early time is passed on as it is and not raised to
    // kFirst, as the start value below shows.
    logic.Ok(kFirst - 60);  // before the first time: accepted
    EXPECT_TRUE(logic.View().loading);
    EXPECT_EQ(logic.View().title, "Playing from Server: Lobby, CH02: Door");
    EXPECT_TRUE(seams.starts.empty()) << "playback waits for the bar's map";
    logic.OnRangeReply();
    ASSERT_EQ(seams.starts.size(), 1u);
    EXPECT_EQ(seams.starts[0].channel, 2);
    EXPECT_EQ(seams.starts[0].start, kFirst - 60);
    EXPECT_TRUE(logic.View().done);
    // The channel number is kept, not its row, which would be 0.
    EXPECT_EQ(db.lastChannel, 2);
}

TEST_F(SettingFixture, EscapeWhileLoadingStartsNothingAndTheDialogStaysUsable) {
    CheckedWithRange();
    logic.Ok(kLast);
    EXPECT_TRUE(logic.View().loading);
    logic.LoadingEscaped();
    // Escape cannot recall the request that was sent, so its reply still arrives and must be
    // ignored.
    logic.OnRangeReply();  // the late map
    EXPECT_TRUE(seams.starts.empty());
    EXPECT_FALSE(logic.View().done);
    logic.Ok(kLast);  // equal to the last time: accepted
    logic.OnRangeReply();
    // Exactly one start: the second Ok works, and the map that came late has left nothing behind.
    EXPECT_EQ(seams.starts.size(), 1u);
}

TEST_F(SettingFixture, ReopeningListsTheMountedChannelsAndSelectsTheLastOne) {
    CheckedWithRange();
    // Row 1 is channel 9, and entry -1 leaves the zone unset. Choosing a row other than 0 matters,
    // since a reopened dialog that had forgotten the channel would also show row 0.
    logic.SelectionChanged(1, -1, false);
    logic.Ok(kFirst);
    logic.OnRangeReply();
    // A second dialog on the same db gets no info reply, so its list must come from what the first
    // one left there.
    PlaybackSettingDlgLogic again(seams, db);
    again.OnInitDialog();
    EXPECT_EQ(again.View().channels.size(), 3u);
    EXPECT_EQ(again.View().channel, 1);
    EXPECT_EQ(again.View().server, "Lobby");
}

}  // namespace
