// A 5 x 7 pixel font for text burned into pictures the tools draw (the
// clips' channel and time, the simulated PTZ camera's position): digits,
// capital letters and a few signs; anything else is blank.
#pragma once

#include <cstdint>
#include <string>

namespace testclips {

// The seven rows of a character, one byte a row, bit 4 the left column.
const uint8_t* StampGlyph(char ch);

// Draws `text` into one 8-bit plane with its top-left at (x, y), each font
// pixel `scale` pixels square, characters 6 font pixels apart; what falls
// outside the plane is left out.
void DrawStampText(uint8_t* plane, int stride, int width, int height, int x, int y, int scale,
                   const std::string& text, uint8_t ink);

}  // namespace testclips
