// The title rule of a live tile (TileTitleFit): the longest title form that
// fits on the title bar beside the tile's icons.
//
// Texts are measured in pixels of the main viewer window's own font (not
// the title label's), rounded to a whole pixel (halves to the even
// neighbour) and compared in twips: a text fits when the free width is
// greater than 15 × its width. The free width is the title's width less
// `iconSlots` icon widths: nine outside the live sequence, one in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace livegrid {

// Widths of texts in the main viewer window's font.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The width of a UTF-8 text in pixels (fractional).
    virtual double TextWidth(const std::string& text) const = 0;
};

// The icon slots the title counts: nine outside the live sequence, one
// (the state mark) in it.
inline constexpr int kTitleIconSlots = 9;
inline constexpr int kTitleIconSlotsInSequence = 1;

// A text's width in whole pixels, halves to the even neighbour.
double TitleTextPixels(const ITextMeasurer& measurer, const std::string& text);
// True when `text` fits in a free width of `freeTwips`.
bool TitleFits(const ITextMeasurer& measurer, double freeTwips, const std::string& text);

// The first `count` characters (code points) of a UTF-8 text, and the
// number of characters in it.
std::string Utf8Prefix(const std::string& text, size_t count);
size_t Utf8Length(const std::string& text);

// The caption of a tile's title for recorder number `recorder`, channel
// number `channel` and channel name `name`, on a title `titleWidth` twips
// wide carrying icons `iconWidth` twips wide; no value when the caption
// keeps the text it has (even "." does not fit on a title with some room).
//   "Zelm<R>:CH<C>-<N>"  when "Zelm<R>: CH:<C>-<N>" fits (the form measured
//                        is two characters wider than the one shown);
//   "Zelm<R>:CH<C>"      when it fits, followed by "-", the name cut from
//                        its end and "." when such a form fits;
//   "<R>:<C>"            when it fits, or when the free width is over 705;
//   the pair cut from its end, followed by "."; "" with no free width.
// With a frame rate F the forms carry it: " [F]" after the whole form, the
// short form and the pair, ".[F]" in place of the cut name's "."; the pair
// shown above 705 twips has none, and the cut pair is cut from the pair with
// its rate.
std::optional<std::string> TileTitleFit(const std::string& recorder, const std::string& channel,
                                        const std::string& name, double titleWidth, double iconWidth,
                                        int iconSlots, const ITextMeasurer& measurer,
                                        std::optional<int32_t> frameRate = std::nullopt);

// The tooltip of the same title: "Zelm<R>:CH<C>-<N>", followed by " [F]"
// with a frame rate.
std::string TileTitleTip(const std::string& recorder, const std::string& channel, const std::string& name,
                         std::optional<int32_t> frameRate = std::nullopt);

}  // namespace livegrid
