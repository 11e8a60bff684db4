// The PATTERN page of the main viewer without widgets: the login user's
// patterns (g_PatternInfo, named split layouts of the live grid) shown in a
// grid sorted by name, applied to the live grid by a click, added from the
// live grid under a typed name, renamed by a double click on a name and
// deleted. Every edit compacts the list (RedimPattern), writes it back
// whole (SaveMyPattern, one transaction) and rebuilds the grid; a deletion
// also removes the stored row (DelMyPattern) and cleans the settings that
// refer to the pattern (CheckPatternStatus).
//
// The grid's row 0 is its header; rows 1.. are the patterns, each with the
// columns id, split, name and the pattern's position in g_PatternInfo, which
// is the grid's only link to the list. The form's widgets mirror State()
// after each change (the `changed` seam) and report the operator's choices.
//
// Rules beyond the bare steps:
// - A click on the header row leaves the live grid as it is.
// - A rename renames the references by name too (walls, start settings),
//   each saved when it changed; references by id need nothing.
// - A row without a list position (the row of a new pattern being named)
//   names no pattern: deleting it deletes nothing.
// - Deleting while a name is being entered abandons the entry first, so
//   the box can never write its name into a list that changed under it.
//
// Everything runs on the UI thread.
#pragma once

#include "common/config/PatternReferences.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace livegrid {
class LiveGrid;
}

// The pattern list as it was just before the last deletion (old ids).
extern std::vector<PatternInfo> g_PatternInfoOld;

namespace mainviewer {

using patternrefs::PatternRefs;

// The login user's settings and the database's stores; log lines go out as
// "Q_NVR" with the source "Form_MainViewer -CheckPatternStatus".
PatternRefs GlobalPatternRefs();

// One row of the grid: its four cells as text.
struct PatternRow {
    std::string id;        // column 0 (not shown)
    std::string split;     // column 1
    std::string name;      // column 2
    std::string position;  // column 3 (not shown): index into g_PatternInfo
};

struct PatternPageState {
    std::vector<PatternRow> rows;  // below the header, as shown
    int row = 0;                   // the current row; 0 the header
    int col = 2;                   // the current column
    bool addVisible = true;        // Img_Pattern(0)
    bool addEnabled = true;
    bool nameBoxVisible = false;  // TxtPatternName
    std::string nameBoxText;
    std::string nameBoxTag;  // the list position under rename; "" a new pattern
    // Rises whenever the rows are rebuilt.
    int generation = 0;
};

class PatternList {
public:
    struct Seams {
        livegrid::LiveGrid* grid = nullptr;
        // The PTZ panel's recorder box has entries.
        std::function<bool()> hasPtzRecorders;
        // The channel tile `tile` shows (lCurrentChannel), -1 none; the
        // grid's panes when empty.
        std::function<int32_t(int tile)> tileChannel;
        std::function<void(const std::string& text)> systemLogRec;
        // An information box owned by the main viewer (text, caption).
        std::function<void(const std::string& text, const std::string& caption)> showInfo;
        // The settings that name patterns (GlobalPatternRefs when empty).
        std::function<PatternRefs()> refs;
        // True when a grid of `rows` rows (the header included) leaves less
        // than a row's height of the page below it. Never when empty.
        std::function<bool(int rows)> pageFull;
        std::function<void()> changed;
        std::function<void(const std::string& source, const std::string& description)> log;
    };

    explicit PatternList(Seams seams);

    const PatternPageState& State() const { return m_state; }
    const std::string& sOldPatternName() const { return m_sOldPatternName; }

    // ---- the page
    void Grid_Pattern_Set();
    // The operator moved the grid's current cell (row 0 the header).
    void SelectCell(int row, int col);
    void Grid_Pattern_Click();
    void Grid_Pattern_DblClick();
    // 0 starts a new pattern, 1 deletes the selected one.
    void Img_Pattern_Click(int16_t Index);
    // The name box's text as the operator typed it.
    void SetNameText(const std::string& text);
    // Only Enter (13) is handled; other keys reach the box unchanged.
    void TxtPatternName_KeyPress(int16_t& KeyAscii);
    // The box loses the focus: unless Cancel, the entry is abandoned.
    void TxtPatternName_Validate(bool& Cancel);

    static constexpr int16_t kEnter = 13;
    static constexpr int32_t kNameRepeatText = 141;
    static constexpr int32_t kInformationCaption = 570;

private:
    void Log(const char* procedure, const std::string& description) const;
    void Changed() const;
    void Commit();
    void Abandon();
    void Delete();
    int32_t TileChannel(int tile) const;
    PatternRefs Refs() const;
    // The list position in column 3 of the current row; none for the
    // header or a row without one.
    bool CurrentPosition(size_t& position) const;

    Seams m_seams;
    PatternPageState m_state;
    std::string m_sOldPatternName;
};

}  // namespace mainviewer
