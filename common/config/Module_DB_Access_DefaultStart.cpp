/*
 * Loads, repairs and stores the start-up settings of the user named in g_LoginUser, which has to
 * be set before a load or a save. A load either fills g_DefaultStart from the user's first row or,
 * when the query finds none, replaces it with new-row values and inserts them. The full-screen
 * windows are handled beside the column table: two parallel arrays in memory, one comma-joined
 * text in sForm_FullScreen. Insert and save both take their columns from RowValues, so they write
 * the same set.
 */
#include "common/config/Module_DB_Access_DefaultStart.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"

#include <algorithm>

DefaultStartInfo g_DefaultStart;

namespace {
const StateReset::Group kDefaultStartReset([] { StateReset::Renew(g_DefaultStart); });
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kGetSource = "Module_DB_Access - GetDefaultStart";
using K = ColumnKind;
using StartInfo = DefaultStartInfo;

// Every column but sOwner and sForm_FullScreen, in table order.
const FieldColumn<StartInfo> kDefaultStartColumns[] = {
    Column("bFixStart", K::Flag, &StartInfo::bFixStart),
    Column("bSEQStart", K::Flag, &StartInfo::bSEQStart),
    Column("bEventNotify", K::Flag, &StartInfo::bEventNotify),
    Column("bSearchNotify", K::Flag, &StartInfo::bSearchNotify),
    Column("iStartSplit", K::Int16, &StartInfo::iStartSplit),
    Column("iLastSplit", K::Int16, &StartInfo::iLastSplit),
    Column("MVChannel", K::Text, &StartInfo::MVChannel),
    Column("sStartPatternName", K::Text, &StartInfo::sStartPatternName),
    Column("iSEQMode", K::Int16, &StartInfo::iSEQMode),
    Column("iSEQTime", K::Int16, &StartInfo::iSEQTime),
    Column("sSEQZelmList", K::Text, &StartInfo::sSEQZelmList),
    Column("sSEQPatternList", K::Text, &StartInfo::sSEQPatternList),
    Column("iForm_MainViewer", K::Int16, &StartInfo::iForm_MainViewer),
    Column("iForm_EventMonitor", K::Int16, &StartInfo::iForm_EventMonitor),
    Column("iForm_EMapView", K::Int16, &StartInfo::iForm_EMapView),
    Column("iForm_PlayBack", K::Int16, &StartInfo::iForm_PlayBack),
    Column("iForm_Console", K::Int16, &StartInfo::iForm_Console),
    Column("iFixDisplayMode", K::Int16, &StartInfo::iFixDisplayMode),
};

// Has to run before ReadFullScreenItems, which fills only as many elements as the arrays already
// have.
void ResetFullScreenArrays(DefaultStartInfo& d) {
    const auto count = static_cast<size_t>(FullScreenWindowCount());
    d.FullScreenOpen.assign(count, 0);
    d.FullScreenSEQ.assign(count, 0);
}

// Item i of sForm_FullScreen is "open:kind" (or "open" alone) for window i;
// a part that is not a number leaves its element 0.
void ReadFullScreenItems(const std::string& list, DefaultStartInfo& d) {
    if (list.empty()) return;
    const auto items = SplitText(list, ',');
    // Stops at the shorter side: with two windows, the third item of "1:2,0:0,1:1" is dropped;
    // with fewer items than windows, the remaining windows stay closed.
    for (size_t i = 0; i < d.FullScreenOpen.size() && i < items.size(); ++i) {
        const std::string& item = items[i];
        const auto colon = item.find(':');
        try {
            // "1:2" sets open 1 and kind 2. In "1" find returns npos, substr takes the whole text
            // and the kind stays 0. In "1:x" the open value is already stored when the kind
            // throws, and the loop goes on with the next item.
            d.FullScreenOpen[i] = db::TextToInt16(item.substr(0, colon));
            if (colon != std::string::npos) d.FullScreenSEQ[i] = db::TextToInt16(item.substr(colon + 1));
        } catch (const std::exception& e) {
            LogDbError(kGetSource, e.what());
        }
    }
}

std::string FullScreenItems(const DefaultStartInfo& d) {
    std::string text;
    for (size_t i = 0; i < d.FullScreenOpen.size(); ++i) {
        if (i != 0) text += ',';
        // A missing kind is written as 0, so each item has both halves: open {-1, 0} with kinds
        // {2} gives "-1:2,0:0".
        const int16_t kind = i < d.FullScreenSEQ.size() ? d.FullScreenSEQ[i] : int16_t{0};
        text += std::to_string(d.FullScreenOpen[i]) + ':' + std::to_string(kind);
    }
    return text;
}

// Every stored column of the record but sOwner, in table order.
ColumnValues RowValues(const DefaultStartInfo& d) {
    ColumnValues row;
    WriteFields(row, d, kDefaultStartColumns);
    row.emplace_back("sForm_FullScreen", FullScreenItems(d));
    return row;
}

void AddNewRow() {
    // When the table does not open, no row is added and the user goes on with the new-row values
    // already in g_DefaultStart.
    if (OpenRecset("DefaultStart") == 0) return;
    try {
        SharedRecordset().Close();
        InsertRow("DefaultStart", DefaultStartRow(g_LoginUser, g_DefaultStart));
    } catch (const std::exception& e) {
        LogDbError(kGetSource, e.what());
    }
}

}  // namespace

ColumnValues DefaultStartRow(const std::string& owner, const DefaultStartInfo& d) {
    ColumnValues row{{"sOwner", owner}};
    const auto values = RowValues(d);
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

TableLayout DefaultStartLayout() {
    TableLayout layout{"DefaultStart", {"sOwner"}};
    AddColumnNames(layout.columns, kDefaultStartColumns);
    layout.columns.emplace_back("sForm_FullScreen");
    return layout;
}

std::string DefaultMVChannel() {
    std::string text = "-1";
    // Counts from 1 because the first "-1" is already in the text, which also avoids a leading
    // comma.
    for (int k = 1; k < kMaxChannel; ++k) text += ",-1";
    return text;
}

// Fields not named here keep the zeros and empty texts of the struct, so the main viewer is the
// only window that opens.
DefaultStartInfo NewDefaultStart() {
    DefaultStartInfo d;
    d.bFixStart = -1;
    d.bSEQStart = 0;
    d.bEventNotify = -1;
    d.bSearchNotify = -1;
    d.iStartSplit = 16;
    d.iLastSplit = 16;
    d.MVChannel = DefaultMVChannel();
    d.iSEQMode = 0;
    d.iSEQTime = 5;
    d.iForm_MainViewer = 1;
    d.iFixDisplayMode = 0;
    ResetFullScreenArrays(d);
    return d;
}

void GetDefaultStart() {
    bool found = false;
    // Tells a user without a row from a query that could not be opened. When OpenQuery throws,
    // this stays false and no row is inserted, since the user may well have one.
    bool queried = false;
    try {
        OpenQuery("SELECT * FROM DefaultStart WHERE sOwner = ? ORDER BY rowid", {g_LoginUser});
        queried = true;
        found = SharedRecordset().RecordCount() > 0;
    } catch (const std::exception& e) {
        LogDbError(kGetSource, e.what());
    }
    if (queried && !found) {
        SharedRecordset().Close();
        // The edited flag is not stored in the table, and the fresh record would set it to 0, so
        // it is carried across the replacement.
        const int16_t keepChanged = g_DefaultStart.bChanged;
        g_DefaultStart = NewDefaultStart();
        g_DefaultStart.bChanged = keepChanged;
        AddNewRow();
        return;
    }

    // Comes before the test of found, so that after a failed query or an unreadable
    // sForm_FullScreen the windows count as closed instead of keeping earlier values.
    ResetFullScreenArrays(g_DefaultStart);
    if (found) {
        auto& rs = SharedRecordset();
        const ColumnReader read(rs, kGetSource);
        read.Try([&] { rs.MoveFirst(); });
        ReadFields(read, g_DefaultStart, kDefaultStartColumns);
        std::string fullScreen;
        read.Text("sForm_FullScreen", fullScreen);
        ReadFullScreenItems(fullScreen, g_DefaultStart);
    }
    // Also runs when nothing could be read, so the start still has a layout and a window.
    CheckDefaultStartValue();
    if (g_ScreenLayoutChanged != 0) {
        // Only memory changes here; the row keeps the user's window choices until SaveDefaultStart
        // writes these values over them.
        g_DefaultStart.iForm_MainViewer = 1;
        g_DefaultStart.iForm_EventMonitor = 0;
        g_DefaultStart.iForm_EMapView = 0;
        g_DefaultStart.iForm_PlayBack = 0;
        g_DefaultStart.iForm_Console = 0;
        std::fill(g_DefaultStart.FullScreenOpen.begin(), g_DefaultStart.FullScreenOpen.end(), int16_t{0});
        std::fill(g_DefaultStart.FullScreenSEQ.begin(), g_DefaultStart.FullScreenSEQ.end(), int16_t{0});
    }
    try {
        SharedRecordset().Close();
    } catch (const std::exception& e) {
        LogDbError(kGetSource, e.what());
    }
}

bool SaveDefaultStart() {
    try {
        // sOwner is passed as the key alone, which is why RowValues leaves it out and
        // DefaultStartRow adds it for the insert.
        WriteFirstRow("DefaultStart", {{"sOwner", g_LoginUser}}, RowValues(g_DefaultStart));
        return true;
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - SaveDefaultStart", e.what());
        return false;
    }
}

void CheckDefaultStartValue() {
    auto& d = g_DefaultStart;
    // Applies only when both flags are 0; a record with either one set keeps its choice.
    if (d.bFixStart == 0 && d.bSEQStart == 0) {
        d.bFixStart = -1;
        d.bSEQStart = 0;
    }
    if (d.iLastSplit == 0) d.iLastSplit = 16;
    if (d.MVChannel.empty()) d.MVChannel = DefaultMVChannel();
    if (d.sStartPatternName == "N/A") d.sStartPatternName.clear();
    const bool anyFullScreen =
        std::any_of(d.FullScreenOpen.begin(), d.FullScreenOpen.end(), [](int16_t open) { return open != 0; });
    // An open full-screen window counts as a window too: with all five forms 0 and FullScreenOpen
    // {0, -1}, the main viewer stays closed.
    if (d.iForm_MainViewer == 0 && d.iForm_EventMonitor == 0 && d.iForm_EMapView == 0 &&
        d.iForm_PlayBack == 0 && d.iForm_Console == 0 && !anyFullScreen) {
        d.iForm_MainViewer = 1;
    }
}

}  // namespace Module_DB_Access
