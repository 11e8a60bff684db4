#include "player/engine/VideoPictureSize.h"

#include <cstring>

#include "core/MediaWords.h"

namespace {

// Reads bits most significant first; reading past the end yields zeros and
// sets `over`. With `unescape` it reads a NAL unit's payload in place,
// passing over each emulation-prevention byte (a 03 after two zero bytes),
// so a key frame's size is read without a copy of its parameter set.
class BitReader {
public:
    BitReader(const uint8_t* d, std::size_t n, bool unescape = false)
        : m_d(d), m_n(n), m_unescape(unescape) {}
    uint32_t Bits(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (m_left == 0 && !Load()) {
                over = true;
                v <<= 1;
                continue;
            }
            --m_left;
            v = (v << 1) | ((m_byte >> m_left) & 1u);
        }
        return v;
    }
    uint32_t Ue() {
        int zeros = 0;
        while (Bits(1) == 0) {
            if (over || ++zeros > 31) return 0;
        }
        return zeros ? ((1u << zeros) - 1u + Bits(zeros)) : 0;
    }
    int32_t Se() {
        const uint32_t k = Ue();
        return (k & 1u) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
    }
    bool over = false;

private:
    bool Load() {
        if (m_unescape) {
            if (m_next < m_n && m_zeros >= 2 && m_d[m_next] == 3) {
                m_zeros = 0;
                ++m_next;
            }
        }
        if (m_next >= m_n) return false;
        m_byte = m_d[m_next++];
        m_zeros = m_byte == 0 ? m_zeros + 1 : 0;
        m_left = 8;
        return true;
    }

    const uint8_t* m_d;
    std::size_t m_n;
    bool m_unescape;
    std::size_t m_next = 0;
    int m_zeros = 0;
    uint32_t m_byte = 0;
    int m_left = 0;
};

void SkipScalingList(BitReader& r, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        // The delta is taken modulo 256 first: a stream may code any value
        // up to 2^31 - 1, and the sum must not overflow.
        if (next != 0) next = (last + r.Se() % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// `d` is the parameter set's payload as it stands in the frame, escapes and
// all.
bool ReadSps(const uint8_t* d, std::size_t n, int* width, int* height) {
    BitReader r(d, n, true);
    const uint32_t profile = r.Bits(8);
    r.Bits(16);  // constraint flags, level
    r.Ue();      // seq_parameter_set_id
    uint32_t chroma = 1;
    bool separatePlanes = false;
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135: {
            chroma = r.Ue();
            if (chroma == 3) separatePlanes = r.Bits(1);
            r.Ue();           // bit_depth_luma_minus8
            r.Ue();           // bit_depth_chroma_minus8
            r.Bits(1);        // qpprime_y_zero_transform_bypass_flag
            if (r.Bits(1)) {  // seq_scaling_matrix_present_flag
                const int lists = chroma != 3 ? 8 : 12;
                for (int i = 0; i < lists; ++i)
                    if (r.Bits(1)) SkipScalingList(r, i < 6 ? 16 : 64);
            }
            break;
        }
        default:
            break;
    }
    r.Ue();  // log2_max_frame_num_minus4
    const uint32_t pocType = r.Ue();
    if (pocType == 0) {
        r.Ue();
    } else if (pocType == 1) {
        r.Bits(1);
        r.Se();
        r.Se();
        const uint32_t cycle = r.Ue();
        for (uint32_t i = 0; i < cycle && !r.over; ++i) r.Se();
    }
    r.Ue();     // max_num_ref_frames
    r.Bits(1);  // gaps_in_frame_num_value_allowed_flag
    const uint32_t mbsWide = r.Ue() + 1;
    const uint32_t mapUnitsHigh = r.Ue() + 1;
    const uint32_t frameMbsOnly = r.Bits(1);
    if (!frameMbsOnly) r.Bits(1);  // mb_adaptive_frame_field_flag
    r.Bits(1);                     // direct_8x8_inference_flag
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (r.Bits(1)) {
        left = r.Ue();
        right = r.Ue();
        top = r.Ue();
        bottom = r.Ue();
    }
    if (r.over) return false;
    const uint32_t arrayType = separatePlanes ? 0 : chroma;
    const uint32_t subW = (arrayType == 1 || arrayType == 2) ? 2 : 1;
    const uint32_t subH = arrayType == 1 ? 2 : 1;
    const uint32_t cropX = arrayType == 0 ? 1 : subW;
    const uint32_t cropY = (arrayType == 0 ? 1 : subH) * (2 - frameMbsOnly);
    const int64_t w = int64_t(mbsWide) * 16 - int64_t(cropX) * (left + right);
    const int64_t h = int64_t(mapUnitsHigh) * 16 * (2 - frameMbsOnly) - int64_t(cropY) * (top + bottom);
    *width = static_cast<int>(w < 0 ? 0 : w);
    *height = static_cast<int>(h < 0 ? 0 : h);
    return true;
}

// The position of the first start code prefix (00 00 01) at or after
// `from`, or `length` when there is none. It looks for the prefix's 01 byte
// with memchr: most of a key frame is passed over without a look at each
// byte (the frame-by-frame scan cost an MPEG-4 key frame 2 µs).
uint32_t NextPrefix(const uint8_t* data, uint32_t from, uint32_t length) {
    while (from + 2 < length) {
        const auto* one = static_cast<const uint8_t*>(std::memchr(data + from + 2, 1, length - from - 2));
        if (!one) break;
        const auto at = static_cast<uint32_t>(one - data);
        if (data[at - 1] == 0 && data[at - 2] == 0) return at - 2;
        from = at + 1;  // no prefix starts at or before a 01 that ends none
    }
    return length;
}

// Reads a video object layer header (after its start code).
void ReadVol(const uint8_t* d, std::size_t n, int* width, int* height) {
    BitReader r(d, n);
    r.Bits(1);  // random_accessible_vol
    r.Bits(8);  // video_object_type_indication
    uint32_t verid = 1;
    if (r.Bits(1)) {  // is_object_layer_identifier
        verid = r.Bits(4);
        r.Bits(3);
    }
    if (r.Bits(4) == 0xF) r.Bits(16);                                           // extended pixel aspect ratio
    if (r.Bits(1)) {                                                            // vol_control_parameters
        r.Bits(2);                                                              // chroma_format
        r.Bits(1);                                                              // low_delay
        if (r.Bits(1)) r.Bits(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);  // vbv parameters
    }
    const uint32_t shape = r.Bits(2);
    if (shape == 3 && verid != 1) r.Bits(4);
    r.Bits(1);  // marker
    const uint32_t resolution = r.Bits(16);
    r.Bits(1);        // marker
    if (r.Bits(1)) {  // fixed_vop_rate
        int bits = 1;
        while (bits < 16 && (1u << bits) < resolution) ++bits;
        r.Bits(bits);
    }
    if (shape != 0) return;  // only a rectangular layer carries its size
    r.Bits(1);
    const uint32_t w = r.Bits(13);
    r.Bits(1);
    const uint32_t h = r.Bits(13);
    if (r.over) return;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}

}  // namespace

int Jpeg_GetPictureSize(uint32_t length, const uint8_t* data, int* width, int* height) {
    if (!data || length < 2 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    uint32_t pos = 2;
    while (pos < length) {
        const uint8_t b = data[pos];
        if (b == 0xFF) {
            ++pos;
            continue;
        }
        if (b == 0xC0 || b == 0xC2) {
            if (pos + 7 >= length) return 1;
            *height = (data[pos + 4] << 8) | data[pos + 5];
            *width = (data[pos + 6] << 8) | data[pos + 7];
            return 0;
        }
        if (pos + 2 >= length) return 1;
        const uint32_t segment = (uint32_t(data[pos + 1]) << 8) | data[pos + 2];
        pos += 1 + segment;
    }
    return 1;
}

void Mpeg4_GetPictureSize(const uint8_t* data, uint32_t length, int* width, int* height) {
    int w = 0, h = 0;
    // Every start code with its code byte inside the frame; a later layer's
    // size replaces an earlier one's.
    for (uint32_t i = data ? NextPrefix(data, 0, length) : length; i + 3 < length;
         i = NextPrefix(data, i + 4, length)) {
        const uint8_t code = data[i + 3];
        if (code >= 0x20 && code <= 0x2F) ReadVol(data + i + 4, length - i - 4, &w, &h);
    }
    if (width) *width = w;
    if (height) *height = h;
}

int H264_GetPictureSize(uint32_t length, const uint8_t* data, int* width, int* height) {
    if (!data || length < 5) return 1;
    uint32_t start = 0;
    bool found = false;
    // The first sequence parameter set with at least one byte after its
    // type, up to the next start code prefix.
    for (uint32_t i = NextPrefix(data, 0, length); i + 4 < length; i = NextPrefix(data, i + 1, length)) {
        if ((data[i + 3] & 0x1F) == 7) {
            start = i + 4;
            found = true;
            break;
        }
    }
    if (!found) return 1;
    const uint32_t end = NextPrefix(data, start, length);
    if (end <= start) return 1;
    int w = 0, h = 0;
    if (!ReadSps(data + start, end - start, &w, &h)) return 1;
    *width = w;
    *height = h;
    return 0;
}

int Video_GetPictureSize(const uint8_t* data, uint32_t length, uint16_t codec, int* width, int* height) {
    switch (codec) {
        case MEDIA_CODEC_JPEG:
            Jpeg_GetPictureSize(length, data, width, height);
            return 0;
        case MEDIA_CODEC_MPEG4:
            Mpeg4_GetPictureSize(data, length, width, height);
            return 0;
        case MEDIA_CODEC_H264:
            H264_GetPictureSize(length, data, width, height);
            return 0;
        default:
            return 1;
    }
}
