// The texts of the main viewer that its language switch builds rather than
// takes from the controls' tags, in the current language.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mainviewer {

struct ViewerTexts {
    std::string Label1;       // the STATUS page's title: "Zelm Status"
    std::string Label2;       // above the channel-status grid: "ZelmChannel Status (NVR : <n>)"
    std::string cmdSEQ;       // "Stop" while the live sequence runs, else "Start"
    std::string optSEQMode1;  // "Zelm SEQ"
    std::string caption;      // the window's caption: "Live Monitor"
    // Row 0, columns 1 to 3, of the live event list and the reset list.
    std::array<std::string, 3> eventHeader;
    // Row 0, columns 1 and 2, of the system log list.
    std::array<std::string, 2> logHeader;
    // Row 0, columns 1 and 2, of the pattern grid.
    std::array<std::string, 2> patternHeader;
};

// `sequenceRunning`: the sequence timer runs; `selectedZelm`: the recorder
// chosen in the status grid (g_iSelectedZelmNo).
ViewerTexts BuildViewerTexts(bool sequenceRunning, int16_t selectedZelm);

}  // namespace mainviewer
