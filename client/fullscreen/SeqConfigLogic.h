// The sequence set-up of one full-screen window: its three pages, the
// sequence over chosen channels (page 0, with the split it shows), over
// chosen recorders (page 1) and over chosen patterns (page 2), each with a
// dwell time and an All box. It loads the login user's three stored
// sequences of the window, and Save writes all three back; the window runs
// its sequences from those rows.
//
// Stored lists: ChannelList "R\C,R\C" (recorder 1-16, channel 1-64),
// NVRList "R,R", PatternList pattern numbers (a pattern's iID, its place in
// g_PatternInfo + 1). The order is the order of the selection list, and
// a list of fewer than two entries is stored empty (a sequence of one step
// is no sequence).
//
// Qt-free: every control's state is here and every handler is an operation
// on it; form_SEQConfig only mirrors it in widgets and calls the handlers.
#pragma once

#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/runtime/Module_GetMonitorInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fullscreen {

inline constexpr int kSeqPages = 3;
// The dwell combos' entries, in seconds.
inline constexpr std::array<int16_t, 7> kSeqDurations{15, 30, 60, 120, 180, 300, 600};
// Panes shown at once by display-mode option i.
inline constexpr std::array<int16_t, 8> kSeqSplits{1, 4, 6, 9, 13, 16, 36, 64};
// The dialog's size in pixels.
inline constexpr int kSeqDialogWidth = 640;
inline constexpr int kSeqDialogHeight = 480;
// A selection list of this many entries shows a scroll bar: its two columns
// give it room.
inline constexpr int kSeqNarrowAt = 10;
inline constexpr int kSeqNarrowTwips = 125;

// The six lists; list i drives move button i (cmdCHSelect(i)).
enum SeqList : int {
    kCHList = 0,            // lstCHList: the chosen recorder's channels not yet selected
    kSelectList = 1,        // lstSelectList: the selected channels
    kNVRAvailable = 2,      // lstNVRSelectList(0)
    kNVRSelected = 3,       // lstNVRSelectList(1)
    kPatternAvailable = 4,  // lstPatternList(0)
    kPatternSelected = 5,   // lstPatternList(1)
};
inline constexpr int kSeqLists = 6;

// One list entry. lstCHList: number = channel. lstSelectList: number =
// recorder, channel = channel. The recorder and pattern lists: number and
// name.
struct SeqEntry {
    int16_t number = 0;
    int16_t channel = 0;
    std::string name;
    bool selected = false;
    bool operator==(const SeqEntry&) const = default;
};

class SeqConfigLogic {
public:
    struct Seams {
        // The selection list's two visible columns changed width (twips).
        std::function<void(int nvrTwips, int chTwips)> selectColumns;
        // A save failed: one message to the operator.
        std::function<void()> saveFailed;
        // Exit: the dialog closes.
        std::function<void()> close;
    };

    explicit SeqConfigLogic(Seams seams = {});

    // ---- opening
    // Loads the three sequences of UserName's window FullscreenIndex,
    // fills the pages and shows StartPage. Every opening starts afresh.
    void InitSEQConfig(const std::string& UserName, int16_t FullscreenIndex, int16_t StartPage);
    void LoadSettingValue(const std::string& UserName, int16_t FullscreenIndex);
    void SetSettingValue();
    // Where the dialog goes (pixels of the desktop): centred on the monitor
    // the screen layout gives the window, the first one when that number is
    // beyond the monitors.
    std::pair<int, int> DialogPlace() const;

    // ---- handlers
    // 0 to 2 show that page, 3 saves, 4 exits.
    void lbMenu_Click(int16_t Index);
    void imgMenu_Click(int16_t Index) { lbMenu_Click(Index); }
    void cmbSEQDuration_Click(int16_t Index, int entry);
    void UpDownSEQDuration_UpClick(int16_t Index);
    void UpDownSEQDuration_DownClick(int16_t Index);
    void optDisplayMode_Click(int16_t Index);
    // The All box of page Index changed to `ticked`.
    void chkCHAll_Click(int16_t Index, bool ticked);
    // The recorder combo's item `item` was chosen.
    void cmbNVRList_Click(int item);
    void cmdCHSelect_Click(int16_t Index);
    // The operator (de)selected entry `row` of `list`; then the list's click.
    void SetSelected(int list, int row, bool selected);
    void ListItemClick(int list);
    void SaveSetting();
    void ExitConfigForm();

    // ---- rules
    void UpdateSaveTag(int16_t page, bool changed);
    void UpdateDisplayButtonEnable(bool useAll, int count);
    int16_t GetDisplayModeIndex() const;
    bool CheckCHSel(int r, int c) const;
    bool IsNVRSelected(int index) const;
    bool IsPatternSelected(int index) const;
    int SelectCountForSelectList(int list) const;
    void ReFillAvailable2List(int16_t page);
    std::string GetSelCHList();
    std::string GetSelNVRList();
    std::string GetSelPatternList();
    // The selection list's visible columns (twips) for its width now.
    std::pair<int, int> SelectColumnTwips() const;
    // The selection list's width in twips (the form's layout).
    void SetSelectListTwips(int twips) { m_selectTwips = twips; }

    // ---- state the form mirrors
    std::string UserName;
    int16_t FullscreenIndex = 0;
    bool loading = false;
    bool narrowed = false;
    int16_t page = 0;
    std::array<bool, kSeqPages> marked{};
    std::array<int, kSeqPages> duration{};  // entry of kSeqDurations
    std::array<bool, kSeqPages> all{};
    std::array<bool, kSeqPages> allEnabled{};
    bool frameChannelsEnabled = true;
    std::array<bool, 2> frameListEnabled{true, true};  // frameNVRList(0), frameNVRList(1)
    std::array<bool, 8> optEnabled{};
    int16_t optChosen = 0;
    // The recorder combo: "n:name" items and each item's recorder index.
    std::vector<std::string> nvrItems;
    std::vector<int> nvrIndex;
    int nvrChosen = -1;
    std::array<std::vector<SeqEntry>, kSeqLists> lists;
    std::array<bool, kSeqLists> buttonEnabled{};

    SEQByCHInfo SEQByCH;
    SEQByNVRInfo SEQByNVR;
    SEQByPatternInfo SEQByPattern;

private:
    void Reset();
    void SetByCHSettingValue();
    void SetByNVRSettingValue();
    void SetByPatternSettingValue();
    void FillChannels(int recorder);
    void ApplyColumnRule();
    void SetDuration(int16_t page, int16_t seconds);
    void MoveToSelected(int from, int to, bool (SeqConfigLogic::*taken)(int) const, int16_t page);
    void RemoveSelected(int list);
    // A selected list as stored; fewer than two entries go back to the
    // available list and give the empty text.
    std::string StoredList(int list, int16_t page);

    Seams m_seams;
    int m_selectTwips = 2415;
};

}  // namespace fullscreen
