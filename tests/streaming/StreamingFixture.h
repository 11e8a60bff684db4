// A simulated recorder on 127.0.0.2, the streaming control and tiles, all in
// one process; the clock is a manual one that the helpers step while they
// let the network and decode threads run.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "streaming/Dravik.h"
#include "tests/support/RecorderHttp.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/ClipReference.h"
#include "tools/testclips/TestClip.h"

namespace streamtest {

using namespace std::chrono_literals;

inline constexpr int64_t kRecordingBegin = 1'700'000'000;

// The smallest mean difference between what the tile shows and any picture
// of the clip decoded by the plain library.
inline double DistanceToClip(pellion::CPellionCtrl& tile, const std::string& clipName) {
    const auto clip = testclips::ReadClip(testclips::ClipPath(clipName));
    if (!clip) return 1e9;
    const auto refs = testclips::DecodeReference(*clip);
    QImage shown(tile.size(), QImage::Format_RGB32);
    {
        QPainter p(&shown);
        tile.OnDraw(p, shown.rect());
    }
    const QImage bgr = shown.convertToFormat(QImage::Format_BGR888);
    double best = 1e9;
    for (const auto& r : refs) {
        if (r.width != bgr.width() || r.height != bgr.height()) continue;
        double sum = 0;
        for (int y = 0; y < r.height; ++y)
            sum += testclips::MeanAbsDiff(bgr.constScanLine(y), r.bgr.data() + size_t(y) * r.width * 3,
                                          size_t(r.width) * 3);
        best = std::min(best, sum / r.height);
    }
    return best;
}

// One XML command to the recorder's HTTP side, as the playback window's
// host sends it; the reply's text.
inline std::string PostCommand(const simrec::SimRecorder& rec, const std::string& xml) {
    return testsupport::PostXmlCommand(rec.Address(), rec.HttpPort(), "admin:test-pass", xml);
}

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override { rt::SetClock(&clock); }
    void TearDown() override {
        tiles.clear();
        dravik.reset();
        recorder.reset();
        rt::SetClock(nullptr);
    }

    // The recorder first (it starts the transport and the media pools), then the control.
    void Start(int channels = 1, const std::string& clip = testclips::kClipH264) {
        Start(std::vector<std::string>(size_t(channels), clip));
    }
    // Channel c (from 1) shows clips[c - 1].
    void Start(const std::vector<std::string>& clips, const std::string& address = "127.0.0.2") {
        simrec::RecorderSetup setup;
        setup.address = address;
        setup.accounts = {{"admin", "test-pass"}};
        for (int c = 1; c <= int(clips.size()); ++c) {
            simrec::ChannelSetup ch;
            ch.number = uint16_t(c);
            ch.clip = clips[size_t(c - 1)];
            ch.recordings = {{kRecordingBegin, kRecordingBegin + 3600}};
            setup.channels.push_back(ch);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
        StartControl();
    }
    // The streaming control alone (for a recorder of the test's own).
    void StartControl() {
        dravik::DravikServices services;
        services.linkSlots = 64;
        services.trace = [this](const std::string& line) { traces.push_back(line); };
        services.ptzSink = ptzSink;
        services.detectionConfig = detectionConfig;
        dravik = std::make_unique<dravik::Dravik>(services);
    }

    pellion::CPellionCtrl* Tile(int w = 176, int h = 144) {
        tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
        tiles.back()->resize(w, h);
        tiles.back()->show();
        return tiles.back().get();
    }

    int Connect(pellion::CPellionCtrl* t, int key, int channel = 1, int mode = 0, int group = 0,
                const char* password = "test-pass") {
        return ConnectTo(QString::fromStdString(recorder->Address()), t, key, channel, mode, group, password);
    }
    int ConnectTo(const QString& address, pellion::CPellionCtrl* t, int key, int channel = 1, int mode = 0,
                  int group = 0, const char* password = "test-pass") {
        return dravik->ConnectVideo(key, t, address, 80, recorder->VtcPort(), "admin", password, channel,
                                    mode, group);
    }

    // Steps the clock by `step` and lets the threads and the UI loop run,
    // until `p` holds or about `limit` of real time passed.
    template <class Pred>
    bool Pump(Pred p, std::chrono::milliseconds step = 40ms, std::chrono::milliseconds limit = 6000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (p()) return true;
            clock.Advance(step);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (dravik) dravik->Tick();
            std::this_thread::sleep_for(3ms);
        }
        return p();
    }
    enum class Pace { Free, RealTime };
    // Steps the clock by `total` in `step`s, whatever happens.
    // `Pace::RealTime`: the clock never runs ahead of real time, for counts
    // of what the threads get done in a span of the clock (run freely, a busy
    // machine leaves the threads behind a clock that runs several times
    // faster than real time, and live pictures are skipped to catch up).
    void Run(std::chrono::milliseconds total, std::chrono::milliseconds step = 40ms, Pace pace = Pace::Free) {
        const auto start = std::chrono::steady_clock::now();
        for (auto t = 0ms; t < total; t += step) {
            clock.Advance(step);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (dravik) dravik->Tick();
            if (pace == Pace::RealTime)
                std::this_thread::sleep_until(start + t + step);
            else
                std::this_thread::sleep_for(2ms);
        }
    }

    size_t Logins() const {
        size_t n = 0;
        for (const auto& r : recorder->Requests()) n += r.kind == simrec::LoggedRequest::Login;
        return n;
    }

    static std::vector<int> Statuses(const QSignalSpy& spy) {
        std::vector<int> out;
        for (const auto& args : spy) out.push_back(args.at(1).toInt());
        return out;
    }

    rt::ManualClock clock{{kRecordingBegin + 86400, 0}};
    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<dravik::Dravik> dravik;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::string> traces;
    dravik::IPtzCommandSink* ptzSink = nullptr;                 // set before Start
    const dravik::IDetectionConfig* detectionConfig = nullptr;  // set before Start
};

}  // namespace streamtest
