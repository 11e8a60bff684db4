#include "common/runtime/Module_PublicFunction_Draw.h"

#include "common/runtime/Module_Log.h"

#include <cmath>

namespace Module_PublicFunction {

namespace {

int32_t Twips(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// Byte offsets where each UTF-8 character starts, plus the end.
std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

GridLayout ComputeGridLayout(int16_t rows, int16_t cols, int32_t heightTwips, int32_t widthTwips,
                             float cellShare, int16_t fixedRow) {
    GridLayout layout;
    if (rows < 1 || cols < 1) {
        return layout;
    }
    const double s = cellShare;
    const double width = fixedRow != 0 ? widthTwips - 300.0 : widthTwips;
    for (int i = 0; i < 2 * rows - 1; ++i) {
        const bool cell = i % 2 == 0;
        if (fixedRow != 0) {
            layout.rowHeights.push_back(cell ? 285 : 105);
        } else {
            layout.rowHeights.push_back(cell ? Twips(heightTwips * s / rows)
                                             : Twips(heightTwips * (1 - s) / (rows - 1)));
        }
    }
    for (int j = 0; j < 2 * cols - 1; ++j) {
        const bool cell = j % 2 == 0;
        layout.colWidths.push_back(cell ? Twips(width * s / cols) : Twips(width * (1 - s) / (cols - 1)));
    }
    return layout;
}

std::string CutText(const std::string& text, int16_t keepEnd, int32_t availablePx,
                    const TextMeasurer& measure) {
    try {
        if (measure(text) <= availablePx) {
            return text;
        }
        const std::vector<size_t> starts = CharacterStarts(text);
        const size_t count = starts.size() - 1;
        for (size_t k = 1; k <= count; ++k) {
            const std::string part =
                keepEnd != 0 ? text.substr(starts[count - k]) : text.substr(0, starts[k]);
            if (measure(part) > availablePx - 20) {
                return keepEnd != 0 ? "~" + text.substr(starts[count - k + 1])
                                    : text.substr(0, starts[k - 1]) + "~";
            }
        }
        return text;
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - CutString", e.what());
        return text;
    }
}

int16_t JudgmentDirection(int32_t x32, int32_t y32) {
    // 64-bit sums: no offset a caller can pass overflows them.
    const int64_t x = x32;
    const int64_t y = y32;
    if (3 * x + 2 * y > 0 && 3 * x - 2 * y < 0) return 0;
    if (3 * x - 2 * y > 0 && x - 2 * y < 0) return 5;
    if (x - 2 * y > 0 && x + 2 * y > 0) return 3;
    if (x + 2 * y < 0 && 3 * x + 2 * y > 0) return 7;
    if (3 * x + 2 * y < 0 && 3 * x - 2 * y > 0) return 1;
    if (3 * x - 2 * y < 0 && x - 2 * y > 0) return 6;
    if (x - 2 * y < 0 && x + 2 * y < 0) return 2;
    if (x + 2 * y > 0 && 3 * x + 2 * y < 0) return 4;
    return 0;
}

}  // namespace Module_PublicFunction
