// The event monitor's live list under a stream of events, offscreen, beside
// its bare counterpart in the same iteration:
//
// BM_EventMonitorIntake: the window loaded at 1280 × 1024 with its live list
// full (400 rows); 1,000 events go through its EventReceive (parsing,
// recorder and workstation times, the row on top, the oldest row dropped,
// the moved rows' reachability, the device icon, the pending mark while the
// tile shows the first event) and each one's repaint is let through before
// the next. Bare: a plain frameless window of the same size with a table
// view over a plain table model of 11 text columns, 400 rows; each event is
// one prepared row inserted on top and the last removed, then the same
// repaint. Reported: the UI thread's time per event of each side and their
// ratio.
#include "bench/client/ClientBench.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace clientbench;

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kEvents = 1000;
constexpr int kFull = 400;

struct NoShell : eventmonitor::EventMonitorShell {
    void Reg_Form(const std::string&) override {}
    void UnReg_Form(const std::string&) override {}
    bool MainViewerSystemLogRec(const std::string&) override { return true; }
};

void Configure() {
    g_MonitorInfo = {MonitorInfoItem{0, 0, kHeight, kWidth}};
    g_MonitorCount = 1;
    g_ScreenEventMonitor = 1;
    g_UserGroup.assign(7, UserGroupItem{});
    g_LoginUserIndex = -1;
    g_bFormOpen[kFormOpenMainViewer] = -1;
    for (int r = 0; r < 16; ++r) {
        ZelmInfo& z = g_ZelmInfo[size_t(r)];
        z.iZelm_Num = int16_t(r + 1);
        z.sZelm_Name = "rec" + std::to_string(r + 1);
        z.sZelm_IP = "10.1.0." + std::to_string(r + 1);
        z.iZelm_VideoPort = 9877;
        z.sZelm_DeviceType = "CaddowVorn";
        z.iZelm_Maxchannel = 64;
        for (int c = 0; c < 64; ++c) {
            z.iSub_Channel[size_t(c)] = int16_t(c + 1);
            z.sSub_CH_Name[size_t(c)] = "Camera " + std::to_string(c + 1);
            z.sSub_CH_IP[size_t(c)] = "10.2." + std::to_string(r) + "." + std::to_string(c + 1);
            z.lFirstRecTime[size_t(c)] = 1;
        }
    }
}

std::string Trigger(int i) {
    static const std::array<const char*, 4> kinds{"MD", "DI", "THREAT", "_MD"};
    return std::to_string((i * 37) % 1024) + "," + kinds[size_t(i % 4)] + "," +
           std::to_string(1700000000 + i) + ",0";
}

std::string Fields(int32_t utc) {
    return "2023,11,14," + std::to_string(utc / 3600 % 24) + "," + std::to_string(utc / 60 % 60) + "," +
           std::to_string(utc % 60) + ",0";
}

void Drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// ---- the bare side

class PlainRows final : public QAbstractTableModel {
public:
    using Row = std::array<QString, 11>;
    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 11; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows[size_t(index.row())][size_t(index.column())];
    }
    void PushFront(Row row) {
        if (rows.size() >= kFull) {
            beginRemoveRows({}, int(rows.size()) - 1, int(rows.size()) - 1);
            rows.pop_back();
            endRemoveRows();
        }
        beginInsertRows({}, 0, 0);
        rows.push_front(std::move(row));
        endInsertRows();
    }
    std::deque<Row> rows;
};

double BareIntake() {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(0, 0, kWidth, kHeight);
    PlainRows model;
    auto* view = new QTableView(&window);
    view->setModel(&model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->setGeometry(18, 480, kWidth - 36, kHeight - 500);
    std::vector<PlainRows::Row> prepared;
    for (int i = 0; i < kFull + kEvents; ++i) {
        PlainRows::Row row;
        for (int c = 0; c < 11; ++c) row[size_t(c)] = QString::number(i * 11 + c);
        prepared.push_back(std::move(row));
    }
    for (int i = 0; i < kFull; ++i) model.PushFront(prepared[size_t(i)]);
    PaintSeen painted;
    window.installEventFilter(&painted);
    window.show();
    WaitPainted(painted);
    const auto t0 = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
        model.PushFront(prepared[size_t(kFull + i)]);
        Drain();
    }
    return Seconds(t0, Clock::now());
}

// ---- our side

double MonitorIntake() {
    dravik::FakeDravik dravik;
    NoShell shell;
    eventmonitor::EventMonitorModel::Seams seams;
    seams.convert2LocalTime = Fields;
    auto* window = new Form_EventMonitor(dravik, shell, std::move(seams));
    window->Form_Load();
    window->Time_Event().stop();
    for (int i = 0; i < kFull; ++i) window->EventReceive(Trigger(i));
    PaintSeen painted;
    window->installEventFilter(&painted);
    window->show();
    WaitPainted(painted);
    const auto t0 = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
        window->EventReceive(Trigger(kFull + i));
        Drain();
    }
    const double took = Seconds(t0, Clock::now());
    window->Form_Unload();
    delete window;
    return took;
}

void BM_EventMonitorIntake(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        installation.Fresh();
        Configure();
        ours += MonitorIntake();
        bare += BareIntake();
    }
    const double n = double(state.iterations()) * kEvents;
    state.counters["us_per_event"] = ours / n * 1e6;
    state.counters["bare_us_per_event"] = bare / n * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

BENCHMARK(BM_EventMonitorIntake)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
