// The notification profiles' painters: the server grids of page 6, where a
// profile is edited, and the read-only overview of page 10. Both show the
// same fields of each kind in the same order; no grid ever holds a
// password, only one "*" for each of its characters.
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"
#include "setup/shell/Module_PublicFunction_Setup.h"

namespace Module_GridProcess {

namespace {

using Align = GridSpec::Align;

constexpr size_t kServerKinds = 4;
bool IsServerKind(int16_t kind) {
    return kind >= 0 && static_cast<size_t>(kind) < kServerKinds;
}

// The warning sounds list profile 1 only.
int ProfileCount(int16_t kind) {
    return kind == kWarningSounds ? 1 : ListenServerProfiles::size();
}

// The texts a profile shows for kind, its key field first; none when that
// part of the profile is not set up (an empty key field, or "Empty").
std::vector<std::string> ProfileCells(const ListenServerInfo& p, int16_t kind) {
    using Module_PublicFunction::GetPasswordMask;
    switch (kind) {
        case kMailServers:
            if (!Module_DB_Access::ProfilePartSetUp(p.sMailFrom)) return {};
            return {p.sMailFrom,
                    p.sMailServer,
                    std::to_string(p.lMailPort),
                    p.sMailUser,
                    GetPasswordMask(p.sMailPassword),
                    p.sMailName,
                    p.sMailReceipt};
        case kFtpServers:
            if (!Module_DB_Access::ProfilePartSetUp(p.sFTPserverIP)) return {};
            return {p.sFTPserverIP, std::to_string(p.iFTPPort), p.sFTPUser, GetPasswordMask(p.sFTPPassword),
                    p.sFTPPath};
        case kAlertServers:
            if (!Module_DB_Access::ProfilePartSetUp(p.sAlertIP)) return {};
            return {p.sAlertIP, std::to_string(p.iAlertPort), p.sAlertUser, GetPasswordMask(p.sAlertPassword),
                    p.sAlertText};
        case kWarningSounds:
            if (!Module_DB_Access::ProfilePartSetUp(p.sWaringName)) return {};
            return {p.sWaringName, p.sWarningPath};
        default:
            return {};
    }
}

// Page 6's mail grid: a hidden column, the number, seven fields.
constexpr size_t kMailGridColumns = 9;
// Where page 6's grids put the number and the first field.
constexpr size_t kNumberColumn = 1;
constexpr size_t kFirstFieldColumn = 2;
// The frame below the rows.
constexpr int32_t kServerGridFrameTwips = 45;

}  // namespace

void EventListDraw(ServerGrids& grids, int16_t kind, const ListenServerProfiles& profiles) {
    if (!IsServerKind(kind)) return;
    GridSpec& grid = grids[static_cast<size_t>(kind)];
    if (kind == kMailServers) {
        grid.columns.resize(kMailGridColumns);
        grid.rows.resize(static_cast<size_t>(ListenServerProfiles::size()));
        grid.look.scrollBars = GridSpec::ScrollBars::Horizontal;
        for (size_t c = kFirstFieldColumn; c < kMailGridColumns; ++c) grid.columns[c].align = Align::Left;
    }
    // Cells the page's layout does not have are left out.
    size_t lost = 0;
    auto put = [&](size_t r, size_t c, const std::string& text) {
        if (r >= grid.rows.size() || c >= grid.columns.size()) {
            ++lost;
            return;
        }
        grid.At(r, c).text = text;
    };
    for (int p = 1; p <= ProfileCount(kind); ++p) {
        const auto r = static_cast<size_t>(p - 1);
        put(r, kNumberColumn, std::to_string(p));
        const std::vector<std::string> cells = ProfileCells(profiles[p], kind);
        if (!cells.empty()) {
            for (size_t i = 0; i < cells.size(); ++i) put(r, kFirstFieldColumn + i, cells[i]);
        } else {
            for (size_t c = kFirstFieldColumn; c < grid.columns.size(); ++c) put(r, c, "");
        }
    }
    if (kind == kWarningSounds) grid.look.rowSelection = true;
    grid.heightTwips = 4 * grid.headerTwips + kServerGridFrameTwips;
    if (lost > 0) {
        Module_Log::LogError(
            PainterHelpers::Source("EventListDraw"),
            "the grid of kind " + std::to_string(kind) + " lacks " + std::to_string(lost) + " of its cells");
    }
}

namespace {

struct ProfileColumn {
    int32_t text;
    double share;  // of the grid's width
    Align align;
};

// Column 0 the profile's number, then the fields; a column the table gives
// no alignment of its own is left-aligned, as every grid's cells are.
constexpr ProfileColumn kMailOverview[] = {
    {174, 0.07, Align::Centre}, {463, 0.14, Align::Left},  {464, 0.219, Align::Left},
    {470, 0.16, Align::Left},   {465, 0.11, Align::Left},  {466, 0.13, Align::Left},
    {467, 0.15, Align::Left},   {468, 0.175, Align::Left},
};
constexpr ProfileColumn kFtpOverview[] = {
    {174, 0.07, Align::Centre}, {469, 0.2, Align::Left},  {470, 0.16, Align::Centre},
    {465, 0.16, Align::Left},   {466, 0.16, Align::Left}, {434, 0.245, Align::Left},
};
constexpr ProfileColumn kAlertOverview[] = {
    {174, 0.07, Align::Centre}, {469, 0.2, Align::Left},  {470, 0.16, Align::Centre},
    {465, 0.16, Align::Left},   {466, 0.16, Align::Left}, {471, 0.245, Align::Left},
};
constexpr ProfileColumn kSoundOverview[] = {
    {174, 0.07, Align::Centre},
    {472, 0.4, Align::Left},
    {473, 0.524, Align::Left},
};
constexpr std::span<const ProfileColumn> kProfileOverviews[kServerKinds] = {kMailOverview, kFtpOverview,
                                                                            kAlertOverview, kSoundOverview};

void DrawProfileOverview(GridSpec& grid, int16_t kind, const GridWindow& window,
                         const ListenServerProfiles& profiles) {
    PainterHelpers::ResetGrid(grid);
    for (const ProfileColumn& column : kProfileOverviews[static_cast<size_t>(kind)]) {
        grid.columns.push_back({Module_PublicFunction::GetLangText(column.text),
                                PainterHelpers::ShareOf(grid, column.share), column.align});
    }
    grid.look.scrollBars = GridSpec::ScrollBars::Horizontal;
    const int count = ProfileCount(kind);
    for (int p = 1; p <= count; ++p) {
        GridSpec::Row& row = grid.AddRow();
        row.cells[0].text = std::to_string(p);
        const std::vector<std::string> cells = ProfileCells(profiles[p], kind);
        for (size_t i = 0; i < cells.size() && i + 1 < row.cells.size(); ++i)
            row.cells[i + 1].text = cells[i];
    }
    PainterHelpers::FitColumns(window, grid);

    // The number column may scroll away; the fields' overflow shows the
    // horizontal scroll bar, which takes a row's height under the rows.
    int64_t fields = 0;
    for (size_t c = 1; c < grid.columns.size(); ++c) fields += grid.columns[c].twips;
    const int32_t rows = count + 1 + (grid.widthTwips < fields + kServerGridFrameTwips ? 1 : 0);
    grid.heightTwips = rows * grid.headerTwips + kServerGridFrameTwips;
}

}  // namespace

void EventListTotalDraw(ServerGrids& grids, const GridWindow& window, const ListenServerProfiles& profiles) {
    for (size_t kind = 0; kind < kServerKinds; ++kind)
        DrawProfileOverview(grids[kind], static_cast<int16_t>(kind), window, profiles);
}

}  // namespace Module_GridProcess
