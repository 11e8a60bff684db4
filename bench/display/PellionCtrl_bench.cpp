// The tile's cost per displayed picture: BGR24 pictures (D1 and 1080p)
// taken by a shown tile (offscreen platform) and painted, beside the bare
// Qt counterpart on the same sizes: QImage::scaled (Qt::FastTransformation)
// into a plain widget that paints it.
//
// BM_TileCost: one tile, one picture and one synchronous repaint per
// iteration, both sides timed in the same run; overlays=1 adds the on-screen
// text, the border and a highlight area. bench/display/callgrind_gate.sh
// compares the instructions of GateTileOurs and GateTileBare.
//
// BM_TileWall: 64 tiles (8 x 8) fed at 25 pictures a second each for a
// second of wall time by a timer, painting as the event loop does, with a
// 10 ms timer beside: pictures shown of offered, the UI thread's busy share,
// the 10 ms timer's jitter, and the busy time per shown picture against 64
// bare widgets fed the same way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "display/PellionCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

void App() {
    static int argc = 1;
    static char name[] = "bench_display";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);  // for the whole run
}

std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t x = 777;
    for (auto& b : v) b = uint8_t((x = x * 1664525 + 1013904223) >> 24);
    return v;
}

// The bare side: a widget that paints a picture scaled by Qt.
class BareTile : public QWidget {
public:
    void Take(const QImage& source) {
        m_image = source.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        ++taken;
        update();
    }
    long taken = 0, shown = 0, lastShown = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (taken != lastShown) ++shown, lastShown = taken;
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

__attribute__((noinline)) void GateTileOurs(pellion::CPellionCtrl& tile, const std::vector<uint8_t>& src,
                                            int sw, int sh) {
    tile.DrawImage(src.data(), sw, sh);
    tile.repaint();
}

__attribute__((noinline)) void GateTileBare(BareTile& tile, const QImage& src) {
    tile.Take(src);
    tile.repaint();
}

void Sizes(benchmark::internal::Benchmark* b, bool withLarge) {
    b->ArgNames({"sw", "sh", "tw", "th", "overlays"});
    for (const auto& [sw, sh] : {std::pair{704, 480}, std::pair{1920, 1080}})
        for (const auto& [tw, th] : {std::pair{240, 135}, std::pair{480, 270}, std::pair{1920, 1080}}) {
            if (!withLarge && tw == 1920) continue;
            for (int overlays : {0, 1}) b->Args({sw, sh, tw, th, overlays});
        }
}

void Dress(pellion::CPellionCtrl& tile, bool overlays) {
    if (!overlays) return;
    tile.SetsOsdString("Camera 01  2026/12/17 03:10:00");
    tile.SetlOsdPosition(8);
    tile.DrawVideoBorder(0, 255, 0);
    tile.AddHighLightArea(3, {20, 20, 200, 120});
}

void BM_TileCost(benchmark::State& state) {
    App();
    const int sw = int(state.range(0)), sh = int(state.range(1)), tw = int(state.range(2)),
              th = int(state.range(3));
    const std::vector<uint8_t> src = Noise(size_t(sw) * sh * 3);
    const QImage image(src.data(), sw, sh, sw * 3, QImage::Format_RGB888);
    pellion::CPellionCtrl tile;
    BareTile bare;
    for (QWidget* w : {static_cast<QWidget*>(&tile), static_cast<QWidget*>(&bare)}) {
        w->resize(tw, th);
        w->show();
    }
    Dress(tile, state.range(4) != 0);
    QApplication::processEvents();
    // Every repetition starts warm: buffers made, one picture painted.
    GateTileOurs(tile, src, sw, sh);
    GateTileBare(bare, image);
    double ours = 0, bareTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GateTileOurs(tile, src, sw, sh);
        const auto t1 = Clock::now();
        GateTileBare(bare, image);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bareTime += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["bare_us"] = bareTime / n * 1e6;
    state.counters["ratio"] = bareTime > 0 ? ours / bareTime : 0;
}
BENCHMARK(BM_TileCost)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Processor time of the UI thread: what it spent not waiting.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One second of a 64-tile wall fed at 25 pictures a second per tile.
struct WallRun {
    double busyShare = 0;     // of the second, the UI thread was not waiting
    double shownShare = 0;    // pictures shown of offered
    double busyPerShown = 0;  // seconds of busy time per shown picture
    double jitterMeanMs = 0;  // 10 ms timer: mean |interval - 10 ms|
    double jitterMaxMs = 0;
};

template <typename Tile, typename Feed>
WallRun RunWall(int tw, int th, Feed feed, std::vector<Tile*>& tiles) {
    QWidget wallWidget;
    auto* grid = new QGridLayout(&wallWidget);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 64; ++i) {
        auto* t = new Tile;
        t->setFixedSize(tw, th);
        grid->addWidget(t, i / 8, i % 8);
        tiles.push_back(t);
    }
    wallWidget.show();
    QApplication::processEvents();

    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    long offered = 0;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (Tile* t : tiles) feed(*t);
        offered += long(tiles.size());
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer tickClock;
    std::vector<double> intervals;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (tickClock.isValid()) intervals.push_back(tickClock.nsecsElapsed() / 1e6);
        tickClock.start();
    });
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    QElapsedTimer wallClock;
    wallClock.start();
    const double cpuStart = ThreadCpuSeconds();
    feeder.start(40);
    tick.start(10);
    loop.exec();
    const double busy = ThreadCpuSeconds() - cpuStart;
    const double wall = double(wallClock.nsecsElapsed()) / 1e9;

    long shown = 0;
    for (Tile* t : tiles) shown += t->PicturesShownCount();
    WallRun r;
    r.busyShare = busy / wall;
    r.shownShare = offered ? double(shown) / double(offered) : 0;
    r.busyPerShown = shown ? busy / double(shown) : 0;
    for (double ms : intervals) {
        r.jitterMeanMs += std::fabs(ms - 10.0);
        r.jitterMaxMs = std::max(r.jitterMaxMs, std::fabs(ms - 10.0));
    }
    if (!intervals.empty()) r.jitterMeanMs /= double(intervals.size());
    tiles.clear();
    return r;
}

class OurWallTile : public pellion::CPellionCtrl {
public:
    long PicturesShownCount() const { return PicturesShown(); }
};
class BareWallTile : public BareTile {
public:
    long PicturesShownCount() const { return shown; }
};

void BM_TileWall(benchmark::State& state) {
    App();
    const int sw = int(state.range(0)), sh = int(state.range(1)), tw = int(state.range(2)),
              th = int(state.range(3));
    const bool overlays = state.range(4) != 0;
    const std::vector<uint8_t> src = Noise(size_t(sw) * sh * 3);
    const QImage image(src.data(), sw, sh, sw * 3, QImage::Format_RGB888);
    WallRun ours, bare;
    for (auto _ : state) {
        std::vector<OurWallTile*> tiles;
        bool dressed = false;
        ours = RunWall<OurWallTile>(
            tw, th,
            [&](OurWallTile& t) {
                if (!dressed && overlays) {
                    for (OurWallTile* each : tiles) Dress(*each, true);
                    dressed = true;
                }
                t.DrawImage(src.data(), sw, sh);
            },
            tiles);
        std::vector<BareWallTile*> bareTiles;
        bare = RunWall<BareWallTile>(
            tw, th, [&](BareWallTile& t) { t.Take(image); }, bareTiles);
        state.SetIterationTime(ours.busyPerShown);
    }
    state.counters["shown_of_offered"] = ours.shownShare;
    state.counters["ui_busy"] = ours.busyShare;
    state.counters["jitter_mean_ms"] = ours.jitterMeanMs;
    state.counters["jitter_max_ms"] = ours.jitterMaxMs;
    state.counters["us_per_shown"] = ours.busyPerShown * 1e6;
    state.counters["bare_us_per_shown"] = bare.busyPerShown * 1e6;
    state.counters["bare_shown_of_offered"] = bare.shownShare;
    state.counters["ratio"] = bare.busyPerShown > 0 ? ours.busyPerShown / bare.busyPerShown : 0;
}
// 64 tiles of 1920 x 1080 would be a 15360 x 8640 window: only the sizes a
// wall of 64 really has.
BENCHMARK(BM_TileWall)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
