/*
 * Holds the stateless helpers behind the AVI layout: codec lookups, export file names, a search
 * for top-level chunks, and repacking of G.726 and GSM audio. The lookups run over constant
 * tables, and the packing value that AviAudioFormatOf gives for a codec tells which repacking its
 * data needs. Both G.726 directions share one routine that moves code words between two bit
 * orders. Both GSM directions go through an array of 76 parameters, whose widths in one table
 * drive every bit position. The repacking functions work in buffers of the caller and check no
 * buffer sizes for GSM.
 */
#include "player/engine/AviLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/MediaWords.h"
#include "core/TextFormat.h"

uint32_t AviVideoFourCc(uint16_t codec) {
    switch (codec) {
        case MEDIA_CODEC_JPEG:
            return AviFourCc("MJPG");
        case MEDIA_CODEC_MPEG4:
            return AviFourCc("XVID");
        case MEDIA_CODEC_H264:
            return AviFourCc("H264");
        default:
            return 0;
    }
}

// Searches through AviVideoFourCc, so both directions share one mapping. The comparison is exact,
// upper case included, and an argument of 0 matches none of the three codes and gives 0.
uint16_t AviVideoCodecOf(uint32_t fourCc) {
    for (uint16_t codec : {MEDIA_CODEC_JPEG, MEDIA_CODEC_MPEG4, MEDIA_CODEC_H264})
        if (AviVideoFourCc(codec) == fourCc) return codec;
    return 0;
}

namespace {

struct AviAudioRow {
    uint16_t codec;
    AviAudioFormat format;
};

constexpr uint16_t kAviTagPcm = 1, kAviTagMsAdpcm = 2, kAviTagALaw = 6, kAviTagMuLaw = 7,
                   kAviTagImaAdpcm = 0x11, kAviTagGsm = 0x31, kAviTagG726 = 0x45, kAviTagMpeg = 0x50,
                   kAviTagAac = 0xFF;

// Each codec has one row, so row order does not matter. No row has format tag 0, which leaves 0
// free to mean that a codec was not found. Several codecs share a tag, so the tag alone cannot
// give the original codec back.
constexpr AviAudioRow kAviAudioRows[] = {
    {129, {kAviTagMuLaw, 0, AviAudioPacking::AsReceived}},
    {153, {kAviTagMuLaw, 0, AviAudioPacking::AsReceived}},
    {130, {kAviTagALaw, 0, AviAudioPacking::AsReceived}},
    {154, {kAviTagALaw, 0, AviAudioPacking::AsReceived}},
    {157, {kAviTagALaw, 0, AviAudioPacking::AsReceived}},
    {133, {kAviTagG726, 0, AviAudioPacking::G726Repack}},
    {134, {kAviTagG726, 0, AviAudioPacking::G726Repack}},
    {135, {kAviTagG726, 0, AviAudioPacking::G726Repack}},
    {136, {kAviTagG726, 0, AviAudioPacking::G726Repack}},
    {139, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {140, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {141, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {142, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {147, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {149, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {152, {kAviTagG726, 0, AviAudioPacking::AsReceived}},
    {138, {kAviTagAac, 2, AviAudioPacking::AsReceived}},
    {151, {kAviTagAac, 2, AviAudioPacking::DropAacHeader}},
    {143, {kAviTagImaAdpcm, 2, AviAudioPacking::AsReceived}},
    {144, {kAviTagMsAdpcm, 0, AviAudioPacking::AsReceived}},
    {148, {kAviTagMsAdpcm, 0, AviAudioPacking::AsReceived}},
    {145, {kAviTagPcm, 0, AviAudioPacking::AsReceived}},
    {146, {kAviTagMpeg, 0, AviAudioPacking::AsReceived}},
    {156, {kAviTagMpeg, 0, AviAudioPacking::AsReceived}},
    {150, {kAviTagGsm, 2, AviAudioPacking::GsmPairs}},
};

}  // namespace

AviAudioFormat AviAudioFormatOf(uint16_t codec) {
    for (const AviAudioRow& row : kAviAudioRows)
        if (row.codec == codec) return row.format;
    return {};
}

// Gives one representative codec per tag, not necessarily the one recorded: codec 153 is stored
// with tag 7 and comes back as 129.
uint16_t AviAudioCodecOfTag(uint16_t formatTag, uint16_t bitsPerSample) {
    switch (formatTag) {
        case kAviTagPcm:
            return 145;
        case kAviTagMsAdpcm:
            return 144;
        case kAviTagALaw:
            return 130;
        case kAviTagMuLaw:
            return 129;
        case kAviTagImaAdpcm:
            return 143;
        case kAviTagGsm:
            return 150;
        case kAviTagG726:
            // 2, 3, 4 and 5 bits give 142, 141, 140 and 139. These are codecs stored as received,
            // so data repacked from 133 to 136 also comes back under one of them.
            return bitsPerSample >= 2 && bitsPerSample <= 5 ? static_cast<uint16_t>(144 - bitsPerSample) : 0;
        case kAviTagMpeg:
            return 146;
        case kAviTagAac:
            return 138;
        default:
            return 0;
    }
}

std::string AviExportFileName(const std::string& folder, const std::string& name, int number) {
    return number > 0 ? FormatText("%s%s_%d.avi", folder.c_str(), name.c_str(), number)
                      : FormatText("%s%s.avi", folder.c_str(), name.c_str());
}

long AviFindTopChunk(const uint8_t* bytes, size_t length, uint32_t id, uint32_t listType) {
    const uint32_t list = AviFourCc("LIST");
    size_t at = 12;
    while (at + 8 <= length) {
        const uint32_t chunkId = AviGet32(bytes + at);
        const uint32_t size = AviGet32(bytes + at + 4);
        if (chunkId == id) {
            // The result is the offset of the chunk's id, not of its payload, which lies 8 bytes
            // further on.
            if (id != list || listType == 0) return static_cast<long>(at);
            // A list of another type falls through and is stepped over whole; its inner chunks are
            // not searched.
            if (at + 12 <= length && AviGet32(bytes + at + 8) == listType) return static_cast<long>(at);
        }
        // The stored size leaves out the 8 header bytes and the pad byte behind an odd payload: a
        // size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return -1;
}

namespace {

// A group of `bits` bytes holds 8 code words of `bits` bits. Low-first:
// code word i sits at bits [bits*i, bits*(i+1)) of the group read as a
// little-endian number; high-first: the first code word takes the most
// significant bits of the group read as a big-endian number.
void AviG726Groups(uint8_t* data, size_t length, int bits, bool toHighFirst) {
    // Other widths leave the data untouched. A width of 0 would also keep the loop below from
    // advancing.
    if (bits < 2 || bits > 5) return;
    const size_t group = static_cast<size_t>(bits);
    const uint32_t mask = (1u << bits) - 1;
    for (size_t at = 0; at < length; at += group) {
        const size_t n = std::min(group, length - at);
        // Eight words of 5 bits need 40 bits, hence the 64-bit values.
        uint64_t in = 0;
        // The high-first shift counts from the full group size, not from n, so the bytes of a
        // short last group keep their places at the top.
        for (size_t i = 0; i < n; ++i) {
            if (toHighFirst)
                in |= static_cast<uint64_t>(data[at + i]) << (8 * i);
            else
                in |= static_cast<uint64_t>(data[at + i]) << (8 * (group - 1 - i));
        }
        uint64_t out = 0;
        for (int w = 0; w < 8; ++w) {
            const int low = bits * w;             // place of word w, low-first
            const int high = bits * (8 - 1 - w);  // place of word w, high-first
            // With 2 bits and words 1, 2, 3, 0 and then zeros, the low-first bytes are 0x39 0x00.
            // Word 0 moves from bit 0 to bit 14, word 1 from bit 2 to bit 12, and word 2 from bit
            // 4 to bit 10, giving 0x6C00, written as 0x6C 0x00.
            const uint64_t code = (in >> (toHighFirst ? low : high)) & mask;
            out |= code << (toHighFirst ? high : low);
        }
        // Bytes are written in the opposite order to the one they were read in, as the target
        // layout is defined on the other endianness.
        for (size_t i = 0; i < n; ++i) {
            if (toHighFirst)
                data[at + i] = static_cast<uint8_t>(out >> (8 * (group - 1 - i)));
            else
                data[at + i] = static_cast<uint8_t>(out >> (8 * i));
        }
    }
}

// The 76 parameters of a GSM 06.10 frame and their widths in bits: the
// eight reflection coefficients, then per sub-frame the lag, gain, grid,
// block maximum and 13 pulses.
constexpr std::array<uint8_t, 76> kGsmParamBits = [] {
    // The widths add up to 36 + 4 × 56 = 260 bits. With the 4-bit signature that fills a 33-byte
    // frame exactly, and two frames without signatures fill the 65-byte block.
    std::array<uint8_t, 76> w{};
    const uint8_t lar[8] = {6, 6, 5, 5, 4, 4, 3, 3};
    for (int i = 0; i < 8; ++i) w[i] = lar[i];
    for (int s = 0; s < 4; ++s) {
        // Each sub-frame takes 17 entries; the last starts at 59 and ends at 75.
        const int base = 8 + 17 * s;
        w[base] = 7;
        w[base + 1] = 2;
        w[base + 2] = 2;
        w[base + 3] = 6;
        for (int p = 0; p < 13; ++p) w[base + 4 + p] = 3;
    }
    return w;
}();

// A plain frame: the 4-bit signature 0xD, then the parameters, most
// significant bit first.
void AviGsmReadFrame(const uint8_t* frame, uint16_t* params) {
    // The signature is skipped without being checked. The first parameter, 6 bits wide, therefore
    // takes the low half of byte 0 and the top two bits of byte 1.
    size_t bit = 4;
    for (size_t i = 0; i < kGsmParamBits.size(); ++i) {
        uint16_t v = 0;
        for (int b = 0; b < kGsmParamBits[i]; ++b, ++bit)
            v = static_cast<uint16_t>(v << 1 | ((frame[bit / 8] >> (7 - bit % 8)) & 1));
        params[i] = v;
    }
}

void AviGsmWriteFrame(const uint16_t* params, uint8_t* frame) {
    // Bits are only ever set below, so old contents must be cleared first.
    std::memset(frame, 0, AVI_GSM_FRAME_BYTES);
    frame[0] = 0xD0;
    size_t bit = 4;
    for (size_t i = 0; i < kGsmParamBits.size(); ++i)
        for (int b = kGsmParamBits[i] - 1; b >= 0; --b, ++bit)
            if ((params[i] >> b) & 1) frame[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

}  // namespace

void AviRepackG726(uint8_t* data, size_t length, int bits) {
    AviG726Groups(data, length, bits, true);
}
void AviUnpackG726(uint8_t* data, size_t length, int bits) {
    AviG726Groups(data, length, bits, false);
}

// The block: both frames' parameters as one bit stream, least significant
// bit first, with no signature (520 bits).
void AviGsmPackPair(const uint8_t* first, const uint8_t* second, uint8_t* block) {
    // The block is cleared before either frame is read, so it must not overlap them.
    std::memset(block, 0, AVI_GSM_BLOCK_BYTES);
    // Runs on across both frames: the second starts at bit 260, in the middle of byte 32.
    size_t bit = 0;
    for (const uint8_t* frame : {first, second}) {
        uint16_t params[76];
        AviGsmReadFrame(frame, params);
        for (size_t i = 0; i < kGsmParamBits.size(); ++i)
            for (int b = 0; b < kGsmParamBits[i]; ++b, ++bit)
                if ((params[i] >> b) & 1) block[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
}

void AviGsmSplitBlock(const uint8_t* block, uint8_t* first, uint8_t* second) {
    // Must not restart for the second frame, whose parameters begin at bit 260.
    size_t bit = 0;
    for (uint8_t* frame : {first, second}) {
        uint16_t params[76];
        for (size_t i = 0; i < kGsmParamBits.size(); ++i) {
            uint16_t v = 0;
            for (int b = 0; b < kGsmParamBits[i]; ++b, ++bit)
                v = static_cast<uint16_t>(v | ((block[bit / 8] >> (bit % 8)) & 1) << b);
            params[i] = v;
        }
        // Puts back the 0xD signature, which the block does not hold. The first frame is written
        // before the second half of the block is read, so the outputs must not overlap the block.
        AviGsmWriteFrame(params, frame);
    }
}
