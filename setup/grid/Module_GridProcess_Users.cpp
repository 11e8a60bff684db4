// The user and group grids of the users page and of the general page.
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

namespace Module_GridProcess {

namespace {

using Align = GridSpec::Align;
using Module_PublicFunction::GetLangText;

struct UserGridColumn {
    int32_t text;
    double share;
};
constexpr UserGridColumn kUserGridColumns[] = {{416, 0.09}, {417, 0.1},  {418, 0.11},  {419, 0.18},
                                               {420, 0.18}, {421, 0.13}, {422, 0.127}, {423, 0.08}};

// The look both kinds share: resizable columns, silver lines, both scroll
// bars, the header in the grid's standard colours.
void LayOutUserLook(GridSpec& grid) {
    GridSpec::Look& look = grid.look;
    look.scrollBars = GridSpec::ScrollBars::Both;
    look.resizableColumns = true;
    look.lines = PainterHelpers::kLineGrey;
}

// The group an account's iGroup names in groups; "?" for none (logged).
std::string GroupNameOf(const UserDataItem& user, const std::vector<UserGroupItem>& groups) {
    if (user.iGroup >= 0 && static_cast<size_t>(user.iGroup) < groups.size() &&
        static_cast<size_t>(user.iGroup) < Module_DB_Access::kGroupCount)
        return groups[static_cast<size_t>(user.iGroup)].sName;
    Module_Log::LogError(PainterHelpers::Source("User_Table_Set_WithDB"),
                         "the account " + user.sUser + " belongs to group " + std::to_string(user.iGroup) +
                             ", which the station does not have");
    return "?";
}

}  // namespace

void User_Table_Set(GridSpec& grid) {
    PainterHelpers::ResetGrid(grid);
    for (const UserGridColumn& column : kUserGridColumns)
        grid.columns.push_back(
            {GetLangText(column.text), PainterHelpers::ShareOf(grid, column.share), Align::Left});
    LayOutUserLook(grid);
}

void User_Table_Set_WithDB(GridSpec& grid, const GridWindow& window, const std::vector<UserDataItem>& users,
                           const std::vector<UserGroupItem>& groups) {
    if (grid.columns.size() != std::size(kUserGridColumns)) User_Table_Set(grid);
    grid.rows.clear();
    int32_t groupZero = 0;
    const GridSpec::Colour buttonText = GridSpec::Colour::System(GridSpec::Colour::Kind::ButtonText);
    for (const UserDataItem& user : users) {
        if (user.sUser.empty()) continue;
        GridSpec::Row& row = grid.AddRow();
        const std::string texts[] = {user.sUser,     user.sCorp,   user.sPhone, user.sEmail[0],
                                     user.sEmail[1], user.sMobile, user.sPhoto, GroupNameOf(user, groups)};
        for (size_t c = 0; c < std::size(texts); ++c) {
            row.cells[c].text = texts[c];
            if (c > 0) row.cells[c].fore = buttonText;
        }
        if (user.iGroup == 0) ++groupZero;
    }
    g_Group0UserCount = groupZero;
    PainterHelpers::FitColumns(window, grid);
}

void Group_Table_Set(GridSpec& grid) {
    PainterHelpers::ResetGrid(grid);
    const auto share = [&](double s) { return PainterHelpers::ShareOf(grid, s); };
    grid.columns = {{GetLangText(423), share(0.172), Align::Left},
                    {GetLangText(429), share(0.2), Align::Centre},
                    {"", 0, Align::Centre},
                    {GetLangText(430), share(0.2), Align::Centre},
                    {GetLangText(431), share(0.2), Align::Centre},
                    {GetLangText(432), share(0.2), Align::Centre},
                    {GetLangText(150), share(0.2), Align::Centre}};
    for (size_t g = 0; g < Module_DB_Access::kGroupCount; ++g) grid.AddRow();
    LayOutUserLook(grid);
}

void Group_Table_Set_WithDB(GridSpec& grid, const GridWindow& window,
                            const std::vector<UserGroupItem>& groups) {
    if (grid.columns.size() != 7) Group_Table_Set(grid);
    grid.rows.clear();
    for (const UserGroupItem& group : groups) {
        GridSpec::Row& row = grid.AddRow();
        row.twips = GridSpec::kRowTwips;
        row.cells[0].text = group.sName;
        row.cells[1].text = std::to_string(group.iPower);
        row.cells[3].text = PainterHelpers::OnOff(group.bPlaybackEn != 0);
        row.cells[4].text = PainterHelpers::OnOff(group.bPTZEn != 0);
        row.cells[5].text = PainterHelpers::OnOff(group.bSetupConfigEn != 0);
        row.cells[6].text = PainterHelpers::OnOff(group.bAudiokEn != 0);
    }
    PainterHelpers::FitColumns(window, grid);
}

}  // namespace Module_GridProcess
