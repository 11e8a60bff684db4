// The detection pages' painters: page 5's motion-enable list with the
// intelligent ids it gives, its camera motion-detection list, and page 16's
// overview of the listed channels.
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

#include <span>

namespace Module_GridProcess {

namespace {

using Module_PublicFunction::GetLangText;
using PainterHelpers::OnOff;
using Align = GridSpec::Align;

constexpr GridSpec::Colour kWhite = GridSpec::Colour::Rgb(255, 255, 255);

// Every channel slot in use, recorder slot by recorder slot: visit(slot, c).
template <typename Zelms, typename Visit>
void ForEachChannel(Zelms& zelms, const std::string& source, Visit&& visit) {
    // The id pass and both painters that add a row per channel share this loop, which is what
    // makes the item number counted in Grid_MDList_Info_Draw equal the id AssignIds gives the same
    // channel.
    for (int slot = 0; slot < Module_DB_Access::kMaxZelm; ++slot) {
        // The visitors index the per-channel arrays with c unchecked, so this count is the bound
        // they rely on.
        const int channels = PainterHelpers::ChannelSlots(zelms[static_cast<size_t>(slot)], slot, source);
        for (int c = 0; c < channels; ++c) visit(slot, static_cast<size_t>(c));
    }
}

// slot and channel are array indexes from 0, while id counts from 1 and so is one more than its
// grid row.
struct ListedChannel {
    int slot = 0;
    size_t channel = 0;
    int32_t id = 0;
};

// The ids as AssignIntelligentIds gives them, the listed channels in their
// order appended to listed; returns the next id.
int16_t AssignIds(ZelmInfoArray& zelms, const std::string& source, std::vector<ListedChannel>* listed) {
    // Moves on for listed channels only: three channels with bEventSet 1, 0, 1 get the ids 1, -1,
    // 2, and 3 is returned.
    int32_t next = 1;
    ForEachChannel(zelms, source, [&](int slot, size_t c) {
        ZelmInfo& zelm = zelms[static_cast<size_t>(slot)];
        // Set ahead of the test, so a recorder whose channels are all off the list is marked too
        // and its -1 ids get saved. A recorder without channels is not visited and keeps its mark.
        zelm.bMDChanged = kFlagTrue;
        if (zelm.bEventSet[c] == 0) {
            zelm.lSub_CH_IntelligentID[c] = -1;
            return;
        }
        zelm.lSub_CH_IntelligentID[c] = next;
        if (listed != nullptr) listed->push_back({slot, c, next});
        ++next;
    });
    return static_cast<int16_t>(next);
}

// Headers follow along, since their own alignment is left unset. The columns must be in place
// before the call.
void CentreAll(GridSpec& grid) {
    for (GridSpec::Column& column : grid.columns) column.align = Align::Centre;
}

// The painters here give their columns no width, and 0 means hidden, so this has to run at the end
// of each, once the rows hold the texts to be fitted.
void FitAll(GridSpec& grid, const GridWindow& window) {
    for (size_t c = 0; c < grid.columns.size(); ++c)
        Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(c));
    Module_PublicFunction::AdjustColumn(grid);
}

// text without its last `count` characters (UTF-8 code points); empty when
// it has no more.
std::string DropLastCharacters(const std::string& text, int count) {
    size_t end = text.size();
    for (int i = 0; i < count; ++i) {
        // Without this check a text shorter than count would wrap the unsigned end around.
        if (end == 0) return {};
        // Goes back one byte, then on over continuation bytes to the lead byte, so that no
        // character is split: dropping one from "aé" (three bytes) moves end from 3 to 2 to 1 and
        // leaves "a".
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    return text.substr(0, end);
}

// The sensitivity levels and their texts: on the motion scale a smaller
// code is more sensitive, on the analytics scale a larger one.
struct Level {
    int16_t code;
    int32_t text;
};
// Both tables use the same three texts in opposite order: 407 stands for the most sensitive level,
// code 1000 for motion but 80 for analytics.
constexpr Level kMotionLevels[] = {{1000, 407}, {2000, 408}, {4000, 409}};
constexpr Level kAnalyticsLevels[] = {{30, 409}, {50, 408}, {80, 407}};

// The text of code on a scale; none for a code of no level.
std::string LevelText(std::span<const Level> scale, int16_t code) {
    // Matches exactly, without rounding to a near level: 1500 on the motion scale gives an empty
    // text.
    for (const Level& level : scale) {
        if (level.code == code) return GetLangText(level.text);
    }
    return {};
}

}  // namespace

// Passes no list, so only ids and change marks are written. Grid_MDList_Draw runs AssignIds itself
// and needs no call to this first.
int16_t AssignIntelligentIds(ZelmInfoArray& zelms) {
    return AssignIds(zelms, PainterHelpers::Source("AssignIntelligentIds"), nullptr);
}

int16_t Grid_MDList_Draw(GridSpec& grid, const GridWindow& window, ZelmInfoArray& zelms,
                         const DetectSettings& detect) {
    const std::string source = PainterHelpers::Source("Grid_MDList_Draw");
    PainterHelpers::ResetGrid(grid);
    grid.columns = {{GetLangText(174)}, {"Zelm"},           {GetLangText(366)}, {GetLangText(191)},
                    {GetLangText(677)}, {GetLangText(675)}, {GetLangText(676)}};
    CentreAll(grid);
    // The columns must be set by now: AddRow sizes each row from them, and the cells are indexed 0
    // to 6 below without a bounds check.
    for (int r = 0; r < kMotionListRows; ++r) grid.AddRow();
    GridSpec::Look& look = grid.look;
    look.lines = kWhite;
    look.rowSelection = true;
    look.highlight = false;

    std::vector<ListedChannel> listed;
    // Covers every channel before a row is written, so next counts those without a row too: 18
    // listed channels fill 16 rows, log two errors and return 19.
    const int16_t next = AssignIds(zelms, source, &listed);
    for (const ListedChannel& l : listed) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(l.slot)];
        // Keeps id - 1 inside the rows laid out above. Ids only rise, so the later channels are
        // skipped as well, but going on gives each its own log entry.
        if (l.id > kMotionListRows) {
            Module_Log::LogError(source, "channel slot " + std::to_string(l.channel) + " of recorder slot " +
                                             std::to_string(l.slot) + " is listed past the " +
                                             std::to_string(kMotionListRows) + " rows: id " +
                                             std::to_string(l.id) + ", no row");
            continue;
        }
        const DetectSettingInfo& d = detect[static_cast<size_t>(l.slot)];
        const size_t c = l.channel;
        std::vector<GridSpec::Cell>& cells = grid.rows[static_cast<size_t>(l.id - 1)].cells;
        cells[0].text = std::to_string(l.id);
        cells[1].text = std::to_string(zelm.iZelm_Num);
        cells[2].text = std::to_string(zelm.iSub_Channel[c]);
        // The motion switch is part of the recorder's record, while the three analytics come from
        // the detection settings at the same slot and channel index.
        cells[3].text = OnOff(zelm.bSub_CH_MD_Enable[c] != 0);
        cells[4].text = OnOff(d.bMaliciousAttackEnable[c] != 0);
        cells[5].text = OnOff(d.bObjectLossEnable[c] != 0);
        cells[6].text = OnOff(d.bTripwireEnable[c] != 0);
    }
    FitAll(grid, window);
    return next;
}

void Grid_Cam_MD_List_Draw(GridSpec& grid, const GridWindow& window, const CamMDStates& states,
                           int32_t rowTwips, const ZelmInfoArray& zelms) {
    const std::string source = PainterHelpers::Source("Grid_Cam_MD_List_Draw");
    PainterHelpers::ResetGrid(grid);
    grid.columns = {{"Zelm"}, {GetLangText(366)}, {GetLangText(367)}, {GetLangText(403)}};
    CentreAll(grid);
    grid.columns[2].align = Align::Left;
    // A height of 0 or less leaves both values as they stand after ResetGrid. The rows added below
    // have no height of their own, so RowHeight answers rowTwips for them.
    if (rowTwips > 0) {
        grid.headerTwips = rowTwips;
        grid.rowTwips = rowTwips;
    }
    GridSpec::Look& look = grid.look;
    look.lines = kWhite;
    look.resizableColumns = true;
    look.rowSelection = true;

    ForEachChannel(zelms, source, [&](int slot, size_t c) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(slot)];
        if (zelm.bCamMDListed[c] == 0) return;
        const int number = zelm.iSub_Channel[c];
        bool reported = false;
        // The states are indexed by channel number - 1, not by c: number 5 reads element 4
        // whatever its slot. The range test comes first because 0 or 65 would index outside the
        // array; such a channel still gets its row.
        if (number >= 1 && number <= Module_DB_Access::kMaxChannel) {
            const int16_t state = states[static_cast<size_t>(slot)][static_cast<size_t>(number - 1)];
            reported = state == 2 || state == 3;
        } else {
            Module_Log::LogError(source, "channel slot " + std::to_string(c) + " of recorder slot " +
                                             std::to_string(slot) + " has the number " +
                                             std::to_string(number) + ", which has no camera state");
        }
        // The reference is done with before the next visit calls AddRow, which may move the rows.
        std::vector<GridSpec::Cell>& cells = grid.AddRow().cells;
        cells[0].text = std::to_string(zelm.iZelm_Num);
        cells[1].text = std::to_string(number);
        cells[2].text = zelm.sSub_CH_Name[c];
        cells[3].text = OnOff(reported);
    });
    FitAll(grid, window);
}

void Grid_MDList_Info_Draw(GridSpec& grid, const GridWindow& window, const ZelmInfoArray& zelms,
                           const DetectSettings& detect, const std::vector<MDROIInfo>& regions) {
    const std::string source = PainterHelpers::Source("Grid_MDList_Info_Draw");
    PainterHelpers::ResetGrid(grid);
    // Cuts the blank and the colon, so the caption "Sensitivity :" serves as the header
    // "Sensitivity".
    const std::string sensitivity = DropLastCharacters(GetLangText(398), 2);  // "Sensitivity :"
    // Four columns identify the channel, then four pairs hold a switch and its sensitivity. The
    // cell numbers below depend on this order.
    grid.columns = {{GetLangText(174)}, {"Zelm " + GetLangText(178)},
                    {GetLangText(179)}, {GetLangText(367)},
                    {GetLangText(191)}, {sensitivity},
                    {GetLangText(677)}, {sensitivity},
                    {GetLangText(675)}, {sensitivity},
                    {GetLangText(676)}, {sensitivity}};
    CentreAll(grid);
    GridSpec::Look& look = grid.look;
    look.lines = PainterHelpers::kLineGrey;
    look.resizableColumns = true;
    look.scrollBars = GridSpec::ScrollBars::Horizontal;

    // zelms is read-only here, so no ids are assigned; counting gives the right item even where
    // the stored ids are out of date. There is no limit of kMotionListRows: a 17th listed channel
    // gets a row.
    int item = 1;
    ForEachChannel(zelms, source, [&](int slot, size_t c) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(slot)];
        if (zelm.bEventSet[c] == 0) return;
        const DetectSettingInfo& d = detect[static_cast<size_t>(slot)];
        std::vector<GridSpec::Cell>& cells = grid.AddRow().cells;
        cells[0].text = std::to_string(item++);
        cells[1].text = std::to_string(zelm.iZelm_Num);
        cells[2].text = std::to_string(zelm.iSub_Channel[c]);
        cells[3].text = zelm.sSub_CH_Name[c];
        const bool motion = zelm.bSub_CH_MD_Enable[c] != 0;
        cells[4].text = OnOff(motion);
        if (motion) {
            // The regions name a channel by its slot + 1, not by its number.
            for (const MDROIInfo& region : regions) {
                // Both region fields count from 1: slot 2 with c 4 matches iZelm 3 and iCH 5.
                if (region.iZelm != slot + 1 || region.iCH != static_cast<int>(c) + 1) continue;
                cells[5].text = LevelText(kMotionLevels, region.iMD_Sen);
                // The first matching region decides, even if its code has no level and the cell
                // stays empty.
                break;
            }
        }
        const struct {
            int16_t enable;
            int16_t sensitivity;
        } analytics[] = {{d.bMaliciousAttackEnable[c], d.iMaliciousAttackSensitivity[c]},
                         {d.bObjectLossEnable[c], d.iObjectLossSensitivity[c]},
                         {d.bTripwireEnable[c], d.iTripwireSensitivity[c]}};
        // The entries fill cells 6 and 7, 8 and 9, 10 and 11, so analytics must keep the order of
        // the headers.
        size_t col = 6;
        for (const auto& a : analytics) {
            cells[col].text = OnOff(a.enable != 0);
            // The stored sensitivity of a switched-off analytic is not shown; its cell stays
            // empty.
            if (a.enable != 0) cells[col + 1].text = LevelText(kAnalyticsLevels, a.sensitivity);
            col += 2;
        }
    });
    FitAll(grid, window);
}

}  // namespace Module_GridProcess
