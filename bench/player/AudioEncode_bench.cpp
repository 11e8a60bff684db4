// Talk-back encoding speed: one second of a tone encoded by ours and by the
// plain library's encoder of the same codec, in the same run (the library's
// encoder is opened outside the timing; only encoding is measured).
//
//   BM_AudioEncode/pcm_mulaw       ours (sample encoders, 129)
//   BM_AudioEncode/g726le          ours (134, 32 kbit/s)
//   BM_AudioEncode/adpcm_ima_wav   ours (143 blocks of 256 bytes; ours writes both channels)
//   BM_AudioEncode/adpcm_ms        ours (144 blocks of 256 bytes; ours writes both channels)
//   BM_AudioEncode/libgsm          the codec glue's GSM slot
//
// Counters: ours_us and library_us per second of sound, and ratio = ours ÷
// library (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/player/OursBeside.h"
#include "player/engine/AudioSample.h"
#include "player/engine/COD.h"
#include "tools/testclips/TestAudio.h"

namespace {

using EncClock = std::chrono::steady_clock;

struct EncSound {
    const char* encoder;
    int codec;
    int pcmBytes;  // ours: input per packet
    int room;      // ours: packet bytes
    int channelMode;
    std::vector<std::pair<std::string, std::string>> options;
};

const EncSound kEncSounds[] = {
    {"pcm_mulaw", AUDIO_CODEC_MULAW, 640, 320, 1, {}},
    {"g726le", AUDIO_CODEC_G726_32, 320, 80, 1, {{"code_size", "4"}}},
    {"adpcm_ima_wav", AUDIO_CODEC_IMA_ADPCM, 498, 256, 2, {{"block_size", "256"}}},
    {"adpcm_ms", AUDIO_CODEC_MS_ADPCM_RAW, 488, 256, 2, {{"block_size", "256"}}},
    {"libgsm", AUDIO_CODEC_GSM, 320, 33, 1, {}},
};

// The library's encoder, open once; Encode runs whole frames of the input.
class LibEncoder {
public:
    LibEncoder(const EncSound& s) {
        const AVCodec* codec = avcodec_find_encoder_by_name(s.encoder);
        c_ = avcodec_alloc_context3(codec);
        c_->sample_rate = 8000;
        av_channel_layout_default(&c_->ch_layout, 1);
        c_->sample_fmt = AV_SAMPLE_FMT_S16;
        c_->bit_rate = s.codec == AUDIO_CODEC_G726_32 ? 32000 : s.codec == AUDIO_CODEC_GSM ? 13200 : 0;
        c_->time_base = AVRational{1, 8000};
        for (const auto& [name, value] : s.options) av_opt_set(c_->priv_data, name.c_str(), value.c_str(), 0);
        for (const auto& [name, value] : s.options) av_opt_set(c_, name.c_str(), value.c_str(), 0);
        avcodec_open2(c_, codec, nullptr);
        frameSize_ = c_->frame_size > 0 ? c_->frame_size : 320;
        f_ = av_frame_alloc();
        f_->nb_samples = frameSize_;
        f_->format = c_->sample_fmt;
        f_->sample_rate = 8000;
        av_channel_layout_copy(&f_->ch_layout, &c_->ch_layout);
        av_frame_get_buffer(f_, 0);
        p_ = av_packet_alloc();
    }
    ~LibEncoder() {
        av_packet_free(&p_);
        av_frame_free(&f_);
        avcodec_free_context(&c_);
    }
    int Encode(const std::vector<int16_t>& pcm) {
        int bytes = 0;
        for (std::size_t at = 0; at + std::size_t(frameSize_) <= pcm.size(); at += std::size_t(frameSize_)) {
            av_frame_make_writable(f_);
            std::memcpy(f_->data[0], pcm.data() + at, std::size_t(frameSize_) * 2);
            f_->pts = static_cast<int64_t>(at);
            avcodec_send_frame(c_, f_);
            while (avcodec_receive_packet(c_, p_) == 0) {
                bytes += p_->size;
                av_packet_unref(p_);
            }
        }
        return bytes;
    }

private:
    AVCodecContext* c_ = nullptr;
    AVFrame* f_ = nullptr;
    AVPacket* p_ = nullptr;
    int frameSize_ = 0;
};

void BM_AudioEncode(benchmark::State& state) {
    const EncSound& s = kEncSounds[state.range(0)];
    state.SetLabel(s.encoder);
    const std::vector<int16_t> pcm = testaudio::Sine(8000, 1, 8000, 12000, 300);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    const int total = int(pcm.size() * 2);
    COD_Init(4);
    const int16_t gsm = s.codec == AUDIO_CODEC_GSM ? COD_OpenAudioEncoder(8000, 1) : -1;
    LibEncoder lib(s);
    std::vector<uint8_t> out(4096);
    EncClock::duration ours{}, library{};
    for (auto _ : state) {
        const auto t0 = EncClock::now();
        SampleEncoderState encoderState;
        for (int at = 0; at + s.pcmBytes <= total; at += s.pcmBytes) {
            if (gsm >= 0) {
                int n = s.room;
                COD_EncodeAudio(bytes + at, s.pcmBytes, gsm, out.data(), &n);
            } else {
                const uint8_t* in = bytes + at;
                int left = s.pcmBytes;
                AudioSampleEncode(out.data(), s.room, s.codec, &in, &left, s.channelMode, encoderState);
            }
        }
        const auto t1 = EncClock::now();
        benchmark::DoNotOptimize(lib.Encode(pcm));
        const auto t2 = EncClock::now();
        ours += t1 - t0;
        library += t2 - t1;
        benchmark::DoNotOptimize(out.data());
    }
    if (gsm >= 0) COD_CloseAudioEncoder(gsm);
    COD_Shutdown();
    ReportOursBeside(state, ours, library);
}
BENCHMARK(BM_AudioEncode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
