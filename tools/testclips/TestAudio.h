// Test sound: a sine as 16-bit PCM, encoded and decoded by the plain
// libavcodec (its encoders and decoders by name), for tests and benchmarks
// that compare our decoders with the library's on the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testaudio {

using Packet = std::vector<uint8_t>;

// `samples` per channel of a `hz` sine at `amplitude`, interleaved.
inline std::vector<int16_t> Sine(int rate, int channels, int samples, double amplitude = 16384,
                                 double hz = 1000) {
    // One value per channel for each sample instant, so 480 stereo samples take 960 values. Each
    // further channel runs half a radian ahead, which makes swapped channels show: at the default
    // amplitude the first stereo pair is 0 and 7855. The amplitude must stay within 32767 for the
    // result to fit.
    std::vector<int16_t> pcm(static_cast<std::size_t>(samples) * channels);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[std::size_t(i) * channels + c] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate + c * 0.5)));
    return pcm;
}

// The root mean square of interleaved samples, from sample `skip` on.
inline double Rms(const int16_t* pcm, std::size_t count, std::size_t skip = 0) {
    // Both count and skip are in single values, not per channel: skipping 100 stereo samples takes
    // skip = 200. A skip at or past the end leaves nothing to average and gives 0. A long sine of
    // amplitude 16384 comes out near 11585, the amplitude over the square root of 2.
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = skip; i < count; ++i, ++n) sum += double(pcm[i]) * pcm[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The packets together with the stream parameters that the encoder settles when it opens and that
// Decoder must be given to read them. No packets at all is how Encode shows that the encoder was
// missing or did not open.
struct Encoded {
    std::vector<Packet> packets;
    int blockAlign = 0;
    int bitsPerCodedSample = 0;
    std::vector<uint8_t> extradata;
};

// Encodes whole frames of `pcm` (interleaved 16-bit) with the named
// encoder; `options` go to the encoder as name=value pairs.
inline Encoded Encode(const char* encoder, int rate, int channels, const std::vector<int16_t>& pcm,
                      int64_t bitRate = 0,
                      const std::vector<std::pair<std::string, std::string>>& options = {}) {
    Encoded out;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    if (!codec) return out;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = bitRate;
    c->time_base = AVRational{1, rate};
    c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Each option is tried on the codec's private settings and then on the general context, as the
    // caller does not say where it belongs. Results are ignored because a name is often unknown to
    // one of the two, so a misspelt name passes silently. Options come after the fields above and
    // can override them.
    for (const auto& [name, value] : options) av_opt_set(c->priv_data, name.c_str(), value.c_str(), 0);
    for (const auto& [name, value] : options) av_opt_set(c, name.c_str(), value.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) != 0) {
        avcodec_free_context(&c);
        return out;
    }
    // Read only after opening, since that is when the encoder fills these in.
    out.blockAlign = c->block_align;
    out.bitsPerCodedSample = c->bits_per_coded_sample;
    if (c->extradata_size > 0) out.extradata.assign(c->extradata, c->extradata + c->extradata_size);
    // Encoders without a fixed frame size, such as PCM, report 0 and are fed 1024 samples at a
    // time.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(c, p) == 0) {
            out.packets.emplace_back(p->data, p->data + p->size);
            av_packet_unref(p);
        }
    };
    const int total = static_cast<int>(pcm.size()) / channels;
    // Only whole frames are sent. With 2500 samples and a frame size of 1024, frames start at 0
    // and 1024 and the last 452 samples are left out.
    for (int at = 0; at + frameSize <= total; at += frameSize) {
        f->nb_samples = frameSize;
        f->format = c->sample_fmt;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        f->sample_rate = rate;
        av_frame_get_buffer(f, 0);
        for (int i = 0; i < frameSize; ++i)
            for (int ch = 0; ch < channels; ++ch) {
                const int16_t v = pcm[std::size_t(at + i) * channels + ch];
                // Interleaved formats keep all channels in data[0], planar ones have an array per
                // channel. Float samples are scaled to -1..1, so 16384 becomes 0.5.
                switch (c->sample_fmt) {
                    case AV_SAMPLE_FMT_S16:
                        reinterpret_cast<int16_t*>(f->data[0])[i * channels + ch] = v;
                        break;
                    case AV_SAMPLE_FMT_S16P:
                        reinterpret_cast<int16_t*>(f->data[ch])[i] = v;
                        break;
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(f->data[ch])[i] = v / 32768.0f;
                        break;
                    default:
                        break;
                }
            }
        // The time base is 1/rate, so the position in samples is the timestamp.
        f->pts = at;
        avcodec_send_frame(c, f);
        av_frame_unref(f);
        drain();
    }
    // A null frame tells the encoder that no more input comes, and the final drain collects the
    // packets it was still holding.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

// The plain library's decoding of the packets, one after another, as
// interleaved 16-bit samples (its 16-bit output formats only).
class Decoder {
public:
    Decoder(const char* name, int rate, int channels, const Encoded& e) {
        const AVCodec* codec = avcodec_find_decoder_by_name(name);
        if (!codec) return;
        c_ = avcodec_alloc_context3(codec);
        c_->sample_rate = rate;
        av_channel_layout_default(&c_->ch_layout, channels);
        // These have to be in place before avcodec_open2, because decoders read them while they
        // set themselves up.
        c_->block_align = e.blockAlign;
        c_->bits_per_coded_sample = e.bitsPerCodedSample;
        if (!e.extradata.empty()) {
            // The context frees its extradata itself, so the block must come from libav's
            // allocator. The zeroed padding is there for bit readers that run past the end.
            c_->extradata =
                static_cast<uint8_t*>(av_mallocz(e.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            std::memcpy(c_->extradata, e.extradata.data(), e.extradata.size());
            c_->extradata_size = static_cast<int>(e.extradata.size());
        }
        // Freeing also sets c_ to null, which is what makes Ok() false after a failed open.
        if (avcodec_open2(c_, codec, nullptr) != 0) avcodec_free_context(&c_);
        f_ = av_frame_alloc();
        p_ = av_packet_alloc();
    }
    ~Decoder() {
        av_packet_free(&p_);
        av_frame_free(&f_);
        avcodec_free_context(&c_);
    }
    // Check this before the first Decode, which uses the context without testing it.
    bool Ok() const { return c_ != nullptr; }

    // Appends the samples of one packet to `out`.
    void Decode(const Packet& packet, std::vector<int16_t>& out) {
        // The decoder keeps its state from packet to packet, so packets must be passed in stream
        // order. The bytes are copied into a padded libav buffer.
        av_new_packet(p_, static_cast<int>(packet.size()));
        std::memcpy(p_->data, packet.data(), packet.size());
        avcodec_send_packet(c_, p_);
        av_packet_unref(p_);
        while (avcodec_receive_frame(c_, f_) == 0) {
            const int channels = f_->ch_layout.nb_channels;
            // The output is interleaved whichever layout the decoder uses. In an interleaved
            // stereo frame, sample 3 of channel 1 is value 3 * 2 + 1 = 7.
            const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f_->format));
            for (int i = 0; i < f_->nb_samples; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    out.push_back(planar ? reinterpret_cast<const int16_t*>(f_->data[ch])[i]
                                         : reinterpret_cast<const int16_t*>(f_->data[0])[i * channels + ch]);
            av_frame_unref(f_);
        }
    }

private:
    AVCodecContext* c_ = nullptr;
    AVFrame* f_ = nullptr;
    AVPacket* p_ = nullptr;
};

}  // namespace testaudio
