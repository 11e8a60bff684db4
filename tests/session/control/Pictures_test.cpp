// Snapshot requests (the picture window, answers, time-outs, cancel, a
// display object never used after its request was freed) and e-map
// pictures (reply to file, refusals, hostile names, upload parts).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/XMLU.h"
#include "session/VornControlCOM.h"
#include "session/control/Pictures.h"

using namespace std::chrono_literals;

namespace {

struct SnapshotView : DrawCOM {
    std::atomic<int> drawn{0};
    int width = 0;
    std::atomic<bool> inside{false};
    std::chrono::milliseconds hold{0};
    void DrawSnapshot(const unsigned char*, int w, int) override {
        inside = true;
        std::this_thread::sleep_for(hold);
        width = w;
        ++drawn;
        inside = false;
    }
};

TEST(SnapshotTable, AnswersWithinThePictureWindowAndTimesOut) {
    SnapshotTable t;
    SnapshotView a, b;
    const unsigned char px[3] = {1, 2, 3};
    ASSERT_EQ(t.Add(2, &a, 5, 1000, 11, 500), 0);
    ASSERT_EQ(t.Add(2, &b, 5, 1000, 12, 500), 1);
    EXPECT_EQ(t.pcc_MatchSnapshotFrame(2, 5, 1011, px, 1, 1), 0);  // 11 s late
    EXPECT_EQ(t.pcc_MatchSnapshotFrame(2, 6, 1000, px, 1, 1), 0);  // another channel
    EXPECT_EQ(t.pcc_MatchSnapshotFrame(3, 5, 1000, px, 1, 1), 0);  // another service
    EXPECT_EQ(t.pcc_MatchSnapshotFrame(2, 5, 995, px, 1, 1), 1);   // 5 s early: the first request
    EXPECT_EQ(a.drawn, 1);
    EXPECT_EQ(b.drawn, 0);
    EXPECT_EQ(t.Collect(505), (std::vector<std::pair<long, int>>{{11, 1}}));
    EXPECT_TRUE(t.Collect(510).empty());  // 10 s after the request: still waiting
    EXPECT_EQ(t.Collect(511), (std::vector<std::pair<long, int>>{{12, -3}}));
    EXPECT_EQ(t.pcc_MatchSnapshotFrame(2, 5, 1000, px, 1, 1), 0);  // nothing waits any more
}

TEST(SnapshotTable, FullTableAndCancel) {
    SnapshotTable t;
    SnapshotView v;
    EXPECT_EQ(t.Cancel(0), 1);  // empty: still 1
    for (int i = 0; i < kSnapshotRequests; ++i) ASSERT_EQ(t.Add(0, &v, 1, 10, i + 1, 0), i);
    EXPECT_EQ(t.Add(0, &v, 1, 10, 999, 0), -2);
    EXPECT_EQ(t.Cancel(5), 1);
    EXPECT_EQ(t.Cancel(5), -1);
    EXPECT_EQ(t.Add(0, &v, 1, 10, 999, 0), 4);
    EXPECT_EQ(t.Cancel(0), 1);
    EXPECT_TRUE(t.Collect(1000).empty());  // withdrawn requests fire nothing
}

// The frame thread draws outside the lock; a cancel meanwhile waits for the
// draw, so the host may destroy its object as soon as the cancel returns.
TEST(SnapshotTable, CancelWaitsForADrawInProgress) {
    SnapshotTable t;
    auto view = std::make_unique<SnapshotView>();
    view->hold = 150ms;
    ASSERT_EQ(t.Add(1, view.get(), 1, 100, 7, 0), 0);
    const unsigned char px[3] = {};
    std::thread frames([&] { t.pcc_MatchSnapshotFrame(1, 1, 100, px, 4, 4); });
    while (!view->inside) std::this_thread::yield();
    EXPECT_EQ(t.Cancel(7), 1);
    EXPECT_EQ(view->drawn, 1);  // the draw had finished
    view.reset();
    frames.join();
    EXPECT_TRUE(t.Collect(1000).empty());
}

class MapPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        XMLU_Init();
        char tmpl[] = "/tmp/mappicXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        XMLU_Release();
    }
    static std::string Reply(int ret, int length, int node, const std::string& ext,
                             const std::string& bytes) {
        std::string r = "<RESPONSE TYPE=\"CMD\" ID=\"4099\" RET=\"" + std::to_string(ret) + "\"><Length>" +
                        std::to_string(length) + "</Length><Node>" + std::to_string(node) +
                        "</Node><PicFile>" + ext + "</PicFile></RESPONSE>";
        r.push_back('\0');
        return r + bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    struct Result {
        int service, group, result;
        std::string path;
    };
    static Result Of(const std::vector<uint8_t>& r) {
        Result x{};
        EXPECT_EQ(r.size(), kMapPicRecordSize);
        std::memcpy(&x.service, r.data(), 4);
        std::memcpy(&x.group, r.data() + 4, 4);
        std::memcpy(&x.result, r.data() + 8, 4);
        x.path = reinterpret_cast<const char*>(r.data() + 12);
        return x;
    }
    MapPictures pics;
    std::string dir;
    std::vector<uint8_t> record;
};

TEST_F(MapPicturesTest, AReplyWritesThePictureAndReportsThePath) {
    const std::string bytes("\x89PNG\0\1\2\3x", 9);
    ASSERT_EQ(pics.Begin(false, 2, 7, dir + "/g3"), 1);
    ASSERT_EQ(pics.Begin(false, 2, 7, dir + "/g4"), 2);
    const std::string r = Reply(0, 9, 7, ".jpg", bytes);
    ASSERT_TRUE(pics.ReceiveMapPic(2, r.data(), r.size(), record));
    EXPECT_EQ(Of(record).result, 1);
    EXPECT_EQ(Of(record).group, 7);
    EXPECT_EQ(Of(record).path, dir + "/g3.jpg");
    EXPECT_EQ(Read(dir + "/g3.jpg"), bytes);
    // The second reply for the same group fills the other record.
    ASSERT_TRUE(pics.ReceiveMapPic(2, r.data(), r.size(), record));
    EXPECT_EQ(Of(record).path, dir + "/g4.jpg");
    // No record left: dropped.
    EXPECT_FALSE(pics.ReceiveMapPic(2, r.data(), r.size(), record));
}

TEST_F(MapPicturesTest, RefusalsShortDataAndForeignRepliesWriteNothing) {
    const struct {
        std::string reply;
        int service;
        int result;  // 0: not matched
    } kCases[] = {
        {Reply(5, 9, 7, ".jpg", "abcdefghi"), 2, -2},
        {Reply(0, 0, 7, ".jpg", ""), 2, -5},
        {Reply(0, 100, 7, ".jpg", "abc"), 2, -5},                        // fewer bytes than Length
        {Reply(0, 2147483647, 7, ".jpg", "abc"), 2, -5},                 // huge Length
        {"<RESPONSE RET=\"0\"><Length>3</Length><Node>7</Node>", 2, 0},  // unterminated
        {Reply(0, 3, 7, ".jpg", "abc"), 3, 0},                           // another service's group 7
        {Reply(0, 3, 8, ".jpg", "abc"), 2, 0},                           // a group nobody asked for
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(pics.Begin(false, 2, 7, dir + "/p"), 1);
        record.clear();
        const bool matched = pics.ReceiveMapPic(c.service, c.reply.data(), c.reply.size(), record);
        EXPECT_EQ(matched, c.result != 0) << c.reply;
        if (matched) {
            EXPECT_EQ(Of(record).result, c.result);
        }
        EXPECT_EQ(Read(dir + "/p.jpg"), "");
        pics.Drop(1);
    }
    // A file that cannot be created.
    ASSERT_EQ(pics.Begin(false, 2, 7, dir + "/no/such/folder/p"), 1);
    const std::string r = Reply(0, 3, 7, ".jpg", "abc");
    ASSERT_TRUE(pics.ReceiveMapPic(2, r.data(), r.size(), record));
    EXPECT_EQ(Of(record).result, -50);
}

TEST_F(MapPicturesTest, TheRecordersNameStaysInsideTheMapFolder) {
    const struct {
        const char* given;
        const char* kept;
    } kNames[] = {
        {".jpg", ".jpg"}, {"/../x", ".x"},     {"..\\..", "."},
        {"a/b", "ab"},    {".j pg\n", ".jpg"}, {"......", "."},
    };
    for (const auto& n : kNames) EXPECT_EQ(SafePictureExtension(n.given), n.kept) << n.given;

    ASSERT_EQ(pics.Begin(false, 2, 7, dir + "/m"), 1);
    const std::string r = Reply(0, 3, 7, "/../..", "abc");
    ASSERT_TRUE(pics.ReceiveMapPic(2, r.data(), r.size(), record));
    EXPECT_EQ(Of(record).path, dir + "/m.");
    EXPECT_EQ(Read(dir + "/m."), "abc");
}

TEST(MapPictureParts, SplitsAtTenThousandOneHundredTwelveBytes) {
    EXPECT_TRUE(MapPictureParts(3, "").empty());
    const auto one = MapPictureParts(3, std::string(10112, 'x'));
    ASSERT_EQ(one.size(), 1u);
    const std::string head =
        "<CMD ID=\"4111\"><Param><GroupID>3</GroupID><Length>10112</Length><Part>0</Part><PartNum>1</PartNum>"
        "</Param></CMD>";
    EXPECT_EQ(one[0].substr(0, head.size() + 1), head + std::string(1, '\0'));
    EXPECT_EQ(one[0].size(), head.size() + 1 + 10112);
    const auto two = MapPictureParts(3, std::string(10113, 'y'));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[1].find("<Length>1</Length><Part>1</Part><PartNum>2</PartNum>"), std::string::npos);
    EXPECT_EQ(two[1].back(), 'y');
}

TEST_F(MapPicturesTest, SnapshotAnswerFilesAreReadWhenComplete) {
    const struct {
        std::string file;
        int result, codec;
        int64_t time;
        std::string data;
    } kFiles[] = {
        {"Content-Type: image/jpeg\r\nContent-Length: 4\r\nTimeStamp: 1700000000\r\n\r\nJPEGtail", 0, 256,
         1700000000, "JPEG"},
        {"Content-Type: image/h264\r\nContent-Length: 0\r\n\r\n", 0, 1024, 0, ""},
        {"Content-Type: image/png\r\nContent-Length: 1\r\n\r\nx", -1, 0, 0, ""},       // unknown kind
        {"Content-Type: image/jpeg\r\nContent-Length: 9\r\n\r\nshort", -1, 0, 0, ""},  // data cut
        {"Content-Type: image/jpeg\r\nContent-Length: 4\r\n", -1, 0, 0, ""},           // no end of header
        {"Content-Type: image/jpeg\r\n" + std::string(120, 'X') + "\r\n\r\nJPEG", -1, 0, 0, ""},  // past 127
        {"Content-Type: image/mpeg4\r\nContent-Length: -5\r\n\r\nx", -1, 0, 0, ""},
    };
    const std::string path = dir + "/answer";
    for (const auto& f : kFiles) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << f.file;
        SnapshotAnswer a;
        ASSERT_EQ(pcc_ReadSnapshotAnswerFile(path, &a), f.result) << f.file;
        if (f.result == 0) {
            EXPECT_EQ(a.codec, f.codec);
            EXPECT_EQ(a.time, f.time);
            EXPECT_EQ(a.data, f.data);
        }
    }
    SnapshotAnswer a;
    EXPECT_EQ(pcc_ReadSnapshotAnswerFile(dir + "/none", &a), -1);
}

}  // namespace
