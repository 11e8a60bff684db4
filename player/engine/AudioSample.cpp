/*
 * Turns coded audio into 16-bit little-endian PCM and back, and reads the codec, rate, channel
 * count and payload size of a media buffer. AudioFrameParse fills in the format,
 * AudioSampleDecodes tells whether that codec and channel count are handled here, and
 * AudioSampleDecode picks the decoder. Decoders and encoders share one contract: they advance the
 * caller's input pointer, lower its remaining count and return the bytes written, so a caller
 * short of room calls again with the same state. That state carries predictors, step sizes and the
 * rest of an open block, so it belongs to one stream in one direction. The G.726 and IMA encoders
 * run the decoder's own update on each code, which keeps both ends in step.
 */
#include "player/engine/AudioSample.h"

#include "player/engine/FrameTag.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by the 4-bit sampling frequency index of AAC headers. Only 0 to 12 have an entry, so
// both AAC parsers refuse a larger index before they read the table.
constexpr int32_t kAacRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};

// Saturates instead of wrapping, because the G.726 decoder can pass values beyond 16 bits. Writing
// byte by byte fixes the order as little-endian and lets the output start at an odd address.
void PutSample(uint8_t* at, int v) {
    const int16_t s = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    at[0] = static_cast<uint8_t>(s & 0xFF);
    at[1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
}

// The last cast brings the sign back: bytes 00 80 form 0x8000 and come out as -32768, not 32768.
int GetLe16(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

// ---- G.726 (ITU-T, decoder side, linear output) ----

constexpr int kPower2[15] = {1,     2,     4,     8,     0x10,   0x20,   0x40,  0x80,
                             0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};

// How many of 1, 2, 4 ... 0x4000 are at most `value` (value >= 0).
int Quan(int value) {
    // The bit width is that count: 5 has width 3, for 1, 2 and 4. The cap matters from 0x8000 up,
    // where the width would be 16 and overflow a 4-bit exponent.
    return std::min(static_cast<int>(std::bit_width(static_cast<unsigned>(value))), 15);
}

// A coefficient times a signal held as 4-bit exponent and 6-bit mantissa.
// Eight of these a sample, without branches on the data: the mantissa is
// the magnitude normalised to 6 bits, and the product's exponent
// (-19..9) becomes one right shift of a 64-bit value (10..38).
int FMult(int an, int srn) {
    const int anmag = an > 0 ? an : ((-an) & 0x1FFF);
    // From here the product is built in floating form. Example: an = 4096 and srn = 480 (FloatOf
    // of 64) give exponent 13, mantissa 32, wanmant 67 and shift 18, so 134. That is about twice
    // 64, since the result carries one extra bit that G726Predict shifts out.
    const int anexp = Quan(anmag);
    // A zero coefficient still gets mantissa 32 with exponent 0, so it goes through the same
    // arithmetic as the others.
    const int anmant = anmag ? (anmag << 6) >> anexp : 32;
    const int wanmant = (anmant * (srn & 077) + 0x30) >> 4;
    const int shift = 38 - anexp - ((srn >> 6) & 0xF);
    const int retval = static_cast<int>(((static_cast<uint64_t>(wanmant) << 19) >> shift) & 0x7FFF);
    // A negative srn was made by subtracting 0x400, which leaves its exponent and mantissa bits as
    // they were. The sign bits of the two operands therefore decide the sign of the product.
    return (an ^ srn) < 0 ? -retval : retval;
}

// One bit rate's tables. The first three are indexed by the code itself and need 2^bits entries;
// qtab holds qsize ascending levels and is used for encoding only. Logarithms are base 2 with 7
// fraction bits, so 128 means a factor of two.
struct G726Rate {
    int bits;
    const int* dqln;  // log of the quantised difference per code
    const int* wi;    // scale factor multipliers (already times 32)
    const int* fi;    // rate-of-change filter inputs
    const int* qtab;  // the encoder's decision levels (log domain)
    int qsize;
};

// In the code-indexed tables, entry i equals entry top - i, because a negative code is the one's
// complement of the positive one. An edit to one half has to be mirrored in the other. The entry
// -2048 stays negative after the scale is added, so Reconstruct yields magnitude 0.
constexpr int kDqln16[4] = {116, 365, 365, 116};
constexpr int kWi16[4] = {-704, 14048, 14048, -704};
constexpr int kFi16[4] = {0, 0xE00, 0xE00, 0};
constexpr int kDqln24[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr int kWi24[8] = {-128, 960, 4384, 18624, 18624, 4384, 960, -128};
constexpr int kFi24[8] = {0, 0x200, 0x400, 0xE00, 0xE00, 0x400, 0x200, 0};
constexpr int kDqln32[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
constexpr int kWi32[16] = {-384,  576,   1312, 2048, 3584, 6336, 11360, 35904,
                           35904, 11360, 6336, 3584, 2048, 1312, 576,   -384};
constexpr int kFi32[16] = {0,     0,     0,     0x200, 0x200, 0x200, 0x600, 0xE00,
                           0xE00, 0x600, 0x200, 0x200, 0x200, 0,     0,     0};
constexpr int kDqln40[32] = {-2048, -66, 28,  104, 169, 224, 274, 318, 358, 395,  429,
                             459,   488, 514, 539, 566, 566, 539, 514, 488, 459,  429,
                             395,   358, 318, 274, 224, 169, 104, 28,  -66, -2048};
constexpr int kWi40[32] = {448,  448,   768,   1248,  1280,  1312,  1856,  3200,  4512,  5728, 7008,
                           8960, 11456, 14080, 16928, 22272, 22272, 16928, 14080, 11456, 8960, 7008,
                           5728, 4512,  3200,  1856,  1312,  1280,  1248,  768,   448,   448};
constexpr int kFi40[32] = {0,     0,     0,     0,     0,     0x200, 0x200, 0x200, 0x200, 0x200, 0x400,
                           0x600, 0x800, 0xA00, 0xC00, 0xC00, 0xC00, 0xC00, 0xA00, 0x800, 0x600, 0x400,
                           0x200, 0x200, 0x200, 0x200, 0x200, 0,     0,     0,     0,     0};

constexpr int kQtab16[1] = {261};
constexpr int kQtab24[3] = {8, 218, 331};
constexpr int kQtab32[7] = {-124, 80, 178, 246, 300, 349, 400};
constexpr int kQtab40[15] = {-122, -16, 67, 138, 197, 249, 297, 338, 377, 412, 444, 474, 501, 527, 540};

// Ordered by code width, so the index is bits - 2; G726RateOf and the encoder's case 147 pick
// entries by that position.
constexpr G726Rate kG726Rates[4] = {{2, kDqln16, kWi16, kFi16, kQtab16, 1},
                                    {3, kDqln24, kWi24, kFi24, kQtab24, 3},
                                    {4, kDqln32, kWi32, kFi32, kQtab32, 7},
                                    {5, kDqln40, kWi40, kFi40, kQtab40, 15}};

// The quantiser's scale: the fast and slow factors mixed by the speed
// control, rounded as the library's decoder rounds (the low bits of the slow
// factor take part).
int StepSize(const SampleDecoderState& s) {
    // Turns the speed control into a weight of 0 to 64: 64 takes the fast factor alone, 0 the slow
    // one. With yl = 34816 (544 after the shift), yu = 1000 and ap = 128, the weight is 32 and the
    // result 772, halfway between.
    const int al = s.ap >= 256 ? 64 : s.ap >> 2;
    return (s.yl + (s.yu - (s.yl >> 6)) * al) >> 6;
}

// The quantised difference in sign-magnitude form (sign at bit 15).
int Reconstruct(bool sign, int dqln, int y) {
    // Adding the scale in the log domain multiplies the difference by the step size. Then comes
    // the antilog: dqln 425 with y = 544 gives 561, exponent 4 and mantissa 128 + 49 = 177, so
    // (177 << 7) >> 10 = 22.
    const int dql = dqln + (y >> 2);
    // A negative logarithm means a magnitude below one. The sign is kept even for zero, as the
    // predictor history tells the two zeros apart.
    if (dql < 0) return sign ? -0x8000 : 0;
    const int dex = (dql >> 7) & 15;
    const int dqt = 128 + (dql & 127);
    const int dq = (dqt << 7) >> (14 - dex);
    return sign ? dq - 0x8000 : dq;
}

// Packs a magnitude as a 4-bit exponent above a 6-bit mantissa, the form FMult reads. 100 has
// exponent 7 and mantissa 50, so 498; negative, it is 498 - 1024 = -526. Zero gets mantissa 32
// with exponent 0.
int16_t FloatOf(int value, bool negative) {
    if (value == 0) return static_cast<int16_t>(negative ? 0xFC20 : 0x20);
    const int exp = Quan(value);
    const int f = (exp << 6) + ((value << 6) >> exp);
    return static_cast<int16_t>(negative ? f - 0x400 : f);
}

// Adapts the whole state after one code. The order matters: the transient test needs the old yl
// and td, the second pole coefficient must be known before the first is limited, the zero
// coefficients compare against the difference history before it shifts, and the speed control
// reads the new td and averages.
void G726Update(int y, int wi, int fi, int dq, int sr, int dqsez, SampleDecoderState& s) {
    const int pk0 = dqsez < 0 ? 1 : 0;
    const int mag = dq & 0x7FFF;
    // yl is a base 2 logarithm with 15 fraction bits, and the threshold is its rough antilog times
    // 3/4. For yl = 34816 the parts are 1 and 2, thr1 = 34 << 1 = 68 and dqthr = 51.
    const int ylint = s.yl >> 15;
    const int ylfrac = (s.yl >> 10) & 0x1F;
    const int thr1 = (32 + ylfrac) << ylint;
    const int thr2 = ylint > 9 ? 31 << 10 : thr1;
    const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    // A transient counts only while the previous sample was marked as a tone by td; a large
    // difference alone does not reset the predictor.
    const bool tr = s.td != 0 && mag > dqthr;

    // Moves the scale 1/32 of the way to the code's multiplier. From y = 544, wi = 35904 gives
    // 1649, while wi = -384 gives 515, which the clamp lifts back to 544.
    int yu = y + ((wi - y) >> 5);
    s.yu = static_cast<int16_t>(std::clamp(yu, 544, 5120));
    // The slow factor leaks by 1/64 and so settles at 64 times yu: 34816 stays put when yu is 544.
    // Negating before the shift rounds the other way from negating after it, so the two forms are
    // not interchangeable.
    s.yl += s.yu + ((-s.yl) >> 6);

    int a2p = 0;
    // On a transient the old coefficients no longer fit the signal, so prediction restarts from
    // zero. a2p stays 0 on this path.
    if (tr) {
        s.a[0] = s.a[1] = 0;
        for (int16_t& b : s.b) b = 0;
    } else {
        // 1 when the sign of the partial signal changed since the last sample. The same sign
        // pushes the first pole coefficient up, a change pushes it down.
        const int pks1 = pk0 ^ s.pk[0];
        a2p = s.a[1] - (s.a[1] >> 7);
        // A zero partial signal has no sign to learn from, so the pole coefficients only leak
        // toward zero in that case.
        if (dqsez != 0) {
            // The correction is fa1 / 32, limited at both ends. The limits join without a jump:
            // -8192 >> 5 is -0x100 and 8191 >> 5 is 0xFF.
            const int fa1 = pks1 ? s.a[0] : -s.a[0];
            if (fa1 < -8191)
                a2p -= 0x100;
            else if (fa1 > 8191)
                a2p += 0xFF;
            else
                a2p += fa1 >> 5;
            // Compares with the sign two samples back and moves a2p by 0x80. The bounds are tested
            // before the move, hence the uneven numbers: -12160 - 128 is exactly -12288 and 12416
            // - 128 is 12288.
            if (pk0 ^ s.pk[1]) {
                if (a2p <= -12160)
                    a2p = -12288;
                else if (a2p >= 12416)
                    a2p = 12288;
                else
                    a2p -= 0x80;
            } else if (a2p <= -12416) {
                a2p = -12288;
            } else if (a2p >= 12160) {
                a2p = 12288;
            } else {
                a2p += 0x80;
            }
        }
        s.a[1] = static_cast<int16_t>(a2p);
        int a1 = s.a[0] - (s.a[0] >> 8);
        if (dqsez != 0) a1 += pks1 == 0 ? 192 : -192;
        // Keeps the two-pole filter stable: the larger the second coefficient, the less the first
        // may have. With a2p at its limit of 12288 the bound is 3072; at -12288 it is 27648, which
        // still fits 16 bits.
        const int a1ul = 15360 - a2p;
        s.a[0] = static_cast<int16_t>(std::clamp(a1, -a1ul, a1ul));
        for (int i = 0; i < 6; ++i) {
            // The zero coefficients leak by 1/256 at every rate (40 kbit/s too,
            // as the library's decoder and encoder do).
            int b = s.b[i] - (s.b[i] >> 8);
            // Equal signs of the new and an older difference raise that tap's coefficient, unequal
            // signs lower it. A zero magnitude leaves just the leak.
            if (mag) b += ((dq ^ s.dq[i]) & 0x8000) == 0 ? 128 : -128;
            s.b[i] = static_cast<int16_t>(b);
        }
    }
    // Shifts from the oldest end so that no entry is overwritten before it is copied.
    for (int i = 5; i > 0; --i) s.dq[i] = s.dq[i - 1];
    s.dq[0] = FloatOf(mag, (dq & 0x8000) != 0);
    s.sr[1] = s.sr[0];
    if (sr > -32768)
        s.sr[0] = FloatOf(std::abs(sr), sr < 0);
    else
        s.sr[0] = static_cast<int16_t>(0xFC20);
    s.pk[1] = s.pk[0];
    s.pk[0] = static_cast<int16_t>(pk0);
    // A strongly negative second pole coefficient is the mark of a narrow-band signal such as a
    // tone. It arms the transient test for the next sample; a transient disarms it.
    s.td = tr ? 0 : a2p < -11776 ? 1 : 0;

    // Short average of the code's activity (1/32 a step) and, on the next line, the long one
    // (1/128). The long one is fed four times the input, so the test below shifts dms left by 2
    // before comparing the two.
    s.dms = static_cast<int16_t>(s.dms + ((fi - s.dms) >> 5));
    s.dml = static_cast<int16_t>(s.dml + (((fi << 2) - s.dml) >> 7));
    // Moves ap by 1/16 a sample toward 0x200 when the signal is changing, very quiet or a tone,
    // else toward 0. From 0 it goes 32, 62 and so on. The target lies above 256, where StepSize
    // already uses the fast factor alone, so fast adaptation lingers after the signal settles.
    if (tr)
        s.ap = 256;
    else if (y < 1536 || s.td == 1 || std::abs((s.dms << 2) - s.dml) >= (s.dml >> 3))
        s.ap = static_cast<int16_t>(s.ap + ((0x200 - s.ap) >> 4));
    else
        s.ap = static_cast<int16_t>(s.ap + ((-s.ap) >> 4));
}

// What the predictor expects of the next sample: the signal estimate, its
// zero-predictor part and the quantiser's scale.
struct G726Estimate {
    int se, sez, y;
};

G726Estimate G726Predict(const SampleDecoderState& s) {
    int sezi = 0;
    // The coefficients lose two bits to fit the 13-bit magnitude FMult takes. The zero part is
    // summed first because the caller needs it separately as well as inside the full estimate.
    for (int i = 0; i < 6; ++i) sezi += FMult(s.b[i] >> 2, s.dq[i]);
    const int sei = sezi + FMult(s.a[1] >> 2, s.sr[1]) + FMult(s.a[0] >> 2, s.sr[0]);
    return {sei >> 1, sezi >> 1, StepSize(s)};
}

// Both directions end here: the code's reconstructed signal updates the
// state, so an encoder and the decoder that reads its codes stay in step.
int G726Apply(const G726Rate& rate, int code, const G726Estimate& e, SampleDecoderState& s) {
    // The top bit of a code is its sign. For 4 bits, code 15 is negative with table entry -2048,
    // so it stands for a zero difference.
    const int dq = Reconstruct((code & (1 << (rate.bits - 1))) != 0, rate.dqln[code], e.y);
    const int sr = (dq & 0x8000) ? e.se - (dq & 0x7FFF) : e.se + dq;
    // The difference plus the zero-predictor part, without the pole part. Its sign is what steers
    // the pole coefficients in G726Update.
    const int dqsez = sr - e.se + e.sez;
    G726Update(e.y, rate.wi[code], rate.fi[code], dq & 0xFFFF, sr, dqsez, s);
    return sr;
}

int G726Decode(const G726Rate& rate, int code, SampleDecoderState& s) {
    // The mask keeps the code inside its table. The result is shifted from the 14-bit scale the
    // algorithm works in to 16 bits, and PutSample cuts off any excess.
    code &= (1 << rate.bits) - 1;
    return G726Apply(rate, code, G726Predict(s), s) << 2;
}

// The adaptive quantiser: the difference's log against the decision levels;
// negative differences take the one's complement. Every rate but 16 kbit/s
// has no code for a zero magnitude among the positive ones, so the smallest
// positive level goes to the all-ones code.
int G726Quantize(int d, int y, const G726Rate& rate) {
    // Takes the logarithm with 7 fraction bits and subtracts the scale. For d = 22 and y = 544 at
    // 4 bits: exponent 4, mantissa 48, 560 - 136 = 424, above the last level of 400, so code 7.
    // Reconstruct turns that back into 22. For d = -22 the code is 15 - 7 = 8.
    const int dqm = std::abs(d);
    const int exp = Quan(dqm >> 1);
    const int mant = ((dqm << 7) >> exp) & 0x7F;
    const int dln = (exp << 7) + mant - (y >> 2);
    int i = 0;
    while (i < rate.qsize && dln >= rate.qtab[i]) ++i;
    const int top = (1 << rate.bits) - 1;
    if (d < 0) return top - i;
    // For d = 0 and y = 544 at 4 bits the logarithm is -136, below the first level of -124, so i =
    // 0 and code 15 is sent. At 2 bits, code 0 is valid and is kept.
    if (i == 0 && rate.bits != 2) return top;
    return i;
}

int G726Encode(const G726Rate& rate, int sample, SampleDecoderState& s) {
    const G726Estimate e = G726Predict(s);
    const int code = G726Quantize((sample >> 2) - e.se, e.y, rate);
    G726Apply(rate, code, e, s);
    return code;
}

// Codes come in groups of whole bytes that hold a whole number of codes (a
// byte for 2 and 4 bits, 3 bytes for 3, 5 bytes for 5), so a call that
// runs out of room never splits a code; a short last group gives the codes
// it holds whole.
int DecodeG726(uint8_t* out, int room, const G726Rate& rate, bool lowFirst, const uint8_t** in, int* left,
               SampleDecoderState& s) {
    const int groupBytes = rate.bits % 2 == 0 ? 1 : rate.bits;
    const int mask = (1 << rate.bits) - 1;
    int written = 0;
    while (*left > 0) {
        const int bytes = std::min(groupBytes, *left);
        // A short last group rounds down: two bytes of 3-bit codes are 16 bits, so five codes come
        // out and the odd bit is dropped.
        const int codes = bytes * 8 / rate.bits;
        // Checked before any code of the group is decoded, because the state cannot be wound back.
        // A full group of 3-bit or 5-bit codes needs 16 bytes of room.
        if (room - written < codes * 2) break;
        // Needs 64 bits, since a group of 5-bit codes spans 40.
        uint64_t acc = 0;
        for (int i = 0; i < bytes; ++i)
            acc |= lowFirst ? uint64_t((*in)[i]) << (8 * i) : uint64_t((*in)[i]) << (8 * (bytes - 1 - i));
        const int total = bytes * 8;
        for (int c = 0; c < codes; ++c) {
            // The bit order decides which end of the group is read first: byte 0x21 at 4 bits
            // gives codes 1 then 2 with lowFirst, and 2 then 1 without.
            const int code = lowFirst ? int(acc >> (c * rate.bits)) & mask
                                      : int(acc >> (total - (c + 1) * rate.bits)) & mask;
            PutSample(out + written, G726Decode(rate, code, s));
            written += 2;
        }
        *in += bytes;
        *left -= bytes;
    }
    return written;
}

// ---- G.711 ----

int DecodeG711(uint8_t* out, int room, bool mulaw, const uint8_t** in, int* left) {
    // One byte becomes two, so both limits apply: 100 bytes of input with 50 bytes of room decode
    // 25 and leave 75 for the next call.
    const int n = std::min(*left, room / 2);
    for (int i = 0; i < n; ++i)
        PutSample(out + 2 * i, mulaw ? AudioMulawToLinear((*in)[i]) : AudioAlawToLinear((*in)[i]));
    *in += n;
    *left -= n;
    return n * 2;
}

// ---- IMA ADPCM ----

constexpr int16_t kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the code without its sign bit: small differences shrink the step, large ones grow it
// by up to eight table places.
constexpr int kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Adds the step parts the code bits select, plus an eighth of a step so the result lands
// mid-interval. From predictor 0 and index 0 (step 7), code 7 gives 0 + 7 + 3 + 1 = 11 and index
// 8; code 15 gives -11. The step is read before the index is clamped, so index must arrive within
// 0 to 88.
int ImaExpand(int& predictor, int& index, int code) {
    const int step = kImaSteps[index];
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    index = std::clamp(index + kImaIndexStep[code & 7], 0, 88);
    return predictor;
}

// Blocks: a header of four bytes a channel, then groups of four bytes a
// channel (eight codes each, low nibble first). The payload is one block.
int DecodeImaBlocks(uint8_t* out, int room, int channels, const uint8_t** in, int* left,
                    SampleDecoderState& s) {
    int written = 0;
    // Nothing left of a block means the input stands at a header. Too little input or room returns
    // 0 with nothing consumed.
    if (s.blockLeft <= 0) {
        if (*left < 4 * channels || room < 2 * channels) return 0;
        // The block length is whatever input is left at this moment, so the payload has to be
        // offered whole on its first call. Later calls continue it through blockLeft.
        s.blockLeft = *left;
        for (int c = 0; c < channels; ++c) {
            const uint8_t* h = *in + 4 * c;
            s.channel[c].predictor = GetLe16(h);
            // The header byte can hold up to 255, while the step table has 89 entries.
            s.channel[c].index = std::clamp<int>(h[2], 0, 88);
            // The header's predictor is itself the first sample. A mono block of 256 bytes thus
            // gives 1 + 252 * 2 = 505 samples.
            PutSample(out + written, s.channel[c].predictor);
            written += 2;
        }
        *in += 4 * channels;
        *left -= 4 * channels;
        s.blockLeft -= 4 * channels;
    }
    const int groupBytes = 4 * channels;
    while (*left > 0 && s.blockLeft > 0) {
        if (*left < groupBytes || s.blockLeft < groupBytes) {
            // A short tail holds no whole group: nothing to play in it.
            const int skip = std::min(*left, s.blockLeft);
            *in += skip;
            *left -= skip;
            s.blockLeft -= skip;
            break;
        }
        // Eight samples of two bytes for each channel. The group is decoded whole or not at all,
        // as its channels are interleaved in the output.
        if (room - written < 16 * channels) break;
        for (int c = 0; c < channels; ++c) {
            const uint8_t* g = *in + 4 * c;
            for (int k = 0; k < 8; ++k) {
                const int code = k % 2 == 0 ? g[k / 2] & 0x0F : g[k / 2] >> 4;
                const int v = ImaExpand(s.channel[c].predictor, s.channel[c].index, code);
                // Each channel's eight codes lie together in the input but are spread over the
                // frames here: in stereo, the left channel's second sample goes to byte 4.
                PutSample(out + written + 2 * (k * channels + c), v);
            }
        }
        written += 16 * channels;
        *in += groupBytes;
        *left -= groupBytes;
        s.blockLeft -= groupBytes;
    }
    return written;
}

// There is no header, so predictor and index live in the state between calls and must start out
// matching the sender's. The high nibble comes first, unlike in the block format and in
// EncodeImaRaw.
int DecodeImaRaw(uint8_t* out, int room, const uint8_t** in, int* left, SampleDecoderState& s) {
    int predictor = s.imaPredictor, index = s.imaIndex;
    int written = 0;
    while (*left > 0 && room - written >= 4) {
        const uint8_t b = **in;
        PutSample(out + written, ImaExpand(predictor, index, b >> 4));
        PutSample(out + written + 2, ImaExpand(predictor, index, b & 0x0F));
        written += 4;
        ++*in;
        --*left;
    }
    s.imaPredictor = static_cast<int16_t>(predictor);
    s.imaIndex = static_cast<uint8_t>(index);
    return written;
}

// ---- MS ADPCM ----

constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Predictor pairs in 1/256. The pair 512 and -256 means twice the last sample minus the one
// before, a straight line continued.
constexpr int kMsCoeff1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int kMsCoeff2[7] = {0, -256, 0, 64, 0, -208, -232};
// A delta this large already saturates every prediction; the bound keeps a
// damaged block's products within range.
constexpr int kMsDeltaMax = INT_MAX / 768;

// Predicts from the last two samples, then adds the signed nibble times delta. With the pair 256
// and 0, sample1 = 100 and delta = 16, nibble 3 gives 148 and nibble 15 (-1) gives 84.
int MsExpand(SampleDecoderState::Channel& c, int nibble) {
    int64_t predictor = (int64_t(c.sample1) * c.coeff1 + int64_t(c.sample2) * c.coeff2) / 256;
    predictor += int64_t(nibble & 8 ? nibble - 16 : nibble) * c.delta;
    const int v = static_cast<int>(std::clamp<int64_t>(predictor, -32768, 32767));
    // sample2 must take the old sample1 before that is overwritten. The history holds the clamped
    // output, which the encoder tracks in the same way.
    c.sample2 = c.sample1;
    c.sample1 = v;
    // The floor of 16 keeps the step from shrinking to zero, where no later code could move the
    // signal. Nibble 3 on delta 16 gives 14, raised to 16.
    c.delta = std::clamp(static_cast<int>((int64_t(kMsAdapt[nibble]) * c.delta) / 256), 16, kMsDeltaMax);
    return v;
}

// Blocks of 256 input bytes: a header of 7 bytes a channel (predictor
// indexes, deltas, sample 1s, sample 2s), then one byte per stereo pair
// (high nibble left) or per two mono samples (high nibble first).
int DecodeMsBlocks(uint8_t* out, int room, int channels, const uint8_t** in, int* left,
                   SampleDecoderState& s) {
    int written = 0;
    while (*left > 0) {
        if (s.blockLeft <= 0) {
            const int header = 7 * channels;
            if (*left < header) {  // a short tail: no block in it
                *in += *left;
                *left = 0;
                break;
            }
            // The header holds two playable samples a channel. If they do not fit, the header
            // stays unread and the next call begins with it.
            if (room - written < 4 * channels) break;
            const uint8_t* h = *in;
            for (int c = 0; c < channels; ++c) {
                // All indexes are checked before any channel state changes, since they select from
                // tables of seven entries.
                if (h[c] > 6) {  // no such predictor: the payload is not playable
                    *in += *left;
                    *left = 0;
                    return written;
                }
            }
            for (int c = 0; c < channels; ++c) {
                SampleDecoderState::Channel& ch = s.channel[c];
                ch.coeff1 = kMsCoeff1[h[c]];
                ch.coeff2 = kMsCoeff2[h[c]];
                // Header fields are grouped by kind, not by channel. In stereo the deltas sit at
                // bytes 2 and 4, the sample 1s at 6 and 8, and the sample 2s at 10 and 12.
                ch.delta = GetLe16(h + channels + 2 * c);
                ch.sample1 = GetLe16(h + 3 * channels + 2 * c);
                ch.sample2 = GetLe16(h + 5 * channels + 2 * c);
            }
            // Sample 2 is the older of the two, so it is played first.
            for (int c = 0; c < channels; ++c) PutSample(out + written + 2 * c, s.channel[c].sample2);
            for (int c = 0; c < channels; ++c)
                PutSample(out + written + 2 * (channels + c), s.channel[c].sample1);
            written += 4 * channels;
            // The block size includes the header, and a shorter last block ends with the input. A
            // full mono block leaves 249 bytes, so 2 + 498 = 500 samples in all.
            s.blockLeft = std::min(*left, MS_ADPCM_BLOCK_BYTES) - header;
            *in += header;
            *left -= header;
            continue;
        }
        if (room - written < 4) break;
        const uint8_t b = **in;
        PutSample(out + written, MsExpand(s.channel[0], b >> 4));
        // In mono this is channel 0 again, so both nibbles continue one signal; in stereo it is
        // the right channel.
        PutSample(out + written + 2, MsExpand(s.channel[channels - 1], b & 0x0F));
        written += 4;
        ++*in;
        --*left;
        --s.blockLeft;
    }
    return written;
}

int DecodePcm(uint8_t* out, int room, int channels, const uint8_t** in, int* left) {
    const int frame = 2 * std::max(channels, 1);
    if (*left < frame) {  // a broken tail: dropped, not played
        *in += *left;
        *left = 0;
        return 0;
    }
    // Rounds down to whole frames so the channels never swap places: in stereo, 1023 bytes of room
    // take 1020. Room for less than one frame copies nothing and consumes nothing.
    const int n = std::min(room, *left) / frame * frame;
    std::memcpy(out, *in, static_cast<size_t>(n));
    *in += n;
    *left -= n;
    return n;
}

// Maps a codec number to its tables and bit order; the G726 and ADPCM constants of one rate differ
// in bit order only. For other codecs it returns null and leaves lowFirst untouched.
const G726Rate* G726RateOf(int codec, bool* lowFirst) {
    switch (codec) {
        case AUDIO_CODEC_G726_40:
            return *lowFirst = true, &kG726Rates[3];
        case AUDIO_CODEC_G726_32:
            return *lowFirst = true, &kG726Rates[2];
        case AUDIO_CODEC_G726_24:
            return *lowFirst = true, &kG726Rates[1];
        case AUDIO_CODEC_G726_16:
            return *lowFirst = true, &kG726Rates[0];
        case AUDIO_CODEC_ADPCM_40:
            return *lowFirst = false, &kG726Rates[3];
        case AUDIO_CODEC_ADPCM_32:
        case 147:
            return *lowFirst = false, &kG726Rates[2];
        case AUDIO_CODEC_ADPCM_24:
        case 149:
        case 152:
            return *lowFirst = false, &kG726Rates[1];
        case AUDIO_CODEC_ADPCM_16:
            return *lowFirst = false, &kG726Rates[0];
        default:
            return nullptr;
    }
}

bool IsMulaw(int codec) {
    return codec == AUDIO_CODEC_MULAW || codec == 153;
}
bool IsAlaw(int codec) {
    return codec == AUDIO_CODEC_ALAW || codec == 154 || codec == 157;
}

}  // namespace

// An unlisted number gets zeros. AudioFrameParse still accepts such a frame, and it is
// AudioSampleDecodes that refuses it, because of the zero channel count.
AudioCodecDefaultsOf AudioCodecDefaults(int codec) {
    switch (codec) {
        case 129:
        case 130:
        case 153:
        case 154:
        case 157:
            return {1, 8, 8000};
        case 133:
        case 139:
            return {1, 5, 8000};
        case 134:
        case 140:
        case 147:
        case 148:
        case 159:
            return {1, 4, 8000};
        case 135:
        case 141:
        case 149:
        case 152:
            return {1, 3, 8000};
        case 136:
        case 142:
            return {1, 2, 8000};
        case 138:
        case 151:
            return {0, 1, 0};
        case 145:
            return {1, 16, 8000};
        case 146:
        case 156:
            return {1, 2, 16000};
        case 155:
            return {1, 4, 16000};
        case 150:
            return {1, 0, 8000};
        default:
            return {0, 0, 0};
    }
}

int16_t AudioMulawToLinear(uint8_t code) {
    // The code is sent inverted. The bias 0x84 makes each segment start at a power of two and is
    // taken off again at the end: 0xFF gives 0, and 0x00 gives 132 - (252 << 7) = -32124.
    const int u = ~code & 0xFF;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>(u & 0x80 ? 0x84 - t : t - 0x84);
}

int16_t AudioAlawToLinear(uint8_t code) {
    // Undoes the inversion of every other bit. Segment 0 is linear, the others double in step
    // size. Each value sits mid-interval, so there is no exact zero: 0xD5 gives 8 and 0x55 gives
    // -8.
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<int16_t>(a & 0x80 ? t : -t);
}

int AacParseAdts(const uint8_t* buffer, uint32_t length, uint8_t config[2], int32_t* rate,
                 uint16_t* channels) {
    // Four bytes suffice, since the fields used end in byte 3. On failure rate, channels and
    // config keep what they held.
    if (!buffer || length < 4 || buffer[0] != 0xFF || (buffer[1] & 0xF0) != 0xF0) return -1;
    const int index = (buffer[2] >> 2) & 0x0F;
    if (index > 12) return -1;
    // The 3-bit channel field straddles two bytes: its top bit is the lowest of byte 2, the other
    // two are the highest of byte 3.
    const int layout = ((buffer[2] & 1) << 2) | (buffer[3] >> 6);
    *rate = kAacRates[index];
    *channels = static_cast<uint16_t>(layout);
    // Builds the two-byte AudioSpecificConfig: object type 2 (AAC LC) in 5 bits, the rate index in
    // 4, the channels in 4. For 44100 Hz stereo, index 4 and layout 2 give 0x12 0x10.
    config[0] = static_cast<uint8_t>(0x10 | (index >> 1));
    config[1] = static_cast<uint8_t>(((index & 1) << 7) | (layout << 3));
    return 0;
}

int AacParseConfig(const uint8_t config[2], int32_t* rate, uint16_t* channels) {
    // Joins the rate index from both bytes: 0x12 0x10 gives 2 * 2 + 0 = 4, so 44100, and 2
    // channels. Index 15, which announces an explicit rate, is refused too.
    const int index = (config[0] & 7) * 2 + (config[1] >> 7);
    if (index >= 13) return -1;
    *rate = kAacRates[index];
    *channels = static_cast<uint16_t>((config[1] >> 3) & 7);
    return 0;
}

int AudioFrameParse(const AudioBuffer& buffer, AudioFrameFormat& format) {
    // payloadLength has 16 bits, so a longer buffer is cut to 65535 bytes rather than wrapped to a
    // small length.
    const uint32_t length = std::min<uint32_t>(buffer.length, 0xFFFF);
    // In this range the buffer kind is itself the codec and the data has no header, so the format
    // comes from the defaults or, for AAC, from the ADTS header.
    if (buffer.kind >= 128 && buffer.kind <= 159) {
        format.codec = buffer.kind;
        format.headerLength = 0;
        format.payloadLength = static_cast<uint16_t>(length);
        format.flags[0] = format.flags[1] = 0;
        format.tagged = 0;
        format.configLength = -1;
        std::memset(format.config, 0xFF, sizeof format.config);
        if (buffer.kind == AUDIO_CODEC_AAC || buffer.kind == AUDIO_CODEC_AAC_B) {
            format.bits = 1;
            // Without a valid ADTS header the frame is still accepted: configLength stays -1, and
            // the rate and channels keep whatever the caller's format held before.
            if (AacParseAdts(buffer.data, length, format.config, &format.sampleRate, &format.channels) == 0)
                format.configLength = 2;
            return 0;
        }
        const AudioCodecDefaultsOf d = AudioCodecDefaults(buffer.kind);
        format.channels = d.channels;
        format.bits = d.bits;
        format.sampleRate = d.rate;
        return 0;
    }
    if (buffer.kind != FRAME_TAG_CODEC) return -1;
    FrameTagItems items;
    if (ParseFrameTagHeader(items, buffer.data, length) != 0) return -1;
    format.codec = static_cast<uint16_t>(items.value);
    // Negative values from the header become 0, as they would turn into large numbers in the
    // unsigned fields.
    format.sampleRate = std::max(items.sampleRate, 0);
    format.channels = static_cast<uint16_t>(std::max<int16_t>(items.channels, 0));
    format.bits = static_cast<uint16_t>(std::max<int16_t>(items.bitsPerSample, 0));
    format.flags[0] = static_cast<uint8_t>(items.paramA);
    format.flags[1] = static_cast<uint8_t>(items.paramB);
    format.headerLength = static_cast<uint16_t>(items.headerLength);
    format.payloadLength = static_cast<uint16_t>(length - static_cast<uint32_t>(items.headerLength));
    format.tagged = 1;
    // Cleared before the copy so that a shorter config leaves no bytes of the previous frame
    // behind it.
    std::memset(format.config, 0xFF, sizeof format.config);
    format.configLength = -1;
    if (items.configLength > 0 && items.config) {
        format.configLength = std::min<int16_t>(items.configLength, sizeof format.config);
        std::memcpy(format.config, items.config, static_cast<size_t>(format.configLength));
    }
    // For these codecs the sample width is fixed, so it replaces whatever the tag said.
    if (format.codec == AUDIO_CODEC_MULAW) format.bits = 8;
    if (format.codec == AUDIO_CODEC_IMA_ADPCM || format.codec == AUDIO_CODEC_MS_ADPCM) format.bits = 4;
    if (format.codec == AUDIO_CODEC_AAC) {
        format.bits = 1;
        // The codec's own config outranks the rate and channels of the tag; if it cannot be read,
        // the tag's values stand.
        if (format.configLength >= 2) AacParseConfig(format.config, &format.sampleRate, &format.channels);
    }
    return 0;
}

bool AudioSampleDecodes(int codec, int channels) {
    bool lowFirst = false;
    // These formats are treated as one run of samples, so the channel count does not affect their
    // decoding beyond PCM's frame size.
    if (IsMulaw(codec) || IsAlaw(codec) || G726RateOf(codec, &lowFirst) || codec == AUDIO_CODEC_PCM)
        return channels >= 1;
    if (codec == AUDIO_CODEC_IMA_ADPCM || codec == AUDIO_CODEC_MS_ADPCM)
        return channels == 1 || channels == 2;
    if (codec == AUDIO_CODEC_IMA_RAW) return channels == 1;
    return false;
}

int AudioSampleDecode(uint8_t* output, int outputRoom, int codec, const uint8_t** input, int* inputLeft,
                      int channels, SampleDecoderState& state) {
    // A result of 0 while input remains means the codec is refused or the room is too small for
    // its next unit, so a caller must not simply repeat the call unchanged.
    if (!output || !input || !*input || !inputLeft || *inputLeft <= 0 || outputRoom <= 0) return 0;
    if (!AudioSampleDecodes(codec, channels)) return 0;
    if (IsMulaw(codec) || IsAlaw(codec))
        return DecodeG711(output, outputRoom, IsMulaw(codec), input, inputLeft);
    bool lowFirst = false;
    if (const G726Rate* rate = G726RateOf(codec, &lowFirst))
        return DecodeG726(output, outputRoom, *rate, lowFirst, input, inputLeft, state);
    switch (codec) {
        case AUDIO_CODEC_IMA_ADPCM:
            return DecodeImaBlocks(output, outputRoom, channels, input, inputLeft, state);
        case AUDIO_CODEC_IMA_RAW:
            return DecodeImaRaw(output, outputRoom, input, inputLeft, state);
        case AUDIO_CODEC_MS_ADPCM:
            return DecodeMsBlocks(output, outputRoom, channels, input, inputLeft, state);
        case AUDIO_CODEC_PCM:
            return DecodePcm(output, outputRoom, channels, input, inputLeft);
        default:
            return 0;
    }
}

// ---- Encoders ----

namespace {

// G.711 compression to the nearest expansion: a sample (in steps of 4)
// takes the code whose expansion lies nearest, the midpoints between two
// neighbouring expansions rounded as the plain library's encoders round
// them, so our bytes are theirs.
struct G711Table {
    // One entry for every fourth 16-bit value: index (sample + 32768) >> 2, with 8192 standing for
    // sample 0.
    uint8_t code[16384];
};

// XOR with the mask turns 0, 1, 2 and so on into the positive codes in rising order; mask ^ 0x80
// gives the negative ones. j never goes back, so one pass fills both halves.
G711Table BuildG711(int16_t (*expand)(uint8_t), uint8_t mask) {
    G711Table t{};
    int j = 1;
    t.code[8192] = mask;
    for (int i = 0; i < 127; ++i) {
        const int v1 = expand(static_cast<uint8_t>(i ^ mask));
        const int v2 = expand(static_cast<uint8_t>((i + 1) ^ mask));
        // The midpoint in table steps: half the sum, divided by 4, rounded. For mu-law, i = 1
        // expands to 8 and its neighbour to 16, so v = 3 and entries 1 and 2 (samples 4 to 11) get
        // code 0xFE.
        const int v = (v1 + v2 + 4) >> 3;
        for (; j < v; ++j) {
            t.code[8192 - j] = static_cast<uint8_t>(i ^ (mask ^ 0x80));
            t.code[8192 + j] = static_cast<uint8_t>(i ^ mask);
        }
    }
    // Values past the last midpoint take the largest code.
    for (; j < 8192; ++j) {
        t.code[8192 - j] = static_cast<uint8_t>(127 ^ (mask ^ 0x80));
        t.code[8192 + j] = static_cast<uint8_t>(127 ^ mask);
    }
    // The mirrored loops reach down to entry 1 only; entry 0, for samples -32768 to -32765, copies
    // its neighbour.
    t.code[0] = t.code[1];
    return t;
}

const G711Table& G711TableOf(bool mulaw) {
    // Built on first use and then shared; C++ guarantees that concurrent first calls wait for one
    // initialisation.
    static const G711Table kMulaw = BuildG711(AudioMulawToLinear, 0xFF);
    static const G711Table kAlaw = BuildG711(AudioAlawToLinear, 0xD5);
    return mulaw ? kMulaw : kAlaw;
}

// The next input sample; the last one again once the input is used up (a
// short tail of a group is padded with it rather than with a jump to 0).
int TakeSample(const uint8_t** in, int* left, int& last) {
    // A single odd byte is not a sample and stays in the input, which is why the encoding loops
    // run while at least two bytes are left.
    if (*left >= 2) {
        last = GetLe16(*in);
        *in += 2;
        *left -= 2;
    }
    return last;
}

int EncodeG711(uint8_t* out, int room, bool mulaw, const uint8_t** in, int* left) {
    const G711Table& t = G711TableOf(mulaw);
    const int n = std::min(*left / 2, room);
    for (int i = 0; i < n; ++i) out[i] = t.code[(GetLe16(*in + 2 * i) + 32768) >> 2];
    *in += 2 * n;
    *left -= 2 * n;
    return n;
}

// The mirror of DecodeG726: a group of whole bytes at a time, each holding
// a whole number of codes.
int EncodeG726(uint8_t* out, int room, const G726Rate& rate, bool lowFirst, const uint8_t** in, int* left,
               SampleDecoderState& s) {
    const int groupBytes = rate.bits % 2 == 0 ? 1 : rate.bits;
    const int codes = groupBytes * 8 / rate.bits;
    const int total = groupBytes * 8;
    int written = 0;
    int last = 0;
    // One sample is enough to start a group, and the rest is padded. Ten samples at 3 bits give
    // two groups, 6 bytes, whose last six codes repeat the tenth sample and advance the state like
    // real ones.
    while (*left >= 2 && room - written >= groupBytes) {
        uint64_t acc = 0;
        for (int c = 0; c < codes; ++c) {
            const auto code = static_cast<uint64_t>(G726Encode(rate, TakeSample(in, left, last), s));
            acc |= lowFirst ? code << (c * rate.bits) : code << (total - (c + 1) * rate.bits);
        }
        for (int i = 0; i < groupBytes; ++i)
            out[written + i] =
                static_cast<uint8_t>(lowFirst ? acc >> (8 * i) : acc >> (8 * (groupBytes - 1 - i)));
        written += groupBytes;
    }
    return written;
}

// Picks the code bits by successive subtraction of the step, its half and its quarter. From
// predictor 0 and step 7, sample 11 leaves 4, then 1, then 0, so code 7, which expands to 11
// again.
int ImaCompress(int& predictor, int& index, int sample) {
    int step = kImaSteps[index];
    int diff = sample - predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) code |= 1;
    // Moves the predictor to what the decoder will compute, not to the true sample; otherwise the
    // coding errors would add up at the far end.
    ImaExpand(predictor, index, code);
    return code;
}

// One two-channel block of the mono input: a header per channel (the first
// sample as predictor, the carried step index), then groups of eight codes
// per channel, the same codes for both.
int EncodeImaBlock(uint8_t* out, int room, const uint8_t** in, int* left, SampleDecoderState& s) {
    if (room < 8 || *left < 2) return 0;
    int last = 0;
    // The first sample travels in the header exactly as it is, so each block restarts the signal
    // and only the step index carries over.
    int predictor = TakeSample(in, left, last);
    int index = std::clamp<int>(s.imaIndex, 0, 88);
    for (int c = 0; c < 2; ++c) {
        out[4 * c] = static_cast<uint8_t>(predictor & 0xFF);
        out[4 * c + 1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
        out[4 * c + 2] = static_cast<uint8_t>(index);
        out[4 * c + 3] = 0;
    }
    int written = 8;
    // The block runs until input or room is used up, so the room given sets its largest size. 505
    // samples need 8 + 63 * 8 = 512 bytes.
    while (*left >= 2 && room - written >= 8) {
        uint8_t group[4] = {0, 0, 0, 0};
        for (int k = 0; k < 8; ++k) {
            const int code = ImaCompress(predictor, index, TakeSample(in, left, last));
            group[k / 2] |= static_cast<uint8_t>(k % 2 == 0 ? code : code << 4);
        }
        std::memcpy(out + written, group, 4);
        std::memcpy(out + written + 4, group, 4);
        written += 8;
    }
    s.imaPredictor = static_cast<int16_t>(predictor);
    s.imaIndex = static_cast<uint8_t>(index);
    return written;
}

// Headerless mono IMA: two samples a byte, the first in the low nibble; the
// predictor and step index carry over from call to call.
int EncodeImaRaw(uint8_t* out, int room, const uint8_t** in, int* left, SampleDecoderState& s) {
    int predictor = s.imaPredictor, index = std::clamp<int>(s.imaIndex, 0, 88);
    int written = 0;
    int last = 0;
    while (*left >= 2 && written < room) {
        const int a = ImaCompress(predictor, index, TakeSample(in, left, last));
        const int b = ImaCompress(predictor, index, TakeSample(in, left, last));
        out[written++] = static_cast<uint8_t>(a | b << 4);
    }
    s.imaPredictor = static_cast<int16_t>(predictor);
    s.imaIndex = static_cast<uint8_t>(index);
    return written;
}

// The predictor pair that fits the block's start best: a least-squares
// two-tap fit over the first 66 samples, snapped to the nearest of the
// seven standard pairs.
int MsChoosePredictor(const uint8_t* in, int samples) {
    const int n = std::min(samples, 66);
    double r11 = 0, r12 = 0, r22 = 0, p1 = 0, p2 = 0;
    for (int j = 0; j + 3 < 66; ++j)
        for (int t = j + 2; t <= j + 3; ++t) {
            // Short input simply adds fewer terms. With fewer than three samples there are none,
            // and the sums stay 0.
            if (t >= n) continue;
            const double x = GetLe16(in + 2 * t), x1 = GetLe16(in + 2 * (t - 1)),
                         x2 = GetLe16(in + 2 * (t - 2));
            r11 += x1 * x1;
            r12 += x1 * x2;
            r22 += x2 * x2;
            p1 += x * x1;
            p2 += x * x2;
        }
    // Solves the two normal equations by Cramer's rule, scaled by 256 to match the tables. Silence
    // or a constant signal makes the determinant 0; the target is then 0 and 0, which is exactly
    // pair 2.
    const double det = r11 * r22 - r12 * r12;
    double c1 = 0, c2 = 0;
    if (det != 0) {
        c1 = (p1 * r22 - p2 * r12) / det * 256;
        c2 = (p2 * r11 - p1 * r12) / det * 256;
    }
    int best = 0;
    double bestDistance = -1;
    for (int i = 0; i < 7; ++i) {
        const double d =
            (c1 - kMsCoeff1[i]) * (c1 - kMsCoeff1[i]) + (c2 - kMsCoeff2[i]) * (c2 - kMsCoeff2[i]);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void PutLe16Twice(uint8_t* at, int v) {
    PutSample(at, v);
    PutSample(at + 2, v);
}

// One two-channel MS ADPCM block of the mono input, both channels alike:
// one byte a sample with the code in both nibbles.
int EncodeMsBlock(uint8_t* out, int room, const uint8_t** in, int* left) {
    if (room < 14 || *left < 2) return 0;
    const int samples = *left / 2;
    // Has to come before the samples are taken, as the fit starts from the block's first sample.
    const int index = MsChoosePredictor(*in, samples);
    const int c1 = kMsCoeff1[index], c2 = kMsCoeff2[index];
    int last = 0;
    const int first = TakeSample(in, left, last);
    const int second = TakeSample(in, left, last);
    int delta = 16;
    if (*left >= 2) {
        // The third sample is only looked at here; the loop encodes it as the first code.
        const int third = GetLe16(*in);
        // Starts the step at a quarter of the first prediction error, made positive: an error of
        // -400 gives -100 and then 101, and no error gives 1, so the division below never meets a
        // zero.
        delta = ((c1 * second + c2 * first) / 256 - third) / 4;
        if (delta <= 0) delta = 1 - delta;
    }
    out[0] = out[1] = static_cast<uint8_t>(index);
    PutLe16Twice(out + 2, delta);
    PutLe16Twice(out + 6, second);
    // The first sample goes into the sample 2 place, which the decoder plays first.
    PutLe16Twice(out + 10, first);
    int written = 14;
    int sample1 = second, sample2 = first;
    while (*left >= 2 && written < room) {
        const int sample = TakeSample(in, left, last);
        const int predictor = static_cast<int>((int64_t(c1) * sample1 + int64_t(c2) * sample2) / 256);
        const int diff = sample - predictor;
        int code = diff / delta;
        // Division truncates, so a positive remainder over half a step moves the code up: with
        // delta 16, a difference of 25 gives 1 with 9 left over, so 2. Negative differences stay
        // truncated toward zero.
        if (diff % delta > delta / 2) ++code;
        code = std::clamp(code, -8, 7);
        // Follows MsExpand step for step, so prediction builds on the decoder's values. A change
        // to one has to be made in the other.
        const int v = static_cast<int>(std::clamp<int64_t>(predictor + int64_t(code) * delta, -32768, 32767));
        sample2 = sample1;
        sample1 = v;
        delta = std::clamp(static_cast<int>((int64_t(kMsAdapt[code & 15]) * delta) / 256), 16, kMsDeltaMax);
        out[written++] = static_cast<uint8_t>((code & 15) << 4 | (code & 15));
    }
    return written;
}

}  // namespace

bool AudioSampleEncodes(int codec, int channelMode) {
    bool lowFirst = false;
    if (codec == AUDIO_CODEC_MULAW || codec == AUDIO_CODEC_ALAW || codec == AUDIO_CODEC_PCM || codec == 147)
        return true;
    if (codec >= AUDIO_CODEC_G726_40 && codec <= AUDIO_CODEC_ADPCM_16 && G726RateOf(codec, &lowFirst))
        return true;
    // The block formats write two identical channels from mono input, so they are offered for
    // channel mode 2 only. The codecs accepted above ignore the mode.
    if (codec == AUDIO_CODEC_IMA_ADPCM || codec == AUDIO_CODEC_MS_ADPCM_RAW) return channelMode == 2;
    if (codec == AUDIO_CODEC_IMA_HEADERLESS) return channelMode == 1;
    return false;
}

int AudioSampleEncode(uint8_t* output, int outputRoom, int codec, const uint8_t** input, int* inputLeft,
                      int channelMode, SampleEncoderState& state) {
    if (!output || !input || !*input || !inputLeft || *inputLeft <= 0 || outputRoom <= 0) return 0;
    if (!AudioSampleEncodes(codec, channelMode)) return 0;
    switch (codec) {
        case AUDIO_CODEC_MULAW:
        case AUDIO_CODEC_ALAW:
            return EncodeG711(output, outputRoom, codec == AUDIO_CODEC_MULAW, input, inputLeft);
        case AUDIO_CODEC_PCM: {
            // Copies whole 16-bit samples; an odd last byte stays with the caller.
            const int n = std::min(*inputLeft, outputRoom) & ~1;
            std::memcpy(output, *input, static_cast<size_t>(n));
            *input += n;
            *inputLeft -= n;
            return n;
        }
        case 147:  // sent low nibble first, as 134
            return EncodeG726(output, outputRoom, kG726Rates[2], true, input, inputLeft, state);
        case AUDIO_CODEC_IMA_ADPCM:
            return EncodeImaBlock(output, outputRoom, input, inputLeft, state);
        // Takes no state: each block carries its own predictor, delta and starting samples in its
        // header.
        case AUDIO_CODEC_MS_ADPCM_RAW:
            return EncodeMsBlock(output, outputRoom, input, inputLeft);
        case AUDIO_CODEC_IMA_HEADERLESS:
            return EncodeImaRaw(output, outputRoom, input, inputLeft, state);
        default: {
            bool lowFirst = false;
            const G726Rate* rate = G726RateOf(codec, &lowFirst);
            return rate ? EncodeG726(output, outputRoom, *rate, lowFirst, input, inputLeft, state) : 0;
        }
    }
}
