// The media receiver and the media player against a recorder written from
// the wire's byte layouts alone (tests/session/transport/LayoutRecorder.h),
// not from this system's listening side: its stream reply, its media units
// and both acknowledgement modes; a recorder that refuses the stream, and
// one that stays silent to it for two minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tests/session/media/PipelineTest.h"
#include "tests/session/transport/LayoutRecorder.h"
#include "tools/testclips/ClipReference.h"

using namespace mediatest;

namespace {

constexpr int64_t kRecordingBegin = 1'699'990'000;

class WireRecorderTest : public PipelineTest {
protected:
    WireRecorderTest() : PipelineTest({kRecordingBegin + 86400, 0}) {}
    void SetUp() override {
        PipelineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(MPR_Init(0, 8, 0), 1);
    }
    void TearDown() override {
        EXPECT_EQ(MPR_Shutdown(), 1);
        recorder.reset();
        PipelineTest::TearDown();
    }
    // A recorder applying `ack`, and a server entry for it.
    int StartRecorder(uint8_t ack) {
        layoutrec::Options o;
        o.ack = ack;
        o.clip = clip;
        recorder.reset();
        recorder = std::make_unique<layoutrec::LayoutRecorder>(o);
        EXPECT_NE(recorder->Port(), 0);
        return MPR_SetServer(MPR_SERVER_RECORDER_NETWORK, "127.0.0.2", recorder->Port(), "admin",
                             "test-pass");
    }
    // Steps the clock a frame time at a time until `count` pictures of the
    // clip were read; their infos in `infos`.
    int Pictures(BfcSession& reader, int count, std::vector<BfcUserData>& infos) {
        return ReadPictures(
            reader, count, [&] { clock.Advance(40ms); },
            [&](const uint8_t* data, uint32_t size, const BfcUserData& info) {
                // The stream starts at the clip's first frame, and each
                // picture is one of the clip's.
                double best = 1e9;
                for (const auto& r : reference)
                    best = std::min(best, testclips::MeanAbsDiff(data, r.bgr.data(), size));
                EXPECT_LT(best, 2.0);
                if (infos.empty()) {
                    EXPECT_LT(testclips::MeanAbsDiff(data, reference[0].bgr.data(), size), 2.0);
                }
                infos.push_back(info);
                return true;
            },
            8000ms);
    }
    // Steps the clock by `d`, a second at a time, letting the threads act.
    void Run(std::chrono::seconds d) {
        for (auto t = 0s; t < d; t += 1s) {
            clock.Advance(1s);
            MEDR_Wake();
            std::this_thread::sleep_for(15ms);
        }
    }

    std::unique_ptr<layoutrec::LayoutRecorder> recorder;
};

TEST_F(WireRecorderTest, LiveAndPlaybackStreamsDecodeInBothAcknowledgementModes) {
    for (uint8_t ack : {uint8_t(0), uint8_t(1)}) {
        const int server = StartRecorder(ack);
        ASSERT_GE(server, 0);
        recorder->OpenGroup(5, kRecordingBegin);
        struct Case {
            uint16_t channel;
            uint32_t group;
        };
        for (const Case k : {Case{2, 0}, Case{3, 5}}) {
            SCOPED_TRACE(::testing::Message() << "ack " << int(ack) << ", group " << k.group);
            BfcCache* cache = MPR_LinkBuffer(static_cast<uint32_t>(server), k.channel, k.channel, k.group);
            ASSERT_NE(cache, nullptr);
            BfcSession reader;  // before the first picture can come
            ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
            const int stream = MPR_StreamOf(cache);
            ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
            std::vector<BfcUserData> infos;
            EXPECT_GE(Pictures(reader, 4, infos), 4);
            ASSERT_FALSE(infos.empty());
            EXPECT_EQ(infos.front().channel, k.channel);
            if (k.group) {
                // Recorded pictures carry their recording's times, a frame time apart.
                EXPECT_EQ(infos[0].seconds, uint32_t(kRecordingBegin));
                EXPECT_EQ(infos[0].milliseconds, 0u);
                EXPECT_EQ(infos[1].milliseconds, 1000u / clip.fps);
            } else {
                EXPECT_NEAR(double(infos.front().seconds), double(clock.Now().sec), 2.0);
            }
            BFC_CloseSession(&reader);
            EXPECT_TRUE(MPR_UnlinkBuffer(cache));
            ASSERT_TRUE(Eventually([] { return MEDR_EntriesInUse() == 0; }));
        }
        EXPECT_EQ(recorder->StreamCommands(), 2);
        EXPECT_EQ(recorder->MostOpenSessions(), 1);
        ASSERT_TRUE(Eventually([&] { return recorder->OpenSessions() == 0; }));  // each logged out
    }
}

// The result is read where the recorder puts it: a refusal is reported with
// its value and retried after the pause.
TEST_F(WireRecorderTest, ARefusedStreamIsReportedWithTheRecordersResultAndRetried) {
    const int server = StartRecorder(0);
    recorder->SetStreamResult(7);
    BfcCache* cache = MPR_LinkBuffer(static_cast<uint32_t>(server), 1, 1, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    uint32_t status = 0;
    ASSERT_TRUE(Eventually([&] { return MEDR_GetFailure(stream, &status) == MedrFailure::StreamRefused; }));
    EXPECT_EQ(status, 7u);
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_IDLE; }));
    ASSERT_TRUE(Eventually([&] { return recorder->OpenSessions() == 0; }));  // its session logged out
    recorder->SetStreamResult(0);
    clock.Advance(1100ms);
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
}

// A recorder that takes the stream command and never answers it: the
// session's command trackers fill up, the link logs out and in again with
// a growing pause and never holds more than its one session; once the
// recorder answers, the link streams within its pause and stays up.
TEST_F(WireRecorderTest, ARecorderSilentToTheStreamHoldsOneSessionAndStreamsOnceItAnswers) {
    const int server = StartRecorder(0);
    recorder->SetStreamSilent(true);
    BfcCache* cache = MPR_LinkBuffer(static_cast<uint32_t>(server), 1, 1, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    Run(120s);
    EXPECT_GT(recorder->Logins(), 3);
    EXPECT_EQ(recorder->MostOpenSessions(), 1);
    EXPECT_NE(MEDR_GetState(stream), MEDR_STATE_RUNNING);

    // The link logs in again within its pause (after two minutes of
    // failures at most 64 engine units, about 67 s, plus a round of
    // unanswered commands); the recorder answers from that session's second
    // stream command on.
    const int before = recorder->Logins();
    int waited = 0;
    while (!(recorder->Logins() > before && recorder->NewestSessionCommands() > 0) && waited < 90) {
        Run(1s);
        ++waited;
    }
    EXPECT_LE(waited, 84);
    recorder->SetStreamSilent(false);
    waited = 0;
    while (MEDR_GetState(stream) != MEDR_STATE_RUNNING && waited < 10) {
        Run(1s);
        ++waited;
    }
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    EXPECT_LE(waited, 7);  // the command's next try, 5 engine units on
    const int logins = recorder->Logins();
    // The transport gives up on the session's unanswered commands a minute
    // after they went out: the running stream does not mind.
    Run(70s);
    EXPECT_EQ(MEDR_GetState(stream), MEDR_STATE_RUNNING);
    EXPECT_EQ(recorder->Logins(), logins);
    EXPECT_EQ(recorder->MostOpenSessions(), 1);
    EXPECT_EQ(recorder->OpenSessions(), 1);
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
}

}  // namespace
