/*
 * Rebuilds the quality and bit-rate lists of the shown channel from its camera's reported limits.
 * Both refills turn the channel caption into a zero-based slot and the format text into a limits
 * slot, then build the items and set the selection. They only read the two records and write the
 * list handed in, so an early return leaves that list as far as it got.
 */
#include "setup/cameras/CameraSettingRefills.h"

#include <exception>
#include <optional>
#include <string_view>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/db/Value.h"

namespace {

// The channel slot the page shows (its label's number minus one); nullopt
// when the label holds no number.
std::optional<int> ShownChannelSlot(const std::string& caption) {
    // TextToInt16 reports a text it cannot convert by throwing, which becomes nullopt here. The
    // caption "5" gives slot 4.
    try {
        return db::TextToInt16(caption) - 1;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool IsChannelSlot(int c) {
    return c >= 0 && c < Module_DB_Access::kMaxChannel;
}

// Selecting a position outside the list (other than -1, none) fails.
bool SelectChoice(CameraSetting::ComboChoices& list, int position) {
    if (position < -1 || position >= static_cast<int>(list.items.size())) return false;
    list.selected = position;
    return true;
}

}  // namespace

namespace CameraSetting {

// A separator at the end still yields a last, empty entry: "a,b," gives "a", "b" and "". The views
// point into the caller's text, which must outlive them.
std::vector<std::string_view> ListEntries(std::string_view list, char separator) {
    std::vector<std::string_view> entries;
    if (list.empty()) return entries;
    std::size_t from = 0;
    while (true) {
        const std::size_t cut = list.find(separator, from);
        entries.push_back(
            list.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return entries;
}

bool ContainsChoiceText(std::string_view text, std::string_view part) {
    return !text.empty() && text.find(part) != std::string_view::npos;
}

int FormatSlot(const std::string& formatText) {
    if (formatText == "jpeg" || formatText == "mjpeg") return 0;
    if (formatText == "mpeg4") return 1;
    if (formatText == "h264") return 2;
    return 0;
}

void UpdateQualityCombo(const std::string& channelCaption, const std::string& formatText,
                        const ZelmInfo& zelm, const VornInfo& vorn, ComboChoices& quality) {
    const std::optional<int> slot = ShownChannelSlot(channelCaption);
    const int f = FormatSlot(formatText);
    if (!slot) return;
    quality.items.clear();
    quality.selected = -1;
    if (!IsChannelSlot(*slot)) return;
    const int c = *slot;
    const int lower = vorn.Stream[c].iQualityLower[f];
    const int upper = vorn.Stream[c].iQualityUpper[f];
    const int stored = zelm.iCH_Quality[c];
    // Tested before the loop, so a huge range is never built. With lower 1, an upper limit of 1000
    // is still listed, 1001 gives "N/A".
    if (upper - lower + 1 > static_cast<int>(kMostStreamChoices)) {
        quality.items = {"N/A"};
        quality.selected = 0;
        return;
    }
    for (int q = lower; q <= upper; ++q) {
        quality.items.push_back(std::to_string(q));
        if (q == stored) quality.selected = static_cast<int>(quality.items.size()) - 1;
    }
    if (zelm.iSub_CH_Brand[c] == 3) {
        // Brand 3 cameras count their quality from one below the others.
        if (stored == 0) {
            if (!SelectChoice(quality, 0)) return;
        } else if (lower <= stored && stored <= upper) {
            // With limits 1 to 5 and a stored 3, position 3 - 1 - 1 = 1 selects "2". A stored 1
            // gives -1, which SelectChoice accepts as none, and the fallback below then picks the
            // first item.
            if (!SelectChoice(quality, stored - lower - 1)) return;
        }
    }
    if (quality.selected < 0 && !quality.items.empty()) SelectChoice(quality, 0);
}

void UpdateRateCtrlCombo(const std::string& channelCaption, const std::string& formatText,
                         const std::string& resolutionText, const ZelmInfo& zelm, const VornInfo& vorn,
                         ComboChoices& bitrate) {
    const std::optional<int> slot = ShownChannelSlot(channelCaption);
    const int f = FormatSlot(formatText);
    if (!slot || !IsChannelSlot(*slot)) return;
    const int c = *slot;
    const VornStreamInfo& stream = vorn.Stream[c];
    const std::vector<std::string_view> entries = ListEntries(stream.sResolutionList[f]);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const bool belongs = f == 0 ? ContainsChoiceText(resolutionText, entries[k])
                                    : ContainsChoiceText(entries[k], resolutionText);
        if (!belongs) continue;
        // Emptied for each belonging entry, so a later match replaces the items and the selection
        // of an earlier one.
        bitrate.items.clear();
        bitrate.selected = -1;
        const VornBoundLists& bounds = stream.BPS[f];
        // Entry k of the resolution list is paired with element k of both bound lists; without a
        // partner the list stays empty.
        if (k >= bounds.Lower.size() || k >= bounds.Upper.size()) return;
        const int lower = bounds.Lower[k];
        const int upper = bounds.Upper[k];
        for (int b = lower; b <= upper; ++b) {
            if (b < 0 || b >= static_cast<int>(BitrateTextList.size())) return;
            bitrate.items.emplace_back(BitrateTextList[static_cast<std::size_t>(b)]);
            // b - lower is the position of the item just added: with bounds 2 to 5 and a stored 4
            // it is 2, "512k".
            if (b == zelm.iCH_BitRate[c] && !SelectChoice(bitrate, b - lower)) return;
        }
    }
    if (bitrate.selected < 0) SelectChoice(bitrate, 0);
}

}  // namespace CameraSetting
