// The display side of the session control against a fake of the rest of
// the control: the registry and its picture delivery, live binding and
// pre-connects, the shared and single playbacks, the segment maps, manual
// recording, the motion grid and talk-back.
#include "session/control/ViewControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A display that keeps a log of what it is told to do. Tests make it with std::make_shared,
// because the registry gets a raw pointer and still takes a share of its own. Drawing and removal
// calls go into one list in the order they come, so a test can check order as well as content.
struct FakeView : DrawCOM {
    std::vector<uint8_t> buffer;
    // A zero area is what a view reports until a test sets one; pictures are then delivered at
    // their full size.
    long areaW = 0, areaH = 0;
    std::vector<std::string> calls;
    struct Frame {
        long bytes, w, h, tw, th;
    };
    std::vector<Frame> frames;
    std::string statusText;
    long statusType = -1;

    // The buffer starts empty and gives null with size 0, so whoever draws must call EnlargeBuffer
    // before the first picture can be written.
    uint8_t* PictureBuffer(long* size) override {
        *size = static_cast<long>(buffer.size());
        return buffer.empty() ? nullptr : buffer.data();
    }
    // Sets the exact size asked for, which lets the scaling test compare the buffer's size with
    // the target picture.
    void EnlargeBuffer(long size) override { buffer.resize(static_cast<std::size_t>(size)); }
    long DrawingArea(long* w, long* h) override {
        *w = areaW, *h = areaH;
        return 0;
    }
    // The pixel pointer is not kept. Tests read pixels from the buffer, and bytes of 0 in a frame
    // entry stand for a blanked view.
    long FrameWritten(const uint8_t*, long bytes, long w, long h, long tw, long th) override {
        frames.push_back({bytes, w, h, tw, th});
        return 0;
    }
    long StatusBar(long type) override {
        statusType = type;
        return 0;
    }
    void StatusText(const std::string& t) override { statusText = t; }
    std::vector<std::string> texts;
    void OverlayText(const std::string& t) override { texts.push_back(t); }
    long ViewParams(long a, long b, long c, long d) override {
        calls.push_back("params " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                        " " + std::to_string(d));
        return 0;
    }
    // The last four arguments are not logged, so no expectation on the call texts covers them.
    long AddRectangle(long x, long y, long w, long h, long, long, long, long) override {
        calls.push_back("rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                        "," + std::to_string(h));
        // The size is read after the push, so the id is 100 plus the call's place in the log: a
        // rectangle logged first gets 101, one logged fourth gets 104. Clearing the log restarts
        // the count, which can give out an id a second time.
        return 100 + static_cast<long>(calls.size());
    }
    // Ids are built as for rectangles but start from 200, so a box and a rectangle can be told
    // apart when an id turns up in a removal.
    long AddBox(long x, long y, long w, long h) override {
        calls.push_back("box " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h));
        return 200 + static_cast<long>(calls.size());
    }
    // A removal takes a place in the log too and so moves the next id on: after two removals at
    // the start of a log, the next rectangle gets 103.
    long RemoveRectangle(long id) override {
        calls.push_back("remove " + std::to_string(id));
        return 0;
    }
};

// Hands out slot numbers 0, 1, 2 and so on without reusing a closed one, so the opened and closed
// lists show exactly which talk-back each entry belongs to.
struct FakeTalkback : TalkbackSlots {
    int next = 0;
    bool refuse = false;
    std::vector<int> opened, closed;
    AudioFormat last{};
    // With refuse set it fails before anything is recorded, so last and opened still describe the
    // latest slot that did open.
    int Open(const ServiceRecord&, const AudioFormat& f, uint16_t, int) override {
        if (refuse) return -1;
        last = f;
        opened.push_back(next);
        return next++;
    }
    void Close(int slot) override { closed.push_back(slot); }
};

struct Sent {
    int service;
    std::string text;
    uint32_t tag;
};

// Stands in for everything the view control asks of its surroundings. Outgoing commands, tunnel
// links and playback notices are kept as text, and the clock stands still until a test moves now,
// so time-outs are exact to the second.
struct FakeHost : ViewHost {
    std::map<int, ViewService> services;
    std::vector<Sent> sent;
    std::vector<std::string> links;
    std::vector<std::string> notices;  // playback actions told to the control core
    std::vector<std::pair<uint16_t, std::vector<int32_t>>> posts;
    FakeTalkback talkback;
    int64_t now = 1000;
    bool sendFails = false;

    // An id that was not added gives false and leaves the output untouched; the refusal cases for
    // services 2 and 128 rest on this.
    bool Service(int id, ViewService* out) override {
        auto it = services.find(id);
        if (it == services.end()) return false;
        *out = it->second;
        return true;
    }
    // A failed send returns 0 and leaves no entry, so an empty Take() after a failure does not by
    // itself prove that no send was tried.
    int SendXml(int id, const std::string& text, uint32_t tag) override {
        if (sendFails) return 0;
        sent.push_back({id, text, tag});
        return 1;
    }
    // Written as service/channel/group, for example "link 1/2/0" for live channel 2 of service 1;
    // live streams use group 0.
    int pcc_LinkMediaTunnel(int id, uint32_t ch, int32_t group) override {
        links.push_back("link " + std::to_string(id) + "/" + std::to_string(ch) + "/" +
                        std::to_string(group));
        return 0;
    }
    int pcc_UnlinkMediaTunnel(int id, uint32_t ch, int32_t group) override {
        links.push_back("unlink " + std::to_string(id) + "/" + std::to_string(ch) + "/" +
                        std::to_string(group));
        return 0;
    }
    // The number after the equals sign is the silence time in seconds, where 0 turns the watch off
    // for that stream.
    int NotifyPlaybackAction(int id, int ch, int32_t group, int seconds) override {
        notices.push_back(std::to_string(id) + "/" + std::to_string(ch) + "/" + std::to_string(group) + "=" +
                          std::to_string(seconds));
        return 0;
    }
    bool pcc_StartAudioPlay(int, int, int32_t) override { return true; }
    bool pcc_StopAudioPlay(int, int, int32_t) override { return true; }
    // The host knows no audio format, so the talk-back test has to supply one through
    // SetTalkbackFormat or through a service's reply.
    bool AudioFormatOf(int, int, int32_t, AudioFormat*) override { return false; }
    // Keeps the payload as whole 32-bit words so a test can compare it as a list: 8 bytes become
    // two words, and bytes beyond a multiple of four are dropped.
    void Post(uint16_t type, const void* data, uint32_t length) override {
        std::vector<int32_t> words(length / 4);
        std::memcpy(words.data(), data, words.size() * 4);
        posts.emplace_back(type, words);
    }
    TalkbackSlots& Talkback() override { return talkback; }
    int64_t Now() override { return now; }
    std::map<std::pair<int, int>, DetectionRecord> detection;
    // One set of poll counters serves all channels of the fake. It starts at zero, which means
    // that no detection data has been fetched yet.
    std::array<int, kPollSlots> poll{};
    // Gives a record just for the channels a test has put into the map, together with the shared
    // poll counters.
    bool Detection(int id, int ch, DetectionRecord* r, std::array<int, kPollSlots>* p) override {
        auto it = detection.find({id, ch});
        if (it == detection.end()) return false;
        *r = it->second;
        *p = poll;
        return true;
    }

    void AddService(int id, bool local = false) {
        ViewService v;
        v.record.address = local ? "127.0.0.1" : "10.0.0." + std::to_string(id + 1);
        v.record.port = 5000;
        // Registration is accepted in this state; the live binding test changes it to 16 to see a
        // view refused.
        v.state = 9;
        v.type = 0;
        v.local = local;
        v.generation = 1;
        services[id] = v;
    }
    // The texts sent since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> t;
        for (const Sent& s : sent) t.push_back(s.text);
        sent.clear();
        return t;
    }
    // Returns the list and leaves it empty, so each expectation sees just the calls made since the
    // one before. A test that skips a call has to expect its entries later.
    std::vector<std::string> TakeLinks() { return std::exchange(links, {}); }
    std::vector<std::string> TakeNotices() { return std::exchange(notices, {}); }
};

// Builds the text of a playback control command. Fast playback has no action number of its own
// here: action 4 is sent as action 2 with a speed above 0, so Playback(4, 1, 0) on group 7 is
// expected as Control(7, 2, 1, 2, 0).
std::string Control(int group, int action, int dir, int speed, int time) {
    return "<CMD ID=\"20491\"><Param><GroupID>" + std::to_string(group) + "</GroupID><Action>" +
           std::to_string(action) + "</Action><Direction>" + std::to_string(dir) + "</Direction><Speed>" +
           std::to_string(speed) + "</Speed><Time>" + std::to_string(time) + "</Time></Param></CMD>";
}

// Gives each test a fresh view control with the two remote services 0 and 1. Tests reach the
// registry directly through disp or go through views, which adds streams and commands on top of
// the same registry.
class ViewControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddService(0);
        host.AddService(1);
    }
    // Feeds a reply in as if the service had sent it. The tag chooses the handler: playback by
    // default, any other tag goes to the media link handler, which the talk-back format replies
    // need.
    void Reply(int service, const std::string& text, uint32_t tag = kTagPlayback) {
        if (tag == kTagPlayback)
            views.OnPlaybackReply(service, text.data(), text.size());
        else
            views.OnMediaLinkReply(service, text.data(), text.size());
    }
    // The three bytes of a pixel hold its index modulo 256, so a copied pixel tells which source
    // pixel it came from. In a picture 4 wide, the pixel in row 2, column 1 holds 2 × 4 + 1 = 9.
    std::vector<uint8_t> Picture(int w, int h) {
        std::vector<uint8_t> p(static_cast<std::size_t>(w * h * 3));
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i / 3);
        return p;
    }
    // Must stay declared before views, which holds a reference to it: members are built in this
    // order and destroyed in reverse.
    FakeHost host;
    ViewControl views{host};
    CVideoDisp& disp = views.Registry();
};

// ------------------------------------------------------------ registry

TEST_F(ViewControlTest, RegistryKeepsOneShareAndListsStayContiguous) {
    // One list takes 16 views, so 17 are made to have one that must be refused.
    std::vector<std::shared_ptr<FakeView>> v;
    for (int i = 0; i < 17; ++i) v.push_back(std::make_shared<FakeView>());
    // The result is the view's place in its list, counted from 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(disp.SetDrawCOM(v[i].get(), 3, 1, 0, 0, kVdLive), i + 1);
    // Again on the same list: the same place and still one share.
    EXPECT_EQ(disp.SetDrawCOM(v[1].get(), 3, 1, 0, 0, kVdLive), 2);
    // One share is the vector's and one the registry's. A third would mean that registering twice
    // took a second share, which a single removal would not give back.
    EXPECT_EQ(v[1].use_count(), 2);
    // Removing view 2 of four moves view 4 into place 2.
    int s, c, g;
    EXPECT_EQ(disp.RemoveDrawCOM(v[1].get(), &s, &c, &g), 1);
    EXPECT_EQ(v[1].use_count(), 1);
    // The list was v0, v1, v2, v3 and is now v0, v3, v2. Registering v3 again just reports its
    // place, and v1 then joins behind the three as number 4.
    EXPECT_EQ(disp.SetDrawCOM(v[3].get(), 3, 1, 0, 0, kVdLive), 2);
    EXPECT_EQ(disp.SetDrawCOM(v[1].get(), 3, 1, 0, 0, kVdLive), 4);
    for (int i = 4; i < 16; ++i) EXPECT_EQ(disp.SetDrawCOM(v[i].get(), 3, 1, 0, 0, kVdLive), i + 1);
    EXPECT_EQ(disp.SetDrawCOM(v[16].get(), 3, 1, 0, 0, kVdLive), -1);  // the 17th
    EXPECT_EQ(disp.SetDrawCOM(v[16].get(), 3, 67, 0, 0, kVdLive), -1);
    // Channel 2 has no views yet, so this refusal comes from the unknown type 2 and not from a
    // full list.
    EXPECT_EQ(disp.SetDrawCOM(v[16].get(), 3, 2, 0, 0, 2), -1);
    // An object the host does not share gives no display interface.
    FakeView plain;
    EXPECT_EQ(disp.SetDrawCOM(&plain, 3, 2, 0, 0, kVdLive), -2);

    // Live before playback; the host dropping its own share leaves the
    // registry's until the view is removed.
    auto both = std::make_shared<FakeView>();
    std::weak_ptr<FakeView> alive = both;
    EXPECT_EQ(disp.SetDrawCOM(both.get(), 5, 2, 7, 0, kVdPlayback), 1);
    // Live and playback views are kept in separate lists, so the same object is first in both at
    // once.
    EXPECT_EQ(disp.SetDrawCOM(both.get(), 5, 2, 0, 0, kVdLive), 1);
    // Starts at a value that no registration here uses, so reading 0 afterwards proves that
    // LocateDrawCOM wrote it and found the live entry, although the playback entry with group 7
    // was made first.
    int group = -9;
    uint32_t mode;
    EXPECT_EQ(disp.LocateDrawCOM(both.get(), &s, &c, &group, &mode), 1);
    EXPECT_EQ(group, 0);
    // Kept as a plain address because the removals below must still name the view after the test
    // has given up its share.
    DrawCOM* key = both.get();
    both.reset();
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(disp.RemoveDrawCOM(key, &s, &c, &g), 1);
    EXPECT_EQ(g, 0);
    // The live entry went first; the same call now finds the playback entry with group 7, and with
    // it goes the registry's last share.
    EXPECT_EQ(disp.RemoveDrawCOM(key, &s, &c, &g), 1);
    EXPECT_EQ(g, 7);
    EXPECT_TRUE(alive.expired());
    // The view is destroyed by now, so the registry can use this pointer for comparison and must
    // not reach through it.
    EXPECT_EQ(disp.RemoveDrawCOM(key, &s, &c, &g), 0);
}

// Scaling needs a known area below the picture in width and in height. An area of 701 × 400 gives
// a target of 700 × 400; 1920 × 400 is smaller in height alone and so gets the full picture, as do
// an unknown area and a larger one.
TEST_F(ViewControlTest, DrawFrameScalesOnlyWhenTheAreaIsSmallerBothWays) {
    struct Case {
        long areaW, areaH;
        long tw, th;
    } cases[] = {{701, 400, 700, 400}, {1920, 400, 1920, 1080}, {0, 0, 1920, 1080}, {2000, 2000, 1920, 1080}};
    const std::vector<uint8_t> pic = Picture(1920, 1080);
    for (const Case& k : cases) {
        auto v = std::make_shared<FakeView>();
        v->areaW = k.areaW, v->areaH = k.areaH;
        ASSERT_EQ(disp.SetDrawCOM(v.get(), 0, 1, 0, 0, kVdLive), 1);
        disp.DrawFrame(0, 1, 0, pic.data(), 1920, 1080);
        ASSERT_EQ(v->frames.size(), 1u) << k.areaW;
        EXPECT_EQ(v->frames[0].bytes, 1920L * 1080 * 3);
        EXPECT_EQ(v->frames[0].tw, k.tw) << k.areaW;
        EXPECT_EQ(v->frames[0].th, k.th) << k.areaW;
        // Three bytes per pixel with no padding between rows: 700 × 400 × 3 = 840000 bytes for the
        // scaled case.
        EXPECT_EQ(v->buffer.size(), static_cast<std::size_t>(k.tw * k.th * 3));
        // Nearest pixel, rounding down: the bottom-right pixel of the target
        // comes from source column (tw - 1) × 1920 / tw, row likewise.
        const long sx = (k.tw - 1) * 1920 / k.tw, sy = (k.th - 1) * 1080 / k.th;
        // For the 700 × 400 target, sx = 699 × 1920 / 700 = 1917 and sy = 399 × 1080 / 400 = 1077,
        // so the byte is (1077 × 1920 + 1917) modulo 256 = 253. An unscaled picture ends in 255,
        // so taking the last source pixel instead would be noticed.
        EXPECT_EQ(v->buffer[v->buffer.size() - 1], static_cast<uint8_t>(sy * 1920 + sx)) << k.areaW;
        int s, c, g;
        // Without this the registry would keep the view past the loop body, and the next case's
        // view would get place 2 instead of 1.
        disp.RemoveDrawCOM(v.get(), &s, &c, &g);
    }
    // No frame blanks every live view of the channel.
    auto a = std::make_shared<FakeView>(), b = std::make_shared<FakeView>();
    disp.SetDrawCOM(a.get(), 0, 2, 0, 0, kVdLive);
    disp.SetDrawCOM(b.get(), 0, 2, 0, 0, kVdLive);
    disp.DrawFrame(0, 2, 0, nullptr, 0, 0);
    // One call with a null picture has to reach both views, each with a frame of zero bytes and
    // zero size.
    for (auto* v : {a.get(), b.get()}) {
        ASSERT_EQ(v->frames.size(), 1u);
        EXPECT_EQ(v->frames[0].bytes, 0);
        EXPECT_EQ(v->frames[0].w, 0);
    }
}

// Follows overlays through the three ways they are drawn: straight from a VdOverlay, from a
// detection record passed in, and from the record the control fetches from the host. The view's
// mode bits decide which of them it shows.
TEST_F(ViewControlTest, OverlaysAreRemovedBeforeTheyAreDrawnAgain) {
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 1, 0), 1);
    VdOverlay o;
    // These entries hold x, y, width and height, then the key. The first is the one entry with
    // both a key and a size.
    o.regions = {{10, 20, 30, 40, 1, 0}, {0, 0, 5, 5, 0, 0}, {1, 1, 0, 9, 2, 0}};
    // Kind 8 is shown with mode bit 1 only.
    disp.ShowEventItem(8, nullptr, 0, 1, &o);
    // The view has no mode bits yet, so nothing may be drawn.
    EXPECT_TRUE(v->calls.empty());
    EXPECT_EQ(views.SetEventDisplayMode(v.get(), 1, 1), 1);
    EXPECT_EQ(views.EventDisplayStatus(v.get()), 1);
    disp.ShowEventItem(8, nullptr, 0, 1, &o);
    // The empty key and the zero-width entry draw nothing.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"rect 10,20,30,40"}));
    // A null overlay removes what is shown without drawing anything new. The rectangle was the
    // first call in the log, hence id 101 in the removal.
    disp.ShowEventItem(8, nullptr, 0, 1, nullptr);
    EXPECT_EQ(v->calls.back(), "remove 101");
    // From a channel's detection record: its region events (kind 7 shares
    // the mode bit 16 with kinds 3 and 5).
    EXPECT_EQ(views.SetEventDisplayMode(v.get(), 16, 1), 1);
    DetectionRecord rec;
    // Region events in a record hold left, top, right and bottom, unlike the VdOverlay entries
    // above. 150 - 100 and 260 - 200 give the width 50 and height 60 expected below.
    rec.regionEvents[0] = {100, 200, 150, 260, 3, 0};
    rec.regionEventCount = 1;
    views.ShowEventItem(0, 1, 7, 0, rec);
    EXPECT_EQ(v->calls.back(), "rect 100,200,50,60");
    // The direction regions come back from the channel's record when the
    // view's mode asks for them, once the poll has brought the regions.
    DetectionRecord dirs;
    dirs.direction = 1;
    dirs.directions[0] = {10, 10, 30, 40, 2, 1};
    host.detection[{0, 1}] = dirs;
    EXPECT_EQ(views.SetEventDisplayMode(v.get(), 4, 1), 1);
    // The record already has a direction region, but the poll counter is still 0, so setting the
    // mode bit must not draw from it.
    EXPECT_NE(v->calls.back(), "box 10,10,20,30");
    host.poll[5] = 2;
    EXPECT_EQ(views.SetEventDisplayMode(v.get(), 4, 2), 1);  // mode unchanged, items redrawn
    // The bits set one after the other add up: 1 + 16 + 4 = 21. The call with 2 as its last
    // argument left them as they were.
    EXPECT_EQ(views.EventDisplayStatus(v.get()), 21);
    EXPECT_NE(std::find(v->calls.begin(), v->calls.end(), "box 10,10,20,30"), v->calls.end());
    v->calls.clear();
    views.RedrawDirectionRegions(0, 1);
    EXPECT_EQ(v->calls.size(), 1u);  // the old box goes (not recorded here), the new one is drawn
    EXPECT_EQ(v->calls.back(), "box 10,10,20,30");
    // Unregistering clears what is drawn.
    disp.ShowEventItem(8, nullptr, 0, 1, &o);
    // Taken before unregistering, because the removal adds to the log. The rectangle just drawn is
    // the last entry, so the log's size gives its id.
    const std::string last = "remove " + std::to_string(100 + v->calls.size());
    EXPECT_EQ(views.UnregisterDrawCOM(v.get()), 1);
    EXPECT_EQ(v->calls.back(), last);
}

// The live face count shows the host's prefixes before the counts.
TEST_F(ViewControlTest, TheFaceCountTextCarriesTheHostsPrefixes) {
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 1, 0), 1);
    // Bit 32 lets this view show the face count; the text comes from the channel's record in the
    // host.
    EXPECT_EQ(views.SetEventDisplayMode(v.get(), 32, 1), 1);
    DetectionRecord rec;
    rec.faceCounting = 1;
    rec.counting[1].curIn = 3;
    rec.counting[1].avgIn = 2;
    host.detection[{0, 1}] = rec;
    // With no formatter set, the text is just the two counts, current then average, with a line
    // break between them.
    views.RedrawFaceCountText(0, 1);
    ASSERT_FALSE(v->texts.empty());
    EXPECT_EQ(v->texts.back(), "3\n2");
    // The formatter gets the current count first and the average second. It replaces the whole
    // text at the next redraw, so the line break has to come from it too.
    views.SetFaceCountText(
        [](int c, int a) { return "In:" + std::to_string(c) + "\nAvg:" + std::to_string(a); });
    views.RedrawFaceCountText(0, 1);
    EXPECT_EQ(v->texts.back(), "In:3\nAvg:2");
}

// Face boxes move with their faces at each picture: what a view shows is
// removed before the boxes of the next picture are drawn, a list older than
// 800 ms draws nothing, and a simulation's faces go to the view it owns.
TEST_F(ViewControlTest, FaceBoxesFollowTheirFacesOnEachPicture) {
    // Three live views of one channel that differ in why they would show faces: one has the mode
    // bit, one has nothing, and one is owned by a detection simulation.
    auto shown = std::make_shared<FakeView>(), plain = std::make_shared<FakeView>(),
         owned = std::make_shared<FakeView>();
    for (auto* v : {shown.get(), plain.get(), owned.get()})
        ASSERT_GE(disp.SetDrawCOM(v, 0, 3, 0, 0, kVdLive), 1);
    ASSERT_EQ(disp.SetEventMode(0, 3, 0, shown.get(), kVdFaceModeBit), 1);
    // The 2 names the simulation; it matches the third argument of the later SetFaceList call that
    // brings the simulation's faces.
    disp.SetViewOwner(0, 3, owned.get(), 2);
    // (update s, ms, half size, centre x, y in 1/1024 px, velocity x, y per ms)
    const FaceItem faces[] = {{{1000, 0, 5, 10 * 1024, 20 * 1024, 1024, 0}},
                              {{1000, 0, 0, 5 * 1024, 5 * 1024, 0, 0}},  // no size: no box
                              {{1000, 0, 2, 40 * 1024, 30 * 1024, 0, 0}}};
    views.SetFaceList(0, 3, 0, faces, 3);
    const std::vector<uint8_t> pic = Picture(8, 8);
    // Clears the log first, so the ids of a frame start from 101 again. A failed ASSERT in here
    // leaves the lambda and not the test.
    auto frameAt = [&](uint16_t ms) {
        shown->calls.clear();
        // The boxes are placed for this time, so it has to be set before the picture is drawn.
        ASSERT_EQ(disp.SetFrameTime(0, 3, 0, 1000, ms), 1);
        disp.DrawFrame(0, 3, 0, pic.data(), 8, 8);
    };

    frameAt(100);
    // At 100 ms the first centre is at (10 × 1024 + 100 × 1024) / 1024 = 110 pixels. Less the half
    // size 5 that gives left 105, and 20 - 5 gives top 15, with sides of 10. The third face does
    // not move: 40 - 2 = 38 and 30 - 2 = 28.
    EXPECT_EQ(shown->calls, (std::vector<std::string>{"rect 105,15,10,10", "rect 38,28,4,4"}));
    EXPECT_EQ(disp.FaceBoxCount(0, 3, shown.get()), 2);
    EXPECT_TRUE(plain->calls.empty());
    EXPECT_TRUE(owned->calls.empty());
    EXPECT_EQ(shown->frames.size(), 1u);  // the picture still comes

    frameAt(200);
    // The removals are calls 1 and 2 of the cleared log, so the new boxes get ids 103 and 104,
    // which the next frame has to remove. The moving face is now at 10 + 200 - 5 = 205.
    EXPECT_EQ(shown->calls,
              (std::vector<std::string>{"remove 101", "remove 102", "rect 205,15,10,10", "rect 38,28,4,4"}));
    frameAt(900);  // 900 ms after the update: too old
    EXPECT_EQ(shown->calls, (std::vector<std::string>{"remove 103", "remove 104"}));
    EXPECT_EQ(disp.FaceBoxCount(0, 3, shown.get()), 0);
    // The previous frame removed the old boxes, so removing them again here would show up as extra
    // calls.
    frameAt(950);
    EXPECT_TRUE(shown->calls.empty());

    // A detection simulation's faces: only on the view it owns.
    views.SetFaceList(0, 3, 2, faces, 1);
    frameAt(10);
    EXPECT_TRUE(shown->calls.empty());
    EXPECT_TRUE(plain->calls.empty());
    // This log was not cleared since the test began, so the single entry also proves that the
    // earlier faces stayed off this view. It shows the box although its face mode bit was not set:
    // 10 + 10 - 5 = 15.
    EXPECT_EQ(owned->calls, (std::vector<std::string>{"rect 15,15,10,10"}));

    // Rectangles of kind 8 and face boxes keep their own ids: redrawing one
    // never removes or forgets the other.
    ASSERT_EQ(disp.SetEventMode(0, 3, 0, shown.get(), kVdFaceModeBit | 1), 1);
    // One face is enough here and keeps the ids easy to follow in the list of calls below.
    views.SetFaceList(0, 3, 0, faces, 1);
    shown->calls.clear();
    VdOverlay o;
    o.regions = {{1, 2, 3, 4, 1, 0}};
    disp.ShowEventItem(8, nullptr, 0, 3, &o);
    ASSERT_EQ(disp.SetFrameTime(0, 3, 0, 1000, 10), 1);
    disp.DrawFrame(0, 3, 0, pic.data(), 8, 8);
    // The same picture time again: the box is removed and drawn once more in the same place.
    disp.DrawFrame(0, 3, 0, pic.data(), 8, 8);
    disp.ShowEventItem(8, nullptr, 0, 3, nullptr);
    // The kind 8 rectangle is call 1 and gets id 101, the face box is call 2 and gets 102. The
    // second picture removes 102 alone, and the null overlay at the end removes 101 alone.
    EXPECT_EQ(shown->calls, (std::vector<std::string>{"rect 1,2,3,4", "rect 15,15,10,10", "remove 102",
                                                      "rect 15,15,10,10", "remove 101"}));
}

// ------------------------------------------------------------ live binding

TEST_F(ViewControlTest, TwoViewsShareOneStreamAndTheLastUnregistrationReleasesIt) {
    // Arguments after the view are type, channel and service, so both views show live channel 2 of
    // service 1.
    auto a = std::make_shared<FakeView>(), b = std::make_shared<FakeView>();
    EXPECT_EQ(views.RegisterDrawCOM(a.get(), 0, 2, 1), 1);
    EXPECT_EQ(views.RegisterDrawCOM(b.get(), 0, 2, 1), 1);
    // The second registration must find the stream already linked and add no link of its own.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/2/0"}));
    EXPECT_EQ(views.LinkChannel(b.get()), 2);
    EXPECT_EQ(views.LinkType(b.get()), 0);
    EXPECT_EQ(views.UnregisterDrawCOM(a.get()), 1);
    EXPECT_TRUE(host.TakeLinks().empty());
    EXPECT_EQ(views.UnregisterDrawCOM(b.get()), 1);
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"unlink 1/2/0"}));
    // The view is no longer known, so a second unregistration is refused and must not unlink
    // again.
    EXPECT_EQ(views.UnregisterDrawCOM(b.get()), -1);
    EXPECT_EQ(views.LinkChannel(b.get()), -1);

    // Moving a view to another channel releases the old one first.
    EXPECT_EQ(views.RegisterDrawCOM(a.get(), 0, 3, 1), 1);
    EXPECT_EQ(views.RegisterDrawCOM(a.get(), 0, 4, 1), 1);
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/3/0", "unlink 1/3/0", "link 1/4/0"}));

    // Refusals: bad arguments, an unknown link type, a view the registry refuses.
    FakeView plain;
    // Channels 0 and 65 lie just outside the range, service 2 was not added and service 128 does
    // not exist either, and 7 is no link type. The last case has valid arguments and fails in the
    // registry, because plain has no shared owner; its own result -10 sets it apart.
    struct Case {
        DrawCOM* object;
        long type, channel, service, result;
    } cases[] = {{b.get(), 0, 0, 1, -1},   {b.get(), 0, 65, 1, -1}, {b.get(), 0, 1, 2, -1},
                 {b.get(), 0, 1, 128, -1}, {b.get(), 7, 1, 1, -1},  {&plain, 0, 5, 1, -10}};
    for (const Case& k : cases)
        EXPECT_EQ(views.RegisterDrawCOM(k.object, k.type, k.channel, k.service), k.result) << k.channel;
    // The refused view's stream was linked and is released again.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/5/0", "unlink 1/5/0"}));
    // The service is still there but in a state that allows no view.
    host.services[1].state = 16;
    EXPECT_EQ(views.RegisterDrawCOM(b.get(), 0, 1, 1), -1);
}

TEST_F(ViewControlTest, StatusBarShowsTheChannelNameAndFrameRate) {
    auto live = std::make_shared<FakeView>(), pb = std::make_shared<FakeView>();
    // Name and rate are given before there is a view, so they must be kept per channel and not per
    // view.
    views.SetChannelName(0, 3, "Gate");
    views.SetFrameRate(0, 3, 25);
    ASSERT_EQ(views.RegisterDrawCOM(live.get(), 0, 3, 0), 1);
    EXPECT_EQ(views.ShowStatusBar(live.get(), 1, 6), 1);
    EXPECT_EQ(live->statusText, "CH 3 - Gate - [25 fps]");
    EXPECT_EQ(live->statusType, 6);
    // The new rate has to reach the view by itself, without another ShowStatusBar call.
    views.SetFrameRate(0, 3, 12);
    EXPECT_EQ(live->statusText, "CH 3 - Gate - [12 fps]");
    EXPECT_EQ(views.ShowStatusBar(live.get(), 0, 6), 1);
    EXPECT_EQ(live->statusText, "");
    // Type 2 is a playback of its own; the status bar then shows the name without the live frame
    // rate.
    ASSERT_EQ(views.RegisterDrawCOM(pb.get(), 2, 3, 0), 1);
    EXPECT_EQ(views.ShowStatusBar(pb.get(), 1, 6), 1);
    EXPECT_EQ(pb->statusText, "CH 3 - Gate");
    FakeView other;
    EXPECT_EQ(views.ShowStatusBar(&other, 1, 6), -1);
}

// A time-out of 0 and one of 45 both come out as 20 seconds, while 5 is taken as it is. The clock
// is not moved; the time to test against is passed to PreConnectTimeOut.
TEST_F(ViewControlTest, PreConnectKeepsTheStreamForItsTimeOut) {
    struct Case {
        long timeout;
        int64_t kept;
    } cases[] = {{0, 20}, {45, 20}, {5, 5}};
    for (const Case& k : cases) {
        host.TakeLinks();
        EXPECT_EQ(views.PreConnect(6, 0, k.timeout), 1);
        EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 0/6/0"}));
        // Exactly at the end of the time the stream is still kept; it goes one second later.
        views.PreConnectTimeOut(host.now + k.kept);  // not earlier than now yet
        EXPECT_TRUE(host.TakeLinks().empty()) << k.timeout;
        views.PreConnectTimeOut(host.now + k.kept + 1);
        EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"unlink 0/6/0"})) << k.timeout;
    }
    EXPECT_EQ(views.PreConnect(6, 0, -1), -1);
    // The pre-connects above have run out, so there is nothing left to cancel.
    EXPECT_EQ(views.CancelPreConnect(6, 0), -1);

    // A live registration takes over the pre-connected stream; unregistering
    // the view then releases it.
    auto v = std::make_shared<FakeView>();
    EXPECT_EQ(views.PreConnect(7, 0, 10), 1);
    EXPECT_EQ(views.RegisterDrawCOM(v.get(), 0, 7, 0), 1);
    views.PreConnectTimeOut(host.now + 60);
    // One link and nothing else for three calls: the registration reused the stream, and the
    // time-out, well past the 10 seconds, no longer applies to it.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 0/7/0"}));
    EXPECT_EQ(views.UnregisterDrawCOM(v.get()), 1);
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"unlink 0/7/0"}));

    // Cancel; a full table.
    EXPECT_EQ(views.PreConnect(8, 0, 10), 1);
    EXPECT_EQ(views.CancelPreConnect(8, 0), 1);
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 0/8/0", "unlink 0/8/0"}));
    // Repeated requests for the same channel each use up an entry, so 64 of them fill the table
    // and the next one gets -2.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(views.PreConnect(9, 0, 10), 1);
    EXPECT_EQ(views.PreConnect(9, 0, 10), -2);
}

// ------------------------------------------------------------ playback

TEST_F(ViewControlTest, SharedPlaybackGroupOpensPlaysAndCloses) {
    // The views of type 1 share one playback group. Registering waits for the group number, then
    // each channel is added to the group, and the stream is linked when the service confirms the
    // channel.
    auto a = std::make_shared<FakeView>(), b = std::make_shared<FakeView>(), c = std::make_shared<FakeView>();
    EXPECT_EQ(views.RegisterDrawCOM(a.get(), 1, 1, 0), 1);
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"<CMD ID=\"20481\"><UserData>1</UserData><Param></Param></CMD>"}));
    EXPECT_EQ(views.RegisterDrawCOM(b.get(), 1, 2, 0), 1);
    // The shared playback belongs to service 0 from its first view on, so a view of another
    // service is turned away with -12.
    EXPECT_EQ(views.RegisterDrawCOM(c.get(), 1, 1, 1), -12);
    EXPECT_EQ(views.LinkType(a.get()), 2);  // waiting
    // No group number yet, so the action cannot be sent. The empty Take() that follows covers this
    // call and the second registration, which must not ask for another group.
    EXPECT_EQ(views.Playback(2, 1, 0), -40);
    EXPECT_TRUE(host.Take().empty());

    Reply(0, "<RESPONSE ID=\"20481\" RET=\"0\"><UserData>1</UserData><GroupID>7</GroupID></RESPONSE>");
    // Both waiting views are served by the one reply, in the order they were registered, with the
    // new group number 7.
    EXPECT_EQ(
        host.Take(),
        (std::vector<std::string>{
            "<CMD ID=\"20486\"><UserData>0</UserData><Param><GroupID>7</GroupID><CH>1</CH></Param></CMD>",
            "<CMD ID=\"20486\"><UserData>0</UserData><Param><GroupID>7</GroupID><CH>2</CH></Param></CMD>"}));
    EXPECT_EQ(views.LinkType(a.get()), 1);
    Reply(0,
          "<RESPONSE ID=\"20486\" RET=\"0\"><UserData>0</UserData><GroupID>7</GroupID><CH>1</CH></RESPONSE>");
    // The link comes with the answer for the channel, not with the group. Channel 2 gets no answer
    // in this test and so no link here.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 0/1/7"}));

    // The action sequence. Each action reaches the control core for every
    // channel showing the group: playing and paused streams are not watched
    // for silence (0), the others after 10 s.
    EXPECT_EQ(views.Playback(2, 1, 5000), 1);
    // Group 7, action 2 for play, direction 1, speed 0 for normal, and the start time as given.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Control(7, 2, 1, 0, 5000)}));
    EXPECT_EQ(host.TakeNotices(), (std::vector<std::string>{"0/1/7=0", "0/2/7=0"}));
    EXPECT_EQ(views.PlaybackAction(), 2);
    EXPECT_EQ(views.Playback(1, 0, 0), 1);
    EXPECT_EQ(host.TakeNotices(), (std::vector<std::string>{"0/1/7=0", "0/2/7=0"}));
    EXPECT_EQ(views.PlaybackAction(), 1);
    // Pausing also resets the speed and takes the direction 0 it was given.
    EXPECT_EQ(views.PlaybackSpeed(), 0);
    EXPECT_EQ(views.PlaybackDirection(), 0);
    host.Take();
    std::vector<std::string> fast;
    // Asking for fast playback again in the same direction doubles the speed up to 32 and then
    // starts over at 2.
    for (int speed : {2, 4, 8, 16, 32, 2}) {
        EXPECT_EQ(views.Playback(4, 1, 0), 1);
        EXPECT_EQ(views.PlaybackSpeed(), speed);
        fast.push_back(Control(7, 2, 1, speed, 0));
    }
    // The command carries action 2 with a speed, but the control reports the 4 that was asked for.
    EXPECT_EQ(views.PlaybackAction(), 4);
    EXPECT_EQ(views.Playback(4, -1, 0), 1);  // the other way starts again at 2
    fast.push_back(Control(7, 2, -1, 2, 0));
    EXPECT_EQ(host.Take(), fast);
    EXPECT_EQ(host.TakeNotices().back(), "0/2/7=10");
    EXPECT_EQ(views.PlaybackDirection(), -1);
    EXPECT_EQ(views.Playback(3, 1, 9), 1);
    EXPECT_EQ(host.TakeNotices(), (std::vector<std::string>{"0/1/7=10", "0/2/7=10"}));
    EXPECT_EQ(views.PlaybackAction(), 3);
    EXPECT_EQ(views.Playback(9, 1, 0), -1);
    // A command that cannot be sent is reported and changes nothing.
    host.sendFails = true;
    EXPECT_EQ(views.Playback(0, 0, 0), -5);
    // The state changes only after a successful send, so the action is still the 3 from before.
    EXPECT_EQ(views.PlaybackAction(), 3);
    EXPECT_TRUE(host.TakeNotices().empty());
    host.sendFails = false;

    // Backwards, a channel without a frame yet does not pull the time to 0.
    EXPECT_EQ(views.Playback(2, -1, 0), 1);
    const std::vector<uint8_t> pic = Picture(8, 8);
    // Arguments are service, channel, group, then the frame's seconds and milliseconds. Only
    // channel 1 has a time now.
    views.DeliverFrame(0, 1, 7, 500, 20, pic.data(), 8, 8);
    EXPECT_EQ(views.PlaybackTimeSec(), 500);
    EXPECT_EQ(views.PlaybackTimeMSec(), 20);
    EXPECT_EQ(a->frames.size(), 1u);
    // Played backwards, the earlier of the two channel times counts, so 400 replaces 500.
    views.DeliverFrame(0, 2, 7, 400, 0, pic.data(), 8, 8);
    EXPECT_EQ(views.PlaybackTimeSec(), 400);
    EXPECT_EQ(views.Playback(2, 1, 0), 1);
    EXPECT_EQ(views.PlaybackTimeSec(), 0);  // a direction change clears the frame times
    views.DeliverFrame(0, 2, 7, 400, 0, pic.data(), 8, 8);
    // Channel 1 has had no frame since the times were cleared, and this one channel is enough for
    // a time.
    EXPECT_EQ(views.PlaybackTimeSec(), 400);
    host.TakeNotices();
    EXPECT_EQ(views.Playback(0, 0, 0), 1);  // stop blanks the views
    EXPECT_EQ(host.TakeNotices(), (std::vector<std::string>{"0/1/7=10", "0/2/7=10"}));
    EXPECT_EQ(a->frames.back().bytes, 0);
    EXPECT_EQ(views.PlaybackTimeSec(), 0);
    host.Take();
    host.TakeLinks();

    // The last view leaving closes the group and frees the shared playback.
    EXPECT_EQ(views.UnregisterDrawCOM(a.get()), 1);
    EXPECT_EQ(views.UnregisterDrawCOM(b.get()), 1);
    // Each view takes its channel out of the group as it leaves, and the group itself is closed
    // after the last one. Closing it earlier would end the playback for the view that stays.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{
                               "<CMD ID=\"20487\"><Param><GroupID>7</GroupID><CH>1</CH></Param></CMD>",
                               "<CMD ID=\"20487\"><Param><GroupID>7</GroupID><CH>2</CH></Param></CMD>",
                               "<CMD ID=\"20482\"><Param><GroupID>7</GroupID></Param></CMD>"}));
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"unlink 0/1/7", "unlink 0/2/7"}));
    EXPECT_EQ(views.PlaybackAction(), 0);
    // The same registration was refused with -12 while service 0 held the shared playback.
    EXPECT_EQ(views.RegisterDrawCOM(c.get(), 1, 1, 1), 1);  // another service may take it now
}

// A view of type 2 has a playback group to itself, which arrives with the answer for its channel.
// A request made before that is kept and sent when the group is known.
TEST_F(ViewControlTest, SinglePlaybackReplaysItsStoredRequestWhenTheGroupArrives) {
    auto v = std::make_shared<FakeView>();
    // The request goes out with group 0, because the service is to choose the number.
    EXPECT_EQ(views.RegisterDrawCOM(v.get(), 2, 4, 1), 1);
    EXPECT_EQ(
        host.Take(),
        (std::vector<std::string>{
            "<CMD ID=\"20486\"><UserData>1</UserData><Param><GroupID>0</GroupID><CH>4</CH></Param></CMD>"}));
    EXPECT_EQ(views.LinkType(v.get()), 2);
    // The result says that nothing was sent, but the request is kept: fast, backwards, from time
    // 777.
    EXPECT_EQ(views.Playback_Single(v.get(), 4, -3, 777), -40);
    EXPECT_TRUE(host.Take().empty());
    // The kept action is reported at once, before the service has seen it.
    EXPECT_EQ(views.Playback_Single_Action(v.get()), 4);
    Reply(1,
          "<RESPONSE ID=\"20486\" RET=\"0\"><UserData>1</UserData><GroupID>9</GroupID><CH>4</CH></RESPONSE>");
    // The direction -3 has become -1 and the speed starts at 2. The time 777 shows that this is
    // the stored request, since no new one was made.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Control(9, 2, -1, 2, 777)}));
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/4/9"}));
    EXPECT_EQ(host.TakeNotices(), (std::vector<std::string>{"1/4/9=10"}));
    EXPECT_EQ(views.Playback_Single_Speed(v.get()), 2);
    // The replayed request counted as the first fast step, so the same direction now doubles 2 to
    // 4.
    EXPECT_EQ(views.Playback_Single(v.get(), 4, -1, 0), 1);
    EXPECT_EQ(views.Playback_Single_Speed(v.get()), 4);
    // An unknown action gives -5 here, whereas the shared playback answers it with -1.
    EXPECT_EQ(views.Playback_Single(v.get(), 8, 1, 0), -5);
    EXPECT_EQ(views.Playback_Single_TimeSec(v.get()), 0);
    const std::vector<uint8_t> pic = Picture(4, 4);
    views.DeliverFrame(1, 4, 9, 1234, 5, pic.data(), 4, 4);
    EXPECT_EQ(views.Playback_Single_TimeSec(v.get()), 1234);
    EXPECT_EQ(views.Playback_Single_TimeMSec(v.get()), 5);
    host.Take();
    EXPECT_EQ(views.UnregisterDrawCOM(v.get()), 1);
    // With one view per group, leaving takes the channel out and closes the group in the same
    // call.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{
                               "<CMD ID=\"20487\"><Param><GroupID>9</GroupID><CH>4</CH></Param></CMD>",
                               "<CMD ID=\"20482\"><Param><GroupID>9</GroupID></Param></CMD>"}));
    // Without a registration there is no playback to report on, and -1 cannot be mistaken for an
    // action.
    EXPECT_EQ(views.Playback_Single_Action(v.get()), -1);
    EXPECT_EQ(views.Playback_Single(v.get(), 2, 1, 0), -1);

    // A view that leaves before its group arrives: the late group is closed
    // and nothing is linked for it.
    EXPECT_EQ(views.RegisterDrawCOM(v.get(), 2, 4, 1), 1);
    EXPECT_EQ(views.UnregisterDrawCOM(v.get()), 1);
    host.Take();
    host.TakeLinks();
    Reply(
        1,
        "<RESPONSE ID=\"20486\" RET=\"0\"><UserData>1</UserData><GroupID>11</GroupID><CH>4</CH></RESPONSE>");
    // If the late group were not closed, it would stay open at the service with no view that could
    // ever end it.
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"<CMD ID=\"20482\"><Param><GroupID>11</GroupID></Param></CMD>"}));
    EXPECT_TRUE(host.TakeLinks().empty());
}

// Maps are kept by service and channel, with recordings and events apart. A map is handed out when
// the channel, the time range and the segment count match those of the request.
TEST_F(ViewControlTest, SegmentMapsOfTwoRecordersStayApartAndCopyAtMostTheirBuffer) {
    // Channels 0 and 65 are outside the range; 0 is the failure result here, and nothing is sent.
    EXPECT_EQ(views.Playback_RequestData(0, 0, 100, 200, 5), 0);
    EXPECT_EQ(views.Event_RequestData(0, 65, 100, 200, 5), 0);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(views.Playback_RequestData(0, 3, 100, 200, 5), 1);
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"<CMD ID=\"28675\"><Param><CH>3</CH><BeginTime>100</BeginTime>"
                                        "<EndTime>200</EndTime><SegCount>5</SegCount></Param></CMD>"}));
    Reply(0,
          "<RESPONSE ID=\"28675\" RET=\"0\"><CH>3</CH><BeginTime>100</BeginTime><EndTime>200</EndTime>"
          "<FirstTime>120</FirstTime><SegCount>5</SegCount><SegData>01100</SegData></RESPONSE>");
    // The same channel and range as the reply before, but from service 1 and with other data, so a
    // store keyed by channel alone would lose the first map.
    Reply(1,
          "<RESPONSE ID=\"28675\" RET=\"0\"><CH>3</CH><BeginTime>100</BeginTime><EndTime>200</EndTime>"
          "<FirstTime>150</FirstTime><SegCount>5</SegCount><SegData>00011</SegData></RESPONSE>");
    Reply(1,
          "<RESPONSE ID=\"16390\" RET=\"0\"><CH>3</CH><BeginTime>100</BeginTime><EndTime>200</EndTime>"
          "<SegCount>5</SegCount><SegData>10000</SegData></RESPONSE>");
    unsigned char out[8] = {};
    long first = 0;
    // The end time differs by one second, and that is enough for no match.
    EXPECT_EQ(views.Playback_RetrieveData(0, 3, 100, 201, 5, &first, out, sizeof out), 0);
    EXPECT_EQ(views.Playback_RetrieveData(0, 3, 100, 200, 5, &first, out, sizeof out), 1);
    // The map is one character per segment, '0' or '1', without a closing zero of its own; the
    // three bytes after it are still zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string("01100\0\0\0", 8));
    EXPECT_EQ(first, 120);
    EXPECT_EQ(views.Playback_RetrieveData(1, 3, 100, 200, 5, &first, out, sizeof out), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "00011");
    EXPECT_EQ(first, 150);
    EXPECT_EQ(views.Event_RetrieveData(1, 3, 100, 200, 5, out, sizeof out), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "10000");
    // Service 0 has a recording map for this very range, and it must not be given out as an event
    // map.
    EXPECT_EQ(views.Event_RetrieveData(0, 3, 100, 200, 5, out, sizeof out), 0);
    // A buffer smaller than the map gets only what fits.
    unsigned char small[3] = {'x', 'x', 'x'};
    unsigned char guard = 'g';
    // The size passed is 2 though the array has 3, so the third byte shows whether the copy stops
    // in time. The first time is optional, so null is allowed for it.
    EXPECT_EQ(views.Playback_RetrieveData(0, 3, 100, 200, 5, nullptr, small, 2), 1);
    EXPECT_EQ(small[2], 'x');
    EXPECT_EQ(guard, 'g');
}

// ------------------------------------------------------------ manual record, motion

TEST_F(ViewControlTest, ManualRecordKeepAliveFollowsThePostAlarmLength) {
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 2, 0), 1);
    const std::string start = "<CMD ID=\"24579\"><Param><CHList><CH>2</CH></CHList></Param></CMD>";
    EXPECT_EQ(views.ControlManualRecord(v.get(), 1), 1);
    // Already recording: this succeeds without a second start command.
    EXPECT_EQ(views.ControlManualRecord(v.get(), 1), 1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{start}));
    EXPECT_EQ(views.ManualRecord(v.get()), 1);
    // (post-alarm length, seconds between repeats)
    for (auto [post, every] : {std::pair{30, 11}, {0, 11}, {9, 4}}) {
        // The length may change while recording goes on and sets the distance of the repeats from
        // then on.
        views.SetPostAlarm(0, 2, post);
        // Each round starts at the second of the last send, first the start command and later the
        // last repeat, so the distances count from there and no repeat is due at 0.
        const int64_t from = host.now;
        std::vector<int64_t> at;
        for (int64_t t = from; t <= from + 3 * every; ++t) {
            host.now = t;
            // A repeat is the start command sent again when its time has come; calls in between
            // send nothing.
            views.pcc_ManualRecordKeepAlive();
            views.pcc_ManualRecordKeepAlive();
            if (!host.Take().empty()) at.push_back(t - from);
        }
        EXPECT_EQ(at, (std::vector<int64_t>{every, 2 * every, 3 * every})) << post;
    }
    // A failed repeat waits for its next turn.
    host.sendFails = true;
    host.now += 11;
    views.SetPostAlarm(0, 2, 0);
    views.pcc_ManualRecordKeepAlive();
    host.sendFails = false;
    views.pcc_ManualRecordKeepAlive();
    // The send works again within the same second, but the failed try has used up its turn, so
    // nothing goes out yet.
    EXPECT_TRUE(host.Take().empty());
    host.sendFails = true;
    EXPECT_EQ(views.ControlManualRecord(v.get(), 0), -5);
    // The stop did not reach the service, so the channel still counts as recording and the stop
    // can be tried again.
    EXPECT_EQ(views.ManualRecord(v.get()), 1);
    host.sendFails = false;
    EXPECT_EQ(views.ControlManualRecord(v.get(), 0), 1);
    EXPECT_EQ(
        host.Take(),
        (std::vector<std::string>{"<CMD ID=\"24580\"><Param><CHList><CH>2</CH></CHList></Param></CMD>"}));
    FakeView other;
    EXPECT_EQ(views.ControlManualRecord(&other, 1), -1);
    EXPECT_EQ(views.ManualRecord(&other), -1);
}

// The cases mark the limits: 31 wide and 24 high are refused with -4, while 32 × 25 is accepted. A
// width of 700 shows that no exact multiple of 32 is needed.
TEST_F(ViewControlTest, MotionGridAndPictureSize) {
    struct Case {
        long w, h, result;
    } cases[] = {{704, 576, 1}, {700, 576, 1}, {31, 480, -4}, {640, 24, -4}, {32, 25, 1}};
    for (const Case& k : cases) EXPECT_EQ(views.CheckMotionSupport(k.w, k.h), k.result) << k.w << "x" << k.h;
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 1, 0), 1);
    EXPECT_EQ(views.GetVideoResolution(v.get()), "0,0");
    // The grid is worked out from the picture size, so it fails until a first picture has come.
    EXPECT_EQ(views.SetMotionROIInfo(v.get()), -5);
    const std::vector<uint8_t> pic = Picture(700, 576);
    views.DeliverFrame(0, 1, 0, 1, 0, pic.data(), 700, 576);
    EXPECT_EQ(views.GetVideoResolution(v.get()), "700,576");
    EXPECT_EQ(views.SetMotionROIInfo(v.get()), 1);
    // The delivered 700 × 576 picture leads to one call on the view with 22, 18, 4 and 0, made
    // from the size kept by DeliverFrame.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"params 22 18 4 0"}));
    FakeView other;
    EXPECT_EQ(views.SetMotionROIInfo(&other), -1);
}

// ------------------------------------------------------------ talk-back

TEST_F(ViewControlTest, TalkbackOpensOneSlotAndReportsFailures) {
    // A slot opens at once when the channel's format is known. For a local service the format is
    // asked for first, and the slot opens when the answer comes.
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 1, 0), 1);
    // Off already: nothing closed.
    EXPECT_EQ(views.AudioPost(v.get(), false), 1);
    EXPECT_TRUE(host.talkback.closed.empty());
    // A remote service without a known format cannot start.
    EXPECT_EQ(views.AudioPost(v.get(), true), -5);
    EXPECT_EQ(views.AudioPostStatus(v.get()), 0);
    AudioFormat f{};
    f.codec = 130;
    f.sampleRate = 8000;
    views.SetTalkbackFormat(0, 1, f);
    EXPECT_EQ(views.AudioPost(v.get(), true), 1);
    EXPECT_EQ(views.AudioPost(v.get(), true), 1);
    // The second switch-on succeeded but opened nothing: one slot per channel.
    EXPECT_EQ(host.talkback.opened, (std::vector<int>{0}));
    EXPECT_EQ(views.AudioPostStatus(v.get()), 1);
    // The slot ends by itself: the host hears of it and the state is off.
    views.OnTalkbackSlotEnded(0);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0].first, kViewRecAudioPost);
    // The message carries service and channel, here 0 and 1, so the host can tell which talk-back
    // ended.
    EXPECT_EQ(host.posts[0].second, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(views.AudioPostStatus(v.get()), 0);
    EXPECT_EQ(views.AudioPost(v.get(), true), 1);
    EXPECT_EQ(views.AudioPost(v.get(), false), 1);
    // Slot 0 is in the list although it ended by itself: it still has to be closed, and exactly
    // once. Slot 1 is the one switched off by the host.
    EXPECT_EQ(host.talkback.closed, (std::vector<int>{0, 1}));

    // The format as the recorder names it in its channel list.
    ChannelInfo info;
    info.audioOutFormat = "G711U";
    info.audioOutSampleRate = 8000;
    views.SetTalkbackFormat(0, 2, info);
    auto u = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(u.get(), 0, 2, 0), 1);
    EXPECT_EQ(views.AudioPost(u.get(), true), 1);
    // The name "G711U" was turned into codec 129, the same number that a format reply gives as
    // FMT.
    EXPECT_EQ(host.talkback.last.codec, 129u);
    EXPECT_EQ(views.AudioPost(u.get(), false), 1);

    // A local service is asked for the format; the answer opens the slot.
    host.AddService(2, true);
    auto w = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(w.get(), 0, 3, 2), 1);
    host.Take();
    // Success here means that the question was sent; there is no slot yet.
    EXPECT_EQ(views.AudioPost(w.get(), true), 1);
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"<CMD ID=\"22545\"><UserData>2</UserData><Param><GroupID>0</GroupID>"
                                        "<CH>3</CH></Param></CMD>"}));
    Reply(2,
          "<RESPONSE ID=\"22545\"><Result>1</Result><CH>3</CH><FMT>129</FMT><SampleRate>16000</SampleRate>"
          "<Channels>1</Channels></RESPONSE>",
          kTagMediaLink);
    // Slots 0 and 1 were channel 1's and slot 2 was channel 2's, so the fourth is the one opened
    // by this answer.
    EXPECT_EQ(host.talkback.opened.size(), 4u);
    EXPECT_EQ(host.talkback.last.codec, 129u);
    EXPECT_EQ(host.talkback.last.sampleRate, 16000u);
    EXPECT_EQ(views.AudioPost(w.get(), false), 1);
    // A refused answer: reported with -1 and the state back to off.
    EXPECT_EQ(views.AudioPost(w.get(), true), 1);
    host.posts.clear();
    Reply(2, "<RESPONSE ID=\"22545\"><Result>0</Result><CH>3</CH></RESPONSE>", kTagMediaLink);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0].second, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(views.AudioPostStatus(w.get()), 0);
    // No slot to be had.
    host.talkback.refuse = true;
    // Channel 1's format is known since the start of the test, so this -5 comes from the refused
    // slot.
    EXPECT_EQ(views.AudioPost(v.get(), true), -5);
    FakeView other;
    EXPECT_EQ(views.AudioPost(&other, true), -1);
}

// ------------------------------------------------------------ link loss

TEST_F(ViewControlTest, ALostLinkUnlinksLiveChannelsAndTheRelinkBringsThemBack) {
    // Covers a lost link from the unlinking to the repair, which takes several calls of
    // pcc_RelinkStreams with replies in between.
    auto v = std::make_shared<FakeView>();
    ASSERT_EQ(views.RegisterDrawCOM(v.get(), 0, 5, 1), 1);
    // A pre-connected stream with no view, to see that it is dropped with the link and not brought
    // back.
    EXPECT_EQ(views.PreConnect(6, 1, 10), 1);
    host.TakeLinks();
    views.OnLinkLoss(1);
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"unlink 1/5/0", "unlink 1/6/0"}));
    // The relink asks for a playback tunnel and links the live channel again.
    host.Take();
    EXPECT_TRUE(views.pcc_RelinkStreams(host.now));
    // Channel 5 still has its view and returns; channel 6 was just held in advance and does not.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/5/0"}));
    std::vector<std::string> sent = host.Take();
    // Searched for and not compared as a whole list, so other commands sent during the relink do
    // not matter.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "<CMD ID=\"22529\"><Param></Param></CMD>"), sent.end());
    Reply(1, "<RESPONSE ID=\"22529\" RET=\"0\"><TunnelID>4</TunnelID></RESPONSE>");
    // The tunnel is linked by a later relink call and not by the reply, so the clock is moved on
    // before the next one.
    host.now += 11;
    views.pcc_RelinkStreams(host.now);
    // The playback tunnel is linked under the channel number 65528, with the tunnel number 4 from
    // the reply in the group's place.
    EXPECT_EQ(host.TakeLinks(), (std::vector<std::string>{"link 1/65528/4"}));
    EXPECT_EQ(views.PlaybackTunnel(1), 4);
    EXPECT_EQ(views.PlaybackTunnel(0), 0);
    host.now += 11;
    host.Take();
    views.pcc_RelinkStreams(host.now);
    // Both streams are linked by now, so a further call has nothing to repeat.
    EXPECT_TRUE(host.TakeLinks().empty());
}

}  // namespace
