#include "session/media/AudioFmt.h"

void AudioFmt_MapCodec(AudioFormat* format) {
    (void)format;  // the recorders' codec ids are played as they are so far
}

void AudioFmt_FillDefaults(AudioFormat* format) {
    if (!format) return;
    // G.711 is all the recorders send so far: 8 kHz, 8-bit samples.
    if (!format->sampleRate) format->sampleRate = 8000;
    if (!format->bitsPerSample) format->bitsPerSample = 8;
    if (!format->blockSize) format->blockSize = 320;
}
