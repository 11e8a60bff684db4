// The readers of the setup program's device requests: the login judgement,
// the channel's event limit, the preset sequence's dwell and the setters'
// "OK", each over the replies a recorder gives and the ones it should not;
// and the event-notification items the request puts its "&" in front of.
#include "common/command/ModuleCGI.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleCGIReaders, TheLoginJudgementReadsTheLevelDigitAndFindsRefusalsAnywhere) {
    const struct {
        const char* reply;
        bool unauthorised;
        int16_t result;
    } cases[] = {
        {"username=admin\nsecuritylevel=7\n", false, 1},
        {"group=1\nsecuritylevel=3\n", false, 405},  // the level, not the group
        {"username=admin\ngroup=7\n", false, 1},
        {"username=admin\ngroup=4\n", false, 405},
        {"securitylevel=7\nerror 401\n", false, 401},  // "401" anywhere wins
        {"[ERROR]HTTP/1.1 401 Unauthorized\r\n\r\n", false, 401},
        {"", false, 404},
        {"", true, 401},  // the control ended the request as unauthorised
        {"group=admin\n", false, -1},
        {"securitylevel=", false, -1},
        {"abcde7 and more", false, 1},  // no "group=": the sixth character
        {"abc", false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleCGI::CheckLoginFromReply(c.reply, c.unauthorised), c.result) << c.reply;
}

TEST(ModuleCGIReaders, EventLimitsOneTwoAndSixAloneSupportMotionEvents) {
    const struct {
        const char* reply;
        bool supported;
    } cases[] = {
        {"camera_c1.event.eventlimit=1\n", true},
        {"camera_c1.event.eventlimit=2\n", true},
        {"camera_c1.event.eventlimit=6\n", true},
        {"camera_c1.event.eventlimit=3\n", false},
        {"camera_c1.event.eventlimit=12\n", false},
        {"camera_c1.event.eventlimit= 6=x", true},  // up to the second "="
        {"camera_c1.event.eventlimit=\n", false},
        {"", false},  // an unreachable camera
        {"401", false},
        {"camera_c1.event.eventlimit=2 (401)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleCGI::CameraEventLimitFromReply(c.reply), c.supported) << c.reply;
}

TEST(ModuleCGIReaders, TheDwellIsEveryLeadingDigitAfterTheFirstEquals) {
    const struct {
        const char* reply;
        int32_t seconds;
    } cases[] = {
        {"camera_c1.ptz.presetseqdwell=10\n", 10},
        {"camera_c1.ptz.presetseqdwell=120\n", 120},
        {"camera_c1.ptz.presetseqdwell=5s\n", 5},
        {"camera_c1.ptz.presetseqdwell=\n", 0},
        {"camera_c1.ptz.presetseqdwell=99999999999\n", INT32_MAX},
        {"no value here", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ModuleCGI::PresetSeqDwellFromReply(c.reply), c.seconds) << c.reply;
    for (const char* ok : {"OK", "ok\n", "Ok done"}) EXPECT_TRUE(ModuleCGI::StartsWithOk(ok)) << ok;
    for (const char* no : {"", "O", "NG", " OK"}) EXPECT_FALSE(ModuleCGI::StartsWithOk(no)) << no;
}

TEST(ModuleCGIRequests, NotificationItemsGetTheirAmpersandInTheCallersText) {
    const struct {
        const char* items;
        const char* after;
        const char* path;
    } cases[] = {
        {"", "", "/event/basicevent.cgi?action=set&zelm=R1&httpenabled=1"},
        {"a=1", "&a=1", "/event/basicevent.cgi?action=set&zelm=R1&a=1&httpenabled=1"},
        {"&a=1", "&a=1", "/event/basicevent.cgi?action=set&zelm=R1&a=1&httpenabled=1"},
    };
    for (const auto& c : cases) {
        std::string items = c.items;
        EXPECT_EQ(ModuleCGI::SetCamEventNotifyRequest(items, "R1").text, c.path) << c.items;
        EXPECT_EQ(items, c.after);
    }
    EXPECT_EQ(ModuleCGI::EventItem("customevent_c3", "a&b"), "&customevent_c3=a%26b");
}

}  // namespace
