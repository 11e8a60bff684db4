// Parse times of realistic recorder replies (64-channel status, 64-channel
// recording data, a page of 30 events, 8 presets) and of a reply of the
// largest size the device command control keeps (512 KiB), each beside a bare
// pugixml parse and walk of the same text in the same iteration. Reported:
// our time (manual time), the bare time and their ratio. Every iteration
// starts from the same tables.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <functional>
#include <string>

#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/VornControl.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Reply(int id, const std::string& children) {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + std::to_string(id) + "\" RET=\"0\">" + children + "</RESPONSE>";
}

std::string ChannelStatus() {
    std::string chs;
    for (int ch = 1; ch <= 64; ++ch)
        chs += "<CH No=\"" + std::to_string(ch) + "\"><Connected>1</Connected><InRecord>" +
               std::to_string(ch % 2) + "</InRecord><RecordMode>1</RecordMode><Bitrate>2048</Bitrate></CH>";
    return Reply(24578, "<UserData>GetCHSt,3</UserData><CHList>" + chs + "</CHList>");
}

std::string RecordingData(std::size_t segBytes) {
    std::string chs, seg(segBytes, '1');
    for (int ch = 1; ch <= 64; ++ch)
        chs += "<CH No=\"" + std::to_string(ch) + "\"><SegData>" + seg + "</SegData></CH>";
    return Reply(28675,
                 "<UserData>RecSync</UserData><BeginTime>1700000000</BeginTime><EndTime>1700003599</EndTime>"
                 "<SegCount>360</SegCount><CHList>" +
                     chs + "</CHList>");
}

std::string EventPage() {
    std::string events;
    for (int i = 0; i < 30; ++i)
        events += "<Event CH=\"" + std::to_string(i % 16 + 1) + "\" Time=\"" +
                  std::to_string(1700000000 + i) + "\" Type=\"2001\" Index=\"" + std::to_string(i) + "\"/>";
    return Reply(16387, "<UserData>EVENTQUERY_SEARCH,3</UserData><Index>30</Index><EventList>" + events +
                            "</EventList>");
}

std::string Presets() {
    std::string p;
    for (int i = 1; i <= 8; ++i)
        p += "<Preset No=\"" + std::to_string(i) + "\"><Name>Preset &amp;amp; " + std::to_string(i) +
             "</Name><PTZABS>1</PTZABS><Pan>12.5</Pan><Tilt>-3.25</Tilt><Zoom>2</Zoom><Focus>100</Focus></"
             "Preset>";
    return Reply(4101, "<UserData>Caddow Feltmark</UserData><PresetList>" + p + "</PresetList>");
}

void Prepare() {
    g_ZelmInfo[3] = ZelmInfo{};
    g_ZelmInfo[3].iZelm_Maxchannel = 64;
    VornControl::ResetMyVornControl();
    g_MyVornControl[0].iZelmIndex = 3;
}

std::size_t Walk(pugi::xml_node n) {
    std::size_t count = 1;
    for (pugi::xml_node c : n.children()) count += Walk(c);
    for (pugi::xml_attribute a : n.attributes()) count += a.value()[0] != 0;
    return count;
}

void Run(benchmark::State& state, const std::string& reply,
         const std::function<void(const std::string&)>& parse) {
    double ours = 0, bare = 0;
    for (auto _ : state) {
        Prepare();
        auto t0 = Clock::now();
        parse(reply);
        auto t1 = Clock::now();
        pugi::xml_document doc;
        doc.load_buffer(reply.data(), reply.size());
        benchmark::DoNotOptimize(Walk(doc));
        auto t2 = Clock::now();
        double o = std::chrono::duration<double>(t1 - t0).count();
        ours += o;
        bare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = bare / n * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["bytes"] = static_cast<double>(reply.size());
}

void BM_ChannelStatus64(benchmark::State& state) {
    Run(state, ChannelStatus(), [](const std::string& r) { Module_XML::GetChannelStatus(r); });
}
void BM_RecordingData64(benchmark::State& state) {
    Run(state, RecordingData(360),
        [](const std::string& r) { benchmark::DoNotOptimize(Module_XML::Parser_GetRecSyncData_XML(r)); });
}
void BM_EventPage30(benchmark::State& state) {
    Run(state, EventPage(), [](const std::string& r) { Module_XML::Parser_GetSearchEvent_XML(r); });
}
void BM_Presets8(benchmark::State& state) {
    Run(state, Presets(), [](const std::string& r) {
        ChannelPresetInfo presets;
        benchmark::DoNotOptimize(Module_XML::Load_Preset_XML(r, presets));
    });
}
// 64 channels of 8,000 characters each: just under the 512 KiB the control keeps.
void BM_RecordingData512KiB(benchmark::State& state) {
    Run(state, RecordingData(8000),
        [](const std::string& r) { benchmark::DoNotOptimize(Module_XML::Parser_GetRecSyncData_XML(r)); });
}

}  // namespace

BENCHMARK(BM_ChannelStatus64)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordingData64)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventPage30)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Presets8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordingData512KiB)->UseManualTime()->Unit(benchmark::kMillisecond);
