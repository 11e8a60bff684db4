// The simulated recorder's motion-event answers: the camera event settings
// it reports, how it answers a custom-event set in each fault mode, its
// event limits, and its action list read, replaced and reloaded.
#include "tools/simrec/SimDetection.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

using simrec::DetectionSetup;
using simrec::SimDetection;

// Fills a command by hand instead of through ParseCommand, so the id argument and the ID written
// in the text are separate and the caller has to keep them equal.
simrec::Command Cmd(int id, std::string text) {
    simrec::Command c;
    c.id = id;
    c.text = std::move(text);
    return c;
}

TEST(SimDetection, CameraEventSettingsAndSetsInEveryMode) {
    SimDetection d;
    DetectionSetup setup;
    setup.target = "5";
    setup.cameras = {{1, "1,2"}, {2, "0"}};
    // Channel 1 is left out on purpose: its limit is then answered as 1, while channel 2 answers
    // the 3 given here.
    setup.eventLimits = {{2, "3"}};
    d.Set(setup);
    EXPECT_EQ(d.Plain("/event/basicevent.cgi?action=get")->body, "OK\nzelm=5;camera_c1=1,2;camera_c2=0\n");
    EXPECT_EQ(d.Plain("/param.cgi?action=get&group=camera_c1.event.eventlimit")->body,
              "OK\ncamera_c1.event.eventlimit=1\n");
    EXPECT_EQ(d.Plain("/param.cgi?action=get&group=camera_c2.event.eventlimit")->body,
              "OK\ncamera_c2.event.eventlimit=3\n");
    // A parameter group that is not about events gets an empty optional rather than an error body,
    // so a caller can tell "not answered here" from a refusal.
    EXPECT_FALSE(d.Plain("/param.cgi?action=get&group=camera_c2.ptz"));

    struct Case {
        simrec::SetAnswer mode;
        int status;
        std::string body;
        bool silent;
    };
    const Case cases[] = {
        {simrec::SetAnswer::Accept, 200, "OK\ncustomevent_c2=\n", false},
        {simrec::SetAnswer::Value, 200, "OK\ncustomevent_c2=4\n", false},
        {simrec::SetAnswer::Code5341, 200, "-5341\n", false},
        {simrec::SetAnswer::Error, 200, "ERROR", false},
        {simrec::SetAnswer::ErrorPage, 500, "Internal Server Error", false},
        {simrec::SetAnswer::NoAnswer, 200, "", true},
    };
    for (const Case& c : cases) {
        setup.setAnswer = c.mode;
        // The changed mode takes effect through Set, so it has to be called again in each round.
        d.Set(setup);
        const auto a = d.Plain("/event/basicevent.cgi?action=set&customevent_c2=1");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, c.status);
        EXPECT_EQ(a->body, c.body);
        // No answer is still a returned value, with silent set; the empty body and status 200
        // alone would not tell it from an empty reply.
        EXPECT_EQ(a->silent, c.silent);
    }
    // The loop leaves the NoAnswer mode in place, so this also shows that a set is recorded when
    // no reply goes out. One request carries two items, and they are recorded one by one: the last
    // entry holds the channel 3 item alone.
    d.Plain("/event/basicevent.cgi?action=set&customevent_c2=0&customevent_c3=1");
    EXPECT_EQ(d.CustomEvents(), (std::map<uint16_t, std::string>{{2, "0"}, {3, "1"}}));
    EXPECT_EQ(d.Sets().back(), "customevent_c3=1");
}

TEST(SimDetection, ActionListIsReadReplacedAndReloaded) {
    SimDetection d;
    DetectionSetup setup;
    // Just the channel and the trigger are filled in; the event 2001 and group 1 expected in the
    // reply below are the defaults of the type.
    simrec::SimEventAction a;
    a.ch = 2;
    a.triggerId = 7;
    setup.actions = {a};
    d.Set(setup);
    const auto read = d.Xml(Cmd(32777, "<CMD ID=\"32777\" ></CMD>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ret, 0);
    EXPECT_NE(read->elements.find("<Action CH=\"2\" Event=\"2001\" ActionGroup=\"1\" TriggerID=\"7\""),
              std::string::npos)
        << read->elements;

    // The setup program's own spacing around "=".
    const std::string set =
        "<CMD ID=\"32775\"><Param><ActionList><Action CH=\"1\" Event=\"3002\" ActionGroup =\"1\" TriggerID "
        "=\"0\" "
        "Enable = \"1\" DODuration = \"10\"/>\r\n</ActionList></Param></CMD>";
    EXPECT_EQ(d.Xml(Cmd(32775, set))->ret, 0);
    // The new list replaces the old one instead of being added to it: the action of channel 2 is
    // gone and one entry remains.
    ASSERT_EQ(d.Setup().actions.size(), 1u);
    EXPECT_EQ(d.Setup().actions[0].event, 3002);
    EXPECT_EQ(d.Setup().actions[0].doDuration, 10);
    // The command text is kept exactly as received, odd spacing and line break included.
    EXPECT_EQ(d.ActionSets(), std::vector<std::string>{set});
    EXPECT_EQ(d.Xml(Cmd(40963, "<CMD ID=\"40963\"><Param><Type>5</Type></Param></CMD>"))->ret, 0);
    // The number in the Type element is what gets recorded for a reload.
    EXPECT_EQ(d.Reloads(), std::vector<long long>{5});

    struct Case {
        simrec::ListAnswer mode;
        int ret;
        std::string elements;
    };
    for (const Case& c :
         {Case{simrec::ListAnswer::EmptyList, 0, "<ActionList></ActionList>"},
          Case{simrec::ListAnswer::NoList, 0, ""}, Case{simrec::ListAnswer::NegativeRet, -5, ""}}) {
        setup.listAnswer = c.mode;
        // The local setup still holds the action of channel 2 with event 2001, so this call also
        // undoes the replacement made by command 32775 above.
        d.Set(setup);
        const auto r = d.Xml(Cmd(32777, "<CMD ID=\"32777\" ></CMD>"));
        // An empty list and a missing list both return 0 and differ in the elements alone; the
        // third mode returns -5 with no elements.
        EXPECT_EQ(r->ret, c.ret);
        EXPECT_EQ(r->elements, c.elements);
    }
    setup.refuseActionSet = true;
    d.Set(setup);
    EXPECT_EQ(d.Xml(Cmd(32775, set))->ret, -1);
    EXPECT_EQ(d.Setup().actions.size(), 1u);
    // The refused text carried event 3002. Finding 2001, put back by the last Set, shows that the
    // list was left as it was.
    EXPECT_EQ(d.Setup().actions[0].event, 2001) << "a refused list changes nothing";
}

}  // namespace
