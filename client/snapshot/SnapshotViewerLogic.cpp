#include "client/snapshot/SnapshotViewerLogic.h"

#include <cmath>

namespace {

// Half of a negative range, to the even whole number on a tie.
int HalfToEven(int value) {
    return static_cast<int>(std::nearbyint(value / 2.0));
}

}  // namespace

SnapshotViewerLogic::SnapshotViewerLogic(ScrollThumbs thumbs) : m_thumbs(thumbs) {}

void SnapshotViewerLogic::Form_Load(int count) {
    pageCount = count;
    iPage = 1;
    if (pageCount < 2)
        ShowArrows(false, false);
    else
        ShowArrows(false, true);
    loading.x = windowWidth / 2 - loading.w / 2;
    loading.y = windowHeight / 2 - loading.h / 2;
    loadingVisible = true;
    bPanning = false;
    PlaceBottomControls();
}

std::string SnapshotViewerLogic::PageText() const {
    return std::to_string(iPage) + "/" + std::to_string(pageCount);
}

void SnapshotViewerLogic::ShowArrows(bool previousShown, bool nextShown) {
    previousVisible = previousShown;
    nextVisible = nextShown;
}

void SnapshotViewerLogic::NewSnapshot(int w, int h) {
    SetPicture(w, h);
    if (Large()) {
        windowWidth = kMaxWidth + kFrameWidth;
        windowHeight = kMaxHeight + kFrameHeight;
        frame = {0, 0, kMaxWidth, kMaxHeight};
        hScroll.place = {0, frame.h - kBarThickness, frame.w - kBarThickness, kBarThickness};
        vScroll.place = {frame.w - kBarThickness, 0, kBarThickness, frame.h - kBarThickness};
        hScroll.visible = true;
        vScroll.visible = true;
    } else if (w >= kMinWidth && h >= kMinHeight) {
        windowWidth = w + kFrameWidth;
        windowHeight = h + kFrameHeight;
        frame = {0, 0, w, h};
        hScroll.visible = false;
        vScroll.visible = false;
    } else {
        windowWidth = kMinWidth + kFrameWidth;
        windowHeight = kSmallWindowHeight;
        frame = {kMinWidth / 2 - w / 2, kMinHeight / 2 - h / 2, w, h};
        hScroll.visible = false;
        vScroll.visible = false;
    }
    ShowPicture();
    PlaceBottomControls();
}

void SnapshotViewerLogic::PlaceBottomControls() {
    previous.y = windowHeight - 24 - 2 * previous.h;
    previous.x = previous.w;
    next.y = windowHeight - 24 - 2 * next.h;
    next.x = windowWidth - kFrameWidth - 2 * next.w;
    page.y = previous.y;
    page.x = (windowWidth - kFrameWidth) / 2 - page.w / 2;
}

void SnapshotViewerLogic::SetPicture(int w, int h) {
    pictureWidth = w;
    pictureHeight = h;
}

void SnapshotViewerLogic::ShowPicture() {
    panelVisible = true;
    panel.w = pictureWidth;
    panel.h = pictureHeight;
    if (!Large()) {
        panel.x = 0;
        panel.y = 0;
        return;
    }
    const int t = m_thumbs.vertical;
    panel.x = panel.w < frame.w ? (frame.w - panel.w - t) / 2 : (frame.w - panel.w) / 2;
    panel.y = panel.h < frame.h ? (frame.h - panel.h - t) / 2 : (frame.h - panel.h) / 2;
    CheckForScrolls();
}

void SnapshotViewerLogic::CheckBar(ViewerScrollBar& bar, int frameSide, int panelSide, int thumb,
                                   int& panelPos) {
    if (frameSide - thumb > panelSide) {
        bar.value = bar.min;
        bar.visible = false;
        panelPos = (frameSide - panelSide) / 2;
        return;
    }
    bar.visible = true;
    bar.min = 0;
    bar.max = -(panelSide - (frameSide - thumb) + 4);
    bar.value = HalfToEven(bar.max - bar.min);
    // The picture always stands where its bar says.
    panelPos = bar.value;
}

void SnapshotViewerLogic::CheckForScrolls() {
    CheckBar(hScroll, frame.w, panel.w, m_thumbs.horizontal, panel.x);
    CheckBar(vScroll, frame.h, panel.h, m_thumbs.vertical, panel.y);
}

void SnapshotViewerLogic::SetHScrollValue(int value) {
    hScroll.value = value;
    panel.x = value;
}

void SnapshotViewerLogic::SetVScrollValue(int value) {
    vScroll.value = value;
    panel.y = value;
}

int SnapshotViewerLogic::NextPage() {
    if (iPage >= pageCount) return 0;
    ++iPage;
    if (iPage < pageCount)
        ShowArrows(true, true);
    else
        ShowArrows(true, false);
    return iPage;
}

int SnapshotViewerLogic::PreviousPage() {
    if (iPage <= 1) return 0;
    --iPage;
    if (iPage < 2)
        ShowArrows(false, true);
    else
        ShowArrows(true, true);
    return iPage;
}

void SnapshotViewerLogic::MouseDown(Button button, int x, int y) {
    if (!Large()) return;
    bPanning = button == Button::Left && (hScroll.visible || vScroll.visible);
    if (!bPanning) return;
    lPanX = x;
    lPanY = y;
    m_cursor = Cursor::Dragging;
}

void SnapshotViewerLogic::MouseMove(int x, int y) {
    if (!bPanning) return;
    // A step past either end of a bar's range is not taken.
    const auto step = [](ViewerScrollBar& bar, int delta, int& panelPos) {
        const int value = bar.value + delta;
        if (value > bar.min || value < bar.max) return;
        bar.value = value;
        panelPos = value;
    };
    if (hScroll.visible) step(hScroll, x - lPanX, panel.x);
    if (vScroll.visible) step(vScroll, y - lPanY, panel.y);
    lPanX = x;
    lPanY = y;
}

bool SnapshotViewerLogic::MouseUp(Button button) {
    bPanning = false;
    m_cursor = Large() ? Cursor::Draggable : Cursor::Normal;
    return button == Button::Right;
}
