// The alarm streams of the camera brand rows, fed bytes alone: each brand's
// stream request byte-exact, the events of a small stream of each brand,
// the same events however the stream is cut into reads, the first states,
// the waits, the bounds of every field and the failures that end a stream.
#include "session/camera/EventStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/camera/EventBrands.h"

namespace streamtest {

constexpr int I = kEventKindInput, M = kEventKindMotion, V = kEventKindVmf;

// An event without its time: kind, trigger type, index, extra.
using Ev = std::tuple<int, int, int, uint32_t>;

// One stream connection as the receiver holds it: its 16 KiB buffer, the
// brand's columns, and the events reported.
class StreamRun {
public:
    explicit StreamRun(int brand, int trigger = kTriggerNormallyClosed, int channel = 1)
        : m_buffer(kEventStreamBufferSize), m_row(EventBrand_Find(brand)) {
        EXPECT_NE(m_row, nullptr) << brand;
        s.data = m_buffer.data();
        s.host = "10.1.2.3";
        s.user = "admin";
        s.password = "pw:9";
        s.channel = channel;
        s.triggerMode = trigger;
        s.onEvent = [this](const EventStreamEvent& e) {
            events.emplace_back(e.kind, e.triggerType, e.inputIndex, e.extra);
            stamps.push_back(e);
        };
        if (m_row && m_row->buildStreamRequest) m_row->buildStreamRequest(s);
    }
    // One read: appended after what is held (as much as there is room for),
    // then parsed → the parser's result, or -3 when the buffer is full.
    int Read(std::string_view bytes) {
        const std::size_t n = std::min(bytes.size(), kEventStreamBufferSize - s.length);
        std::copy_n(bytes.data(), n, s.data + s.length);
        s.length += n;
        if (const int rc = m_row->parseStream(s); rc != 0) return rc;
        return s.length >= kEventStreamBufferSize ? -3 : 0;
    }
    std::string_view Held() const { return {s.data, s.length}; }

    EventStream s;
    std::vector<Ev> events;
    std::vector<EventStreamEvent> stamps;

private:
    std::vector<char> m_buffer;
    const EventBrandRow* m_row;
};

std::vector<Ev> Parse(int brand, int trigger, int channel, const std::vector<std::string>& reads) {
    StreamRun run(brand, trigger, channel);
    for (const std::string& r : reads) EXPECT_EQ(run.Read(r), 0) << brand;
    return run.events;
}

// ------------------------------------------------------------------ fixtures

std::string Head(const std::string& contentType) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n";
}
std::string SonyPart(const std::string& lines) {
    return "--sonyb\r\nContent-Type: text/plain\r\n\r\n" + lines;
}
std::string SonyHead() {
    return Head("multipart/x-mixed-replace; boundary=--sonyb");
}
std::string EtroPart(const std::string& text) {
    return "--etro\r\nContent-Type: text/plain\r\n\r\n" + text + "\r\n\r\n\r\n";
}
std::string EtroHead() {
    return Head("multipart/x-mixed-replace;boundary=\"etro\"");
}
std::string Etro2MPart(const std::string& text) {
    return "Content-Type: text/plain\r\n\r\n" + text + "\r\n--e2m\r\n";
}
std::string Doof(const std::string& fields) {
    // The record head holds a line end of its own: the record runs to the one after "info=".
    return std::string("DOOFTEN\x01\x10\n\x7f", 11) + std::string(5, '\0') + fields + "\n";
}
std::string IqPart(const std::string& value) {
    return "--iqb\r\nContent-Type: image/jpeg\r\nPragma: trigger=" + value + "\r\n\r\n\r\n\r\n";
}
std::string IngPart(const std::string& body) {
    return "--ingb\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body + "\r\n";
}
std::string Record16(std::string text) {
    text.resize(16, '\0');
    return text;
}
std::string HikPart(const std::string& type, const std::string& state, std::size_t pad = 0) {
    const std::string xml = "<EventNotificationAlert version=\"2.0\">\n<eventType>" + type +
                            "</eventType>\n<eventState>" + state + "</eventState>\n" + std::string(pad, 'x') +
                            "</EventNotificationAlert>\n";
    return "--hikb\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(xml.size()) +
           "\r\n\r\n" + xml + "\r\n";
}

struct BrandStream {
    const char* name;
    int brand;
    int trigger;
    int channel;
    std::string stream;
    std::vector<Ev> events;
    // One more motion message of the brand, and its event.
    std::string motion;
    Ev motionEvent;
};

// A stream of every brand with each event its summary table lists.
std::vector<BrandStream> Streams() {
    const std::string hikHead = Head("multipart/mixed; boundary=hikb");
    return {
        {"SONY: the first part's states, then changes, motion windows and VMF",
         6,
         kTriggerNormallyClosed,
         1,
         SonyHead() + SonyPart("Sensor1=1\r\nSensor2=0\r\nMdWin1=0\r\n") + SonyPart("Sensor1=0\r\n") +
             SonyPart("Sensor2=1\r\nMdWin1=1\r\n") + SonyPart("OdWin1=1\r\nVMF=1\r\nSensor2=1\r\n"),
         {{I, 1, 0, 0}, {I, 2, 1, 0}, {M, 0, 0, 0}, {M, 0, 0, 0}, {V, 0, 0, 0}},
         SonyPart("MdWin1=1\r\n"),
         {M, 0, 0, 0}},
        {"Etrovision: motion, keep-alives while it lasts, inputs by mode",
         10,
         kTriggerNormallyOpen,
         1,
         EtroHead() + EtroPart("md1=on") + EtroPart("keep_alive") +
             EtroPart("input1=on\r\ninput2=off\r\ninput3=on") + EtroPart("md1=off") + EtroPart("keep_alive"),
         {{M, 0, 0, 0}, {M, 0, 0, 0}, {I, 2, 0, 0}, {I, 2, 2, 0}},
         EtroPart("md1=on"),
         {M, 0, 0, 0}},
        {"Etrovision_2M: parts end at the next boundary",
         48,
         kTriggerNormallyClosed,
         1,
         Head("multipart/x-mixed-replace;boundary=\"e2m\"") + "--e2m\r\n" + Etro2MPart("md1=on") +
             Etro2MPart("input2=on"),
         {{M, 0, 0, 0}, {I, 1, 1, 0}},
         Etro2MPart("md1=on"),
         {M, 0, 0, 0}},
        {"SYACIPH: motion of a channel, rising inputs",
         17,
         kTriggerNormallyOpen,
         1,
         Doof("type=md ch=2 info=motion") + Doof("type=di prevmask=0 currmask=3 info=di") +
             Doof("type=di prevmask=3 currmask=1 info=di") + Doof("type=xx info=other"),
         {{M, 0, 0, 3}, {I, 2, 0, 0}, {I, 2, 1, 0}},
         Doof("type=md ch=0 info=motion"),
         {M, 0, 0, 1}},
        {"IQinVision: motion and input triggers",
         23,
         kTriggerNormallyClosed,
         1,
         Head("multipart/x-mixed-replace;boundary=iqb") + IqPart("motion") + IqPart("input1") +
             IqPart("none"),
         {{M, 0, 0, 1}, {I, 4, 0, 0}},
         IqPart("motion"),
         {M, 0, 0, 1}},
        {"Ingrasys: the first body's states, then motion of the channel and changed alarms",
         25,
         kTriggerNormallyClosed,
         2,
         Head("multipart/x-mixed-replace;boundary=ingb") +
             IngPart("motion1=inactive\nalarm1=close\nalarm2=open") +
             IngPart("motion1=active\nalarm1=close\nalarm2=close") +
             IngPart("motion1=inactive\nalarm1=open\nalarm2=close"),
         {{M, 0, 0, 2}, {I, 4, 1, 0}, {I, 4, 0, 0}},
         IngPart("motion1=active"),
         {M, 0, 0, 2}},
        {"Provideo: 16-byte records",
         32,
         kTriggerNormallyClosed,
         1,
         Record16("IO2ALARM") + Record16("MDALARM") + Record16("IOALARM") + Record16("NOTHING"),
         {{I, 1, 1, 0}, {M, 0, 0, 0}, {I, 1, 0, 0}},
         Record16("MDALARM"),
         {M, 0, 0, 0}},
        {"HikVision: active alerts",
         34,
         kTriggerNormallyOpen,
         1,
         hikHead + HikPart("VMD", "active") + HikPart("IO", "active") + HikPart("VMD", "inactive"),
         {{M, 0, 0, 1}, {I, 2, 0, 0}},
         HikPart("VMD", "active"),
         {M, 0, 0, 1}},
        {"CNB: motion areas, sensors switched on",
         46,
         kTriggerNormallyClosed,
         1,
         Head("text/plain") + "action=event&type=motion&area=3\r\n" +
             "action=event&type=sensor&sensor=1&on=1\r\n" + "action=event&type=sensor&sensor=1&on=0\r\n",
         {{M, 0, 0, 3}, {I, 1, 1, 0}},
         "action=event&type=motion&area=3\r\n",
         {M, 0, 0, 3}},
        {"Fuho: bit 0 motion, bits 1 to 7 inputs",
         52,
         kTriggerNormallyOpen,
         1,
         Head("text/plain") + "3\r\n128\r\n0\r\nx\r\n",
         {{M, 0, 0, 0}, {I, 2, 0, 0}, {I, 2, 6, 0}},
         "1\r\n",
         {M, 0, 0, 0}},
    };
}

// ------------------------------------------------------------------ requests

TEST(EventStreamRequest, EachBrandsRequestByteExact) {
    const std::string auth = "Authorization: Basic " + rt::Base64Encode("admin:pw:9") + "\r\n";
    auto get = [&](const std::string& path) {
        return "GET " + path + " HTTP/1.1\r\n" + auth + "Host: 10.1.2.3\r\n\r\n";
    };
    const struct {
        int brand;
        std::string request;
        bool firstPart;
    } cases[] = {
        {6, "GET /command/alarmdata.cgi?interval=0 HTTP/1.1\r\n" + auth + "\r\n", true},
        {30, "GET /command/alarmdata.cgi?interval=0 HTTP/1.1\r\n" + auth + "\r\n", true},
        {10, get("/config/notify_stream.cgi?waittime=2"), false},
        {17, "", false},
        {23, get("/now.jpg?snap=spush&pragma=trigger&noimage"), false},
        {25, get("/operator/get_event.cgi"), true},
        {32, rt::Base64Encode("admin:pw:9"), false},
        {34, get("/Event/notification/alertStream"), false},
        {46, get("/cnb-cgi/event.cgi"), false},
        {47, get("/cnb-cgi/event.cgi"), false},
        {48, get("/config/notify_stream.cgi"), false},
        {52, get("/armio.htm"), false},
    };
    for (const auto& c : cases) {
        const EventBrandRow* row = EventBrand_Find(c.brand);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->CanStream()) << c.brand;
        StreamRun run(c.brand);
        EXPECT_EQ(run.s.request, c.request) << c.brand;
        EXPECT_EQ(run.s.firstPart, c.firstPart) << c.brand;
    }
}

// ------------------------------------------------------------------ events

TEST(EventStreamParse, EveryBrandsEvents) {
    for (const BrandStream& b : Streams()) {
        StreamRun run(b.brand, b.trigger, b.channel);
        EXPECT_EQ(run.Read(b.stream), 0) << b.name;
        EXPECT_EQ(run.events, b.events) << b.name;
    }
}

// Cut anywhere, and byte by byte, a stream gives the same events once.
TEST(EventStreamParse, SplitReadsGiveTheSameEventsOnce) {
    for (const BrandStream& b : Streams()) {
        for (std::size_t cut = 1; cut < b.stream.size(); ++cut)
            ASSERT_EQ(Parse(b.brand, b.trigger, b.channel, {b.stream.substr(0, cut), b.stream.substr(cut)}),
                      b.events)
                << b.name << " cut at " << cut;
        std::vector<std::string> bytes;
        for (char c : b.stream) bytes.emplace_back(1, c);
        EXPECT_EQ(Parse(b.brand, b.trigger, b.channel, bytes), b.events) << b.name << " byte by byte";
    }
}

TEST(EventStreamParse, EventsCarryTheLocalTimeOfParsing) {
    rt::ManualClock clock({1'700'000'123, 456});
    rt::SetClock(&clock);
    StreamRun run(52);
    run.Read(Head("text/plain") + "1\r\n");
    clock.Advance(std::chrono::milliseconds(1500));
    run.Read("1\r\n");
    rt::SetClock(nullptr);
    ASSERT_EQ(run.stamps.size(), 2u);
    const long offset = rt::LocalTime(1'700'000'123).tm_gmtoff;
    EXPECT_EQ(run.stamps[0].seconds, 1'700'000'123u + offset);
    EXPECT_EQ(run.stamps[0].milliseconds, 456u);
    EXPECT_EQ(run.stamps[1].seconds, 1'700'000'124u + offset);
    EXPECT_EQ(run.stamps[1].milliseconds, 956u);
}

// The states a camera reports first are its starting point, not changes;
// a new connection starts again from its first part.
TEST(EventStreamParse, FirstPartStatesGiveNoInputEvents) {
    StreamRun sony(6);
    EXPECT_EQ(sony.Read(SonyHead() + SonyPart("Sensor1=1\r\nSensor2=1\r\nMdWin1=1\r\n")), 0);
    EXPECT_EQ(sony.events, (std::vector<Ev>{{M, 0, 0, 0}}));  // motion is no state
    EXPECT_EQ(sony.Read(SonyPart("Sensor1=1\r\nSensor2=0\r\n")), 0);
    EXPECT_EQ(sony.events, (std::vector<Ev>{{M, 0, 0, 0}, {I, 1, 1, 0}}));

    StreamRun ing(25);
    const std::string head = Head("multipart/x-mixed-replace;boundary=ingb");
    // A first body without alarms leaves the first part open.
    EXPECT_EQ(ing.Read(head + IngPart("motion1=inactive") + IngPart("motion1=inactive\nalarm1=close")), 0);
    EXPECT_TRUE(ing.events.empty());
    EXPECT_EQ(ing.Read(IngPart("motion1=inactive\nalarm1=open")), 0);
    EXPECT_EQ(ing.events, (std::vector<Ev>{{I, 4, 0, 0}}));
    ing.s.Clear();
    ing.events.clear();
    EventBrand_Find(25)->buildStreamRequest(ing.s);
    EXPECT_EQ(ing.Read(head + IngPart("motion1=inactive\nalarm1=close")), 0);
    EXPECT_TRUE(ing.events.empty());
}

TEST(EventStreamParse, BrandRules) {
    const struct {
        const char* name;
        int brand;
        int trigger;
        int channel;
        std::vector<std::string> reads;
        std::vector<Ev> events;
        std::size_t held;  // bytes kept after the last read
    } cases[] = {
        {"Etrovision keep-alives report motion while it is on, none after md1=off",
         10,
         1,
         1,
         {EtroHead() + EtroPart("md1=on") + EtroPart("keep_alive") + EtroPart("keep_alive"),
          EtroPart("md1=off") + EtroPart("keep_alive")},
         {{M, 0, 0, 0}, {M, 0, 0, 0}, {M, 0, 0, 0}},
         0},
        {"IQinVision none stops what has arrived; the rest is parsed with the next data",
         23,
         1,
         1,
         {Head("multipart/x-mixed-replace;boundary=iqb") + IqPart("none") + IqPart("motion"),
          IqPart("input1")},
         {{M, 0, 0, 1}, {I, 4, 0, 0}},
         0},
        {"IQinVision none with nothing after it",
         23,
         1,
         1,
         {Head("multipart/x-mixed-replace;boundary=iqb") + IqPart("none") + IqPart("motion")},
         {},
         IqPart("motion").size()},
        {"Fuho 3 is motion and input 0, 128 input 6 alone",
         52,
         1,
         1,
         {"3\r\n", "128\r\n"},
         {{M, 0, 0, 0}, {I, 1, 0, 0}, {I, 1, 6, 0}},
         0},
        {"SYACIPH falling bits give nothing without mode 4",
         17,
         kTriggerNormallyClosed,
         1,
         {Doof("type=di prevmask=3 currmask=0 info=di")},
         {},
         0},
        {"SYACIPH with mode 4 reports every change",
         17,
         kTriggerEither,
         1,
         {Doof("type=di prevmask=3 currmask=1 info=di"), Doof("type=di prevmask=1 currmask=2 info=di")},
         {{I, 4, 1, 0}, {I, 4, 0, 0}, {I, 4, 1, 0}},
         0},
        {"SYACIPH: a complete record without a type is skipped",
         17,
         1,
         1,
         {Doof("ch=1 info=x") + Doof("type=md ch=0 info=motion")},
         {{M, 0, 0, 1}},
         0},
        {"CNB with mode 4 reports sensors on and off",
         47,
         kTriggerEither,
         1,
         {"action=event&type=sensor&sensor=2&on=1\r\naction=event&type=sensor&sensor=2&on=0\r\n"},
         {{I, 4, 2, 0}, {I, 4, 2, 0}},
         0},
        {"Provideo below 16 bytes waits", 32, 1, 1, {Record16("MDALARM").substr(0, 15)}, {}, 15},
        {"Provideo keeps a record split over two reads",
         32,
         1,
         1,
         {Record16("MDALARM") + Record16("IO3ALARM").substr(0, 5), Record16("IO3ALARM").substr(5)},
         {{M, 0, 0, 0}, {I, 1, 2, 0}},
         0},
        {"Ingrasys motion by its channel key when motion1= is absent",
         25,
         1,
         3,
         {Head("multipart/x-mixed-replace;boundary=ingb") + IngPart("motion2_1=active")},
         {{M, 0, 0, 3}},
         2},  // the line end after the body
        {"Ingrasys: an empty body ends what is parsed of this read",
         25,
         1,
         1,
         {Head("multipart/x-mixed-replace;boundary=ingb") + IngPart("") + IngPart("motion1=active"),
          IngPart("motion1=active")},
         {{M, 0, 0, 1}, {M, 0, 0, 1}},
         2},
        {"an input numbered 0 where a brand counts from 1 is no input",
         10,
         1,
         1,
         {EtroHead() + EtroPart("input0=on")},
         {},
         0},
    };
    for (const auto& c : cases) {
        StreamRun run(c.brand, c.trigger, c.channel);
        for (const std::string& r : c.reads) EXPECT_EQ(run.Read(r), 0) << c.name;
        EXPECT_EQ(run.events, c.events) << c.name;
        EXPECT_EQ(run.s.length, c.held) << c.name;
    }
}

// A field at its bound is read; one byte past it skips its message alone.
TEST(EventStreamParse, FieldsPastTheirBoundSkipOnlyTheirMessage) {
    const std::string ingHead = Head("multipart/x-mixed-replace;boundary=ingb");
    const std::string iqHead = Head("multipart/x-mixed-replace;boundary=iqb");
    const std::string hikHead = Head("multipart/mixed; boundary=hikb");
    const std::string cnbLine = "action=event&type=motion&area=5";
    const struct {
        const char* name;
        int brand;
        std::function<std::string(bool past)> stream;
        std::vector<Ev> around;  // the messages before and after
        Ev bounded;              // the message at its bound
    } cases[] = {
        {"HikVision alert of 1024 bytes",
         34,
         [&](bool past) {
             std::string alert =
                 "<EventNotificationAlert version=\"2.0\">\n<eventType>IO</eventType>\n<eventState>"
                 "active</eventState>\n</EventNotificationAlert>\n";
             const std::size_t pad = 1024 - alert.size() + (past ? 1 : 0);
             return hikHead + HikPart("VMD", "active") + HikPart("IO", "active", pad) +
                    HikPart("VMD", "active");
         },
         {{M, 0, 0, 1}, {M, 0, 0, 1}},
         {I, 1, 0, 0}},
        {"CNB line of 128 bytes",
         46,
         [&](bool past) {
             const std::string line =
                 "action=event&type=sensor&sensor=1&on=1&" + std::string(128 - 39 + (past ? 1 : 0), 'z');
             return cnbLine + "\r\n" + line + "\r\n" + cnbLine + "\r\n";
         },
         {{M, 0, 0, 5}, {M, 0, 0, 5}},
         {I, 1, 1, 0}},
        {"IQinVision trigger of 16 characters",
         23,
         [&](bool past) {
             return iqHead + IqPart("motion") + IqPart("input" + std::string(11 + (past ? 1 : 0), '9')) +
                    IqPart("motion");
         },
         {{M, 0, 0, 1}, {M, 0, 0, 1}},
         {I, 4, 0, 0}},
        {"Ingrasys length of 4 digits",
         25,
         [&](bool past) {
             std::string body = "motion1=inactive\nalarm1=close\n";
             body.resize(past ? 10000 : 9999, '.');
             return ingHead + IngPart("motion1=active\nalarm1=open") + IngPart(body) +
                    IngPart("motion1=active");
         },
         {{M, 0, 0, 1}, {M, 0, 0, 1}},
         {I, 4, 0, 0}},
        {"Ingrasys alarm numbers 0 to 4",
         25,
         [&](bool past) {
             return ingHead + IngPart("motion1=active\nalarm1=open") +
                    IngPart(past ? "motion1=inactive\nalarm1=close\nalarm5=close"
                                 : "motion1=inactive\nalarm1=close\nalarm4=open") +
                    IngPart("motion1=active");
         },
         {{M, 0, 0, 1}, {M, 0, 0, 1}},
         {I, 4, 0, 0}},
        {"Etrovision input line of 32 bytes",
         10,
         [&](bool past) {
             return EtroHead() + EtroPart("md1=on") +
                    EtroPart("input1=on " + std::string(22 + (past ? 1 : 0), 'z')) + EtroPart("keep_alive");
         },
         {{M, 0, 0, 0}, {M, 0, 0, 0}},
         {I, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<Ev> within = c.around;
        within.insert(within.begin() + 1, c.bounded);
        EXPECT_EQ(Parse(c.brand, kTriggerNormallyClosed, 1, {c.stream(false)}), within) << c.name;
        EXPECT_EQ(Parse(c.brand, kTriggerNormallyClosed, 1, {c.stream(true)}), c.around)
            << c.name << ", past";
    }
}

TEST(EventStreamParse, BoundaryOf63Characters) {
    for (bool past : {false, true}) {
        const std::string b(63 + (past ? 1 : 0), 'b');
        StreamRun run(34, kTriggerNormallyOpen);
        const std::string part = "--" + b + "\r\n" + HikPart("VMD", "active").substr(8);
        EXPECT_EQ(run.Read(Head("multipart/mixed; boundary=" + b) + part), 0);
        EXPECT_EQ(run.events.size(), past ? 0u : 1u) << b.size();
        EXPECT_LT(run.s.length, 64u);  // nothing waits on a boundary that never comes
    }
}

TEST(EventStreamParse, MessagesWithoutTheirKeyAreSkipped) {
    const std::vector<Ev> events =
        Parse(46, kTriggerNormallyClosed, 1,
              {"action=event&type=motion\r\naction=event&type=sensor&on=1\r\n"
               "action=event&type=motion&area=x\r\naction=event&type=motion&area=2\r\n"});
    EXPECT_EQ(events, (std::vector<Ev>{{M, 0, 0, 2}}));
}

// What can start no message is dropped: noise never fills the buffer, and
// the next message is read. (An Etrovision_2M part stays open until the next
// "--": noise there is part of it, up to the buffer's size.)
TEST(EventStreamParse, GarbageIsDroppedAndTheNextMessageRead) {
    std::string noise = "\x16\x03\x01 noise";
    noise.resize(14, ';');
    noise += "\r\n";
    for (const BrandStream& b : Streams()) {
        if (b.brand == 48) continue;
        StreamRun run(b.brand, b.trigger, b.channel);
        ASSERT_EQ(run.Read(b.stream), 0) << b.name;
        for (int i = 0; i < 2048; ++i) ASSERT_EQ(run.Read(noise), 0) << b.name << " read " << i;
        EXPECT_LT(run.s.length, 64u) << b.name;
        run.events.clear();
        ASSERT_EQ(run.Read(b.motion), 0) << b.name;
        EXPECT_EQ(run.events, std::vector<Ev>{b.motionEvent}) << b.name;
    }
}

TEST(EventStreamParse, AnotherProtocolEndsTheStream) {
    const struct {
        const char* name;
        int brand;
        std::string stream;
    } cases[] = {
        {"SONY status other than 200", 6, "HTTP/1.1 401 Unauthorized\r\n\r\n"},
        {"Ingrasys body without a motion key", 25,
         Head("multipart/x-mixed-replace;boundary=ingb") + IngPart("alarm1=close")},
        {"SYACIPH motion without its channel", 17, Doof("type=md info=motion")},
        {"SYACIPH input without its current mask", 17, Doof("type=di prevmask=1 info=di")},
    };
    for (const auto& c : cases) {
        StreamRun run(c.brand);
        EXPECT_NE(run.Read(c.stream), 0) << c.name;
    }
    // A message still arriving when the buffer is full.
    StreamRun run(6);
    ASSERT_EQ(run.Read(SonyHead()), 0);
    EXPECT_EQ(run.Read(std::string(kEventStreamBufferSize, 'S')), -3);
}

}  // namespace streamtest
