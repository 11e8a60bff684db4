// From the login to the main viewer, offscreen, on a full configuration (16
// recorders of 64 channels) with the start split at 64 tiles, beside its bare
// counterpart in the same iteration:
//
// BM_LoginToViewer: the step machine from the login step (the built-in
// user: no user is configured) through the service window's start, the
// settings, the system-start row and the recording-index tidying, to the
// main viewer loaded (64 tiles, skin, layout, language, registration) and
// painted; the real component host and streaming control. Bare: the plain
// SQLCipher reads of the tables those steps load and the system-log row,
// then a plain frameless window of the same size with 64 tile frames of
// the same controls (a title, a video pane, eight icons and a state mark),
// 11 picture pieces and the side panel's tables, shown until painted.
#include "bench/client/ClientBench.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"
#include "display/PellionCtrl.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace clientbench;

void BareReads() {
    sqlite3* db = Module_DB_Access::SharedConnection().Handle();
    int64_t sum = 0;
    for (const char* table : {"UserData", "FullScreen", "VideoWall", "Pattern", "DefaultStart", "Zelm"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) sum += sqlite3_column_bytes(st, i);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "INSERT INTO SystemLog (TimeStamp, \"User\", Description) VALUES (0, 'bench', 'Open')",
                 nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
}

// A plain window of the main viewer's size with the same controls.
void BareWindow(const QRect& screen) {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(screen);
    for (int k = 0; k < 11; ++k) {
        auto* piece = new QLabel(&window);
        QPixmap picture(64, 64);
        picture.fill(QColor(40, 52, 66));
        piece->setPixmap(picture);
        piece->setScaledContents(true);
        piece->setGeometry(k * 10, 0, 100, 100);
    }
    auto* area = new QWidget(&window);
    area->setGeometry(22, 42, screen.width() - 298, screen.height() - 198);
    const int w = area->width() / 8;
    const int h = area->height() / 8;
    for (int i = 0; i < 64; ++i) {
        auto* frame = new QWidget(area);
        frame->setGeometry((i % 8) * w, (i / 8) * h, w, h);
        auto* title = new QLabel(QStringLiteral("Zelm1:CH%1").arg(i + 1), frame);
        title->setGeometry(1, 0, w, 17);
        auto* pane = new pellion::CPellionCtrl(frame);
        pane->setGeometry(0, 17, w, h - 17);
        pane->SetsOsdString(QString::number(i + 1));
        for (int k = 0; k < 9; ++k) {
            auto* icon = new QLabel(frame);
            icon->setGeometry(w - 16 * (k + 1), 1, 16, 16);
        }
    }
    for (int k = 0; k < 5; ++k) {
        auto* table = new QTableWidget(7, 7, &window);
        table->setGeometry(screen.width() - 250, 50 + 60 * k, 200, 50);
    }
    PaintSeen painted;
    window.installEventFilter(&painted);
    window.show();
    WaitPainted(painted);
}

void BM_LoginToViewer(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    double ours = 0;
    double bare = 0;
    double loadOnly = 0;
    for (auto _ : state) {
        installation.Fresh();
        double took = 0;
        {
            Form_Service service;
            Form_COM::Install(RealComponents::Factory(&service), &service);
            ClientWindows windows(service);
            ClientStart start(windows);
            if (start.Begin().has_value()) {
                state.SkipWithError("the start-up ended in its load sequence");
                break;
            }
            start.loading().Timer100().stop();
            LoadingLogic& logic = start.loading().logic();
            for (int tick = 0; tick < 100 && logic.step() != 12; ++tick) logic.Timer100_Timer();
            const auto t0 = Clock::now();
            for (int tick = 0; tick < 100 && logic.step() != 0; ++tick) {
                const int16_t step = logic.step();
                logic.Timer100_Timer();
                // The login user's settings are in: the start split at 64 tiles.
                if (step == 17) g_DefaultStart.iStartSplit = 64;
            }
            Form_MainViewer* viewer = windows.mainViewer();
            if (!viewer) {
                state.SkipWithError("the main viewer did not open");
                break;
            }
            PaintSeen painted;
            viewer->installEventFilter(&painted);
            WaitPainted(painted);
            took = Seconds(t0, Clock::now());

            // The window's own load, once more on its own.
            const auto l0 = Clock::now();
            windows.UnloadMainViewer();
            windows.OpenWindow(StartupWindow::MainViewer, 0, 0);
            loadOnly = std::max(loadOnly, Seconds(l0, Clock::now()));
            windows.UnloadMainViewer();

            const auto b0 = Clock::now();
            BareReads();
            BareWindow(QGuiApplication::primaryScreen()->geometry());
            bare += Seconds(b0, Clock::now());
        }
        Form_COM::Unload();
        Module_DB_Access::ReleaseDBObject();
        ours += took;
        state.SetIterationTime(took);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["bare_ms"] = bare / n * 1e3;
        state.counters["viewer_load_ms"] = loadOnly * 1e3;
        state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    }
}
BENCHMARK(BM_LoginToViewer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
