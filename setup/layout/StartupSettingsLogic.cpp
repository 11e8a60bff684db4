/*
 * Keeps the state of the start-up settings page and turns the operator's clicks into changes of
 * the working copies: the start-up record, the screen layout and the wall records. A click in the
 * list passes through Click, which lets proSetDefaultStart switch the item, rebuilds the rows and
 * then fills the option frame that belongs to the row. The rows stand in a fixed order, five
 * windows, one full-screen window per monitor, then the wall slots, and the row arithmetic depends
 * on it. The opt and cmb handlers change the frame's state and the record together, and do nothing
 * while filling_ is set or the loading callback returns true. Wall numbers and moves follow
 * ScreenLayoutRules, so both pages share one set of rules.
 */
#include "setup/layout/StartupSettingsLogic.h"

#include "setup/layout/ScreenLayoutLogic.h"

#include "setup/shell/InitialLogic.h"

#include <cstdint>
#include <exception>

namespace {

// Also the offset of the later rows: grid rows count from 1, so the first full-screen window is
// row 6.
constexpr int kWindowRows = 5;  // "FM=0" to "FM=4"
constexpr const char* kSplitEntry = "Split Video : ";
constexpr const char* kCancel = "cancel";

bool FlagOn(int16_t flag) {
    return flag > 0;
}

// A flag equal to 1 goes off, anything else on.
int16_t Flipped(int16_t flag) {
    return flag == 1 ? int16_t{0} : int16_t{1};
}

// The stored lists may be shorter than the number of monitors or slots. A missing entry reads as
// 0, which means off for a flag and not in use for a wall.
int16_t Entry(const std::vector<int16_t>& list, size_t i) {
    return i < list.size() ? list[i] : int16_t{0};
}

// Grows a short list to `size` with zeros before writing, and never shrinks a longer one. An empty
// list with i = 1, value 1 and size 3 becomes 0, 1, 0. An index still outside the list is dropped.
void SetEntry(std::vector<int16_t>& list, size_t i, int16_t value, size_t size) {
    if (list.size() < size) list.resize(size, 0);
    if (i < list.size()) list[i] = value;
}

// Monitor 1 never carries a wall, so 1 counts as not in use, just like 0 and -1.
bool WallInUse(int16_t entry) {
    return entry >= 2;
}

// The number after "=" of a row key.
int KeyNumber(const std::string& key) {
    // "VW=3" gives 3. A key without "=" or without a readable number after it gives 0, which no
    // full-screen or wall row uses because their numbers start at 1.
    const size_t eq = key.find('=');
    if (eq == std::string::npos) return 0;
    try {
        return std::stoi(key.substr(eq + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

// Selects one option and clears the others in a single pass. An index of -1 matches none, which is
// how a stored value out of range is shown.
template <size_t N>
void SelectOf(std::array<StartupSettingsLogic::Control, N>& options, int index) {
    for (size_t i = 0; i < N; ++i) options[i].selected = static_cast<int>(i) == index;
}
template <size_t N>
void EnableAll(std::array<StartupSettingsLogic::Control, N>& options, bool enabled) {
    for (auto& option : options) option.enabled = enabled;
}

// Gives an empty string when nothing is selected, so a handler that stores the result then stores
// an empty name.
std::string SelectedText(const StartupSettingsLogic::Choices& list) {
    if (list.selected < 0 || static_cast<size_t>(list.selected) >= list.entries.size()) return {};
    return list.entries[static_cast<size_t>(list.selected)];
}

// Turns a position in a split list into its number of panes. This works for the shortened wall
// list too, because SplitList takes its entries from the front of vSplitModes without gaps. A
// position out of range, such as -1, gives the first mode.
int16_t SplitAt(int position) {
    const auto& modes = InitialLogic::vSplitModes;
    if (position < 0 || static_cast<size_t>(position) >= modes.size()) return modes.front();
    return modes[static_cast<size_t>(position)];
}

// The split list of the split modes up to `most` panes, the one equal to
// `current` selected (the first when none is).
StartupSettingsLogic::Choices SplitList(int16_t most, int16_t current) {
    StartupSettingsLogic::Choices list;
    for (const int16_t v : InitialLogic::vSplitModes) {
        // Stopping at the first mode that is too large relies on vSplitModes being in ascending
        // order, and keeps list positions equal to positions in vSplitModes, as SplitAt needs.
        if (v > most) break;
        if (v == current) list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(kSplitEntry + std::to_string(v));
    }
    // Only the display falls back to the first entry. The stored split stays as it is until a
    // handler writes it.
    if (list.selected < 0 && !list.entries.empty()) list.selected = 0;
    return list;
}

// Lists the names of the owner's patterns that have at most `most` panes. The record holds a name
// and not a position, so the selection is found by name; with duplicate names the first one is
// selected.
StartupSettingsLogic::Choices PatternList(const std::vector<PatternInfo>& patterns, const std::string& owner,
                                          int16_t most, const std::string& current) {
    StartupSettingsLogic::Choices list;
    for (const PatternInfo& p : patterns) {
        if (p.sOwner != owner || p.iSplit > most) continue;
        if (list.selected < 0 && p.sName == current) list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(p.sName);
    }
    if (list.selected < 0 && !list.entries.empty()) list.selected = 0;
    return list;
}

}  // namespace

StartupSettingsLogic::StartupSettingsLogic(Sources sources) : src_(std::move(sources)) {}

// Never below 1, also when no callback is set, so the loops and row offsets built on it always
// have a first monitor.
int16_t StartupSettingsLogic::monitors() const {
    const int16_t n = src_.monitors ? src_.monitors() : int16_t{1};
    return n < 1 ? int16_t{1} : n;
}

bool StartupSettingsLogic::Guarded() const {
    return filling_ || (src_.loading && src_.loading());
}

// Runs one step and logs a std::exception instead of passing it on, so code after the call, such
// as clearing filling_, still runs. Changes made before the exception stay. A return inside the
// step leaves only the step, not the calling method.
void StartupSettingsLogic::Trap(const char* name, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (src_.log) src_.log(std::string("Form_Initial - ") + name, e.what());
    }
}

void StartupSettingsLogic::MarkDefaultStart() {
    src_.edits->defaultStart.bChanged = 1;
}

// ---- the list

void StartupSettingsLogic::Open() {
    Trap("OpenDefaultStartConfigFrame", [this] {
        PrintDefaultStartList();
        selectedRow_ = -1;
        frame_ = Frame::None;
        ignoreListClick_ = false;
    });
}

std::vector<std::string> StartupSettingsLogic::Headings() const {
    // Column 0 is blank and column 1 holds the item's name, so monitor m stands in column m + 1.
    // Two monitors give four columns, 0 to 3.
    std::vector<std::string> headings{std::string(), src_.text(38)};
    for (int m = 1; m <= monitors(); ++m) headings.push_back(src_.text(436) + "#" + std::to_string(m));
    return headings;
}

// A wall in use stands under the monitor it covers: entry 4 gives column 5. A slot not in use gets
// a fixed place by its position, so slot 0 stands under monitor 2, in column 3.
int StartupSettingsLogic::WallColumn(size_t slot) const {
    const int16_t entry = Entry(src_.layout->Form_VideoWall, slot);
    const int monitor = WallInUse(entry) ? entry : static_cast<int>(slot) + 2;
    return monitor + 1;
}

std::string StartupSettingsLogic::WallTitle(size_t slot) const {
    const int16_t entry = Entry(src_.layout->Form_VideoWall, slot);
    if (WallInUse(entry)) return src_.text(752) + " #" + std::to_string(entry);
    return src_.text(752) + "(" + src_.text(513) + ")";
}

// Rebuilds all rows from the working copies and changes neither record. It must run again after
// each switch, since one click can alter several rows.
void StartupSettingsLogic::PrintDefaultStartList() {
    const ScreenLayoutInfo& layout = *src_.layout;
    const DefaultStartInfo& start = src_.edits->defaultStart;
    const int n = monitors();
    rows_.clear();
    // The order here sets the meaning of rows 1 to 5. The monitor and flag arrays in Click and
    // proSetDefaultStart must list the windows in the same order, or a click would switch a
    // different window from the one shown.
    const struct {
        int32_t title;
        int16_t monitor;
        int16_t flag;
    } windows[kWindowRows] = {
        {100, layout.Form_MainViewer, start.iForm_MainViewer},
        {103, layout.Form_EMapView, start.iForm_EMapView},
        {101, layout.Form_EventMonitor, start.iForm_EventMonitor},
        {102, layout.Form_PlayBack, start.iForm_PlayBack},
        {749, layout.Form_Console, start.iForm_Console},
    };
    for (int i = 0; i < kWindowRows; ++i)
        rows_.push_back({"FM=" + std::to_string(i), src_.text(windows[i].title), windows[i].monitor + 1,
                         FlagOn(windows[i].flag)});
    for (int k = 1; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        rows_.push_back({"FS=" + std::to_string(k), src_.text(438) + " #" + std::to_string(k),
                         Entry(layout.Form_FullScreen, i) + 1, FlagOn(Entry(start.FullScreenOpen, i))});
    }
    // The wall frame's own list is rebuilt with the rows, because its titles carry the monitor
    // numbers. With a single monitor there are no wall rows and the list stays empty.
    wall_.walls.entries.clear();
    if (n >= 2) {
        for (size_t i = 0; i < layout.Form_VideoWall.size(); ++i) {
            rows_.push_back({"VW=" + std::to_string(i + 1), WallTitle(i), WallColumn(i),
                             WallInUse(layout.Form_VideoWall[i])});
            wall_.walls.entries.push_back(WallTitle(i));
        }
    }
    // The selected wall is kept across a rebuild as long as its position still exists.
    if (wall_.walls.selected >= static_cast<int>(wall_.walls.entries.size())) wall_.walls.selected = -1;
}

// Remembers whether the button went down on a real row. A press on the headings (row 0) or below
// the last row makes the following Click do nothing, whatever row that click reports.
void StartupSettingsLogic::MouseDown(int row) {
    ignoreListClick_ = row <= 0 || row > static_cast<int>(rows_.size());
}

void StartupSettingsLogic::Click(int row, int column) {
    if (ignoreListClick_ || row < 1 || row > static_cast<int>(rows_.size())) return;
    // Holds off the option handlers while the frames are being filled, so that showing stored
    // values does not write them back or mark the records.
    filling_ = true;
    Trap("gridStartdefaultList_Click", [&] {
        // Must be a copy: PrintDefaultStartList clears rows_ below, and the key is still needed
        // afterwards to choose the frame.
        const std::string key = rows_[static_cast<size_t>(row - 1)].key;
        const std::string kind = key.substr(0, 2);
        const ScreenLayoutInfo& layout = *src_.layout;
        // Columns 0 and 1 only select the row and show its frame; a monitor column also switches
        // the item.
        if (column >= 2) {
            int screen = 0;
            if (kind == "FM") {
                const int16_t monitors[kWindowRows] = {layout.Form_MainViewer, layout.Form_EMapView,
                                                       layout.Form_EventMonitor, layout.Form_PlayBack,
                                                       layout.Form_Console};
                screen = monitors[row - 1];
            } else if (kind == "FS") {
                screen = Entry(layout.Form_FullScreen, static_cast<size_t>(row - 6));
            } else {
                // With two monitors the full-screen windows take rows 6 and 7, so row 8 is wall
                // slot 0: 8 - 2 - 6. WallColumn gives a column, and subtracting 1 turns it back
                // into a monitor.
                screen = WallColumn(static_cast<size_t>(row - monitors() - 6)) - 1;
            }
            proSetDefaultStart(kind, row, screen, column);
            PrintDefaultStartList();
        }
        selectedRow_ = row;
        if (key == "FM=0") {
            frame_ = Frame::Live;
            SetLiveMonitorDefaultSetting();
        } else if (kind == "VW") {
            frame_ = Frame::Wall;
            SetVideoWallDefaultSetting(KeyNumber(key));
        } else if (kind == "FS") {
            frame_ = Frame::FullScreen;
            SetFullScreenDefaultSetting(KeyNumber(key));
        } else {
            frame_ = Frame::None;
        }
    });
    filling_ = false;
}

// Switches one item and then keeps two rules: a monitor opens at most one window at start-up, and
// monitor 1 does not end up with none. Window and full-screen rows ignore which monitor column was
// clicked, since their monitor comes from the layout.
void StartupSettingsLogic::proSetDefaultStart(const std::string& kind, int row, int screen, int column) {
    Trap("proSetDefaultStart", [&] {
        ScreenLayoutInfo& layout = *src_.layout;
        DefaultStartInfo& start = src_.edits->defaultStart;
        const size_t n = static_cast<size_t>(monitors());
        // These name the item just switched so that the clearing loops at the end spare it. The
        // one left at -1 matches nothing, so everything of that kind on the same monitor is
        // cleared.
        int toggledWindow = -1;
        int toggledFullScreen = -1;
        int16_t* flags[kWindowRows] = {&start.iForm_MainViewer, &start.iForm_EMapView,
                                       &start.iForm_EventMonitor, &start.iForm_PlayBack,
                                       &start.iForm_Console};
        if (kind == "FM") {
            toggledWindow = row - 1;
            *flags[toggledWindow] = Flipped(*flags[toggledWindow]);
            MarkDefaultStart();
        } else if (kind == "FS") {
            toggledFullScreen = row - 6;
            const size_t i = static_cast<size_t>(toggledFullScreen);
            SetEntry(start.FullScreenOpen, i, Flipped(Entry(start.FullScreenOpen, i)), n);
            MarkDefaultStart();
        } else {
            // A wall row counts only in the wall's own column.
            const size_t slot = static_cast<size_t>(row) - n - 6;
            // A slot out of range, or a click under another monitor, changes nothing.
            if (slot >= layout.Form_VideoWall.size() || column != WallColumn(slot)) return;
            if (WallInUse(layout.Form_VideoWall[slot])) {
                // Switching a wall off only frees its monitor. Windows moved away when it was
                // switched on are not moved back.
                layout.Form_VideoWall[slot] = -1;
                layout.bChanged = 1;
                return;
            }
            // The new number need not be the column clicked. If slot 0 is off and slot 1 covers
            // monitor 2, slot 0 shows in column 3, but on three monitors it receives number 3 and
            // its mark moves to column 4. With no monitor free, nothing changes.
            const int16_t number = GetNewScreenID();
            if (number < 0) return;
            layout.Form_VideoWall[slot] = number;
            layout.bChanged = 1;
            // The number has to be stored first: MarkWall skips a slot that is not in use, and
            // CheckScreenLayout clears the monitor that the slot names.
            MarkWall(slot);
            CheckScreenLayout(static_cast<int>(slot));
            return;
        }

        // If the switch leaves no other window to open on monitor 1, the main viewer is turned on.
        // Clicking it off when it is alone there therefore takes its flag from 1 to 0 and back to
        // 1.
        if (screen == 1 && !CheckFristScrHasForm()) {
            start.iForm_MainViewer = 1;
            MarkDefaultStart();
            return;
        }
        const int16_t monitorsOf[kWindowRows] = {layout.Form_MainViewer, layout.Form_EMapView,
                                                 layout.Form_EventMonitor, layout.Form_PlayBack,
                                                 layout.Form_Console};
        for (int w = 0; w < kWindowRows; ++w)
            if (monitorsOf[w] == screen && w != toggledWindow) *flags[w] = 0;
        // A full-screen window beyond the end of FullScreenOpen already reads as off, so the size
        // check skips it without growing the list.
        for (size_t f = 0; f < layout.Form_FullScreen.size(); ++f)
            if (layout.Form_FullScreen[f] == screen && static_cast<int>(f) != toggledFullScreen &&
                f < start.FullScreenOpen.size())
                start.FullScreenOpen[f] = 0;
    });
}

// The screen-assignment page's rules, over this page's copies.
int16_t StartupSettingsLogic::GetNewScreenID() const {
    return ScreenLayoutRules::GetNewScreenID(*src_.layout, monitors());
}

bool StartupSettingsLogic::CheckFristScrHasForm() const {
    return ScreenLayoutRules::CheckFristScrHasForm(*src_.layout, src_.edits->defaultStart);
}

// Clears the monitor of a wall that was just switched on and tells the operator, but only when
// something really moved. The main viewer is turned on again if the move left monitor 1 with
// nothing to open.
void StartupSettingsLogic::CheckScreenLayout(int slot) {
    ScreenLayoutInfo& layout = *src_.layout;
    DefaultStartInfo& start = src_.edits->defaultStart;
    if (!ScreenLayoutRules::CheckScreenLayout(layout, start, slot)) return;
    layout.bChanged = 1;
    // The live monitor was on the wall's monitor: monitor 1 keeps a window.
    if (!FlagOn(start.iForm_MainViewer) && !CheckFristScrHasForm()) {
        start.iForm_MainViewer = 1;
        MarkDefaultStart();
    }
    if (src_.inform) src_.inform(src_.text(kMovedToFirst));
}

// ---- the live monitor

void StartupSettingsLogic::SetLiveMonitorDefaultSetting() {
    Trap("SetLiveMonitorDefaultSetting", [this] {
        const DefaultStartInfo& s = src_.edits->defaultStart;
        LiveOptions& o = live_;
        // The fixed display wins if both flags are on. If neither is on, the groups keep the state
        // they had before.
        if (FlagOn(s.bFixStart)) {
            SelectOf(o.startupSetting, 0);
            o.fixGroup.enabled = true;
            o.seqGroup.enabled = false;
            EnableAll(o.fixDisplay, true);
            o.splits.enabled = o.patterns.enabled = true;
            EnableAll(o.seqDisplay, false);
        } else if (FlagOn(s.bSEQStart)) {
            SelectOf(o.startupSetting, 1);
            o.fixGroup.enabled = false;
            o.seqGroup.enabled = true;
            EnableAll(o.fixDisplay, false);
            o.splits.enabled = o.patterns.enabled = false;
            EnableAll(o.seqDisplay, true);
        }
        SelectOf(o.fixDisplay, s.iFixDisplayMode >= 0 && s.iFixDisplayMode <= 2 ? s.iFixDisplayMode : -1);
        // The new lists replace the whole Choices objects, including their enabled marks, so these
        // are saved here and put back afterwards.
        const bool splitsOn = o.splits.enabled;
        const bool patternsOn = o.patterns.enabled;
        o.splits = SplitList(InitialLogic::vSplitModes.back(), s.iStartSplit);
        o.splits.enabled = splitsOn;
        o.patterns = PatternList(src_.edits->patterns, src_.loginUser(), INT16_MAX, s.sStartPatternName);
        o.patterns.enabled = patternsOn;
        EnableAll(o.seqButtons, false);
        const int mode = s.iSEQMode >= 0 && s.iSEQMode <= 2 ? s.iSEQMode : -1;
        SelectOf(o.seqDisplay, mode);
        // Mode 0 has no button; modes 1 and 2 use buttons 0 and 1. A button is enabled only while
        // the live monitor starts in sequence.
        if (mode >= 1 && FlagOn(s.bSEQStart)) o.seqButtons[static_cast<size_t>(mode - 1)].enabled = true;
    });
}

void StartupSettingsLogic::optStartupSetting_Click(int index) {
    if (Guarded() || index < 0 || index > 1) return;
    DefaultStartInfo& s = src_.edits->defaultStart;
    LiveOptions& o = live_;
    SelectOf(o.startupSetting, index);
    (index == 0 ? o.fixGroup : o.seqGroup).enabled = true;
    EnableAll(o.fixDisplay, index == 0);
    o.splits.enabled = o.patterns.enabled = index == 0;
    EnableAll(o.seqDisplay, index == 1);
    // The two flags are written as opposites, so after a choice exactly one of them is on.
    s.bFixStart = index == 0 ? 1 : 0;
    s.bSEQStart = index == 1 ? 1 : 0;
    MarkDefaultStart();
    // Both buttons go off first, so choosing the fixed display leaves them off. For the sequence,
    // only the button of the selected mode comes back: mode 2 enables button 1.
    EnableAll(o.seqButtons, false);
    if (index == 1)
        for (size_t i = 1; i <= 2; ++i)
            if (o.seqDisplay[i].selected) o.seqButtons[i - 1].enabled = true;
}

void StartupSettingsLogic::optStartup_Fixdisplay_Click(int index) {
    if (Guarded() || index < 0 || index > 2) return;
    DefaultStartInfo& s = src_.edits->defaultStart;
    LiveOptions& o = live_;
    SelectOf(o.fixDisplay, index);
    o.splits.enabled = index == 0;
    o.patterns.enabled = index == 1;
    s.iFixDisplayMode = static_cast<int16_t>(index);
    // Stores the entry the list is showing along with the mode, because the list may show its
    // first entry as a fallback that the record does not hold yet. Mode 2 uses neither list.
    if (index == 0) s.iStartSplit = SplitAt(o.splits.selected);
    if (index == 1) s.sStartPatternName = SelectedText(o.patterns);
    MarkDefaultStart();
}

void StartupSettingsLogic::cmbStartup_Fixisplay_Click(int index, int position) {
    if (Guarded() || index < 0 || index > 1) return;
    DefaultStartInfo& s = src_.edits->defaultStart;
    Choices& list = index == 0 ? live_.splits : live_.patterns;
    // Also turns away a pick from an empty list, so the selection always names an existing entry.
    if (position < 0 || static_cast<size_t>(position) >= list.entries.size()) return;
    list.selected = position;
    if (index == 0) s.iStartSplit = SplitAt(position);
    if (index == 1) s.sStartPatternName = SelectedText(list);
    MarkDefaultStart();
}

void StartupSettingsLogic::optStartup_SEQdisplay_Click(int index) {
    if (Guarded() || index < 0 || index > 2) return;
    SelectOf(live_.seqDisplay, index);
    src_.edits->defaultStart.iSEQMode = static_cast<int16_t>(index);
    MarkDefaultStart();
    live_.seqButtons[0].enabled = index == 1;
    live_.seqButtons[1].enabled = index == 2;
}

// Opens the list window for the live sequence: index 0 orders recorders, index 1 patterns. A
// sequence needs at least two items, and only recorder slots with an address count.
void StartupSettingsLogic::cmdDefaultstartLiveSEQ_Click(int index) {
    if (index < 0 || index > 1 || !src_.listSelect) return;
    DefaultStartInfo& s = src_.edits->defaultStart;
    ListRequest request;
    if (index == 0) {
        int recorders = 0;
        for (const ZelmInfo& slot : *src_.recorders)
            if (!slot.sZelm_IP.empty()) ++recorders;
        if (recorders < 2) {
            if (src_.notice) src_.notice(src_.text(kFewRecorders));
            return;
        }
        request.mode = 0;
        request.listText = s.sSEQZelmList;
    } else {
        if (src_.edits->patterns.size() < 2) {
            if (src_.notice) src_.notice(src_.text(kFewPatterns));
            return;
        }
        request.mode = 1;
        request.listText = s.sSEQPatternList;
        request.patterns = src_.edits->patterns;
    }
    request.hideOrder = true;
    // The record is looked up again when the answer arrives, so nothing local to this method is
    // kept. The callback does hold `this`, so the object must still exist then. Only the word
    // "cancel" leaves the list alone; an empty answer is stored.
    src_.listSelect(request, [this, index](const std::string& result) {
        if (result == kCancel) return;
        DefaultStartInfo& start = src_.edits->defaultStart;
        (index == 0 ? start.sSEQZelmList : start.sSEQPatternList) = result;
        MarkDefaultStart();
    });
}

// ---- a full-screen window

void StartupSettingsLogic::SetFullScreenDefaultSetting(int k) {
    // Click calls this with filling_ already set, so the earlier value is restored at the end
    // instead of false, which would end the caller's guard too soon.
    const bool was = filling_;
    filling_ = true;
    Trap("SetFullScreenDefaultSetting", [&] {
        DefaultStartInfo& s = src_.edits->defaultStart;
        FullScreenOptions& o = fullScreen_;
        const size_t index = static_cast<size_t>(k - 1);
        o.index = k - 1;
        o.caption = src_.text(39) + " - " + src_.text(438) + " #" + std::to_string(k);
        // A stored kind outside 0 to 3 reads as none.
        const auto kindOf = [&](size_t i) {
            const int16_t m = Entry(s.FullScreenSEQ, i);
            return m >= 0 && m <= 3 ? m : int16_t{0};
        };
        // Only one full-screen window may have a start mode other than 0. With modes 0, 2, 0
        // stored, window 1 is offered mode 0 only, while window 2 is offered all four.
        bool another = false;
        for (size_t i = 0; i < s.FullScreenSEQ.size(); ++i)
            if (i != index && kindOf(i) != 0) another = true;
        o.modes[0].enabled = true;
        for (size_t i = 1; i < o.modes.size(); ++i) o.modes[i].enabled = !another;
        // A value out of range is logged and shown as mode 0, but the record keeps it until the
        // operator picks a mode.
        const int16_t stored = Entry(s.FullScreenSEQ, index);
        if (stored < 0 || stored > 3)
            if (src_.log)
                src_.log("Form_Initial - SetFullScreenDefaultSetting",
                         "full-screen window " + std::to_string(k) + " has start mode " +
                             std::to_string(stored) + ": read as 0");
        const int16_t m = kindOf(index);
        if (m == 0 || o.modes[static_cast<size_t>(m)].enabled) {
            SelectOf(o.modes, m);
        } else {
            SelectOf(o.modes, 0);
            // Reached when two windows both hold a mode. With 1 and 2 stored, opening window 1
            // resets it to 0 and marks the record; window 2 then keeps its 2. The window opened
            // first gives way.
            SetEntry(s.FullScreenSEQ, index, 0, static_cast<size_t>(monitors()));
            MarkDefaultStart();
        }
    });
    filling_ = was;
}

void StartupSettingsLogic::optFullScreenStartMode_Click(int index) {
    if (Guarded() || index < 0 || index > 3 || fullScreen_.index < 0) return;
    // A mode that is disabled because another window holds one is refused here too, which keeps
    // the rule of a single such window.
    if (!fullScreen_.modes[static_cast<size_t>(index)].enabled) return;
    SelectOf(fullScreen_.modes, index);
    SetEntry(src_.edits->defaultStart.FullScreenSEQ, static_cast<size_t>(fullScreen_.index),
             static_cast<int16_t>(index), static_cast<size_t>(monitors()));
    MarkDefaultStart();
}

// ---- the walls

// A wall's row is stored under the monitor it covers: a wall not in use
// keeps its edits in the working copy, and is marked once it is switched on.
void StartupSettingsLogic::MarkWall(size_t slot) {
    if (slot < src_.edits->walls.size() && WallInUse(Entry(src_.layout->Form_VideoWall, slot)))
        src_.edits->walls[slot].bChanged = 1;
}

// Points into the walls vector, so the result must not be kept across anything that resizes it.
// Null when no wall is selected.
VideoWallInfo* StartupSettingsLogic::SelectedWall() {
    auto& walls = src_.edits->walls;
    const int w = wall_.walls.selected;
    if (w < 0 || static_cast<size_t>(w) >= walls.size()) return nullptr;
    return &walls[static_cast<size_t>(w)];
}

// Changes only the frame. Callers write and mark the records themselves, so it can also be used
// just to show a wall.
void StartupSettingsLogic::ShowWallMode(int mode) {
    WallOptions& o = wall_;
    SelectOf(o.displaySet, mode);
    o.fixGroup.enabled = mode == 0;
    o.seqGroup.enabled = mode == 1;
    EnableAll(o.fixDisplay, mode == 0);
    o.splits.enabled = o.patterns.enabled = mode == 0;
    o.seqPattern.enabled = mode == 1;
    o.seqButton.enabled = mode == 1;
}

void StartupSettingsLogic::FillWallFixed(size_t slot) {
    const VideoWallInfo& wall = src_.edits->walls.at(slot);
    WallOptions& o = wall_;
    // Any stored mode other than 1 is shown as 0. This call also sets whether the lists are
    // enabled, which is why it comes before `on` is read below.
    ShowWallMode(wall.iDS_DisplayMode == 1 ? 1 : 0);
    SelectOf(o.fixDisplay,
             wall.iDS_FixDisplayMode >= 0 && wall.iDS_FixDisplayMode <= 2 ? wall.iDS_FixDisplayMode : -1);
    const bool on = o.splits.enabled;
    // Both lists stop at kWallPanes, so a wall is offered neither splits nor patterns with more
    // panes than that.
    o.splits = SplitList(kWallPanes, wall.iSplit);
    o.patterns = PatternList(src_.edits->patterns, src_.loginUser(), kWallPanes, wall.sDS_Pattern);
    o.splits.enabled = o.patterns.enabled = on;
}

void StartupSettingsLogic::SetVideoWallDefaultSetting(int k) {
    Trap("SetVideoWallDefaultSetting", [&] {
        const size_t slot = static_cast<size_t>(k - 1);
        // k counts from 1. A k of 0 wraps round to a very large slot number, so this single check
        // turns it away as well.
        if (slot >= src_.edits->walls.size()) return;
        wall_.walls.selected = k - 1;
        FillWallFixed(slot);
    });
}

void StartupSettingsLogic::cmbVideoWallDefaultStartItem_Click(int position) {
    if (Guarded() || position < 0 || static_cast<size_t>(position) >= src_.edits->walls.size()) return;
    wall_.walls.selected = position;
    const bool was = filling_;
    filling_ = true;
    FillWallFixed(static_cast<size_t>(position));
    filling_ = was;
    // Picking a wall marks it; its display mode holds for every wall.
    auto& walls = src_.edits->walls;
    const int16_t mode = walls[static_cast<size_t>(position)].iDS_DisplayMode;
    MarkWall(static_cast<size_t>(position));
    for (size_t w = 0; w < walls.size(); ++w) {
        // Walls that already have the mode stay unmarked. With modes 1, 0, 1, picking the first
        // wall marks it and changes and marks the second, but leaves the third alone; walls not in
        // use get the mode without a mark.
        if (walls[w].iDS_DisplayMode == mode) continue;
        walls[w].iDS_DisplayMode = mode;
        MarkWall(w);
    }
}

void StartupSettingsLogic::optVideoWallDefaultSetting_Click(int index) {
    if (Guarded() || index < 0 || index > 1 || SelectedWall() == nullptr) return;
    ShowWallMode(index);
    auto& walls = src_.edits->walls;
    // The display mode is common to all walls, so it is written to each one and not just to the
    // selected wall.
    for (size_t w = 0; w < walls.size(); ++w) {
        walls[w].iDS_DisplayMode = static_cast<int16_t>(index);
        MarkWall(w);
    }
}

void StartupSettingsLogic::optVideoWallFixDisplay_Click(int index) {
    VideoWallInfo* wall = SelectedWall();
    if (Guarded() || index < 0 || index > 2 || wall == nullptr) return;
    SelectOf(wall_.fixDisplay, index);
    wall->iDS_FixDisplayMode = static_cast<int16_t>(index);
    // As for the live monitor, the entry on show is stored with the mode. The list is shorter
    // here, but its positions still match SplitAt.
    if (index == 0) wall->iSplit = SplitAt(wall_.splits.selected);
    if (index == 1) wall->sDS_Pattern = SelectedText(wall_.patterns);
    MarkWall(static_cast<size_t>(wall_.walls.selected));
}

void StartupSettingsLogic::cmbVideoWallFixDisplay_Click(int index, int position) {
    VideoWallInfo* wall = SelectedWall();
    if (Guarded() || index < 0 || index > 1 || wall == nullptr) return;
    Choices& list = index == 0 ? wall_.splits : wall_.patterns;
    if (position < 0 || static_cast<size_t>(position) >= list.entries.size()) return;
    list.selected = position;
    if (index == 0) wall->iSplit = SplitAt(position);
    if (index == 1) wall->sDS_Pattern = SelectedText(list);
    MarkWall(static_cast<size_t>(wall_.walls.selected));
}

void StartupSettingsLogic::cmdVideoWallSEQPattern_Click() {
    if (SelectedWall() == nullptr || !src_.listSelect) return;
    // Counts only patterns that fit a wall, although the request passes on the whole pattern list.
    int small = 0;
    for (const PatternInfo& p : src_.edits->patterns)
        if (p.iSplit <= kWallPanes) ++small;
    if (small < 2) {
        if (src_.notice) src_.notice(src_.text(kFewPatterns));
        return;
    }
    // Fixes the wall now, so the answer goes to the wall the window was opened for even if another
    // is selected by then. The callback checks the slot again before writing.
    const size_t slot = static_cast<size_t>(wall_.walls.selected);
    ListRequest request;
    request.mode = 2;
    request.listText = SelectedWall()->sSEQPatternList;
    request.hideOrder = false;
    request.patterns = src_.edits->patterns;
    src_.listSelect(request, [this, slot](const std::string& result) {
        if (result == kCancel || slot >= src_.edits->walls.size()) return;
        src_.edits->walls[slot].sSEQPatternList = result;
        MarkWall(slot);
    });
}
