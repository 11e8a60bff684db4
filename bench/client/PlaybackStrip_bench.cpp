// Filling eight slots of the playback window's event-picture strip (offscreen,
// 1920 x 1080) from 1280 x 720 JPEG files: the strip's texts, icons, file
// checks and the window's decode at slot size, beside bare QImageReader
// decodes of the same files at the same size. The goal is at most 1.2 times
// the bare side.
#include "bench/client/ClientBench.h"
#include "client/monitor/MonitorRequests.h"
#include "client/playback/Form_PlayBack.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kStripSlots = 8;
// At 15 twips to the pixel, 2085 / 15 = 139 and 1485 / 15 = 99. The bare side scales to this size,
// so it must follow the strip's slot size for the two times to compare.
const QSize kSlotSize(139, 99);  // 2085 x 1485 twips

// Requests that go nowhere: the strip's fill is run by hand.
struct StripNoRequests final : eventmonitor::MonitorRequests {
    void Transmit(int16_t, const std::string&, TransmitDone) override {}
    void TransmitAndForget(int16_t, const std::string&) override {}
    void GetGroupItem(int16_t, int32_t, int32_t, GroupDone) override {}
    void SetGroup(int16_t, int32_t, int32_t, const std::vector<std::string>&) override {}
    // The function is dropped, so work deferred through here never runs and cannot add to a
    // measured fill.
    void After(int32_t, std::function<void()>) override {}
    // Requests with an answer: never asked here.
    void SetGroupReply(int16_t, int32_t, int32_t, const std::vector<std::string>&, TransmitDone) {}
    void GeneralCGI(int16_t, const std::string&, int32_t, TransmitDone) {}
};

struct StripFixture {
    std::filesystem::path folder;
    std::vector<std::string> files;
    playback::PlaybackState state;
    dravik::FakeDravik dravik;
    StripNoRequests requests;
    Form_PlayBack* window = nullptr;

    StripFixture() {
        clientbench::App();
        // mkdtemp writes the folder's name over the six X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/caddow-strip-XXXXXX";
        folder = ::mkdtemp(pattern);
        for (int k = 0; k < kStripSlots; ++k) {
            // Each picture shifts its red ramp by 20 per file, so the eight files differ: at x =
            // 200, file 0 has red 200 and file 3 has (200 + 60) % 256 = 4.
            QImage picture(1280, 720, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb((x + 20 * k) % 256, (y * 3) % 256, (x ^ y) % 256));
            files.push_back((folder / ("event" + std::to_string(k) + ".jpg")).string());
            picture.save(QString::fromStdString(files.back()), "JPG", 85);
        }
        g_ZelmInfo = {};
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "bench";
        z.sZelm_IP = "10.0.0.1";
        z.sZelm_DeviceType = "CaddowVorn";
        // The height side comes before the width here: 1080, then 1920.
        g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
        g_MonitorCount = 1;
        g_ScreenPlayBack = 1;
        g_UserGroup.assign(7, UserGroupItem{});
        g_LoginUserGroup = 0;
        playback::PlayBackLogic::Seams seams;
        seams.log = [](const std::string&, const std::string&) {};
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        // Only the address is handed over, so the fixture's member has to outlive the window's use
        // of it.
        seams.requests = &requests;
        window = new Form_PlayBack(state, dravik, std::move(seams));
        window->Form_Load();
        window->show();
        // Filled after the window has loaded and shown, so the list holds just these events when
        // the fill runs.
        g_EventPlaybackList.clear();
        for (int k = 0; k < kStripSlots; ++k)
            g_EventPlaybackList.push_back(
                EventLogItem{"MD", 1, int16_t(k + 1), 1262304000 + k, 0, files[size_t(k)], 0});
        g_EventPlaybackList.emplace_back();
    }
    ~StripFixture() {
        // With an error code the removal does not throw, which would end the program from a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Built on the first call, before either timing loop starts, and kept until exit, so both
// benchmarks read the same files.
StripFixture& Shared() {
    static StripFixture fixture;
    return fixture;
}

void BM_StripFill(benchmark::State& st) {
    StripFixture& f = Shared();
    if (f.state.iEventPageSize < kStripSlots) {
        st.SkipWithError("the window has fewer than eight slots");
        return;
    }
    // Cut to the number of files the bare side decodes; a ten-slot page would otherwise be timed
    // against eight decodes. A repeated call still passes the check above, as 8 < 8 is false.
    f.state.iEventPageSize = kStripSlots;
    f.state.iEventPageStart = 0;
    for (auto _ : st) f.window->Strip().Timer_GetImage_Timer();
    // Checked after the timing: a slot with a nonzero picture value fails the row, since a fill
    // without its decodes would look fast.
    for (int i = 0; i < kStripSlots; ++i)
        if (f.window->Strip().Slots()[size_t(i)].picture != 0) st.SkipWithError("a picture did not load");
}
BENCHMARK(BM_StripFill)->Unit(benchmark::kMillisecond);

void BM_StripFill_BareDecodes(benchmark::State& st) {
    StripFixture& f = Shared();
    for (auto _ : st)
        for (const std::string& file : f.files) {
            QImageReader reader(QString::fromStdString(file));
            // Has to precede read(), which lets the JPEG decoder scale while decoding instead of
            // producing all 1280 x 720 pixels first.
            reader.setScaledSize(kSlotSize);
            benchmark::DoNotOptimize(reader.read());
        }
}
BENCHMARK(BM_StripFill_BareDecodes)->Unit(benchmark::kMillisecond);

}  // namespace
