// Recorded pictures of events against the simulated recorder on 127.0.0.2:
// the key frame at or before the asked time as a bitmap of each codec, one
// result per request whatever goes wrong, the 15 s bound on the stepped
// clock, four fetches at a time on one login.
#include "tests/streaming/StreamingFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <set>

namespace streamtest {
namespace {

// The mean difference per byte between a bitmap file and a decoded picture.
double Difference(const QString& path, const testclips::Picture& ref) {
    const QImage shown = QImage(path).convertToFormat(QImage::Format_BGR888);
    if (shown.width() != ref.width || shown.height() != ref.height) return 1e9;
    double sum = 0;
    for (int y = 0; y < ref.height; ++y)
        sum += testclips::MeanAbsDiff(shown.constScanLine(y), ref.bgr.data() + size_t(y) * ref.width * 3,
                                      size_t(ref.width) * 3);
    return sum / ref.height;
}

class RecordedPictureTest : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // GetEventSnapshot for channel `channel` of the fixture's recorder at
    // `time`, global channel 40 + channel, into <dir>/<name>.bmp.
    void Ask(int channel, int64_t time, const QString& name, const char* password = "test-pass") {
        dravik->GetEventSnapshot(40 + channel, QString::fromStdString(recorder->Address()),
                                 recorder->VtcPort(), "admin", password, channel, int(time), dir.path(), name,
                                 0);
    }
    size_t PictureRequests() const {
        size_t n = 0;
        for (const auto& r : recorder->Requests()) n += r.kind == simrec::LoggedRequest::Picture;
        return n;
    }
    QString PathOf(const QString& name) const { return QDir(dir.path()).filePath(name + ".bmp"); }

    QTemporaryDir dir;
};

TEST_F(RecordedPictureTest, ARecordedPictureIsTheKeyFrameAtOrBeforeTheTimeInEachCodec) {
    const std::vector<std::string> clips = {testclips::kClipH264, testclips::kClipMpeg4,
                                            testclips::kClipMjpeg};
    Start(clips);
    QSignalSpy results(dravik.get(), &dravik::Dravik::OnGetEventPictureResult);
    // The recording plays its clip (5 fps, 20 frames; H.264 and MPEG-4 key
    // frames at 0 and 10, every MJPEG frame a key frame) over and over from
    // its start.
    struct Case {
        int channel;
        int64_t offset;  // seconds into the recording
        int frame;       // the clip frame of the key frame at or before it
        int other;       // another frame, which it must not be taken for
    };
    const Case cases[] = {
        {1, 3, 10, 0}, {1, 5, 0, 10}, {2, 3, 10, 0}, {2, 2, 10, 0}, {3, 1, 5, 0}, {3, 3, 5, 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Ask(cases[i].channel, kRecordingBegin + cases[i].offset, QStringLiteral("event_%1").arg(i));
    ASSERT_TRUE(Pump([&] { return results.size() == qsizetype(std::size(cases)); }));

    std::vector<std::vector<testclips::Picture>> refs;
    for (const auto& c : clips)
        refs.push_back(testclips::DecodeReference(*testclips::ReadClip(testclips::ClipPath(c))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QList<QVariant>* got = nullptr;
        for (const auto& r : results)
            if (r.at(1).toString() == PathOf(QStringLiteral("event_%1").arg(i))) got = &r;
        ASSERT_NE(got, nullptr) << i;
        EXPECT_EQ(got->at(0).toInt(), 40 + c.channel);
        EXPECT_EQ(got->at(2).toInt(), 1);
        EXPECT_EQ(got->at(3).toInt(), int(kRecordingBegin + c.offset));  // the asked time, not the frame's
        const auto& ref = refs[size_t(c.channel - 1)];
        const double d = Difference(got->at(1).toString(), ref[size_t(c.frame)]);
        EXPECT_LT(d, 1.0) << i;
        EXPECT_LT(d, Difference(got->at(1).toString(), ref[size_t(c.other)])) << i;
    }
    // They share one login, which closes a while after the last of them.
    EXPECT_EQ(Logins(), 1u);
    ASSERT_TRUE(Pump([&] { return recorder->OpenSessions() == 0; }, 100ms));
}

TEST_F(RecordedPictureTest, EveryFailureEndsInOneEmptyResult) {
    Start();
    QSignalSpy results(dravik.get(), &dravik::Dravik::OnGetEventPictureResult);
    struct Case {
        const char* what;
        int channel;
        int64_t time;
        simrec::PictureBlocks blocks;
        const char* password;
    };
    const Case cases[] = {
        {"before the recording", 1, kRecordingBegin - 1, simrec::PictureBlocks::Good, "test-pass"},
        {"after the recording", 1, kRecordingBegin + 3600, simrec::PictureBlocks::Good, "test-pass"},
        {"a channel the recorder lacks", 9, kRecordingBegin + 3, simrec::PictureBlocks::Good, "test-pass"},
        {"a refused login", 1, kRecordingBegin + 3, simrec::PictureBlocks::Good, "wrong"},
        {"a garbage block", 1, kRecordingBegin + 3, simrec::PictureBlocks::Garbage, "test-pass"},
        {"a truncated block", 1, kRecordingBegin + 3, simrec::PictureBlocks::Truncated, "test-pass"},
        {"a frame that is no picture", 1, kRecordingBegin + 3, simrec::PictureBlocks::BadFrame, "test-pass"},
        {"a block above 8 MiB", 1, kRecordingBegin + 3, simrec::PictureBlocks::Oversized, "test-pass"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        recorder->SetPictureBlocks(c.blocks);
        const QString name = QStringLiteral("failed_%1").arg(i);
        Ask(c.channel, c.time, name, c.password);
        ASSERT_TRUE(Pump([&] { return results.size() == qsizetype(i + 1); })) << c.what;
        const auto& r = results.last();
        EXPECT_EQ(r.at(0).toInt(), 40 + c.channel) << c.what;
        EXPECT_EQ(r.at(1).toString(), QString()) << c.what;
        EXPECT_EQ(r.at(2).toInt(), 0) << c.what;
        EXPECT_EQ(r.at(3).toInt(), int(c.time)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(PathOf(name))) << c.what;
    }
    // Arguments the control refuses itself still give their result.
    dravik->GetEventSnapshot(3, "", 9877, "admin", "x", 1, 77, dir.path(), "none", 0);
    dravik->GetEventSnapshot(4, "127.0.0.2", 0, "admin", "x", 1, 78, dir.path(), "none", 0);
    ASSERT_TRUE(Pump([&] { return results.size() == qsizetype(std::size(cases) + 2); }));
    EXPECT_EQ(results.at(results.size() - 2).at(3).toInt(), 77);
    EXPECT_EQ(results.last().at(0).toInt(), 4);
    // No result comes twice.
    Run(2000ms);
    EXPECT_EQ(results.size(), qsizetype(std::size(cases) + 2));
}

TEST_F(RecordedPictureTest, ARecorderThatDoesNotAnswerGivesAnEmptyResultAfterFifteenSeconds) {
    Start();
    QSignalSpy results(dravik.get(), &dravik::Dravik::OnGetEventPictureResult);
    Ask(1, kRecordingBegin + 3, "first");
    ASSERT_TRUE(Pump([&] { return results.size() == 1; }));
    ASSERT_EQ(results.last().at(2).toInt(), 1);

    // The login is open; the recorder then reads and sends nothing more.
    recorder->SetSilent(true);
    Ask(1, kRecordingBegin + 4, "silent");
    Run(14800ms, 100ms);
    EXPECT_EQ(results.size(), 1);
    ASSERT_TRUE(Pump([&] { return results.size() == 2; }, 50ms, 3000ms));
    EXPECT_EQ(results.last().at(1).toString(), QString());
    EXPECT_EQ(results.last().at(2).toInt(), 0);
    EXPECT_EQ(results.last().at(3).toInt(), int(kRecordingBegin + 4));

    // Its late answer makes no second result.
    recorder->SetSilent(false);
    Run(3000ms);
    EXPECT_EQ(results.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(PathOf("silent")));
}

TEST_F(RecordedPictureTest, FiveAtOnceRunFourAtATime) {
    // Five logins of one recorder, so that the recorder sees every fetch that runs.
    simrec::RecorderSetup setup;
    simrec::ChannelSetup ch;
    ch.clip = testclips::kClipH264;
    ch.recordings = {{kRecordingBegin, kRecordingBegin + 3600}};
    setup.channels = {ch};
    for (int i = 0; i < 5; ++i) setup.accounts.push_back({"user" + std::to_string(i), "test-pass"});
    setup.faults.replyDelay = 1000ms;
    recorder = std::make_unique<simrec::SimRecorder>(setup);
    ASSERT_EQ(recorder->Start(), rt::kSuccess);
    StartControl();
    QSignalSpy results(dravik.get(), &dravik::Dravik::OnGetEventPictureResult);
    for (int i = 0; i < 5; ++i)
        dravik->GetEventSnapshot(i, QString::fromStdString(recorder->Address()), recorder->VtcPort(),
                                 QStringLiteral("user%1").arg(i), "test-pass", 1,
                                 int(kRecordingBegin + 3 + i), dir.path(), QStringLiteral("five_%1").arg(i),
                                 0);
    // Four commands reach the recorder; the fifth waits for one of them to end.
    ASSERT_TRUE(Pump([&] { return PictureRequests() >= 4; }, 10ms));
    Run(500ms, 20ms);
    EXPECT_EQ(PictureRequests(), 4u);
    EXPECT_EQ(Logins(), 4u);
    EXPECT_EQ(results.size(), 0);
    ASSERT_TRUE(Pump([&] { return results.size() == 5; }));
    std::set<int> channels;
    for (const auto& r : results) {
        EXPECT_EQ(r.at(2).toInt(), 1);
        channels.insert(r.at(0).toInt());
    }
    EXPECT_EQ(channels.size(), 5u);
    EXPECT_EQ(dravik->RecordedPicturesPeak(), 4);
    EXPECT_EQ(PictureRequests(), 5u);
    Run(500ms);
    EXPECT_EQ(results.size(), 5);
}

// While a live tile of the channel streams, a hundred recorded pictures in
// a row and a hundred pushed events on the same login take nothing from its
// frame rate, and every request gets its result.
TEST_F(RecordedPictureTest, PicturesAndPushedEventsLeaveALiveTileItsFrameRate) {
    Start();
    auto* tile = Tile();
    ASSERT_EQ(Connect(tile, 1), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 5; }));
    QString pw = "test-pass";
    const int host = dravik->ConnectRemoteHost(QString::fromStdString(recorder->Address()),
                                               recorder->VtcPort(), "admin", pw);
    ASSERT_TRUE(Pump([&] { return recorder->OpenSessions() == 2; }));  // the stream's and the control's
    QSignalSpy results(dravik.get(), &dravik::Dravik::OnGetEventPictureResult);
    QSignalSpy events(dravik.get(), &dravik::Dravik::OnRemoteHostEvent);

    // Pictures shown in 4 s of the clock, alone and then with a picture
    // asked for and an event pushed every 40 ms. The clock moves in small
    // steps and no faster than real time, so that the tile's count depends
    // on the requests and events and not on how busy the machine is.
    long before = tile->PicturesTaken();
    Run(4000ms, 10ms, Pace::RealTime);
    const long alone = tile->PicturesTaken() - before;
    before = tile->PicturesTaken();
    for (int i = 0; i < 100; ++i) {
        Ask(1, kRecordingBegin + i, QStringLiteral("row_%1").arg(i));
        recorder->PushEvent({uint32_t(1000 + i), 8193, 0, 0, 0, 1, 0});
        Run(40ms, 10ms, Pace::RealTime);
    }
    const long busy = tile->PicturesTaken() - before;
    // 5 a second on the stepped clock. The threads run on the machine's own
    // time, so a busy machine may lose a few pictures either way; a stream
    // that waited for the pictures or the events would lose most of them.
    EXPECT_GE(alone, 15);
    EXPECT_GE(busy, alone * 3 / 4);

    ASSERT_TRUE(Pump([&] { return results.size() == 100 && events.size() == 100; }))
        << results.size() << " results, " << events.size() << " events";
    for (const auto& r : results) EXPECT_EQ(r.at(2).toInt(), 1);
    // The stream's login and the control's own, which the pictures asked
    // for one after another and the events share.
    EXPECT_EQ(Logins(), 2u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(events.at(i).at(0).toInt(), host);
        EXPECT_EQ(events.at(i).at(1).toInt(), 1000 + i);  // in the order pushed
    }
}

}  // namespace
}  // namespace streamtest
