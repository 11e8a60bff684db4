#include "setup/cameras/StreamChoices.h"

#include <algorithm>
#include <exception>
#include <set>

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "platform/db/Value.h"
#include "setup/cameras/CameraSettingRefills.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace CameraSetting {

namespace {

constexpr const char* kNA = "N/A";
constexpr const char* kFullExtra = "FULL";

// What one fill could not read of a device's lists, written as one log line
// when the fill ends.
class FillFaults {
public:
    explicit FillFaults(const char* procedure) : source_(std::string("Form_CameraSetting - ") + procedure) {}
    ~FillFaults() {
        if (count_ == 0) return;
        try {
            Module_Log::LogError(
                source_, count_ == 1 ? first_ : first_ + " (and " + std::to_string(count_ - 1) + " more)");
        } catch (const std::exception&) {
        }
    }
    FillFaults(const FillFaults&) = delete;
    FillFaults& operator=(const FillFaults&) = delete;
    void Note(std::string what) {
        if (count_++ == 0) first_ = std::move(what);
    }

private:
    std::string source_;
    std::string first_;
    int count_ = 0;
};

// A list's entries, read up to kMostStreamChoices.
std::vector<std::string_view> BoundedEntries(std::string_view list, char separator, FillFaults& faults,
                                             const char* what) {
    std::vector<std::string_view> entries = ListEntries(list, separator);
    if (entries.size() > kMostStreamChoices) {
        faults.Note(std::string(what) + " has " + std::to_string(entries.size()) + " entries; the first " +
                    std::to_string(kMostStreamChoices) + " are offered");
        entries.resize(kMostStreamChoices);
    }
    return entries;
}

std::optional<int16_t> NumberOf(std::string_view text) {
    try {
        return db::TextToInt16(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// The name of a code a device sent, by the table of `lookup`; a code that
// is no number names nothing and is noted, not logged by the table.
std::string DeviceCodeName(std::string (*lookup)(std::string&, int16_t), std::string_view code,
                           FillFaults& faults, const char* what) {
    if (!NumberOf(code)) {
        faults.Note(std::string(what) + " " + Quoted(code) + " is no number");
        return {};
    }
    std::string text(code);
    return lookup(text, Module_PublicFunction::kCodeToText);
}

bool IsVornFormatWord(const std::string& word) {
    return word == "jpeg" || word == "mjpeg" || word == "mpeg4" || word == "h264";
}

// Slot p of a per-format current value; 0 when there is no such slot.
template <typename T>
T CurrentAt(const PerStream<T>& values, int p) {
    return p >= 0 && p < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(p)] : T{};
}

// Fills `list` with the choices `names` from index lower to upper (the
// indexes inside the table only), selecting the one of index `current`;
// full rate (index 0) is always offered, as an extra "FULL" when lower is
// above 0.
void FillBoundChoices(Combo& list, const std::string_view* names, int tableSize, int lower, int upper,
                      int current, FillFaults& faults, const char* what) {
    if (lower < 0 || upper >= tableSize)
        faults.Note(std::string(what) + " bounds " + std::to_string(lower) + " to " + std::to_string(upper) +
                    " reach past its choices");
    for (int j = std::max(lower, 0); j <= std::min(upper, tableSize - 1); ++j) {
        list.items.emplace_back(names[j]);
        if (j == current) list.selected = static_cast<int>(list.items.size()) - 1;
    }
    if (lower >= 1) {
        list.items.emplace_back(kFullExtra);
        if (current == 0) list.selected = static_cast<int>(list.items.size()) - 1;
    }
}

const std::array<std::string_view, 6> kFpsNames = {FpsTextList[0], FpsTextList[1], FpsTextList[2],
                                                   FpsTextList[3], FpsTextList[4], FpsTextList[5]};
const std::array<std::string_view, 9> kBitrateNames = {
    BitrateTextList[0], BitrateTextList[1], BitrateTextList[2], BitrateTextList[3], BitrateTextList[4],
    BitrateTextList[5], BitrateTextList[6], BitrateTextList[7], BitrateTextList[8]};

void SelectFirstIfNone(Combo& list) {
    if (list.selected < 0 && !list.items.empty()) list.selected = 0;
}

// The plain fill's last step: an empty selection takes the first entry, and
// the stream stores what it shows.
void FallBackToFirst(Combo& list, int16_t iItem, std::string& stored) {
    if (!list.Text().empty() || list.items.empty()) return;
    list.selected = 0;
    stored = SelectedStreamValue(list, iItem);
}

}  // namespace

StreamRange ReadStreamRange(std::string_view group) {
    StreamRange range;
    const std::vector<std::string_view> parts = ListEntries(group, ',');
    if (parts.size() < 2) return range;
    const std::optional<int16_t> min = NumberOf(parts[0]), max = NumberOf(parts[1]);
    const std::optional<int16_t> step = parts.size() > 2 ? NumberOf(parts[2]) : std::optional<int16_t>(1);
    if (!min || !max || !step) {
        range.kind = StreamRange::Kind::Faulty;
        range.why = "range " + Quoted(group) + " is not three 16-bit numbers";
        return range;
    }
    if (*min == *max) return range;
    if (*step == 0) {
        range.kind = StreamRange::Kind::Faulty;
        range.why = "range " + Quoted(group) + " has the step 0";
        return range;
    }
    const int span = *step > 0 ? *max - *min : *min - *max;
    const int count = span < 0 ? 0 : span / std::abs(static_cast<int>(*step)) + 1;
    if (count > static_cast<int>(kMostStreamChoices)) {
        range.kind = StreamRange::Kind::Faulty;
        range.why = "range " + Quoted(group) + " has " + std::to_string(count) + " values";
        return range;
    }
    range.kind = StreamRange::Kind::Values;
    range.min = *min;
    range.values.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) range.values.push_back(static_cast<int16_t>(*min + k * *step));
    return range;
}

std::vector<std::string> VornResolutionChoices(std::string_view list) {
    std::vector<std::string> choices;
    std::set<std::string_view> keys;
    std::set<std::string> shown;
    for (std::string_view entry : ListEntries(list, ',')) {
        if (choices.size() >= kMostStreamChoices) break;
        std::string choice;
        if (const std::size_t colon = entry.find(':'); colon != std::string_view::npos) {
            const std::size_t next = entry.find(':', colon + 1);
            const std::string_view key = entry.substr(
                colon + 1, next == std::string_view::npos ? std::string_view::npos : next - colon - 1);
            if (!keys.insert(key).second) continue;
            choice = entry;
        } else if (const std::size_t bars = entry.find("||"); bars != std::string_view::npos) {
            choice = entry.substr(0, bars);
            if (shown.count(choice) != 0) continue;
        } else {
            choice = entry;
        }
        shown.insert(choice);
        choices.push_back(std::move(choice));
    }
    return choices;
}

int PlainFormatIndex(const std::string& formatName) {
    if (formatName == "MPEG4") return 1;
    if (formatName == "H.264") return 2;
    return 0;
}

// ---------------------------------------------------------------- plain family

void StreamChoices::CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool bOnvif) {
    const int s = StreamIndex(w);
    Combo* list = StreamList(w.view, iItem);
    if (list == nullptr) return;
    const int format = iItem == 0 ? 0 : PlainFormatIndex(w.view.cmbFormat.Text());
    list->Clear();
    if (s >= static_cast<int>(w.CamSetting.size())) {
        Module_Log::LogError("Form_CameraSetting - CameraDetailVauleAssign",
                             "no stream " + std::to_string(s + 1) + " of the camera");
        return;
    }
    CamSettingItem& item = w.CamSetting[static_cast<std::size_t>(s)];
    if (w.zelm.sZelm_DeviceType != "Zelm") {
        StoredValueOnly(*list, iItem, item);
        return;
    }
    FillFaults faults("CameraDetailVauleAssign");
    const bool onvif = bOnvif && (iItem == 1 || iItem == 2 || iItem == 4);
    std::string& field = StreamListField(item, iItem);
    if (!field.empty() && field.back() == ';') field.pop_back();
    std::string& stored = StoredStreamValue(item, iItem);
    const auto f = static_cast<std::size_t>(format);

    if (iItem == 0) {
        for (std::string_view code : BoundedEntries(field, ',', faults, "format list")) {
            list->items.push_back(
                DeviceCodeName(Module_PublicFunction::GetFMTNameFromCode, code, faults, "format code"));
            if (list->items.back() == stored) list->selected = static_cast<int>(list->items.size()) - 1;
        }
    } else if (iItem == 1 && !onvif) {
        const std::vector<std::string_view> groups = ListEntries(field, ';');
        if (f < groups.size())
            for (std::string_view resolution : BoundedEntries(groups[f], ',', faults, "resolution list")) {
                list->items.emplace_back(resolution);
                if (resolution == stored) list->selected = static_cast<int>(list->items.size()) - 1;
            }
    } else if (iItem == 1) {
        for (std::string_view group :
             BoundedEntries(item.sOnvifResolution[f], ';', faults, "ONVIF resolutions"))
            for (std::string_view resolution : ListEntries(group, ',')) {
                if (list->items.size() >= kMostStreamChoices) break;
                list->items.emplace_back(resolution);
            }
        list->Select(stored);
    } else {
        std::optional<std::string_view> group;
        std::vector<std::string_view> ranges;
        if (onvif) {
            // The range of the first resolution group that holds the
            // resolution: the one chosen for the frame rate, the stored one
            // for the quality.
            const std::string& resolution = iItem == 2 ? w.view.cmbResolution.Text() : item.sResolution;
            const std::vector<std::string_view> resolutionGroups = ListEntries(item.sOnvifResolution[f], ';');
            std::size_t g = 0;
            for (std::size_t k = 0; k < resolutionGroups.size(); ++k)
                if (ContainsChoiceText(resolutionGroups[k], resolution)) {
                    g = k;
                    break;
                }
            ranges = ListEntries(iItem == 2 ? item.sOnvifFPSRange[f] : item.sOnvifQualityRange, ';');
            if (g < ranges.size()) group = ranges[g];
        } else {
            ranges = ListEntries(field, ';');
            if (f < ranges.size()) group = ranges[f];
        }
        const StreamRange range = ReadStreamRange(group.value_or(std::string_view()));
        if (range.kind != StreamRange::Kind::Values) {
            if (range.kind == StreamRange::Kind::Faulty) faults.Note(range.why);
            list->items = {kNA};
        } else {
            // Full rate, VBR and full bit rate are always offered.
            if (iItem != 4 && range.min != 0) list->items.push_back(StreamValueName(iItem, "0"));
            const std::optional<int16_t> current = NumberOf(stored);
            for (int16_t v : range.values) {
                list->items.push_back(iItem == 4 ? std::to_string(v)
                                                 : StreamValueName(iItem, std::to_string(v)));
                if (current == v) list->selected = static_cast<int>(list->items.size()) - 1;
            }
            if (iItem <= 4) PlaceDetailRow(w, iItem - 2);
        }
    }
    if (list->items.empty()) list->items.push_back(StreamValueName(iItem, stored));
    FallBackToFirst(*list, iItem, stored);
}

bool StreamChoices::CheckRelativeformat(StreamContext& w, int16_t iWhich) {
    const int s = StreamIndex(w);
    if (s >= static_cast<int>(w.CamSetting.size())) {
        Module_Log::LogError("Form_CameraSetting - CheckRelativeformat",
                             "no stream " + std::to_string(s + 1) + " of the camera");
        return false;
    }
    CamSettingItem& item = w.CamSetting[static_cast<std::size_t>(s)];
    const std::string& rule = item.sRelativeFormat;
    if (rule.empty() || rule == "{}{}{}" || (iWhich != 0 && iWhich != 1)) return false;
    std::vector<std::string_view> pieces;
    Module_DB_Access::SplitView(rule, '}', pieces);
    const auto format = static_cast<std::size_t>(PlainFormatIndex(w.view.cmbFormat.Text()));
    if (format >= pieces.size()) return false;
    std::string piece(pieces[format]);
    std::erase(piece, '{');

    FillFaults faults("CheckRelativeformat");
    const std::string& shown = w.view.cmbResolution.Text();
    Combo& list = w.view.cmbCameraDetail[iWhich == 0 ? 0 : 3];
    std::string& current = iWhich == 0 ? item.sFPS : item.sBitrate;
    const auto lookup =
        iWhich == 0 ? Module_PublicFunction::GetFPSMapping : Module_PublicFunction::GetsBitrate;
    bool filled = false;
    for (std::string_view entry : BoundedEntries(piece, ',', faults, "relative-format rule")) {
        if (!ContainsChoiceText(entry, shown)) continue;
        std::vector<std::string_view> parts;
        Module_DB_Access::SplitView(entry, '<', parts);
        const auto k = static_cast<std::size_t>(iWhich + 1);
        if (k >= parts.size()) {
            faults.Note("relative-format entry " + Quoted(entry) + " has no " +
                        (iWhich == 0 ? "frame-rate" : "bit-rate") + " part");
            continue;
        }
        if (parts[k] == ">") continue;  // no limit
        std::string codes(parts[k]);
        std::erase(codes, '>');
        list.Clear();
        for (std::string_view code : BoundedEntries(codes, '|', faults, "relative-format entry")) {
            list.items.push_back(DeviceCodeName(lookup, code, faults, "relative-format code"));
            std::string shown = list.items.back();
            if (lookup(shown, Module_PublicFunction::kTextToCode) == current)
                list.selected = static_cast<int>(list.items.size()) - 1;
        }
        if (list.Text().empty() && !list.items.empty()) {
            list.selected = 0;
            current = SelectedStreamValue(list, iWhich == 0 ? 2 : 5);
        }
        if (iWhich == 0) PlaceDetailRow(w, 0);
        filled = true;
    }
    return filled;
}

// ---------------------------------------------------------------- Vorn family

void StreamChoices::ShowDetectCamInfoToField(StreamContext& w, int16_t iChannel) {
    CameraSettingView& v = w.view;
    HideDetailRows(v, {0, 1, 2, 3});
    FillFaults faults("ShowDetectCamInfoToField");
    if (iChannel < 0 || iChannel >= Module_DB_Access::kMaxChannel) {
        faults.Note("no channel " + std::to_string(iChannel + 1));
        return;
    }
    const auto c = static_cast<std::size_t>(iChannel);
    const ZelmInfo& z = w.zelm;
    const VornStreamInfo& stream = w.vorn.Stream[c];

    // The video ids, counted from 1.
    const int count = z.iSub_CH_VideoIDCount[c];
    v.Cmb_VideoID.Clear();
    if (count > static_cast<int>(kMostStreamChoices)) faults.Note(std::to_string(count) + " video ids");
    for (int k = 1; k <= std::min(count, static_cast<int>(kMostStreamChoices)); ++k)
        v.Cmb_VideoID.items.push_back(std::to_string(k));
    if (v.Cmb_VideoID.items.empty()) v.Cmb_VideoID.items.emplace_back("1");
    if (count > 1) {
        const int stored = z.iSub_CH_VideoID[c];
        if (stored < 1)
            v.Cmb_VideoID.selected = 0;
        else if (stored <= static_cast<int>(v.Cmb_VideoID.items.size()))
            v.Cmb_VideoID.selected = stored - 1;
        else
            faults.Note("video id " + std::to_string(stored) + " is not one of " + std::to_string(count));
        v.Cmb_VideoID.enabled = true;
    } else {
        v.Cmb_VideoID.selected = 0;
        v.Cmb_VideoID.enabled = false;
    }

    // The format: the one shown before (after a detection), the stored one
    // (on a channel click), else the first.
    std::string previous = v.cmbFormat.Text();
    v.cmbFormat.Clear();
    for (std::string_view word : BoundedEntries(z.sCH_FMTList[c], ',', faults, "format list"))
        v.cmbFormat.items.emplace_back(word);
    if (previous.empty() && !w.bCamDetected) previous = z.sSub_CH_VideoFormat[c];
    if (previous.empty() && !v.cmbFormat.items.empty()) previous = v.cmbFormat.items.front();
    if (!v.cmbFormat.Select(previous)) SelectFirstIfNone(v.cmbFormat);
    const std::string word = v.cmbFormat.Text();
    const int f = FormatSlot(word);
    const int p = v.cmbFormat.selected;
    const std::vector<std::string_view> entries =
        BoundedEntries(stream.sResolutionList[static_cast<std::size_t>(f)], ',', faults, "resolution list");

    // The resolution.
    v.cmbResolution.Clear();
    const std::string& storedResolution = z.sSub_CH_Resolution[c];
    if (IsVornFormatWord(word)) {
        v.cmbResolution.items = VornResolutionChoices(stream.sResolutionList[static_cast<std::size_t>(f)]);
        for (std::size_t k = 0; k < v.cmbResolution.items.size(); ++k)
            if (v.cmbResolution.items[k] == storedResolution) {
                v.cmbResolution.selected = static_cast<int>(k);
                break;
            }
    }
    if (!v.cmbResolution.Select(GetFirstListItem(storedResolution))) SelectFirstIfNone(v.cmbResolution);
    const std::string& shown = v.cmbResolution.Text();

    // The frame rate and the bit rate of the last entry that belongs to
    // the resolution shown.
    const auto fillBounds = [&](Combo& list, const VornBoundLists& bounds, bool wholeEntry, int current,
                                const std::string_view* names, int tableSize, const char* what) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string entry(entries[i]);
            const std::string resolution = wholeEntry ? entry : GetFirstListItem(entry);
            const bool belongs =
                f == 0 ? ContainsChoiceText(shown, resolution) : ContainsChoiceText(resolution, shown);
            if (!belongs) continue;
            list.Clear();
            if (i >= bounds.Lower.size() || i >= bounds.Upper.size()) {
                faults.Note(std::string(what) + " bounds missing for " + Quoted(entry));
                continue;
            }
            FillBoundChoices(list, names, tableSize, bounds.Lower[i], bounds.Upper[i], current, faults, what);
        }
        SelectFirstIfNone(list);
    };

    Combo& fps = v.cmbCameraDetail[0];
    fps.Clear();
    const int currentFps = w.bCamDetected ? CurrentAt(stream.iFrameRate, p) : z.iCH_FPS[c];
    if (currentFps == -1)
        fps.Single(kNA);
    else
        fillBounds(fps, stream.FPS[static_cast<std::size_t>(f)], false, currentFps, kFpsNames.data(),
                   static_cast<int>(kFpsNames.size()), "frame-rate");

    // The rate control: the JPEG formats have none unless detected.
    Combo& rateControl = v.cmbCameraDetail[1];
    rateControl.Clear();
    const bool rateCap = stream.bRateControlCap[static_cast<std::size_t>(f)] != 0;
    if (f == 0 && !w.bCamDetected) {
        rateControl.Single(kNA);
    } else if (!rateCap) {
        rateControl.Single(kNA);
    } else {
        int r = 0;
        if (w.bCamDetected)
            r = NumberOf(stream.sRateControl[0]).value_or(0);
        else
            r = std::max<int>(z.iCH_RateCtrl[c], 0);
        rateControl.items = {"VBR", "CBR"};
        if (r == -1 || r == 0) rateControl.selected = 0;
        if (r == 1) rateControl.selected = 1;
    }
    const std::string& rateText = rateControl.Text();

    Combo& bitrate = v.cmbCameraDetail[3];
    bitrate.Clear();
    const int currentBitrate = w.bCamDetected ? CurrentAt(stream.iBitRate, p) : z.iCH_BitRate[c];
    if (rateText == "VBR" || rateText == kNA || currentBitrate == -1 || f == 0)
        bitrate.Single(kNA);
    else
        fillBounds(bitrate, stream.BPS[static_cast<std::size_t>(f)], true, currentBitrate,
                   kBitrateNames.data(), static_cast<int>(kBitrateNames.size()), "bit-rate");

    // The quality.
    Combo& quality = v.cmbCameraDetail[2];
    quality.Clear();
    const int currentQuality = w.bCamDetected ? CurrentAt(stream.iQuality, p) : z.iCH_Quality[c];
    const int lower = stream.iQualityLower[static_cast<std::size_t>(f)];
    const int upper = stream.iQualityUpper[static_cast<std::size_t>(f)];
    if (upper < 1 || rateText == "CBR") {
        quality.Single(kNA);
    } else if (upper - lower + 1 > static_cast<int>(kMostStreamChoices)) {
        faults.Note("quality bounds " + std::to_string(lower) + " to " + std::to_string(upper));
        quality.Single(kNA);
    } else {
        for (int q = lower; q <= upper; ++q) {
            quality.items.push_back(std::to_string(q));
            if (q == currentQuality) quality.selected = static_cast<int>(quality.items.size()) - 1;
        }
        const int storedQuality = z.iCH_Quality[c];
        if (z.iSub_CH_Brand[c] == 3) {
            // These cameras keep their stored quality over the detected one.
            if (storedQuality == 0 && !quality.items.empty())
                quality.selected = 0;
            else if (lower <= storedQuality && storedQuality <= upper)
                quality.selected = storedQuality - lower;
        } else if (quality.selected < 0) {
            const int inUse = stream.iQuality[0];
            const int position = inUse > 0 ? inUse - 1 : upper - 1;
            if (position >= 0 && position < static_cast<int>(quality.items.size()))
                quality.selected = position;
            else
                faults.Note("quality " + std::to_string(inUse) + " is not one of " + std::to_string(lower) +
                            " to " + std::to_string(upper));
        }
        SelectFirstIfNone(quality);
    }

    // The rows: the frame rate and the rate control from the top, then the
    // quality or the bit rate that the rate control asks for on row 2.
    w.vDetailRow = 0;
    for (int n : {0, 1})
        if (v.cmbCameraDetail[static_cast<std::size_t>(n)].Text() != kNA) PlaceDetailRow(w, n);
    const std::string code = SelectedStreamValue(rateControl, 3);
    if (code != "-1") {
        w.vDetailRow = 2;
        HideDetailRows(v, {2, 3});
        if (code == "0") {
            UpdateQualityCombo(w);
            if (quality.Text() != kNA) PlaceDetailRow(w, 2);
        } else if (code == "1") {
            UpdateRateCtrlCombo(w);
            if (bitrate.Text() != kNA) PlaceDetailRow(w, 3);
        }
    } else if (quality.Text() != kNA) {
        PlaceDetailRow(w, 2);
    }
}

void StreamChoices::ChangeResolutionToUpdateFPSBPS(StreamContext& w) {
    CameraSettingView& v = w.view;
    FillFaults faults("ChangeResolutionToUpdateFPSBPS");
    const auto c = static_cast<std::size_t>(ShownChannel(v));
    const int f = FormatSlot(v.cmbFormat.Text());
    const VornStreamInfo& stream = w.vorn.Stream[c];
    const std::vector<std::string_view> entries =
        BoundedEntries(stream.sResolutionList[static_cast<std::size_t>(f)], ',', faults, "resolution list");
    const std::string& shown = v.cmbResolution.Text();

    // Each belonging entry fills its list again from its bounds, full rate
    // selected; a bound outside the choices ends the refill there.
    const auto fill = [&](Combo& list, const VornBoundLists& bounds, std::size_t i,
                          const std::string_view* names, int tableSize, const char* what) {
        if (i >= bounds.Lower.size() || i >= bounds.Upper.size()) {
            faults.Note(std::string(what) + " bounds missing for " + Quoted(entries[i]));
            return false;
        }
        for (int j = bounds.Lower[i]; j <= bounds.Upper[i]; ++j) {
            if (j < 0 || j >= tableSize) {
                faults.Note(std::string(what) + " bound " + std::to_string(j) + " is not one of its choices");
                return false;
            }
            list.items.emplace_back(names[j]);
            if (j == 0) list.selected = static_cast<int>(list.items.size()) - 1;
        }
        return true;
    };

    Combo& fps = v.cmbCameraDetail[0];
    const VornBoundLists& fpsBounds = stream.FPS[static_cast<std::size_t>(f)];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string name = GetFirstListItem(std::string(entries[i]));
        if (!(f == 0 ? ContainsChoiceText(shown, name) : ContainsChoiceText(name, shown))) continue;
        fps.Clear();
        if (!fill(fps, fpsBounds, i, kFpsNames.data(), static_cast<int>(kFpsNames.size()), "frame-rate"))
            return;
        if (fpsBounds.Lower[i] > 0) {
            fps.items.emplace_back(kFullExtra);
            fps.selected = static_cast<int>(fps.items.size()) - 1;
        }
    }
    if (fps.Text().empty()) {
        if (fps.items.empty()) return;
        fps.selected = 0;
    }

    Combo& bitrate = v.cmbCameraDetail[3];
    const VornBoundLists& bpsBounds = stream.BPS[static_cast<std::size_t>(f)];
    const std::string& rateText = v.cmbCameraDetail[1].Text();
    if (f == 1) bitrate.Clear();
    if (f == 1 && rateText == "VBR") {
        bitrate.items.emplace_back(kNA);
    } else {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string_view entry = entries[i];
            if (!(f == 0 ? ContainsChoiceText(shown, entry) : ContainsChoiceText(entry, shown))) continue;
            if (f != 1) bitrate.Clear();
            if (f == 2 && rateText != "CBR") {
                bitrate.Single(kNA);
                continue;
            }
            if (!fill(bitrate, bpsBounds, i, kBitrateNames.data(), static_cast<int>(kBitrateNames.size()),
                      "bit-rate"))
                return;
        }
    }
    if (bitrate.Text().empty() && !bitrate.items.empty()) bitrate.selected = 0;
}

void StreamChoices::UpdateQualityCombo(StreamContext& w) {
    CameraSetting::UpdateQualityCombo(w.view.lbCamNo, w.view.cmbFormat.Text(), w.zelm, w.vorn,
                                      w.view.cmbCameraDetail[2]);
}

void StreamChoices::UpdateRateCtrlCombo(StreamContext& w) {
    CameraSetting::UpdateRateCtrlCombo(w.view.lbCamNo, w.view.cmbFormat.Text(), w.view.cmbResolution.Text(),
                                       w.zelm, w.vorn, w.view.cmbCameraDetail[3]);
}

}  // namespace CameraSetting
