// The Vorn-family event-list synchronisation against the simulated
// recorder's event queries, looped back without sockets: the command
// layer's parsers read each reply into the session slot as they do on the
// wire. The real event log, a stepped clock.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <tuple>

#include "client/events/EventListSyncVorn.h"
#include "common/command/Module_XML.h"
#include "common/command/ReplyRouting.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tools/simrec/SimEvents.h"

namespace {

// A recorder that answers what was sent when the test delivers, or fails it
// (a status below 0), or stays silent.
struct LoopbackRecorder {
    simrec::EventQueries queries;
    std::vector<simrec::LoggedEvent> events;
    bool silent = false;
    int32_t failStatus = 0;
    std::vector<std::string> kinds;   // every request sent, by kind
    std::vector<std::string> bodies;  // and its command
    std::deque<std::tuple<int16_t, std::string, std::string>> inbox;

    void Take(int16_t rec, const std::string& kind, const std::string& body) {
        kinds.push_back(kind);
        bodies.push_back(body);
        inbox.emplace_back(rec, kind, body);
    }
    void Deliver(EventListSyncVorn& vorn) {
        while (!inbox.empty()) {
            const auto [rec, kind, body] = inbox.front();
            inbox.pop_front();
            if (silent) continue;
            if (failStatus < 0) {
                vorn.RequestCompleted(kind, rec, failStatus, "");
                continue;
            }
            simrec::Command c;
            ASSERT_TRUE(simrec::ParseCommand(body.substr(std::strlen(Module_XML::kTransmitPrefix)), c))
                << body;
            const std::string reply = simrec::ComposeResponse(c, *queries.Handle(c, events, {}));
            Module_Parameter_Main::RouteXmlReply(reply);
            vorn.RequestCompleted(kind, rec, 1, reply);
        }
    }
};

class VornSyncTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        Recorder(1, "CaddowVorn", 4).bAlive = -1;
        SessionTable::SetMyVornControl();
        requests.answer = [this](int16_t rec, const std::string& kind, const std::string& body) {
            recorder.Take(rec, kind, body);
        };
    }
    // One second: the step, then the replies.
    void Tick(int n = 1) {
        for (int k = 0; k < n; ++k) {
            Step(1);
            vorn.SyncEventListForVorn();
            recorder.Deliver(vorn);
        }
    }
    VornControlItem& Slot() { return *VornControl::SessionOf(1); }
    std::vector<std::string> Kinds() {
        std::vector<std::string> out;
        out.swap(recorder.kinds);
        return out;
    }

    std::array<int32_t, 16> newest{};
    EventListSyncVorn vorn{requests, newest, log.Fn()};
    LoopbackRecorder recorder;
};

// One query without id from the newest event synchronised before (not the
// newer live one); its events are stored once, named by their type.
TEST_F(VornSyncTest, TheQueryWithoutIdAndWhatItStores) {
    g_ZelmInfo[1].bZelm_N_EventSupport = -1;
    Add({.mode = "MD", .zelm = 2, .ch = 1, .time = 1'699'990'000, .source = 0});
    Add({.mode = "MD", .zelm = 2, .ch = 1, .time = 1'699'995'000, .source = 1});  // live
    recorder.events = {{1, 2001, 0, 1'699'995'000},                               // the live one: not doubled
                       {2, 1, 5, 1'699'996'000},        // a digital input, trigger 5
                       {3, 3002, 2002, 1'699'997'000},  // custom: named after its index
                       {4, 2011, 0, 1'699'998'000},
                       {9, 2001, 0, 1'699'999'000}};  // no such channel
    Tick();
    ASSERT_EQ(recorder.bodies.size(), 1u);
    EXPECT_EQ(
        recorder.bodies[0],
        "type=action&xml=<CMD ID=\"16394\"><UserData>EVENTQUERY_NOID,1</UserData><Param><Order>1</Order>"
        "<BeginTime>1699990000</BeginTime><EndTime>" +
            std::to_string(now_) +
            "</EndTime><CHList><CH>0</CH></CHList><TypeList><Type>1</Type><Type>2</Type><Type>3</Type>"
            "<Type>2001</Type><Type>2002</Type><Type>2003</Type><Type>2004</Type><Type>2005</Type>"
            "<Type>2006</Type><Type>4001</Type><Type>2007</Type><Type>2008</Type><Type>2009</Type>"
            "<Type>2011</Type><Type>3002</Type></TypeList><Count>30</Count><Condition>2</Condition>"
            "<CurrentTime>0</CurrentTime><CurrentCH>-1</CurrentCH><CurrentType>0</CurrentType>"
            "<CurrentIndex>0</CurrentIndex></Param></CMD>");
    Tick();
    EXPECT_EQ(
        Column("Event_Mode || '/' || CH || '/' || lTriggerID || '/' || Source_ID", "TimeStamp > 1699995000"),
        (std::vector<std::string>{"DI/2/5/0", "THREAT/3/0/0", "FACE_COUNT/4/0/0"}));
    EXPECT_EQ(Rows("TimeStamp = 1699995000"), 1);
    EXPECT_EQ(log.Count("1 events of unknown channels"), 1u);
    // The next query a minute after the last, from the newest stored now.
    Tick(59);
    EXPECT_EQ(recorder.bodies.size(), 1u);
    Tick();
    ASSERT_EQ(recorder.bodies.size(), 2u);
    EXPECT_NE(recorder.bodies[1].find("<BeginTime>1699998000</BeginTime>"), std::string::npos);
}

// A recorder starts once it is reachable; an open that fails is repeated
// no more than every 10 s.
TEST_F(VornSyncTest, OpenIsRepeatedAtMostEveryTenSeconds) {
    g_ZelmInfo[1].bAlive = 0;
    Tick(3);
    EXPECT_TRUE(Kinds().empty());
    g_ZelmInfo[1].bAlive = -1;
    recorder.failStatus = -161;
    Tick();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"EVENTQUERY_OPEN"});
    Tick(9);
    EXPECT_TRUE(Kinds().empty());
    Tick();
    EXPECT_EQ(Kinds(), std::vector<std::string>{"EVENTQUERY_OPEN"});
    requests.Take();
    requests.refuse = true;
    Tick(10);
    EXPECT_EQ(requests.Take().size(), 1u) << "refused, and paced all the same";
    requests.refuse = false;
    recorder.failStatus = 0;
    Tick(9);
    EXPECT_TRUE(Kinds().empty());
    Tick(2);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"EVENTQUERY_OPEN", "EVENTQUERY_SEARCH"}));
}

// 75 events logged while nobody listened come in pages of 30, 30 and 15,
// each stored whole; the query is closed after the list, and the stored
// group is searched once more from its newest event and then finished.
TEST_F(VornSyncTest, SeventyFiveBackloggedEventsArriveWholeThroughNextPages) {
    for (int k = 0; k < 75; ++k)
        recorder.events.push_back({static_cast<uint16_t>(k % 4 + 1), 2001, 0, 1'699'000'000 + k});
    Tick(5);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"EVENTQUERY_OPEN", "EVENTQUERY_SEARCH", "EVENTQUERY_NEXT",
                                                 "EVENTQUERY_NEXT", "EVENTQUERY_CLOSE"}));
    EXPECT_EQ(Rows("Source_ID = 0 AND Zelm = 2 AND Event_Mode = 'MD'"), 75);
    EXPECT_EQ(Rows("lSegStime = 0 AND lSegEtime = " + std::to_string(now_ - 3)), 75);
    EXPECT_EQ(recorder.queries.OpenQueries(), 0u);
    EXPECT_EQ(Slot().iQueryID, -1);
    Tick(15);
    const std::vector<std::string> later = Kinds();
    EXPECT_EQ(later, (std::vector<std::string>{"EVENTQUERY_OPEN", "EVENTQUERY_SEARCH", "EVENTQUERY_CLOSE"}));
    EXPECT_NE(recorder.bodies[recorder.bodies.size() - 2].find("<BeginTime>1699000074</BeginTime>"),
              std::string::npos);
    EXPECT_EQ(Rows("bFinish = 0"), 0);
    EXPECT_EQ(Rows(), 75);
}

// A search that gets no answer for a minute: the query is closed and opened
// again, and the range it asked is asked again once the recorder answers.
TEST_F(VornSyncTest, ARecorderSilentAMinuteIsAskedAgainOnItsReturn) {
    recorder.events = {{1, 2001, 0, 1'699'000'100}};
    Tick();  // open
    recorder.silent = true;
    Tick();  // the search, unanswered
    ASSERT_EQ(Kinds(), (std::vector<std::string>{"EVENTQUERY_OPEN", "EVENTQUERY_SEARCH"}));
    const std::string firstSearch = recorder.bodies.back();
    Tick(60);
    EXPECT_TRUE(Kinds().empty());
    Tick();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"EVENTQUERY_CLOSE", "EVENTQUERY_OPEN"}));
    EXPECT_EQ(log.Count("did not answer its event query"), 1u);
    recorder.silent = false;
    Tick(63);  // the silent open ends a minute later too; the next is answered
    const std::vector<std::string> kinds = Kinds();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 3, kinds.end()),
              (std::vector<std::string>{"EVENTQUERY_OPEN", "EVENTQUERY_SEARCH", "EVENTQUERY_CLOSE"}));
    const std::string& again = recorder.bodies[recorder.bodies.size() - 2];
    EXPECT_NE(again.find("<BeginTime>0</BeginTime>"), std::string::npos) << again;
    EXPECT_NE(firstSearch.find("<BeginTime>0</BeginTime>"), std::string::npos);
    EXPECT_EQ(Rows("TimeStamp = 1699000100 AND Source_ID = 0"), 1);
}

// Events that appear in the recorder's list after a search had passed
// their time (logged while it was away from the client, or late): the next
// search asks from the newest event the list gave, so they arrive once.
TEST_F(VornSyncTest, EventsListedAfterASearchPassedTheirTimeArriveWithTheNextSearch) {
    const int32_t t = static_cast<int32_t>(now_) - 3600;
    recorder.events = {{1, 2001, 0, t}};
    Tick(20);  // open, search, close; the group searched again and finished
    ASSERT_EQ(Rows("Source_ID = 0 AND Zelm = 2"), 1);
    ASSERT_EQ(Rows("bFinish = 0"), 0);
    recorder.events.push_back({2, 2001, 0, t + 600});
    recorder.events.push_back({3, 2001, 0, t + 1200});
    const std::size_t before = recorder.bodies.size();
    Tick(EventListSyncVorn::kQueryEverySec + 2);
    EXPECT_EQ(Rows("Source_ID = 0 AND Zelm = 2"), 3);
    EXPECT_EQ(Column("COUNT(*)", "1 GROUP BY CH, TimeStamp HAVING COUNT(*) > 1"), std::vector<std::string>{});
    std::string search;  // the first search since
    for (std::size_t k = before; k < recorder.bodies.size() && search.empty(); ++k)
        if (recorder.bodies[k].find("ID=\"16387\"") != std::string::npos) search = recorder.bodies[k];
    EXPECT_NE(search.find("<BeginTime>" + std::to_string(t) + "</BeginTime>"), std::string::npos) << search;
}

}  // namespace
