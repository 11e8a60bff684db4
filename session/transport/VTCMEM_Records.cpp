// The memory-channel layer's wire records.
#include "session/transport/VTCMEM_Internal.h"

#include "session/transport/VtcWire.h"

namespace vtc {

namespace {

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

void VtcMemPutHeader(uint8_t* out, uint16_t channelId, uint16_t seq, uint16_t kind, uint32_t length) {
    PutU16(out, VTCMEM_MAGIC);
    PutU16(out + 2, channelId);
    PutU16(out + 4, seq);
    PutU16(out + 6, kind);
    PutU32(out + 8, length);
}

// The six leading media words travel as they lie in memory on the machines
// that speak this protocol: little-endian, whatever this machine's order.
void VtcMemPutVideoRecord(uint8_t* out, const MemVideoRecord& r) {
    for (int i = 0; i < 6; ++i) PutLE32(out + 4 * i, r.words[i]);
    PutU32(out + 24, r.blockCount);
    PutU32(out + 28, r.totalBytes);
    PutU32(out + 32, r.laterWords[0]);
    PutU32(out + 36, r.laterWords[1]);
    PutU32(out + 40, r.firstBlockWord);
    out[44] = r.frameType;
    out[45] = r.lastRecord;
}

MemVideoRecord VtcMemGetVideoRecord(const uint8_t* in) {
    MemVideoRecord r{};
    for (int i = 0; i < 6; ++i) r.words[i] = GetLE32(in + 4 * i);
    r.blockCount = GetU32(in + 24);
    r.totalBytes = GetU32(in + 28);
    r.laterWords[0] = GetU32(in + 32);
    r.laterWords[1] = GetU32(in + 36);
    r.firstBlockWord = GetU32(in + 40);
    r.frameType = in[44];
    r.lastRecord = in[45];
    return r;
}

void VtcMemPutAudioRecord(uint8_t* out, const MemAudioRecord& r) {
    PutU32(out, r.totalBytes);
    for (int i = 0; i < 3; ++i) PutU32(out + 4 + 4 * i, r.words[i]);
    out[16] = r.mediaByte;
    out[17] = r.lastBlock;
}

MemAudioRecord VtcMemGetAudioRecord(const uint8_t* in) {
    MemAudioRecord r{};
    r.totalBytes = GetU32(in);
    for (int i = 0; i < 3; ++i) r.words[i] = GetU32(in + 4 + 4 * i);
    r.mediaByte = in[16];
    r.lastBlock = in[17];
    return r;
}

}  // namespace vtc
