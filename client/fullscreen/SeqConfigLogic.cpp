/*
 * Holds the state and rules behind the dialog that edits one full-screen window's sequences by
 * channel, by recorder and by pattern. InitSEQConfig clears the state, reads the three records and
 * turns their comma lists into rows. Clicks then move rows between available and selected lists,
 * and SaveSetting turns the selected lists back into records. The selected lists lead: the
 * available ones are rebuilt from the globals minus what is selected. Stored recorder, channel and
 * pattern numbers start at 1, while rows and array indexes start at 0, hence the many +1 and -1
 * steps.
 */
#include "client/fullscreen/SeqConfigLogic.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace fullscreen {

namespace {

constexpr int kSeqRecorders = 16;
constexpr int kSeqChannels = 64;

// A whole decimal number, nothing around it.
std::optional<int> SeqNumber(std::string_view text) {
    // from_chars accepts a minus sign but no blank or plus, so "7 " and "+7" are refused while
    // "-3" comes back as -3; the callers check the range. A number too large for int is refused as
    // well.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The parts are views into `text`, which must outlive them. Empty parts are kept: "1,,2" gives
// three, and an empty text gives one empty part, which is why the callers test for an empty list
// first.
std::vector<std::string_view> SeqSplit(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

void SeqLog(const char* operation, const std::string& text) {
    Module_Log::LogError(std::string("form_SEQConfig - ") + operation, text);
}

// `r` counts from 0 and is not checked here; the callers keep it within 0-15.
bool HasAddress(int r) {
    return !g_ZelmInfo[size_t(r)].sZelm_IP.empty();
}

// The user's pattern of number n (its place + 1), when it is a named one.
const PatternInfo* PatternOfNumber(int n) {
    if (n < 1 || size_t(n) > g_PatternInfo.size()) return nullptr;
    const PatternInfo& p = g_PatternInfo[size_t(n - 1)];
    return p.sName.empty() ? nullptr : &p;
}

}  // namespace

SeqConfigLogic::SeqConfigLogic(Seams seams) : m_seams(std::move(seams)) {}

// The Set...SettingValue methods append to the lists, so without this a second opening would add
// its rows to those of the first.
void SeqConfigLogic::Reset() {
    narrowed = false;
    page = 0;
    marked = {};
    duration = {};
    all = {};
    allEnabled = {};
    frameChannelsEnabled = true;
    frameListEnabled = {true, true};
    optEnabled = {};
    optChosen = 0;
    nvrItems.clear();
    nvrIndex.clear();
    nvrChosen = -1;
    for (auto& list : lists) list.clear();
    buttonEnabled = {};
}

void SeqConfigLogic::InitSEQConfig(const std::string& user, int16_t index, int16_t StartPage) {
    // The fill goes through some of the same click handlers as the user's input. While this is
    // set, UpdateSaveTag ignores them, so no page starts out marked as changed.
    loading = true;
    Reset();
    FullscreenIndex = index;
    LoadSettingValue(user, index);
    // Reset went back to the wide layout without telling the view, and ApplyColumnRule reports
    // changes only, so the widths are sent once here.
    if (m_seams.selectColumns) {
        const auto [nvr, ch] = SelectColumnTwips();
        m_seams.selectColumns(nvr, ch);
    }
    SetSettingValue();
    lbMenu_Click(StartPage);
    loading = false;
}

void SeqConfigLogic::LoadSettingValue(const std::string& user, int16_t index) {
    UserName = user;
    // Each record starts blank with its window number, so nothing of a window edited earlier is
    // carried into the reads below.
    for (FullscreenSEQInfo* record : {&SEQByCH, &SEQByNVR, &SEQByPattern}) {
        *record = FullscreenSEQInfo{};
        record->FullscreenID = index;
    }
    Module_DB_Access::GetMyFullscreenSEQByCH(user, index, SEQByCH);
    Module_DB_Access::GetMyFullscreenSEQByNVR(user, index, SEQByNVR);
    Module_DB_Access::GetMyFullscreenSEQByPattern(user, index, SEQByPattern);
}

void SeqConfigLogic::SetSettingValue() {
    SetByCHSettingValue();
    SetByNVRSettingValue();
    SetByPatternSettingValue();
}

// Centres the dialog on the window's monitor; a window outside the table takes the monitor at its
// place plus 1. On a monitor smaller than the dialog the offset turns negative and the dialog
// sticks out equally on both sides.
std::pair<int, int> SeqConfigLogic::DialogPlace() const {
    const int32_t m = (FullscreenIndex >= 0 && size_t(FullscreenIndex) < g_ScreenFullScreen.size())
                          ? g_ScreenFullScreen[size_t(FullscreenIndex)]
                          : FullscreenIndex + 1;
    const MonitorInfoItem monitor = Module_GetMonitorInfo::MonitorForNumber(m);
    return {monitor.lLeft + (monitor.lWidth - kSeqDialogWidth) / 2,
            monitor.lTop + (monitor.lHeight - kSeqDialogHeight) / 2};
}

void SeqConfigLogic::SetDuration(int16_t p, int16_t seconds) {
    // A stored time that is not in kSeqDurations shows as entry 0, and the next save then writes
    // that entry's time.
    duration[size_t(p)] = 0;
    const auto* at = std::find(kSeqDurations.begin(), kSeqDurations.end(), seconds);
    if (at != kSeqDurations.end()) duration[size_t(p)] = int(at - kSeqDurations.begin());
}

void SeqConfigLogic::SetByCHSettingValue() {
    SetDuration(0, SEQByCH.DurationTime);
    // nvrIndex runs parallel to nvrItems and gives the recorder behind a row. With only recorders
    // 1 and 3 addressed, row 1 reads "3:" plus the name and nvrIndex[1] is 2.
    for (int r = 0; r < kSeqRecorders; ++r) {
        if (!HasAddress(r)) continue;
        nvrItems.push_back(std::to_string(r + 1) + ":" + g_ZelmInfo[size_t(r)].sZelm_Name);
        nvrIndex.push_back(r);
    }
    // An entry that cannot be read is passed over (and logged): the rest of
    // the list still shows, so the next Save keeps it.
    if (!SEQByCH.ChannelList.empty()) {
        for (std::string_view entry : SeqSplit(SEQByCH.ChannelList, ',')) {
            // The recorder stands before the backslash and the channel after it: "3\12" becomes
            // the row {3, 12}. Without a backslash both numbers stay empty and the entry is
            // refused below.
            const size_t cut = entry.find('\\');
            const auto r = cut == std::string_view::npos ? std::nullopt : SeqNumber(entry.substr(0, cut));
            const auto c = cut == std::string_view::npos ? std::nullopt : SeqNumber(entry.substr(cut + 1));
            if (!r || !c || *r < 1 || *r > kSeqRecorders || *c < 1 || *c > kSeqChannels) {
                SeqLog("SetByCHSettingValue",
                       "a stored channel entry was passed over: \"" + std::string(entry) + "\"");
                continue;
            }
            lists[kSelectList].push_back({int16_t(*r), int16_t(*c), {}, false});
        }
        ApplyColumnRule();
    }
    // Has to follow the filling of the selected list, because FillChannels leaves out the channels
    // already in it.
    if (!nvrItems.empty()) cmbNVRList_Click(0);
    // The stored mode is set after this call, which would put it back to 0 when the list is too
    // short for it. A record with DisplayAll, an empty list and mode 2 would otherwise lose its
    // mode.
    UpdateDisplayButtonEnable(false, 0);
    optChosen = (SEQByCH.DisplayMode >= 0 && SEQByCH.DisplayMode < int16_t(kSeqSplits.size()))
                    ? SEQByCH.DisplayMode
                    : int16_t(0);
    if (SEQByCH.DisplayAll != 0) chkCHAll_Click(0, true);
}

void SeqConfigLogic::SetByNVRSettingValue() {
    SetDuration(1, SEQByNVR.DurationTime);
    std::vector<int> stored;
    if (!SEQByNVR.NVRList.empty()) {
        for (std::string_view entry : SeqSplit(SEQByNVR.NVRList, ',')) {
            const auto n = SeqNumber(entry);
            if (!n || *n < 1 || *n > kSeqRecorders) {
                SeqLog("SetByNVRSettingValue",
                       "a stored recorder entry was passed over: \"" + std::string(entry) + "\"");
                continue;
            }
            stored.push_back(*n);
        }
    }
    for (int r = 0; r < kSeqRecorders; ++r) {
        // Available are the addressed recorders the record does not name; the selected list keeps
        // the record's order. With recorders 1-4 addressed and "3,1" stored, available holds 2 and
        // 4, and selected holds 3, then 1.
        if (!HasAddress(r) || std::find(stored.begin(), stored.end(), r + 1) != stored.end()) continue;
        lists[kNVRAvailable].push_back({int16_t(r + 1), 0, g_ZelmInfo[size_t(r)].sZelm_Name, false});
    }
    for (int n : stored) {
        // A stored recorder that has no address now is left out without a log line, so a later
        // save no longer contains it.
        if (!HasAddress(n - 1)) continue;
        lists[kNVRSelected].push_back({int16_t(n), 0, g_ZelmInfo[size_t(n - 1)].sZelm_Name, false});
    }
    const size_t total = lists[kNVRAvailable].size() + lists[kNVRSelected].size();
    if (total >= 1 && SEQByNVR.DisplayAll != 0) chkCHAll_Click(1, true);
    allEnabled[1] = total >= 1;
}

void SeqConfigLogic::SetByPatternSettingValue() {
    SetDuration(2, SEQByPattern.DurationTime);
    std::vector<int> stored;
    if (!SEQByPattern.PatternList.empty()) {
        for (std::string_view entry : SeqSplit(SEQByPattern.PatternList, ',')) {
            const auto n = SeqNumber(entry);
            if (!n || !PatternOfNumber(*n)) {
                SeqLog("SetByPatternSettingValue",
                       "a stored pattern entry was passed over: \"" + std::string(entry) + "\"");
                continue;
            }
            stored.push_back(*n);
        }
    }
    // The stored numbers are places plus 1 but are compared with iID here, so the lists rely on
    // each pattern's iID being its place plus 1.
    for (const PatternInfo& p : g_PatternInfo) {
        if (p.sName.empty() || std::find(stored.begin(), stored.end(), p.iID) != stored.end()) continue;
        lists[kPatternAvailable].push_back({p.iID, 0, p.sName, false});
    }
    // Each number has passed PatternOfNumber above, so n - 1 lies inside g_PatternInfo.
    for (int n : stored) {
        const PatternInfo& p = g_PatternInfo[size_t(n - 1)];
        lists[kPatternSelected].push_back({p.iID, 0, p.sName, false});
    }
    // A single pattern gives nothing to step through, so below two both the tick box and the lists
    // are disabled.
    const bool several = g_PatternInfo.size() >= 2;
    if (several && SEQByPattern.DisplayAll != 0) chkCHAll_Click(2, true);
    allEnabled[2] = several;
    frameListEnabled[1] = several && SEQByPattern.DisplayAll == 0;
}

// Numbers below kSeqPages turn the page; 3 and 4 are commands and leave `page` as it is. Any other
// number does nothing.
void SeqConfigLogic::lbMenu_Click(int16_t Index) {
    if (Index >= 0 && Index < kSeqPages) {
        page = Index;
    } else if (Index == 3) {
        SaveSetting();
    } else if (Index == 4) {
        ExitConfigForm();
    }
}

void SeqConfigLogic::UpdateSaveTag(int16_t p, bool changed) {
    if (loading || p < 0 || p >= kSeqPages) return;
    marked[size_t(p)] = changed;
}

void SeqConfigLogic::cmbSEQDuration_Click(int16_t Index, int entry) {
    if (Index < 0 || Index >= kSeqPages || entry < 0 || entry >= int(kSeqDurations.size())) return;
    duration[size_t(Index)] = entry;
    UpdateSaveTag(Index, true);
}

// Stops at the last entry instead of wrapping round, and goes through cmbSEQDuration_Click so that
// the page is marked as changed.
void SeqConfigLogic::UpDownSEQDuration_UpClick(int16_t Index) {
    if (Index < 0 || Index >= kSeqPages || duration[size_t(Index)] + 1 >= int(kSeqDurations.size())) return;
    cmbSEQDuration_Click(Index, duration[size_t(Index)] + 1);
}

void SeqConfigLogic::UpDownSEQDuration_DownClick(int16_t Index) {
    if (Index < 0 || Index >= kSeqPages || duration[size_t(Index)] == 0) return;
    cmbSEQDuration_Click(Index, duration[size_t(Index)] - 1);
}

void SeqConfigLogic::optDisplayMode_Click(int16_t Index) {
    if (Index < 0 || Index >= int16_t(kSeqSplits.size())) return;
    optChosen = Index;
    UpdateSaveTag(0, true);
}

// `count` matters only with useAll; otherwise the length of the selected list replaces it.
void SeqConfigLogic::UpdateDisplayButtonEnable(bool useAll, int count) {
    if (!useAll) count = int(lists[kSelectList].size());
    // A split must be smaller than the number of channels, or one step would already show them
    // all: 4 panes need at least 5 channels.
    for (size_t i = 0; i < kSeqSplits.size(); ++i) optEnabled[i] = count > kSeqSplits[i];
    // Falls back to entry 0 even when that one is disabled too, so optChosen stays a valid index.
    // With useAll the choice is left alone.
    if (!useAll && !optEnabled[size_t(optChosen)]) optChosen = 0;
}

int16_t SeqConfigLogic::GetDisplayModeIndex() const {
    return optChosen;
}

void SeqConfigLogic::chkCHAll_Click(int16_t Index, bool ticked) {
    if (Index < 0 || Index >= kSeqPages) return;
    all[size_t(Index)] = ticked;
    UpdateSaveTag(Index, true);
    if (Index > 0) {
        // The list frames belong to pages 1 and 2 only, hence the index one lower; page 0 has its
        // own channel frame and split buttons, handled below.
        frameListEnabled[size_t(Index - 1)] = !ticked;
        return;
    }
    frameChannelsEnabled = !ticked;
    if (!ticked) {
        UpdateDisplayButtonEnable(false, 0);
        return;
    }
    // Only channels with an address count, within the recorder's iZelm_Maxchannel: a maximum of 32
    // with 20 addresses adds 20. The cap of 64 also bounds the index into sSub_CH_IP.
    int count = 0;
    for (const ZelmInfo& z : g_ZelmInfo)
        for (int c = 0; c < std::min<int>(z.iZelm_Maxchannel, kSeqChannels); ++c)
            if (!z.sSub_CH_IP[size_t(c)].empty()) ++count;
    UpdateDisplayButtonEnable(true, count);
}

// In this list a row's `number` is the channel and `channel` stays 0, whereas in the selected list
// `number` is the recorder and `channel` the channel.
void SeqConfigLogic::FillChannels(int r) {
    lists[kCHList].clear();
    if (r < 0 || r >= kSeqRecorders) return;
    for (int c = 0; c < kSeqChannels; ++c)
        if (!g_ZelmInfo[size_t(r)].sSub_CH_IP[size_t(c)].empty() && !CheckCHSel(r, c))
            lists[kCHList].push_back({int16_t(c + 1), 0, {}, false});
}

void SeqConfigLogic::cmbNVRList_Click(int item) {
    if (item < 0 || size_t(item) >= nvrItems.size()) return;
    nvrChosen = item;
    FillChannels(nvrIndex[size_t(item)]);
}

// Both arguments count from 0, the numbers in the rows from 1.
bool SeqConfigLogic::CheckCHSel(int r, int c) const {
    return std::any_of(lists[kSelectList].begin(), lists[kSelectList].end(),
                       [&](const SeqEntry& e) { return e.number == r + 1 && e.channel == c + 1; });
}

bool SeqConfigLogic::IsNVRSelected(int index) const {
    return std::any_of(lists[kNVRSelected].begin(), lists[kNVRSelected].end(),
                       [&](const SeqEntry& e) { return e.number == index + 1; });
}

bool SeqConfigLogic::IsPatternSelected(int index) const {
    return std::any_of(lists[kPatternSelected].begin(), lists[kPatternSelected].end(),
                       [&](const SeqEntry& e) { return e.number == index + 1; });
}

int SeqConfigLogic::SelectCountForSelectList(int list) const {
    if (list < 0 || list >= kSeqLists) return 0;
    return int(std::count_if(lists[size_t(list)].begin(), lists[size_t(list)].end(),
                             [](const SeqEntry& e) { return e.selected; }));
}

void SeqConfigLogic::SetSelected(int list, int row, bool selected) {
    if (list < 0 || list >= kSeqLists || row < 0 || size_t(row) >= lists[size_t(list)].size()) return;
    lists[size_t(list)][size_t(row)].selected = selected;
}

// Takes the marks as they stand, so SetSelected has to run for the changed rows first.
void SeqConfigLogic::ListItemClick(int list) {
    if (list < 0 || list >= kSeqLists) return;
    buttonEnabled[size_t(list)] = SelectCountForSelectList(list) > 0;
}

// The second column is 30 twips narrower than the first: a width of 4000 gives 2000 and 1970, each
// less kSeqNarrowTwips while the list is narrowed.
std::pair<int, int> SeqConfigLogic::SelectColumnTwips() const {
    const int cut = narrowed ? kSeqNarrowTwips : 0;
    return {m_selectTwips / 2 - cut, m_selectTwips / 2 - 30 - cut};
}

void SeqConfigLogic::ApplyColumnRule() {
    const size_t n = lists[kSelectList].size();
    const bool narrow = n >= size_t(kSeqNarrowAt);
    // The view is told only when the length crosses kSeqNarrowAt, in either direction. `narrowed`
    // has to change before SelectColumnTwips is called, which reads it.
    if (narrow == narrowed) return;
    narrowed = narrow;
    if (m_seams.selectColumns) {
        const auto [nvr, ch] = SelectColumnTwips();
        m_seams.selectColumns(nvr, ch);
    }
}

// The remaining rows keep their order, which is the order they are saved in.
void SeqConfigLogic::RemoveSelected(int list) {
    auto& entries = lists[size_t(list)];
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const SeqEntry& e) { return e.selected; }),
        entries.end());
}

// `from` and `to` must differ, since the loop appends to one while walking the other. Moved rows
// are not erased here: ReFillAvailable2List rebuilds the available list without whatever is now
// selected, so `p` has to be the page of both lists. `taken` wants a number counted from 0, so
// recorder 5 is asked for as 4.
void SeqConfigLogic::MoveToSelected(int from, int to, bool (SeqConfigLogic::*taken)(int) const, int16_t p) {
    for (SeqEntry& e : lists[size_t(from)]) {
        if (e.selected && !(this->*taken)(e.number - 1)) {
            SeqEntry copy = e;
            copy.selected = false;
            lists[size_t(to)].push_back(copy);
        }
        e.selected = false;
    }
    buttonEnabled[size_t(from)] = SelectCountForSelectList(from) > 0;
    ReFillAvailable2List(p);
    UpdateSaveTag(p, true);
}

void SeqConfigLogic::cmdCHSelect_Click(int16_t Index) {
    switch (Index) {
        case 0: {
            if (nvrChosen < 0) return;
            // nvrChosen is a row of the recorder box, not a recorder; nvrIndex translates it.
            const int r = nvrIndex[size_t(nvrChosen)];
            // New rows go to the end, so the order of choosing becomes the saved order. With
            // recorder 3 chosen and channel 12 marked, {3, 12} is appended; a pair already in the
            // list is passed over.
            for (SeqEntry& e : lists[kCHList]) {
                if (!e.selected || CheckCHSel(r, e.number - 1)) continue;
                lists[kSelectList].push_back({int16_t(r + 1), e.number, {}, false});
                e.selected = false;
            }
            ApplyColumnRule();
            buttonEnabled[kCHList] = SelectCountForSelectList(kCHList) > 0;
            ReFillAvailable2List(0);
            UpdateDisplayButtonEnable(false, 0);
            UpdateSaveTag(0, true);
            return;
        }
        case 1:
            RemoveSelected(kSelectList);
            ApplyColumnRule();
            buttonEnabled[kSelectList] = SelectCountForSelectList(kSelectList) > 0;
            // Removed channels reappear in the channel list only if they belong to the recorder
            // chosen now; the others show once their recorder is picked.
            ReFillAvailable2List(0);
            // A shorter list can disable the chosen split, which then goes back to entry 0.
            UpdateDisplayButtonEnable(false, 0);
            UpdateSaveTag(0, true);
            return;
        case 2:
            MoveToSelected(kNVRAvailable, kNVRSelected, &SeqConfigLogic::IsNVRSelected, 1);
            return;
        case 4:
            MoveToSelected(kPatternAvailable, kPatternSelected, &SeqConfigLogic::IsPatternSelected, 2);
            return;
        case 3:
        case 5: {
            // For these two buttons the button number is also the number of the list they remove
            // from.
            const int list = Index;
            const int16_t p = Index == 3 ? 1 : 2;
            RemoveSelected(list);
            buttonEnabled[size_t(list)] = SelectCountForSelectList(list) > 0;
            ReFillAvailable2List(p);
            UpdateSaveTag(p, true);
            return;
        }
        default:
            return;
    }
}

// Rebuilds the available list of page `p` from the globals, so a row that comes back takes its
// place in recorder, channel or pattern order instead of the end. Marks set on the old rows are
// lost.
void SeqConfigLogic::ReFillAvailable2List(int16_t p) {
    switch (p) {
        case 0:
            lists[kCHList].clear();
            if (nvrChosen >= 0) FillChannels(nvrIndex[size_t(nvrChosen)]);
            return;
        case 1:
            lists[kNVRAvailable].clear();
            for (int r = 0; r < kSeqRecorders; ++r)
                if (HasAddress(r) && !IsNVRSelected(r))
                    lists[kNVRAvailable].push_back(
                        {int16_t(r + 1), 0, g_ZelmInfo[size_t(r)].sZelm_Name, false});
            allEnabled[1] = lists[kNVRAvailable].size() >= 2;
            return;
        case 2:
            lists[kPatternAvailable].clear();
            for (const PatternInfo& pattern : g_PatternInfo)
                if (!pattern.sName.empty() && !IsPatternSelected(pattern.iID - 1))
                    lists[kPatternAvailable].push_back({pattern.iID, 0, pattern.sName, false});
            allEnabled[2] = lists[kPatternAvailable].size() >= 2;
            return;
        default:
            return;
    }
}

// More than a read: a list with fewer than two rows is also emptied in the dialog and its rows go
// back to the available side, because one entry makes no sequence. Longer lists become text such
// as "1,4", or "3\12,3\13" for channels.
std::string SeqConfigLogic::StoredList(int list, int16_t p) {
    auto& entries = lists[size_t(list)];
    if (entries.size() < 2) {
        entries.clear();
        ReFillAvailable2List(p);
        return {};
    }
    std::string text;
    for (const SeqEntry& e : entries) {
        if (!text.empty()) text += ',';
        text += std::to_string(e.number);
        if (list == kSelectList) text += "\\" + std::to_string(e.channel);
    }
    return text;
}

std::string SeqConfigLogic::GetSelCHList() {
    return StoredList(kSelectList, 0);
}

std::string SeqConfigLogic::GetSelNVRList() {
    return StoredList(kNVRSelected, 1);
}

std::string SeqConfigLogic::GetSelPatternList() {
    return StoredList(kPatternSelected, 2);
}

void SeqConfigLogic::SaveSetting() {
    auto record = [this](int16_t p) {
        FullscreenSEQInfo r;
        r.ID = 1;
        r.UserName = g_LoginUser;
        r.FullscreenID = FullscreenIndex;
        r.DurationTime = kSeqDurations[size_t(duration[size_t(p)])];
        // A ticked box is stored as -1; the loading code takes any value other than 0 as ticked.
        r.DisplayAll = all[size_t(p)] ? int16_t(-1) : int16_t(0);
        return r;
    };
    // All three pages are written, marked or not. The list getters may empty a short list on the
    // way, so the dialog can look different after a save.
    SEQByCH = record(0);
    SEQByCH.DisplayMode = GetDisplayModeIndex();
    SEQByCH.ChannelList = GetSelCHList();
    SEQByNVR = record(1);
    SEQByNVR.NVRList = GetSelNVRList();
    SEQByPattern = record(2);
    SEQByPattern.PatternList = GetSelPatternList();

    // A page whose row was not written keeps its mark: its changes are
    // still only on the screen.
    const std::array<int16_t, kSeqPages> results{
        Module_DB_Access::SaveFullscreenSEQByCH(g_LoginUser, SEQByCH),
        Module_DB_Access::SaveFullscreenSEQByNVR(g_LoginUser, SEQByNVR),
        Module_DB_Access::SaveFullscreenSEQByPattern(g_LoginUser, SEQByPattern),
    };
    bool failed = false;
    // Only the result 1 counts as written, and each page is judged alone: if the second of the
    // three fails, pages 0 and 2 lose their marks, page 1 keeps its own and saveFailed is called
    // once.
    for (int16_t p = 0; p < kSeqPages; ++p) {
        if (results[size_t(p)] == 1) {
            UpdateSaveTag(p, false);
        } else {
            failed = true;
        }
    }
    // The savers logged the failure.
    if (failed && m_seams.saveFailed) m_seams.saveFailed();
}

// Asks for the close without saving and without looking at `marked`.
void SeqConfigLogic::ExitConfigForm() {
    if (m_seams.close) m_seams.close();
}

}  // namespace fullscreen
