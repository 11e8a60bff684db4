// The e-map window's flash tick, offscreen, beside its bare counterpart in
// the same iteration:
//
// BM_EMapFlashTick: the window loaded at 1920 × 1080 showing a recorder's
// map with 64 alarmed channel icons; each tick of the flash timer (every
// icon's next ring picture, the widgets mirrored) and its repaint. Bare: 64
// labels of 48 × 48 on a plain window at the same places, each given the
// next of eight pictures, and the same repaint. Reported: the time per tick
// of each side and their ratio (goal: at most 1.5).
#include "bench/client/ClientBench.h"
#include "client/emap/Form_EMapMonitor.h"
#include "client/monitor/EventMonitorView.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"

#include <benchmark/benchmark.h>

#include <QLabel>
#include <QPainter>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace clientbench;

constexpr int kFlashWidth = 1920;
constexpr int kFlashHeight = 1080;
// Also the recorder's channel count and the edge of an 8 by 8 grid, so changing it moves the
// layout in FlashConfigure as well.
constexpr int kFlashIcons = 64;
constexpr int kFlashTicks = 200;

struct FlashNoShell : eventmonitor::EventMonitorShell {
    void Reg_Form(const std::string&) override {}
    void UnReg_Form(const std::string&) override {}
    bool MainViewerSystemLogRec(const std::string&) override { return true; }
};

// Writes the globals the window reads, so it has to run after Installation::Fresh, which resets
// them, and before the window is built.
void FlashConfigure() {
    g_MonitorInfo = {MonitorInfoItem{0, 0, kFlashHeight, kFlashWidth}};
    g_MonitorCount = 1;
    g_ScreenEMapView = 1;
    // Group 0 is the main map and group 1 the recorder's map; they are linked by name, so sParent
    // has to repeat group 0's sName exactly.
    g_EMapGroup.assign(2, EMapGroupInfo{});
    g_EMapGroup[0].sName = "MainMap";
    g_EMapGroup[1].iMap_Type = 2;
    g_EMapGroup[1].iMap_ID = 1;
    g_EMapGroup[1].sName = "Recorder 1";
    g_EMapGroup[1].sParent = "MainMap";
    ZelmInfo& z = g_ZelmInfo[0];
    z.iZelm_Num = 1;
    z.sZelm_IP = "127.0.0.1";
    z.iZelm_Maxchannel = kFlashIcons;
    for (size_t c = 0; c < kFlashIcons; ++c) {
        z.iSub_Channel[c] = int16_t(c + 1);
        z.sSub_CH_Name[c] = "Cam " + std::to_string(c + 1);
        z.sSub_CH_IP[c] = z.sZelm_IP;
        g_EMapIcon[0].sParent[c] = "Recorder 1";
        // Positions are fractions of the map. The row uses whole-number division: channel index 10
        // is column 2, row 1, giving 0.30 and 0.175. The last icon, index 63, lands at 0.925 both
        // ways.
        g_EMapIcon[0].dMapX[c] = double(c % 8) / 8 + 0.05;
        g_EMapIcon[0].dMapY[c] = double(c / 8) / 8 + 0.05;
    }
}

// Run after each tick, so that every tick pays for its own repaint; without it Qt would merge the
// updates of several ticks into one.
void FlashDrain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Returns the seconds taken by kFlashTicks ticks and fills `places` with the icons' rectangles,
// which FlashBareTicks needs, so this side runs first.
double FlashTicks(std::vector<QRect>& places) {
    dravik::FakeDravik dravik;
    FlashNoShell shell;
    emap::EMapMonitorLogic::Seams seams;
    seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
    auto* window = new Form_EMapMonitor(dravik, shell, std::move(seams));
    window->Form_Load();
    // Type, name and number are those FlashConfigure gave group 1.
    window->DrawComponentInMap(2, "Recorder 1", 1, -1);
    emap::EMapMonitorLogic& logic = window->Logic();
    // Only the benchmark ticks.
    window->Timer_Flash().stop();
    window->DurationTime().stop();
    // A timer left running would fire inside FlashDrain and add its work to the measured time.
    logic.Timer_FlashEnabled = logic.DurationTimeEnabled = false;
    for (size_t c = 0; c < kFlashIcons; ++c) g_EMapIcon[0].iAlarmFrame[c] = 1;
    PaintSeen painted;
    window->installEventFilter(&painted);
    window->show();
    WaitPainted(painted);
    places.clear();
    // Untimed ticks. Icon k's rectangle is read after k + 1 of them, and an icon without a flash
    // widget adds none, so the bare side gets only as many labels as there are rectangles.
    for (int k = 0; k < kFlashIcons; ++k) {
        logic.alarms.Timer_Flash_Timer();
        if (QWidget* w = window->GroupWidget(0, k, emap::GroupControl::Img_Flash))
            places.push_back(w->geometry());
    }
    // Clears the repaint these ticks left pending before the clock starts.
    FlashDrain();
    const auto t0 = Clock::now();
    for (int i = 0; i < kFlashTicks; ++i) {
        logic.alarms.Timer_Flash_Timer();
        FlashDrain();
    }
    const double took = Seconds(t0, Clock::now());
    // The clock has already been read, so unloading is not counted. The window goes before the
    // control and shell it was given, which are locals here.
    window->Form_Unload();
    delete window;
    return took;
}

double FlashBareTicks(const std::vector<QRect>& places) {
    std::array<QPixmap, 8> rings;
    for (size_t i = 0; i < rings.size(); ++i) {
        QPixmap p(48, 48);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setPen(QPen(QColor(199, 45, 53), 2));
        // Picture 0 stays blank. Ring 7 has radius 21, which with the 2-pixel pen still fits the
        // 48-pixel square around its centre at 24.
        if (i > 0) painter.drawEllipse(QPointF(24, 24), 3.0 * double(i), 3.0 * double(i));
        rings[i] = p;
    }
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(0, 0, kFlashWidth, kFlashHeight);
    std::vector<QLabel*> labels;
    for (const QRect& r : places) {
        // The window owns the labels and deletes them. They are made before show(), because
        // children added to a visible widget stay hidden until shown themselves.
        auto* l = new QLabel(&window);
        l->setScaledContents(true);
        l->setGeometry(r);
        labels.push_back(l);
    }
    PaintSeen painted;
    window.installEventFilter(&painted);
    window.show();
    WaitPainted(painted);
    const auto t0 = Clock::now();
    for (int i = 0; i < kFlashTicks; ++i) {
        // All labels share one picture per tick; 200 ticks make 25 full rounds of the eight.
        for (QLabel* l : labels) l->setPixmap(rings[size_t(i % 8)]);
        FlashDrain();
    }
    return Seconds(t0, Clock::now());
}

void BM_EMapFlashTick(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        installation.Fresh();
        FlashConfigure();
        std::vector<QRect> places;
        ours += FlashTicks(places);
        bare += FlashBareTicks(places);
    }
    // Ticks over all iterations: 3 × 200 = 600, so a total of 1.2 s would be reported as 2 ms per
    // tick.
    const double n = double(state.iterations()) * kFlashTicks;
    state.counters["ms_per_tick"] = ours / n * 1e3;
    state.counters["bare_ms_per_tick"] = bare / n * 1e3;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

// The benchmark's own time also covers configuring, loading and first paints; the counters hold
// the tick times alone.
BENCHMARK(BM_EMapFlashTick)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
