/*
 * Builds audio tracks from a synthetic sine tone encoded by the testaudio helper. The G.711 and
 * G.726 streams are recut into equal units, while each AAC packet stays whole behind a composed
 * frame tag header.
 */
#include <cmath>

#include "player/engine/FrameTag.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestAudio.h"

namespace simrec {
namespace {

std::vector<int16_t> SimTone(int rate, int samples, int hz) {
    std::vector<int16_t> pcm(static_cast<std::size_t>(samples));
    // The amplitude of 12000 stays well inside 16 bits; the phase makes the first sample 9400
    // rather than 0.
    for (int i = 0; i < samples; ++i)
        pcm[std::size_t(i)] =
            static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate + 0.9)));
    return pcm;
}

// The coded bytes as one stream, cut into units of `bytes`.
void SimSlice(const testaudio::Encoded& e, std::size_t bytes, AudioTrack& track) {
    std::vector<uint8_t> all;
    for (const auto& p : e.packets) all.insert(all.end(), p.begin(), p.end());
    // A tail shorter than a unit is dropped: 8192 mu-law bytes give 17 units of 480 and lose 32.
    // The size must be above 0 or the loop never ends.
    for (std::size_t at = 0; at + bytes <= all.size(); at += bytes)
        track.units.emplace_back(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + bytes));
}

}  // namespace

// An unknown codec name returns a track without units.
AudioTrack ToneTrack(const std::string& codec, int hz) {
    AudioTrack track;
    if (codec == "mulaw") {
        track.codec = 129;
        SimSlice(testaudio::Encode("pcm_mulaw", 8000, 1, SimTone(8000, 8192, hz)), 480, track);
    } else if (codec == "g726") {
        track.codec = 134;
        SimSlice(testaudio::Encode("g726le", 8000, 1, SimTone(8000, 8192, hz), 32000, {{"code_size", "4"}}),
                 240, track);
    } else if (codec == "aac") {
        track.codec = FRAME_TAG_CODEC;
        // One AAC frame of 1024 samples at 16000 Hz lasts 64 ms.
        track.unit = std::chrono::milliseconds(64);
        const testaudio::Encoded e = testaudio::Encode("aac", 16000, 1, SimTone(16000, 16384, hz), 48000);
        for (const auto& p : e.packets) {
            FrameTagItems items;
            items.value = 138;
            items.channels = 1;
            items.sampleRate = 16000;
            // Points into e, which must outlive its use here.
            items.config = e.extradata.data();
            items.configLength = static_cast<int16_t>(std::min<std::size_t>(4, e.extradata.size()));
            std::vector<uint8_t> unit(64);
            if (ComposeFrameTagHeader(items, unit.data(), unit.size()) != 0) continue;
            // Trims the 64-byte scratch space to the real header length, so the packet follows
            // directly.
            unit.resize(std::size_t(items.headerLength));
            unit.insert(unit.end(), p.begin(), p.end());
            track.units.push_back(std::move(unit));
        }
    }
    return track;
}

}  // namespace simrec
