// State and rules of the two-list selection dialog: the candidates in the
// total list, the chosen entries in the selected list, the four arrow
// operations, the buttons' enabled states and the result text. The dialog
// window only mirrors this state in its widgets.
#pragma once

#include "common/runtime/PatternInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One recorder slot as the dialog sees it (taken from the setup program's
// working copy of the recorder table).
struct ListSelectRecorder {
    int16_t iZelm_Num = 0;  // recorder number, 1-based
    std::string sZelm_IP;   // empty: the slot holds no recorder
    std::string sZelm_Name;
    int16_t iConfiguredChannels = 0;  // channels 1 .. max channel that have an address
};

// The 16 recorder slots in slot order, read afresh each time rows are drawn.
using ListSelectRecorderSource = std::function<std::vector<ListSelectRecorder>()>;

class Form_List_Select_Logic {
public:
    enum List { kTotal = 0, kSelected = 1 };
    enum Button { kAdd = 0, kRemove = 1, kMoveDown = 2, kMoveUp = 3 };
    enum Mode : int16_t { kModeRecorders = 0, kModePatterns = 1, kModeSmallPatterns = 2 };
    enum class OkOutcome { Accepted, Refused };
    enum class CloseOutcome { Close, Stay };

    // One chosen item: a recorder (key = recorder number, name = recorder
    // name) or a pattern (key = pattern ID, split, name).
    struct Entry {
        int16_t key = 0;
        int16_t split = 0;
        std::string name;
    };

    // One row of either list: the three column texts and the item behind it.
    struct Row {
        Entry entry;
        std::array<std::string, 3> columns;
    };

    explicit Form_List_Select_Logic(ListSelectRecorderSource recorders = {});

    // The load step: OK off, Cancel on, the four arrows off.
    void Load();

    // Mode 0: the selection from a list text of recorder numbers.
    void SetSettingLiveNVR(int16_t mode, const std::string& listText, int16_t sorted);

    // Modes 1 and 2: the selection from a list text of pattern names of the
    // logged-in user; patterns is copied.
    void SetSettingPattern(int16_t mode, const std::vector<PatternInfo>& patterns,
                           const std::string& listText, int16_t sorted);

    // The window became active: move buttons shown unless sorted, lists
    // refilled, row selections lost.
    void Activate();

    // Row selection as the list widgets report it.
    void SetRowSelected(List list, size_t row, bool selected);

    // A row click on a list, and a mouse release over it (which also gives
    // the list the focus).
    void ItemClick(List list);
    void MouseRelease(List list);

    // A column header of either list was clicked.
    void HeaderClick();

    // One of the four arrow buttons.
    void Direction(Button button);

    // OK: refused (text 562 to show) when the selected list holds exactly one row.
    OkOutcome Ok();
    void Cancel();

    // The window's close box. askSave is asked (text 514) only while OK is
    // enabled and answers true for Yes.
    CloseOutcome Close(const std::function<bool()>& askSave);

    // Text numbers of the window caption and the column headers.
    int32_t captionText() const;
    std::array<std::string, 3> columnHeaders() const;
    // Column widths in twips for a list of the given width and font size.
    std::array<int32_t, 3> columnWidths(int32_t listWidthTwips, double fontPoints) const;

    int16_t mode() const { return mode_; }
    bool sorted() const { return sorted_; }
    const std::vector<Entry>& selection() const { return selection_; }
    const std::vector<Row>& rows(List list) const { return rows_[list]; }
    bool rowSelected(List list, size_t row) const;
    size_t selectedRowCount(List list) const;
    bool enabled(Button button) const { return arrows_[button]; }
    bool okEnabled() const { return ok_; }
    bool cancelEnabled() const { return cancel_; }
    bool moveButtonsVisible() const { return !sorted_; }
    std::optional<List> focus() const { return focus_; }
    bool closed() const { return closed_; }
    // What OK or Cancel handed back: "cancel", or the rows joined by ",".
    const std::string& result() const { return result_; }

private:
    void Refill();
    void ClearRowSelection(List list);
    void MoveRows(bool down);
    void AppendPickedRecorders();
    void AppendPickedPatterns();
    void RemovePickedRows();
    bool InSelection(const Entry& candidate) const;
    std::vector<ListSelectRecorder> Recorders() const;
    std::string ResultText() const;

    ListSelectRecorderSource recorderSource_;
    int16_t mode_ = kModeRecorders;
    bool sorted_ = false;
    std::vector<PatternInfo> patterns_;
    std::vector<Entry> selection_;
    std::array<std::vector<Row>, 2> rows_;
    std::array<std::vector<bool>, 2> rowSelected_;
    std::array<bool, 4> arrows_{};
    bool ok_ = false;
    bool cancel_ = true;
    std::optional<List> focus_;
    bool closed_ = false;
    std::string result_;
};
