// The two choice lists of the camera settings page that follow a "Zelm740"
// camera's reported limits: the quality list (shown while the rate control
// is "VBR") and the bit-rate list (while it is "CBR"). They work on a plain
// list model, so the page and the tests run them without widgets.
//
// What they read of the page: the shown channel number (the caption of the
// channel label, 1 to 64), the selected format text and, for the bit-rate
// list, the selected resolution text; of the working copies of the recorder:
// channel c's stored quality, bit rate and brand, and the per-format limits
// of its stream entry.
//
// Either refill ends silently, without a log line, at the first thing it
// cannot do (a channel label that is no number, a channel outside 1 to 64,
// missing bit-rate bounds, a bit-rate code outside BitrateTextList, choosing
// the first item of an empty list); what it changed up to there stays.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ZelmInfo;
struct VornInfo;

namespace CameraSetting {

// A choice list: its items and the position of the selected one (-1 none).
struct ComboChoices {
    std::vector<std::string> items;
    int selected = -1;
};

// The page's bit-rate texts; the index is the bit-rate code.
inline constexpr std::array<const char*, 9> BitrateTextList = {"Full", "64k",   "128k",  "256k", "512k",
                                                               "768k", "1024k", "1536k", "2048k"};

// The most entries a list built from a camera's capabilities offers; a
// camera's range or limits that would give more offer "N/A" instead.
inline constexpr std::size_t kMostStreamChoices = 1000;

// The entries of a capability list text split at `separator`; an empty text
// has none.
std::vector<std::string_view> ListEntries(std::string_view list, char separator = ',');

// Whether `text` contains `part` (case-sensitive); an empty text contains
// nothing, any other text contains the empty text.
bool ContainsChoiceText(std::string_view text, std::string_view part);

// The limits' slot of a format text: "jpeg" and "mjpeg" 0, "mpeg4" 1,
// "h264" 2, compared exactly; every other text (the empty one too) 0.
int FormatSlot(const std::string& formatText);

// Refills `quality` with the numbers from the channel's lower to its upper
// quality limit of the format's slot (none when lower > upper; "N/A" alone,
// selected, when they span more than kMostStreamChoices) and selects
// the stored quality. A channel of brand 3 selects instead the first item
// for a stored 0, and the item before the stored quality when that lies
// within the limits (nothing when it is the lower limit). Without a
// selection the first item is chosen. The list is emptied before the
// channel is checked, so a channel outside 1 to 64 leaves it empty.
void UpdateQualityCombo(const std::string& channelCaption, const std::string& formatText,
                        const ZelmInfo& zelm, const VornInfo& vorn, ComboChoices& quality);

// Refills `bitrate` from the bit-rate bounds of the resolution entry that
// belongs to the selected resolution (the last one when several do), with
// BitrateTextList's texts from the lower to the upper code, and selects the
// stored bit rate, else the first item. An entry belongs for the JPEG slot
// when the resolution text contains it, for the others when it contains
// the resolution text; the empty text contains nothing and is contained in
// every other text. No belonging entry keeps the old items.
void UpdateRateCtrlCombo(const std::string& channelCaption, const std::string& formatText,
                         const std::string& resolutionText, const ZelmInfo& zelm, const VornInfo& vorn,
                         ComboChoices& bitrate);

}  // namespace CameraSetting
