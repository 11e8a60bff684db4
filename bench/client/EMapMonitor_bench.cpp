// The e-map window's main map, offscreen, beside its bare counterpart in the
// same iteration:
//
// BM_EMapMainMap: the window loaded at 1920 × 1080; each drawing of the main
// map (the reset, the 4000 × 3000 JPEG decoded at the map area's size, 200
// items placed, 100 of them by the automatic placement, their icons made or
// moved, their boxes laid out hidden, the stacking) and its repaint. Bare:
// the same JPEG read by QImageReader at the same size into a plain widget of
// the area's size, and the same repaint. Reported: the time per drawing of
// each side and their ratio (goal: at most 1.2).
#include "bench/client/ClientBench.h"
#include "client/emap/Form_EMapMonitor.h"
#include "client/monitor/EventMonitorView.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"

#include <benchmark/benchmark.h>

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <filesystem>
#include <string>

namespace {

using namespace clientbench;

constexpr int kMapWidth = 1920;
constexpr int kMapHeight = 1080;
constexpr int kItems = 200;
constexpr int kDrawings = 10;

struct MapNoShell : eventmonitor::EventMonitorShell {
    void Reg_Form(const std::string&) override {}
    void UnReg_Form(const std::string&) override {}
    bool MainViewerSystemLogRec(const std::string&) override { return true; }
};

std::string MapPhoto() {
    const std::string path = (std::filesystem::path(g_AppPath) / "site-4000x3000.jpg").string();
    if (std::filesystem::exists(path)) return path;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient shade(0, 0, 4000, 3000);
    shade.setColorAt(0, QColor(40, 90, 160));
    shade.setColorAt(1, QColor(200, 220, 140));
    p.fillRect(photo.rect(), shade);
    p.setPen(QPen(Qt::white, 6));
    for (int x = 0; x < 4000; x += 125) p.drawLine(x, 0, x, 3000);
    for (int y = 0; y < 3000; y += 125) p.drawLine(0, y, 4000, y);
    p.end();
    photo.save(QString::fromStdString(path), "JPG", 85);
    return path;
}

void ConfigureMap(const std::string& photo) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, kMapHeight, kMapWidth}};
    g_MonitorCount = 1;
    g_ScreenEMapView = 1;
    g_EMapGroup.assign(1, EMapGroupInfo{});
    g_EMapGroup[0].sName = "MainMap";
    g_EMapGroup[0].sMap_Path = photo;
    for (int i = 1; i <= kItems; ++i) {
        EMapGroupInfo item;
        item.iMap_Type = int16_t(i % 2 ? 1 : 2);
        item.iMap_ID = int16_t(i);
        item.sName = "Item " + std::to_string(i);
        item.sParent = "MainMap";
        // Every other item placed; the rest fill the cursor's columns.
        if (i % 2) {
            item.dMapX = double(i % 20) / 20 + 0.02;
            item.dMapY = double(i / 20) / 11 + 0.04;
        }
        item.iInfo_Position = int16_t(i % 8 + 1);
        g_EMapGroup.push_back(item);
    }
}

void DrainMap() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class BareMap final : public QWidget {
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), image);
    }
};

double BareDrawings(const std::string& photo, QSize area) {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(0, 0, kMapWidth, kMapHeight);
    auto* map = new BareMap;
    map->setParent(&window);
    map->setGeometry(QRect(QPoint(26, 64), area));
    PaintSeen painted;
    window.installEventFilter(&painted);
    window.show();
    WaitPainted(painted);
    const auto t0 = Clock::now();
    for (int i = 0; i < kDrawings; ++i) {
        QImageReader reader(QString::fromStdString(photo));
        reader.setScaledSize(area);
        map->image = reader.read();
        map->update();
        DrainMap();
    }
    return Seconds(t0, Clock::now());
}

double MapDrawings(QSize& area) {
    dravik::FakeDravik dravik;
    MapNoShell shell;
    emap::EMapMonitorLogic::Seams seams;
    seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
    auto* window = new Form_EMapMonitor(dravik, shell, std::move(seams));
    window->Form_Load();
    PaintSeen painted;
    window->installEventFilter(&painted);
    window->show();
    WaitPainted(painted);
    area = window->Pic_MainMap()->size();
    const auto t0 = Clock::now();
    for (int i = 0; i < kDrawings; ++i) {
        window->DrawComponentInMap(0, "MainMap", 0, -1);
        DrainMap();
    }
    const double took = Seconds(t0, Clock::now());
    window->Form_Unload();
    delete window;
    return took;
}

void BM_EMapMainMap(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        installation.Fresh();
        const std::string photo = MapPhoto();
        ConfigureMap(photo);
        QSize area;
        ours += MapDrawings(area);
        bare += BareDrawings(photo, area);
    }
    const double n = double(state.iterations()) * kDrawings;
    state.counters["ms_per_drawing"] = ours / n * 1e3;
    state.counters["bare_ms_per_drawing"] = bare / n * 1e3;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

BENCHMARK(BM_EMapMainMap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
