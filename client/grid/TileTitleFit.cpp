#include "client/grid/TileTitleFit.h"

#include <cmath>

namespace livegrid {

namespace {

// The free width above which the number pair shows even when measured too wide.
constexpr double kPairAlwaysAbove = 705;

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

double TitleTextPixels(const ITextMeasurer& measurer, const std::string& text) {
    return std::nearbyint(measurer.TextWidth(text));  // default rounding mode: halves to even
}

bool TitleFits(const ITextMeasurer& measurer, double freeTwips, const std::string& text) {
    return freeTwips > 15 * TitleTextPixels(measurer, text);
}

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += !IsContinuation(c);
    return n;
}

std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string TileTitleTip(const std::string& recorder, const std::string& channel, const std::string& name,
                         std::optional<int32_t> frameRate) {
    std::string tip = "Zelm" + recorder + ":CH" + channel + "-" + name;
    if (frameRate) tip += " [" + std::to_string(*frameRate) + "]";
    return tip;
}

std::optional<std::string> TileTitleFit(const std::string& recorder, const std::string& channel,
                                        const std::string& name, double titleWidth, double iconWidth,
                                        int iconSlots, const ITextMeasurer& measurer,
                                        std::optional<int32_t> frameRate) {
    const double room = titleWidth - iconWidth * iconSlots;
    auto fits = [&](const std::string& text) { return TitleFits(measurer, room, text); };
    const std::string rate = frameRate ? "[" + std::to_string(*frameRate) + "]" : "";
    const std::string tail = frameRate ? " " + rate : "";

    if (fits("Zelm" + recorder + ": CH:" + channel + "-" + name + tail))
        return TileTitleTip(recorder, channel, name, frameRate);

    const std::string shortForm = "Zelm" + recorder + ":CH" + channel;
    if (fits(shortForm + tail)) {
        for (size_t k = Utf8Length(name); k >= 1; --k) {
            std::string cut = shortForm + "-" + Utf8Prefix(name, k - 1) + "." + rate;
            if (fits(cut)) return cut;
        }
        return shortForm + tail;
    }

    const std::string bare = recorder + ":" + channel;
    const std::string pair = bare + tail;
    if (fits(pair)) return pair;
    if (room > kPairAlwaysAbove) return bare;
    if (room > 0) {
        for (size_t k = Utf8Length(pair); k >= 1; --k) {
            std::string cut = Utf8Prefix(pair, k - 1) + ".";
            if (fits(cut)) return cut;
        }
        return std::nullopt;
    }
    return std::string();
}

}  // namespace livegrid
