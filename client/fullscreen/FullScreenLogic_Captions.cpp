// The panes' on-screen texts by channel. The window keeps one flag per
// GlobalChannel (bOSDOn, all off when it loads): every pane that shows
// channel g follows flag g. A pane's caption says the recorder, channel and
// name of its cell's channel in the cell's size and colour codes; an empty
// cell shows its pane number in grey at the centre, whatever the flags.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/service/ServiceMenuTables.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/LoadGuard.h"

#include <stdexcept>

namespace fullscreen {

namespace {

using Module_DB_Access::kMaxChannel;

// The updates run after every connected pane: a step that cannot be done
// is passed over without a line.
template <class Step>
void OsdStepQuietly(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

std::string ChannelCaption(int32_t g) {
    if (g < 0 || g > kLastChannel)
        throw std::out_of_range("no caption for channel " + std::to_string(g) + ": it lies outside 0-1023");
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kMaxChannel)];
    return "NVR # " + std::to_string(g / kMaxChannel + 1) +
           " Video : " + std::to_string(g % kMaxChannel + 1) + " [ " +
           z.sSub_CH_Name[size_t(g % kMaxChannel)] + " ] ";
}

void FullScreenLogic::OSDOnOff(int16_t iCHIndex, bool bOn) {
    if (iCHIndex < 0) {
        bOSDOn.fill(bOn);
        return;
    }
    if (iCHIndex < kOsdFlags) bOSDOn[size_t(iCHIndex)] = bOn;
}

void FullScreenLogic::UpdateOSDonVideo() {
    for (int i = 0; i < kPanes; ++i) WritePaneOsd(i);
}

void FullScreenLogic::UpdateOSDonInSingleVideo(int16_t Index) {
    WritePaneOsd(Index);
}

void FullScreenLogic::WritePaneOsd(int pane) {
    int32_t g = -1;
    int16_t size = 0;
    int16_t colour = 0;
    try {
        const FullScreenInfo& cells = Cells();
        g = cells.Channel.at(size_t(pane));
        size = cells.OSD_Size.at(size_t(pane));
        colour = cells.OSD_Color.at(size_t(pane));
    } catch (...) {
        return;  // no such pane or window: nothing to write
    }
    if (g < 0) {
        OsdStepQuietly([&] { m_view.SetOsdPosition(pane, 4); });
        OsdStepQuietly([&] { Pane(pane).SetsOsdString(std::to_string(pane + 1)); });
        OsdStepQuietly([&] { SetOSDSizeColor(int16_t(pane), size, 150, 150, 150, 0, 0, 0); });
        return;
    }
    // A flag beyond the table: the pane keeps what it shows.
    if (g >= kOsdFlags) return;
    if (!bOSDOn[size_t(g)]) {
        OsdStepQuietly([&] { Pane(pane).SetsOsdString(""); });
        return;
    }
    OsdStepQuietly([&] { m_view.SetOsdPosition(pane, 0); });
    OsdStepQuietly([&] { Pane(pane).SetsOsdString(ChannelCaption(g)); });
    // Without a colour of the table, neither colour nor size is written.
    if (colour < 0 || size_t(colour) >= ServiceMenuTables::kOsdColours.size()) return;
    const ServiceMenuTables::Rgb c = ServiceMenuTables::kOsdColours[size_t(colour)];
    OsdStepQuietly([&] { SetOSDSizeColor(int16_t(pane), size, c.r, c.g, c.b, -1, -1, -1); });
}

// The first error ends it, without a line.
void FullScreenLogic::SetOSDSizeColor(int16_t Index, int16_t size, int32_t R, int32_t G, int32_t B,
                                      int32_t BkR, int32_t BkG, int32_t BkB) {
    livegrid::ITilePane& pane = Pane(Index);
    ApplyOsdSize(pane, size);
    pane.SetOsdColor(R, G, B, BkR, BkG, BkB);
}

void FullScreenLogic::CheckOSD(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("CheckOSD", d); });
    int32_t c = -1;
    step([&] { c = Pane(Index).lCurrentChannel(); });
    if (c < 0) return;
    if (c >= kOsdFlags) {
        Log("CheckOSD",
            "pane " + std::to_string(Index + 1) + ": channel " + std::to_string(c) + " lies outside 0-1023");
        return;
    }
    if (!bOSDOn[size_t(c)]) {
        step([&] { Pane(Index).SetsOsdString(""); });
        return;
    }
    // Unlike the updates, the size is written whatever the colour code.
    step([&] { ApplyOsdSize(Pane(Index), Cells().OSD_Size.at(size_t(Index))); });
    step([&] { ApplyOsdColour(Pane(Index), Cells().OSD_Color.at(size_t(Index))); });
    step([&] { m_view.SetOsdPosition(Index, 0); });
    // An empty cell under a tile that still shows a channel has no
    // caption: the pane keeps its text.
    step([&] { Pane(Index).SetsOsdString(ChannelCaption(Cells().Channel.at(size_t(Index)))); });
}

// The first error ends it.
void FullScreenLogic::PrintOSD(int16_t Index, const std::string& sOnText, const std::string& sOffText) {
    try {
        livegrid::ITilePane& pane = Pane(Index);
        const int32_t c = pane.lCurrentChannel();
        if (c < 0) return;
        if (c >= kOsdFlags) throw std::out_of_range("channel " + std::to_string(c) + " lies outside 0-1023");
        pane.SetsOsdString(bOSDOn[size_t(c)] ? sOnText : sOffText);
    } catch (const std::exception& e) {
        Log("PrintOSD", e.what());
    }
}

}  // namespace fullscreen
