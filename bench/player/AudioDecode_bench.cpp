// Audio decoding speed: one second of a sine, encoded by the plain library,
// decoded by ours and by the library's own decoder from the same bytes in
// the same run.
//
//   BM_AudioDecode/g726      ours (sample decoders) vs the library's g726le
//   BM_AudioDecode/ima       ours (sample decoders) vs adpcm_ima_wav
//   BM_AudioDecode/aac       the codec glue vs the plain library's aac
//
// Counters: ours_us and library_us per second of sound, and ratio = ours ÷
// library (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/player/OursBeside.h"
#include "player/engine/AudioSample.h"
#include "player/engine/COD.h"
#include "tools/testclips/TestAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sound {
    const char* encoder;
    const char* decoder;
    int codec;  // ours
    int rate;
    int64_t bitRate;
    std::vector<std::pair<std::string, std::string>> options;
};

const Sound kSounds[] = {
    {"g726le", "g726le", AUDIO_CODEC_G726_32, 8000, 32000, {{"code_size", "4"}}},
    {"adpcm_ima_wav", "adpcm_ima_wav", AUDIO_CODEC_IMA_ADPCM, 8000, 0, {{"block_size", "512"}}},
    {"aac", "aac", AUDIO_CODEC_AAC, 16000, 64000, {}},
};

void BM_AudioDecode(benchmark::State& state) {
    const Sound& s = kSounds[state.range(0)];
    state.SetLabel(s.encoder);
    const testaudio::Encoded e =
        testaudio::Encode(s.encoder, s.rate, 1, testaudio::Sine(s.rate, 1, s.rate), s.bitRate, s.options);
    COD_Init(4);
    const int16_t slot = s.codec == AUDIO_CODEC_AAC ? COD_OpenAudioDecoder(COD_AUDIO_AAC, e.extradata.data(),
                                                                           int(e.extradata.size()))
                                                    : -1;
    std::vector<uint8_t> out(64 * 1024);
    std::vector<int16_t> theirs;
    Clock::duration ours{}, library{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SampleDecoderState decoderState;
        for (const auto& p : e.packets) {
            if (slot >= 0) {
                int bytes = int(out.size()), rate = 0, channels = 0;
                COD_DecodeAudio(slot, p.data(), int(p.size()), out.data(), &bytes, &rate, &channels);
            } else {
                const uint8_t* at = p.data();
                int left = int(p.size());
                while (left > 0 && AudioSampleDecode(out.data(), int(out.size()), s.codec, &at, &left, 1,
                                                     decoderState) > 0) {
                }
            }
        }
        const auto t1 = Clock::now();
        testaudio::Decoder lib(s.decoder, s.rate, 1, e);
        theirs.clear();
        const auto t2 = Clock::now();
        for (const auto& p : e.packets) lib.Decode(p, theirs);
        const auto t3 = Clock::now();
        ours += t1 - t0;
        library += t3 - t2;
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    if (slot >= 0) COD_CloseVideoDecoder(slot);
    COD_Shutdown();
    ReportOursBeside(state, ours, library);
}
BENCHMARK(BM_AudioDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
