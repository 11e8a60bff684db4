// The recorder overview of a full configuration, offscreen, beside its bare
// counterpart in the same iteration:
//
// BM_RecorderOverview: 16 recorders of 64 channels in the working copy; the
// overview laid out, filled, fitted to its texts (Grid_Zelm_Draw,
// Grid_Zelm_Set_withDB), drawn into a table widget (DrawGrid with the
// program's pictures) and painted. Bare: the same table widget filled
// directly with the same 1,024 rows of texts, stripes and pictures (each
// distinct detection strip composed once), its columns sized to their
// contents by the header view, and painted. Reported: the time per overview
// of each side and their ratio (goal: at most 1.5).
#include "bench/LiveBench.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupPictures.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Overviews drawn per side in each benchmark iteration; with the 3 iterations registered below,
// each side's mean covers 15.
constexpr int kOverviews = 5;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Every slot and channel addressed; the switches vary from channel to
// channel so the strips differ.
void FullConfiguration() {
    // Indices count from 0 but the stored recorder and channel numbers from 1, so the last row is
    // recorder 16, channel 64, named Camera 16-64.
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        ZelmInfo& z = g_ZelmInfoEdit[size_t(r)];
        z = ZelmInfo{};
        z.iZelm_Num = int16_t(r + 1);
        z.sZelm_Name = "Recorder " + std::to_string(r + 1);
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.iZelm_Maxchannel = Module_DB_Access::kMaxChannel;
        DetectSettingInfo& d = g_DetectSetting[size_t(r)];
        for (size_t c = 0; c < size_t(Module_DB_Access::kMaxChannel); ++c) {
            z.iSub_Channel[c] = int16_t(c + 1);
            z.sSub_CH_Name[c] = "Camera " + std::to_string(r + 1) + "-" + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "10.0." + std::to_string(r + 1) + "." + std::to_string(c + 1);
            z.iSub_CH_HttpPort[c] = 8000 + int32_t(c);
            z.sSub_CH_VideoFormat[c] = c % 2 ? "h264" : "mjpeg";
            z.sSub_CH_Resolution[c] = c % 3 ? "1280x720" : "1920x1080";
            // Motion shows as on only if this flag and bEventSet are both set. Every odd c passes
            // both tests, since no odd number divides by 4, so motion is on for exactly the odd
            // channels.
            z.bSub_CH_MD_Enable[c] = c % 2 ? kFlagTrue : 0;
            z.bEventSet[c] = c % 4 ? kFlagTrue : 0;
            z.bSub_CH_PTZ[c] = c % 5 ? 0 : kFlagTrue;
            z.iSub_CH_Audio[c] = int16_t(c % 3);
            d.bMaliciousAttackEnable[c] = c % 3 ? 0 : kFlagTrue;
            d.bObjectLossEnable[c] = c % 7 ? 0 : kFlagTrue;
            // Set for the odd channels, as motion is, so those two pictures change together; the
            // tests on 3 and 7 bring the number of distinct strips to eight.
            d.bTripwireEnable[c] = c % 2 ? kFlagTrue : 0;
        }
    }
}

// Each round starts from a new spec but draws into the same widget, so from the second round on it
// replaces a filled table. The spec must be laid out before it is filled, and filled before it is
// drawn.
double Ours(QTableWidget& widget, const GridSpecView::PictureSource& icons) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kOverviews; ++i) {
        GridSpec spec = GridSpecView::NewSpec(&widget);
        Module_GridProcess::Grid_Zelm_Draw(spec);
        Module_GridProcess::Grid_Zelm_Set_withDB(spec, GridSpecView::MeasuringWindow(&widget));
        GridSpecView::DrawGrid(&widget, spec, icons);
        // grab() renders the widget into a pixmap right away, so painting falls inside the
        // measured time without waiting for the event loop.
        benchmark::DoNotOptimize(widget.grab());
    }
    return Seconds(t0, Clock::now());
}

// Sets the pictures side by side in 16-pixel steps: part 0 at x = 0, part 3 at x = 48. The
// 64-pixel width holds four; a fifth would fall outside.
QPixmap Strip(const std::vector<int16_t>& parts, const GridSpecView::PictureSource& icons) {
    QPixmap strip(64, 16);
    // A new pixmap's contents are undefined until filled, and the transparent ground lets the
    // row's stripe show through.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (size_t k = 0; k < parts.size(); ++k) p.drawPixmap(int(k) * 16, 0, icons(parts[k]));
    return strip;
}

double Bare(QTableWidget& widget, const GridSpecView::PictureSource& icons) {
    using namespace SetupPicture;
    const QColor grey(213, 213, 213);
    // Fetched before the clock starts, while the strips are composed within the measured time.
    const QPixmap check = icons(kCheck);
    const auto t0 = Clock::now();
    for (int i = 0; i < kOverviews; ++i) {
        // Holds back repainting while the items go in; updates must be on again before the grab
        // below.
        widget.setUpdatesEnabled(false);
        widget.clear();
        // clear() removes the items but keeps the table's dimensions, so the rows are dropped
        // separately before the new size is set.
        widget.setRowCount(0);
        widget.setColumnCount(16);
        widget.setRowCount(Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel);
        // Lives for one overview only, so each round pays for composing its strips again.
        QHash<int, QPixmap> strips;
        int row = 0;
        for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
            const ZelmInfo& z = g_ZelmInfoEdit[size_t(r)];
            const DetectSettingInfo& d = g_DetectSetting[size_t(r)];
            for (size_t c = 0; c < size_t(Module_DB_Access::kMaxChannel); ++c, ++row) {
                // Texts of columns 0 to 11; the empty strings keep columns 4 and 9 blank.
                const QString texts[] = {QString::number(z.iZelm_Num),
                                         QString::fromStdString(z.sZelm_Name),
                                         QString::fromStdString(z.sZelm_IP),
                                         QString::number(z.iZelm_HttpPort),
                                         QString(),
                                         QString::number(z.iSub_Channel[c]),
                                         QString::fromStdString(z.sSub_CH_Name[c]),
                                         QString::fromStdString(z.sSub_CH_IP[c]),
                                         QString::number(z.iSub_CH_HttpPort[c]),
                                         QString(),
                                         QString::fromStdString(z.sSub_CH_VideoFormat[c]).toUpper(),
                                         QString::fromStdString(z.sSub_CH_Resolution[c]).toUpper()};
                for (int col = 0; col < 16; ++col) {
                    // Columns 12 to 15 get items without text, so the pictures set below have an
                    // item to go on. The test on col also keeps the index within the twelve texts.
                    // The widget owns each item once it is set.
                    auto* item = new QTableWidgetItem(col < 12 ? texts[col] : QString());
                    if (row % 2) item->setBackground(grey);
                    widget.setItem(row, col, item);
                }
                const bool motion = z.bSub_CH_MD_Enable[c] && z.bEventSet[c];
                // One bit per detection, so equal keys mean equal strips. Channel index 21 is odd
                // and divides by 3 and by 7, which gives 1 + 2 + 4 + 8 = 15; index 2 gives 0.
                const int key = (motion ? 1 : 0) | (d.bMaliciousAttackEnable[c] ? 2 : 0) |
                                (d.bObjectLossEnable[c] ? 4 : 0) | (d.bTripwireEnable[c] ? 8 : 0);
                auto strip = strips.find(key);
                if (strip == strips.end()) {
                    strip = strips.insert(
                        key, Strip({motion ? kMotionOn : kMotionOff, key & 2 ? kThreatOn : kThreatOff,
                                    key & 4 ? kObjectLossOn : kObjectLossOff,
                                    key & 8 ? kTripwireOn : kTripwireOff},
                                   icons));
                }
                widget.item(row, 12)->setData(Qt::DecorationRole, *strip);
                if (z.bSub_CH_PTZ[c]) widget.item(row, 14)->setData(Qt::DecorationRole, check);
                // Audio values run 0, 1, 2 over the channels; 1 and 2 both get the check mark.
                if (z.iSub_CH_Audio[c] >= 1) widget.item(row, 15)->setData(Qt::DecorationRole, check);
            }
        }
        // Comes after the last row, because the widths are measured from the items present.
        widget.resizeColumnsToContents();
        widget.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(widget.grab());
    }
    return Seconds(t0, Clock::now());
}

void BM_RecorderOverview(benchmark::State& state) {
    benchrec::App("bench_setup");
    // The pictures beside the programs.
    g_AppPath =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    FullConfiguration();
    const GridSpecView::PictureSource icons = SetupPictures::ImgLstIcon();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        {
            // Each side gets a new widget of the same size in every iteration, so neither inherits
            // the other's items. Creating and showing it stays outside the measured time.
            QTableWidget widget;
            widget.resize(1000, 600);
            widget.show();
            ours += Ours(widget, icons);
        }
        {
            QTableWidget widget;
            widget.resize(1000, 600);
            widget.show();
            bare += Bare(widget, icons);
        }
    }
    // The sums are in seconds over all overviews, so dividing by n and multiplying by 1e3 gives
    // milliseconds per overview.
    const double n = double(state.iterations()) * kOverviews;
    state.counters["ms_per_overview"] = ours / n * 1e3;
    state.counters["bare_ms_per_overview"] = bare / n * 1e3;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

// The time the framework itself reports spans both sides and the widgets' setup; the counters hold
// the separate figures.
BENCHMARK(BM_RecorderOverview)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
