/*
 * Builds the channel grid and fills it from a recorder's record. ChannelGridSpec turns a constant
 * table into columns, and FillChannelDetail later puts rows into that same spec, so it must be
 * given a grid that already has its columns. Both end by handing the visible columns to a width
 * helper, first for the headers and then for the cell texts. No state is kept between calls; the
 * caller owns the grid.
 */
#include "setup/cameras/CameraChannelGrid.h"

#include <array>
#include <string>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/Module_PublicFunction_Setup.h"

namespace CameraSetting {

namespace {

struct ChannelGridColumn {
    int32_t text;  // 0: no header
    int32_t twips;
    GridSpec::Align align;
};

// An entry's position is its column number, and the cell list in FillChannelDetail follows the
// same order, so a column added or moved here must be added or moved there too. Entries left out
// at the end would become zero, that is, no header and width 0.
constexpr std::array<ChannelGridColumn, kChannelGridColumns> kChannelGridColumnTable = {{
    {578, 350, GridSpec::Align::Centre},
    {365, 600, GridSpec::Align::Centre},
    {579, 1200, GridSpec::Align::Left},
    {379, 1400, GridSpec::Align::Left},
    {551, 900, GridSpec::Align::Centre},
    {580, 900, GridSpec::Align::Centre},
    {465, 1000, GridSpec::Align::Left},
    {466, 0, GridSpec::Align::Left},
    {381, 0, GridSpec::Align::Left},
    {581, 700, GridSpec::Align::Left},
    {582, 900, GridSpec::Align::Left},
    {583, 500, GridSpec::Align::Centre},
    {584, 500, GridSpec::Align::Centre},
    {0, 0, GridSpec::Align::Left},
    {0, 0, GridSpec::Align::Left},
    {0, 0, GridSpec::Align::Left},
    {0, 0, GridSpec::Align::Left},
    {0, 0, GridSpec::Align::Left},
}};

// Upper case of the ASCII letters; the formats and resolutions are ASCII.
std::string ChannelGridUpper(std::string text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

const char* Mark(bool yes) {
    return yes ? "O" : "X";
}

}  // namespace

GridSpec ChannelGridSpec(const GridWindow& window) {
    GridSpec grid;
    for (const ChannelGridColumn& c : kChannelGridColumnTable)
        grid.columns.push_back(
            {c.text != 0 ? Module_PublicFunction::GetLangText(c.text) : std::string(), c.twips, c.align});
    // The empty grid shows while the recorder is asked for its channels.
    if (window.textWidth)
        for (std::size_t col = 0; col < grid.columns.size(); ++col)
            if (!grid.columns[col].Hidden())
                Module_PublicFunction::WidenColToFit(window, grid, static_cast<int16_t>(col));
    grid.look.lines = GridSpec::Colour::Rgb(0xC0, 0xC0, 0xC0);
    grid.look.resizableColumns = true;
    grid.look.rowSelection = true;
    grid.look.scrollBars = GridSpec::ScrollBars::Both;
    return grid;
}

void FillChannelDetail(GridSpec& grid, const ZelmInfo& z, const GridWindow& window) {
    grid.rows.clear();
    const int count = z.iZelm_Maxchannel;
    if (count > Module_DB_Access::kMaxChannel)
        Module_Log::LogError("Form_CameraSetting - FillChannelDetail",
                             "the recorder reports " + std::to_string(count) + " channels; 64 are shown");
    // Both limits matter: a recorder reporting 128 channels stops at index 63, the last one the
    // grid shows, and a count of 0 or below gives no rows.
    for (int i = 0; i < Module_DB_Access::kMaxChannel && i < count; ++i) {
        const auto c = static_cast<std::size_t>(i);
        grid.AddRow();
        const std::size_t r = grid.rows.size() - 1;
        // Written before the address test, so a channel without a camera still gets its row. Row
        // index and channel index therefore stay equal, and a clicked row can stand for its
        // channel.
        grid.At(r, 0).text = std::to_string(i + 1);
        if (z.sSub_CH_IP[c].empty()) continue;
        const std::array<std::string, kChannelGridColumns> cells = {
            std::to_string(i + 1),
            std::to_string(z.iPower[c]),
            z.sSub_CH_Name[c],
            z.sSub_CH_IP[c],
            std::to_string(z.iSub_CH_HttpPort[c]),
            std::to_string(z.iZelm_VideoPort),
            z.sSub_CH_UserName[c],
            Module_PublicFunction::GetPasswordMask(z.sSub_CH_Password[c]),
            std::string(),
            ChannelGridUpper(z.sSub_CH_VideoFormat[c]),
            ChannelGridUpper(z.sSub_CH_Resolution[c]),
            Mark(z.bSub_CH_PTZ[c] != 0),
            Mark(z.iSub_CH_Audio[c] > 0),
            std::to_string(z.iSub_CH_Brand[c]),
            z.bSub_CH_PTZ[c] != 0 ? "True" : "False",
            std::to_string(z.iSub_CH_Audio[c]),
            std::to_string(z.iSub_ChannelID[c]),
            std::to_string(z.iSub_CH_VideoID[c]),
        };
        for (std::size_t k = 0; k < cells.size(); ++k) grid.At(r, k).text = cells[k];
    }
    // Fitted once the rows are in, since the widths follow the cell texts. Hidden columns are
    // passed over so that fitting cannot give them a width.
    for (std::size_t col = 0; col < grid.columns.size(); ++col)
        if (!grid.columns[col].Hidden())
            Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(col));
}

}  // namespace CameraSetting
