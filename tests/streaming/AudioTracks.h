// Sound tracks for the simulated recorder's audio (units of a tone coded by
// the plain library), and the plain library's decoding of a run of units:
// what a test compares the sound it gets back with.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "player/engine/FrameTag.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestAudio.h"

namespace streamtest {

using namespace std::chrono_literals;

// A 440 Hz tone whose units never start at a zero sample.
inline std::vector<int16_t> Tone(int rate, int samples) {
    std::vector<int16_t> pcm(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[std::size_t(i)] =
            static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate + 0.9)));
    return pcm;
}

struct Track {
    simrec::AudioTrack track;
    const char* decoder;  // the plain library's decoder of the units
    int rate;
    testaudio::Encoded encoded;
};

// 8 kHz sound of a byte-stream codec, cut into 60 ms units of `unitBytes`.
inline Track Sliced(const char* codecName, uint32_t codec, int samples, int64_t bitRate,
                    const std::vector<std::pair<std::string, std::string>>& options, std::size_t unitBytes) {
    Track t;
    t.encoded = testaudio::Encode(codecName, 8000, 1, Tone(8000, samples), bitRate, options);
    std::vector<uint8_t> all;
    for (const auto& p : t.encoded.packets) all.insert(all.end(), p.begin(), p.end());
    for (std::size_t at = 0; at + unitBytes <= all.size(); at += unitBytes)
        t.track.units.emplace_back(all.begin() + std::ptrdiff_t(at),
                                   all.begin() + std::ptrdiff_t(at + unitBytes));
    t.track.codec = codec;
    t.track.unit = 60ms;
    t.decoder = codecName;
    t.rate = 8000;
    return t;
}

inline Track MulawTrack() {
    return Sliced("pcm_mulaw", 129, 8000, 0, {}, 480);
}

// Eight seconds: the track does not loop within a test. At a loop the coded
// stream jumps, and a reconstructed sample can overshoot the 16-bit range,
// which our decoder limits and the library's wraps.
inline Track G726Track() {
    return Sliced("g726le", 134, 8 * 8192, 32000, {{"code_size", "4"}}, 240);
}

// AAC units with a frame tag header carrying the configuration.
inline Track AacTrack() {
    Track t;
    t.encoded = testaudio::Encode("aac", 16000, 1, Tone(16000, 16000), 48000);
    for (const auto& p : t.encoded.packets) {
        FrameTagItems items;
        items.value = 138;
        items.channels = 1;
        items.sampleRate = 16000;
        items.config = t.encoded.extradata.data();
        items.configLength = static_cast<int16_t>(std::min<std::size_t>(4, t.encoded.extradata.size()));
        std::vector<uint8_t> unit(64 + p.size());
        if (ComposeFrameTagHeader(items, unit.data(), unit.size()) != 0) continue;
        unit.resize(std::size_t(items.headerLength));
        unit.insert(unit.end(), p.begin(), p.end());
        t.track.units.push_back(std::move(unit));
    }
    t.track.codec = FRAME_TAG_CODEC;
    t.track.unit = 64ms;
    t.decoder = "aac";
    t.rate = 16000;
    return t;
}

// A decoded frame's first channel as 16-bit samples (float output rounded
// as a sound device takes it).
inline void AppendSamples(const AVFrame& f, std::vector<int16_t>& out) {
    for (int i = 0; i < f.nb_samples; ++i) {
        if (f.format == AV_SAMPLE_FMT_FLTP || f.format == AV_SAMPLE_FMT_FLT)
            out.push_back(int16_t(std::clamp(lrintf(reinterpret_cast<const float*>(f.data[0])[i] * 32768.0f),
                                             -32768L, 32767L)));
        else
            out.push_back(reinterpret_cast<const int16_t*>(f.data[0])[i]);
    }
}

// The plain library's decoding of the units from `first` on, a fresh
// decoder, as 16-bit samples.
inline std::vector<int16_t> Reference(const Track& t, std::size_t first, std::size_t count) {
    const AVCodec* codec = avcodec_find_decoder_by_name(t.decoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = t.rate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bits_per_coded_sample = t.encoded.bitsPerCodedSample;
    if (!t.encoded.extradata.empty()) {
        c->extradata =
            static_cast<uint8_t*>(av_mallocz(t.encoded.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(c->extradata, t.encoded.extradata.data(), t.encoded.extradata.size());
        c->extradata_size = int(t.encoded.extradata.size());
    }
    std::vector<int16_t> out;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        AVPacket* p = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        for (std::size_t k = 0; k < count; ++k) {
            const auto& unit = t.track.units[(first + k) % t.track.units.size()];
            FrameTagItems items;
            const std::size_t header = ParseFrameTagHeader(items, unit.data(), unit.size()) == 0
                                           ? std::size_t(items.headerLength)
                                           : 0;
            av_new_packet(p, int(unit.size() - header));
            std::memcpy(p->data, unit.data() + header, unit.size() - header);
            avcodec_send_packet(c, p);
            av_packet_unref(p);
            while (avcodec_receive_frame(c, f) == 0) {
                AppendSamples(*f, out);
                av_frame_unref(f);
            }
        }
        av_frame_free(&f);
        av_packet_free(&p);
    }
    avcodec_free_context(&c);
    return out;
}

}  // namespace streamtest
