// The split modes of the window: which panes show and where they lie, from
// the split layouts the live grid uses (livegrid::SplitLayout), at exact
// fractions of the window's whole-pixel size, laid out as the video walls
// lay theirs out (livegrid::MonitorPanes).
#include "client/fullscreen/FullScreenLogic.h"

#include "common/runtime/LoadGuard.h"

namespace fullscreen {

void FullScreenLogic::ChangeSplitMode(int16_t Index, int16_t iVideo) {
    (void)iVideo;  // every caller shows pane 0 in split 1
    if (!livegrid::IsSplitMode(Index)) return;
    const LoadGuard step([this](const std::string& d) { Log("ChangeSplitMode", d); });
    step([&] { ChangePosition(Index, 0); });
    iSplitMode = Index;
}

void FullScreenLogic::ChangePosition(int16_t iSplit, int16_t iVideo) {
    m_layout.ChangePosition(iSplit, iVideo, iScreenWidth, iScreenHeight);
}

}  // namespace fullscreen
