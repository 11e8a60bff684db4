// The SEQ page of the main viewer and the live sequence, without widgets.
//
// The page chooses what the sequence runs through: every configured channel
// page by page ("SEQ ALL", page size 1 to 16), the ticked rows of the
// recorder list ("Zelm SEQ", each recorder with all its channels) or the
// ticked rows of the pattern list ("Pattern SEQ"); and the dwell time.
// Start runs a 999 ms tick: after the dwell (counted in ticks, not measured)
// and only while the streaming control is not busy, the next page, recorder
// or pattern goes on the live grid through its ChangeSplitMode. The form's
// widgets mirror State() after each change (the `changed` seam), run the
// tick on their timer while State().running, and report the operator's
// clicks and ticks.
//
// Rules beyond the bare steps:
// - "SEQ ALL" wraps after the channels the login group may view, as the
//   grid's paging counts them (iTotalCH), so hidden channels give no empty
//   pages.
// - A step that finds no ticked row ends after one pass over the list and
//   keeps the page on show, with one log line.
// - An empty dwell box reads 0 and, like any value below 5, becomes 5.
// - Rows stay in the order they were added.
//
// Everything runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DefaultStartInfo;

namespace dravik {
class DravikControl;
}
namespace livegrid {
class LiveGrid;
}

namespace mainviewer {

// A row of ListZelmSEQ: check box, number, name, page size, channel list.
struct SeqZelmRow {
    bool checked = false;
    std::string number;
    std::string name;
    std::string split;
    std::string channels;
};

// A row of ListPatternSEQ: check box, id, split, name, list position.
struct SeqPatternRow {
    bool checked = false;
    std::string id;
    std::string split;
    std::string name;
    std::string position;
};

enum class SeqList : uint8_t { Zelm, Pattern };

struct SeqPageState {
    std::vector<SeqZelmRow> zelmRows;
    std::vector<SeqPatternRow> patternRows;
    int16_t optSEQMode = 0;     // the kind chosen, -1 none
    int16_t optSEQViewCH = -1;  // the page size chosen (0..5), -1 none
    std::array<bool, 3> modeEnabled{true, true, true};
    std::array<bool, 6> viewEnabled{};
    // The list shown below the kind options; none under "SEQ ALL".
    int16_t listShown = -1;  // 1 ListZelmSEQ, 2 ListPatternSEQ
    std::string txtSEQ = "10";
    bool txtEnabled = true;
    bool cmdEnabled = false;
    int32_t cmdText = 117;  // "Start" or 118 "Stop"
    bool framesEnabled = true;
    bool running = false;  // timeSEQ enabled
    // Rises whenever the lists are rebuilt.
    int generation = 0;
};

class SeqController {
public:
    struct Seams {
        livegrid::LiveGrid* grid = nullptr;
        // Its IsBusy is read once per tick; none counts as never busy.
        const dravik::DravikControl* streams = nullptr;
        std::function<void()> changed;
        std::function<void(const std::string& source, const std::string& description)> log;
    };

    // Sets the grid's recorder-row hook to this page's recorder list.
    explicit SeqController(Seams seams);
    ~SeqController();
    SeqController(const SeqController&) = delete;
    SeqController& operator=(const SeqController&) = delete;

    const SeqPageState& State() const { return m_state; }

    // ---- the lists and options
    void ListZelmSEQ_Set();
    void ListPatternSEQ_Set();
    void CheckListItem(SeqList list);
    void ListZelmSEQ_ItemCheck(int row, bool checked);  // row from 1
    void ListPatternSEQ_ItemCheck(int row, bool checked);
    void optSEQMode_Click(int16_t Index);
    void optSEQViewCH_Click(int16_t Index);
    void JudgeSEQopt();
    void CheckoptSEQViewCH(int16_t largest, bool enabled);
    // Key filter of the dwell box: Backspace and digits pass, 0 drops.
    static void txtSEQ_KeyPress(int16_t& KeyAscii);
    // The dwell box's text as the operator left it.
    void SetDwellText(const std::string& text);
    void EnableDwell(bool on);
    void EnableSeqMode(int16_t option, bool on);
    // The login user's start-up SEQ settings onto the page.
    void FillValuetoLIST(const DefaultStartInfo& start);

    // ---- the run
    void cmdSEQ_Click();
    void timeSEQ_Timer();
    // The tab strip leaving the page: the timer off, the frames enabled,
    // "Start" shown; the counter is kept.
    void StopOnLeave();
    // The start-up's live sequence, once the SEQ tab was entered.
    void StartFromSettings(const DefaultStartInfo& start);

    // The page size a recorder with n configured channels gets.
    static int16_t ZelmRowSplit(int n);
    // The largest page-size option for N configured channels (-1 none).
    static int16_t LargestViewOption(int n);

    // ---- form state
    int16_t bSEQViewHold = 0;
    int16_t iSEQTime = 0;
    int16_t iSEQCount = 0;
    int32_t lSEQZelmRow = 0;
    int16_t iSEQPatternRow = 0;

    static constexpr int32_t kStartText = 117;
    static constexpr int32_t kStopText = 118;
    static constexpr int16_t kViewSizes[6] = {1, 4, 6, 9, 13, 16};

private:
    void Log(const char* procedure, const std::string& description) const;
    void Changed() const;
    int16_t ConfiguredChannels() const;
    void ShowZelmRow(int32_t row);
    void ShowPatternRow(int32_t row);
    void StepAll();
    void StepZelm();
    void StepPattern();

    Seams m_seams;
    SeqPageState m_state;
};

}  // namespace mainviewer
