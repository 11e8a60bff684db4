/*
 * Looks up characters as 5 x 7 bit patterns and paints them, enlarged, into an 8-bit plane.
 * DrawStampText asks StampGlyph for each character's rows and fills one square of pixels per set
 * bit. Neither keeps state between calls.
 */
#include "tools/testclips/StampFont.h"

namespace testclips {

// The pointer leads to static tables, so it stays valid for the whole run and must not be freed.
// It is never null: lower-case letters and unknown signs get the blank glyph.
const uint8_t* StampGlyph(char ch) {
    static const uint8_t digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},  {14, 17, 1, 2, 4, 8, 31},
        {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2}, {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},   {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12},
    };
    static const uint8_t letters[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
    };
    static const uint8_t colon[7] = {0, 12, 12, 0, 12, 12, 0};
    static const uint8_t dot[7] = {0, 0, 0, 0, 0, 12, 12};
    static const uint8_t plus[7] = {0, 4, 4, 31, 4, 4, 0};
    static const uint8_t minus[7] = {0, 0, 0, 31, 0, 0, 0};
    static const uint8_t blank[7] = {0, 0, 0, 0, 0, 0, 0};
    if (ch >= '0' && ch <= '9') return digits[ch - '0'];
    if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
    switch (ch) {
        case ':':
            return colon;
        case '.':
            return dot;
        case '+':
            return plus;
        case '-':
            return minus;
        default:
            return blank;
    }
}

void DrawStampText(uint8_t* plane, int stride, int width, int height, int x, int y, int scale,
                   const std::string& text, uint8_t ink) {
    // Five columns plus one empty column as the gap; at scale 2 a character takes 12 pixels.
    const int cell = 6 * scale;
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* g = StampGlyph(text[k]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Column 0 tests bit value 16 and column 4 tests 1. Clear bits are skipped, so the
                // background shows through and a caller wanting a box must paint it first.
                if (!(g[row] & (16 >> col))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        // With x = 2 and scale 2, the second character's column 3 covers px 2 + 12
                        // + 6 = 20 and 21.
                        const int px = x + int(k) * cell + col * scale + dx;
                        const int py = y + row * scale + dy;
                        // Each pixel is tested on its own, so text partly off an edge is cut
                        // there. The test uses width while the address uses stride, since rows may
                        // be padded.
                        if (px >= 0 && py >= 0 && px < width && py < height) plane[py * stride + px] = ink;
                    }
            }
    }
}

}  // namespace testclips
