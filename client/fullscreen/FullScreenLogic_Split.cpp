// The split modes of the window: which panes show and where they lie, from
// the split layouts the live grid uses (livegrid::SplitLayout), at exact
// fractions of the window's whole-pixel size.
#include "client/fullscreen/FullScreenLogic.h"

#include "common/runtime/LoadGuard.h"

namespace fullscreen {

namespace {

// Pane `k` of a split row over a window of width × height pixels: left =
// col / grid × width and so on, each computed in double precision and
// handed on in single precision.
PanePlace PlaceOf(const livegrid::SplitRow& row, int k, int width, int height) {
    const livegrid::PaneCells& c = row.panes[size_t(k)];
    const double grid = row.grid;
    PanePlace place;
    place.top = float(c.row / grid * height);
    place.left = float(c.col / grid * width);
    place.width = float(c.cols / grid * width);
    place.height = float(c.rows / grid * height);
    place.pixels = livegrid::PanePixels(row, k, width, height);
    return place;
}

}  // namespace

void FullScreenLogic::Place(int pane, const PanePlace& place) {
    m_places.at(size_t(pane)) = place;
    m_view.PlacePane(pane, place);
}

void FullScreenLogic::Show(int pane, bool visible) {
    m_visible.at(size_t(pane)) = visible;
    m_view.ShowPane(pane, visible);
}

void FullScreenLogic::ChangeSplitMode(int16_t Index, int16_t iVideo) {
    (void)iVideo;  // every caller shows pane 0 in split 1
    if (!livegrid::IsSplitMode(Index)) return;
    const LoadGuard step([this](const std::string& d) { Log("ChangeSplitMode", d); });
    step([&] { ChangePosition(Index, 0); });
    iSplitMode = Index;
}

void FullScreenLogic::ChangePosition(int16_t iSplit, int16_t iVideo) {
    const LoadGuard step([this](const std::string& d) { Log("ChangePosition", d); });
    for (int i = 0; i < kPanes; ++i) step([&] { Show(i, iSplit == 1 ? i == iVideo : i < iSplit); });
    step([&] { DemoComponentLocation(iSplit, iVideo); });
}

// Panes outside the split keep their places while hidden.
void FullScreenLogic::DemoComponentLocation(int16_t iSplit, int16_t iVideo) {
    const livegrid::SplitRow* row = livegrid::SplitLayout(iSplit);
    if (!row) return;
    const LoadGuard step([this](const std::string& d) { Log("DemoComponentLocation", d); });
    if (iSplit == 1) {
        step([&] { Place(iVideo, PlaceOf(*row, 0, iScreenWidth, iScreenHeight)); });
        return;
    }
    for (int i = 0; i < iSplit; ++i) step([&] { Place(i, PlaceOf(*row, i, iScreenWidth, iScreenHeight)); });
}

}  // namespace fullscreen
