// What the painters' tests share: a fixture in English with its own
// installation folder that counts log lines, a channel of a working-copy
// recorder set in one line, the number of times a text stands in the log,
// a grid's columns and headers as texts, a window that measures every
// character alike, the loaded monitors set from one value, page 6's grids
// laid out as the page lays them out before their rows are written, and the
// build's pictures copied into the test's installation.
#pragma once

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "tests/support/TempAppPath.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace paintertest {

inline void SetChannel(ZelmInfo& z, int slot, int16_t number, const std::string& name,
                       const std::string& ip) {
    const auto c = static_cast<size_t>(slot);
    z.iSub_Channel[c] = number;
    z.sSub_CH_Name[c] = name;
    z.sSub_CH_IP[c] = ip;
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class PainterTest : public testsupport::AppPathTest {
protected:
    void SetUp() override { Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish); }
    void TearDown() override { Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish); }
    size_t LogLines(const std::string& part) const { return CountOf(appPath_.LogText(), part); }
};

// g_ScreenMainViewer ... g_ScreenFullScreen as a load would leave them.
inline void SetLoadedScreens(const Module_GridProcess::ScreenMonitors& screens) {
    g_ScreenMainViewer = screens.mainViewer;
    g_ScreenEventMonitor = screens.eventMonitor;
    g_ScreenEMapView = screens.eMapView;
    g_ScreenPlayBack = screens.playBack;
    g_ScreenConsole = screens.console;
    g_ScreenFullScreen = screens.fullScreen;
}

// The texts of body column c, row by row, and the headers of every column.
inline std::vector<std::string> ColumnTexts(const GridSpec& grid, size_t c) {
    std::vector<std::string> texts;
    for (const GridSpec::Row& row : grid.rows) texts.push_back(row.cells.at(c).text);
    return texts;
}

inline std::vector<std::string> HeaderTexts(const GridSpec& grid) {
    std::vector<std::string> headers;
    for (const GridSpec::Column& c : grid.columns) headers.push_back(c.header);
    return headers;
}

// Every character 100 twips wide in the cells and 120 in the header.
inline GridWindow CharacterWindow() {
    GridWindow window;
    window.textWidth = [](const std::string& text, bool header) {
        return static_cast<double>(text.size()) * (header ? 120 : 100);
    };
    return window;
}

// The setup program's pictures of the build, copied into Images/Skin of the
// test's installation (g_AppPath).
inline void InstallPictures() {
    namespace fs = std::filesystem;
    const fs::path to = fs::path(g_AppPath) / "Images" / "Skin";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(fs::path(CADDOW_BIN_DIR) / "Images" / "Skin")) {
        if (e.path().filename().string().rfind("Harlowe_", 0) == 0)
            fs::copy_file(e.path(), to / e.path().filename());
    }
}

// Page 6's four grids, width twips wide: a hidden column 0, the number in
// column 1, the fields after it; rows of 350 twips, the header's too.
inline Module_GridProcess::ServerGrids PageSixGrids(int32_t width = 12000) {
    using Align = GridSpec::Align;
    using Module_PublicFunction::GetLangText;
    Module_GridProcess::ServerGrids grids;
    auto layOut = [&](GridSpec& grid, size_t rows, std::vector<GridSpec::Column> columns) {
        grid.widthTwips = width;
        grid.columns = std::move(columns);
        for (GridSpec::Column& c : grid.columns) c.headerAlign = Align::Centre;
        grid.rowTwips = 350;
        grid.headerTwips = 350;
        grid.look.scrollBars = GridSpec::ScrollBars::Horizontal;
        for (size_t r = 0; r < rows; ++r) grid.AddRow();
    };
    layOut(grids[0], 3,
           {{"", 0},
            {GetLangText(174), 800, Align::Centre},
            {GetLangText(463), 2000},
            {GetLangText(464), 2000},
            {GetLangText(470), 800},
            {GetLangText(465), 2000},
            {"", 0},
            {GetLangText(467), 2000},
            {GetLangText(468), width - 9630}});
    layOut(grids[1], 3,
           {{"", 0},
            {GetLangText(174), 800, Align::Centre},
            {GetLangText(469), 2000},
            {GetLangText(470), 800, Align::Centre},
            {GetLangText(465), 2000},
            {"", 0},
            {GetLangText(434), width - 5630}});
    grids[2] = grids[1];
    grids[2].columns[6].header = GetLangText(471);
    const int32_t description = (width - 800) / 2;
    layOut(grids[3], 1,
           {{"", 0},
            {GetLangText(174), 800, Align::Centre},
            {GetLangText(472), description},
            {GetLangText(473), description - 60}});
    return grids;
}

}  // namespace paintertest
