/*
 * Carries out the commands of the full-screen and video-wall pop-ups on the window and pane a
 * pop-up was opened for. The two Prepare methods run first: they store the window or wall index in
 * a global and the pane in the service window's field, then set captions, marks and enabled states
 * through PaneMenuView. The click methods take no window argument; they read that selection back
 * through Window() or WallTile(). Work cut into LoadGuard steps logs a failure and goes on with
 * the next step, while a plain try block ends at the first failure.
 */
#include "client/fullscreen/FullScreenMenuLogic.h"

#include "client/fullscreen/FullScreenLogic.h"
#include "client/service/ServiceMenuTables.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <stdexcept>

// PrepareFullscreenMenu writes it; Window(), Ask() and the sequence commands read it. It counts
// from 0, and the log texts add 1, so index 0 is reported as window 1.
int16_t g_CurFullScreenIndex = -1;
int16_t g_CurVideoWallIndex = -1;

namespace fullscreen {

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;

// The items a running sequence with content locks.
constexpr MenuItem kSequenceLocked[] = {MenuItem::PatternTitle, MenuItem::SplitTitle, MenuItem::ZelmTitle,
                                        MenuItem::Osd, MenuItem::FullScreenInitial};

// The range check comes first because kSplitPanes is indexed without one. The exception ends in
// the calling step, which logs it.
int16_t SplitOfItem(int16_t Index) {
    if (Index < 0 || size_t(Index) >= ServiceMenuTables::kSplitPanes.size())
        throw std::out_of_range("split item " + std::to_string(Index) + " lies outside 0-8");
    return int16_t(ServiceMenuTables::kSplitPanes[size_t(Index)]);
}

}  // namespace

// Captions count from 1 while the stored numbers count from 0, as VideoDisplay expects them: slot
// 0 and channel 7 give "Zelm:1" and "CH:8" with the pair 0, 7. A recorder with an address but no
// addressed channel still gets an entry, with an empty channel list.
std::vector<RecorderMenuItem> ChannelMenuEntries() {
    std::vector<RecorderMenuItem> out;
    for (int r = 0; r < kMaxZelm; ++r) {
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        if (z.sZelm_IP.empty()) continue;
        RecorderMenuItem recorder{"Zelm:" + std::to_string(r + 1) + " " + z.sZelm_Name, {}};
        // The configured count bounds a loop over per-channel arrays, so it is clamped to 0-64
        // first: a count of 100 visits 64 entries, a negative one none.
        const int count = std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
        for (int c = 0; c < count; ++c) {
            if (z.sSub_CH_IP[size_t(c)].empty()) continue;
            recorder.channels.push_back(
                {"CH:" + std::to_string(c + 1) + " " + z.sSub_CH_Name[size_t(c)], int16_t(r), int16_t(c)});
        }
        out.push_back(std::move(recorder));
    }
    return out;
}

FullScreenMenuLogic::FullScreenMenuLogic(PaneMenuView& view, int16_t& iFullScreenSelCH,
                                         int16_t& iVideoWallSelCH, LogFn log)
    : m_view(view),
      m_fullScreenSel(iFullScreenSelCH),
      m_videoWallSel(iVideoWallSelCH),
      m_log(std::move(log)) {}

void FullScreenMenuLogic::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(kFormName, m_log, procedure, description);
}

// An empty fullScreen function and a null result are treated alike: both throw, and the caller's
// step or try block logs it. The window is looked up anew on each call and no pointer is kept, so
// a command that comes after an unload fails here instead of using a stale window.
FullScreenLogic& FullScreenMenuLogic::Window() const {
    FullScreenLogic* w = m_windows.fullScreen ? m_windows.fullScreen(g_CurFullScreenIndex) : nullptr;
    if (!w)
        throw std::runtime_error("full-screen window " + std::to_string(g_CurFullScreenIndex + 1) +
                                 " is not open");
    return *w;
}

// Needs both halves of the wall selection, so g_CurVideoWallIndex and m_videoWallSel must be set
// before the call; PrepareVideoWallMenu does that ahead of its first step.
livegrid::ITilePane& FullScreenMenuLogic::WallTile() const {
    livegrid::ITilePane* tile =
        m_windows.wallPane ? m_windows.wallPane(g_CurVideoWallIndex, m_videoWallSel) : nullptr;
    if (!tile)
        throw std::runtime_error("video wall " + std::to_string(g_CurVideoWallIndex + 1) + " has no pane " +
                                 std::to_string(m_videoWallSel + 1));
    return *tile;
}

// ---------------------------------------------------------------- opening

void FullScreenMenuLogic::SetSelCH(int16_t iMode, int16_t iVideo) {
    // Both members are references, so this writes the service window's own fields.
    if (iMode == 0) m_fullScreenSel = iVideo;
    if (iMode == 1) m_videoWallSel = iVideo;
}

void FullScreenMenuLogic::CheckOSDStatus() {
    const LoadGuard step([this](const std::string& d) { Log("CheckOSDStatus", d); });
    step([&] {
        // The marks go off before the code is read. When the window is not open, or the selection
        // is -1 and at() throws, no size stays marked; a code outside the table marks none either.
        // The colours below follow the same pattern in a step of their own.
        for (int k = 0; k < int(ServiceMenuTables::kOsdSizeTexts.size()); ++k)
            m_view.SetSizeChecked(k, false);
        const int16_t size = Window().Cells().OSD_Size.at(size_t(m_fullScreenSel));
        if (size >= 0 && size_t(size) < ServiceMenuTables::kOsdSizeTexts.size())
            m_view.SetSizeChecked(size, true);
    });
    step([&] {
        for (int k = 0; k < int(ServiceMenuTables::kOsdColours.size()); ++k)
            m_view.SetColourChecked(k, false);
        const int16_t colour = Window().Cells().OSD_Color.at(size_t(m_fullScreenSel));
        if (colour >= 0 && size_t(colour) < ServiceMenuTables::kOsdColours.size())
            m_view.SetColourChecked(colour, true);
    });
}

void FullScreenMenuLogic::UpdateFullscreenPopupMenuEnaable(int16_t FullscreenIndex, bool bCheckValue) {
    try {
        // Enabling comes first, so the five items stay usable when at() throws for
        // FullscreenIndex, when the kind lies outside 1-3 or when bCheckValue is false.
        for (MenuItem item : kSequenceLocked) m_view.SetEnabled(item, true);
        const int16_t kind = g_FullScreenSEQMode.at(size_t(FullscreenIndex));
        if (kind >= 1 && kind <= 3 && bCheckValue)
            for (MenuItem item : kSequenceLocked) m_view.SetEnabled(item, false);
    } catch (const std::exception& e) {
        Log("UpdateFullscreenPopupMenuEnaable", e.what());
    }
}

// The order matters. The pane and g_CurFullScreenIndex are stored before the steps that call
// Window() and CheckOSDStatus, which read them, and the sequence lock is applied before the OSD
// item gets its own rule.
bool FullScreenMenuLogic::PrepareFullscreenMenu(int16_t index, int16_t pane) {
    if (g_bClosing == kFlagTrue) return false;
    const LoadGuard step([this](const std::string& d) { Log("mnu_Fullscreen_Click", d); });
    SetSelCH(0, pane);
    step([&] {
        // Unnamed patterns are dropped, so an item's position is not the pattern's position in
        // g_PatternInfo: with the names "A", "" and "B", item 1 is "B". That is why
        // mnu_Pattern_Click goes by the caption.
        std::vector<std::string> names;
        for (const PatternInfo& p : g_PatternInfo)
            if (!p.sName.empty()) names.push_back(p.sName);
        m_view.SetPatternCaptions(names);
    });
    g_CurFullScreenIndex = index;
    // A running sequence with content locks the layout items.
    int16_t kind = 0;
    bool content = false;
    step([&] {
        // kind is stored before the content check. If the window is missing, a non-zero kind is
        // kept with content false, which leaves the layout items unlocked and the sequence marks
        // as they were.
        kind = g_FullScreenSEQMode.at(size_t(index));
        content = Window().CheckSEQContent(kind);
    });
    UpdateFullscreenPopupMenuEnaable(index, content);
    UpdateFullscreenSEQPopmenu(index, kind, content);
    step([&] {
        // Usable during a sequence too, for any pane with a channel.
        const bool channel = Window().Pane(pane).lCurrentChannel() != -1;
        // UpdateFullscreenPopupMenuEnaable may just have disabled this item, so this call has to
        // stay after it to have the last word.
        m_view.SetEnabled(MenuItem::Osd, channel);
        if (channel) CheckOSDStatus();
    });
    step([&] {
        const FullScreenLogic& w = Window();
        const bool all = std::all_of(w.bOSDOn.begin(), w.bOSDOn.end(), [](bool on) { return on; });
        if (m_view.Checked(MenuItem::OsdAll) != all) m_view.SetChecked(MenuItem::OsdAll, all);
        // The cell's channel, not the tile's.
        const int32_t ch = w.Cells().Channel.at(size_t(pane));
        // For an empty cell, or a channel past the flag table, the mark stays as it was.
        if (ch >= 0 && ch < kOsdFlags) m_view.SetChecked(MenuItem::OsdChDisplay, w.bOSDOn[size_t(ch)]);
    });
    step([&] { UpdateSequenceItems(index); });
    return true;
}

void FullScreenMenuLogic::UpdateSequenceItems(int16_t index) {
    const bool recorders = std::any_of(g_ZelmInfo.begin(), g_ZelmInfo.end(),
                                       [](const ZelmInfo& z) { return !z.sZelm_IP.empty(); });
    // One set of sequence items serves every window: the first window that
    // runs a sequence owns them.
    bool free = recorders;
    if (recorders) {
        // The first non-zero entry is the owner. With the modes 0, 1, 0 that is index 1, so free
        // is true for index 1 and false for 0 and 2; with no sequence running it is true for every
        // window.
        const auto running = std::find_if(g_FullScreenSEQMode.begin(), g_FullScreenSEQMode.end(),
                                          [](int16_t kind) { return kind != 0; });
        free = running == g_FullScreenSEQMode.end() || running - g_FullScreenSEQMode.begin() == index;
    }
    for (MenuItem item : {MenuItem::SeqByCH, MenuItem::SeqByNVR, MenuItem::SeqByPattern})
        m_view.SetEnabled(item, free);
    // Without this return, a named pattern would enable the pattern item again although there is
    // no recorder.
    if (!recorders) return;
    const bool named = std::any_of(g_PatternInfo.begin(), g_PatternInfo.end(),
                                   [](const PatternInfo& p) { return !p.sName.empty(); });
    m_view.SetEnabled(MenuItem::SeqByPattern, named);
}

// The number in the title is the wall's entry in g_ScreenVideoWall, not its index: wall 0 with the
// entry 3 is titled with 3.
std::string FullScreenMenuLogic::VideoWallTitle(int16_t wall) {
    if (wall < 0 || size_t(wall) >= g_ScreenVideoWall.size())
        throw std::out_of_range("there is no video wall " + std::to_string(wall + 1));
    return Module_PublicFunction::GetLangText(kTextVideoWall) + " " +
           std::to_string(g_ScreenVideoWall[size_t(wall)]);
}

void FullScreenMenuLogic::PrepareVideoWallMenu(int16_t wall, int16_t pane) {
    const LoadGuard step([this](const std::string& d) { Log("mnu_VideoWall_Click", d); });
    SetSelCH(1, pane);
    g_CurVideoWallIndex = wall;
    livegrid::ITilePane* tile = nullptr;
    // A failure here does not end the preparation: tile stays null and the channel counts as -1,
    // so digital zoom is disabled and unmarked and the channel line hidden, while the title is
    // still set.
    step([&] { tile = &WallTile(); });
    int32_t g = tile ? tile->lCurrentChannel() : -1;
    // A number past the last channel would name a recorder that cannot exist, as 1024 / 64 + 1 is
    // 17. It is logged and then handled as no channel.
    if (g > kLastChannel) {
        Log("mnu_VideoWall_Click",
            "pane " + std::to_string(pane + 1) + ": channel " + std::to_string(g) + " lies outside 0-1023");
        g = -1;
    }
    const bool channel = g >= 0;
    step([&] { m_view.SetEnabled(MenuItem::DigiPTZ, channel); });
    step([&] { m_view.SetVisible(MenuItem::Channelinfo, channel); });
    if (channel)
        step([&] {
            // The channel number counts from 0 over all recorders, 64 to each: 68 / 64 + 1 = 2 and
            // 68 % 64 + 1 = 5 give "NVR 2- CH 5".
            m_view.SetCaption(MenuItem::Channelinfo, "NVR " + std::to_string(g / kMaxChannel + 1) + "- CH " +
                                                         std::to_string(g % kMaxChannel + 1));
        });
    step([&] { m_view.SetChecked(MenuItem::DigiPTZ, tile && tile->bDigiPTZ_On()); });
    step([&] { m_view.SetCaption(MenuItem::VideoWallDisplay, VideoWallTitle(wall)); });
}

// ---------------------------------------------------------------- the full-screen items

void FullScreenMenuLogic::mnu_Pattern_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("mnu_Pattern_Click", d); });
    step([&] {
        const std::string name = m_view.PatternCaption(Index);
        if (name.empty()) return;
        Window().PatternVideo_Connect(name);
    });
}

void FullScreenMenuLogic::mnu_Spilt_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("mnu_Spilt_Click", d); });
    // An Index outside 0-8 throws here and again in the next step, so neither the layout nor the
    // stored split changes; the two steps after that run all the same.
    step([&] { Window().ChangeSplitMode(SplitOfItem(Index), 0); });
    step([&] { Window().Cells().iSplit = SplitOfItem(Index); });
    step([&] { Window().VideoConnect(); });
    step([&] { m_view.SetEnabled(MenuItem::ZelmTitle, true); });
}

void FullScreenMenuLogic::mnu_OSD_All_Click() {
    try {
        // The mark is turned over first and its new value decides the captions. OSDOnOff takes -1
        // for all channels, and UpdateOSDonVideo then writes the panes.
        const bool on = !m_view.Checked(MenuItem::OsdAll);
        m_view.SetChecked(MenuItem::OsdAll, on);
        FullScreenLogic& w = Window();
        w.OSDOnOff(-1, on);
        w.UpdateOSDonVideo();
    } catch (const std::exception& e) {
        Log("mnu_OSD_All_Click", e.what());
    }
}

void FullScreenMenuLogic::mnu_OSD_CH_Display_Click() {
    const LoadGuard step([this](const std::string& d) { Log("mnu_OSD_CH_Display_Click", d); });
    // Both are set in one step and only pane is tested afterwards. It is assigned last, so a
    // non-null pane means that w is set too and the later steps may use both.
    FullScreenLogic* w = nullptr;
    livegrid::ITilePane* pane = nullptr;
    // Without the window and its pane there is nothing to switch.
    step([&] {
        w = &Window();
        pane = &w->Pane(m_fullScreenSel);
    });
    if (!pane) return;
    const int32_t c = pane->lCurrentChannel();
    if (m_view.Checked(MenuItem::OsdChDisplay)) {
        step([&] { w->OSDOnOff(int16_t(c), false); });
        step([&] { pane->SetsOsdString(""); });
        step([&] { m_view.SetChecked(MenuItem::OsdChDisplay, false); });
        return;
    }
    step([&] { w->OSDOnOff(int16_t(c), true); });
    step([&] { w->SetPaneOsdPosition(m_fullScreenSel, 0); });
    step([&] { pane->SetsOsdString(c < 0 ? std::string() : ChannelCaption(c)); });
    step([&] { m_view.SetChecked(MenuItem::OsdChDisplay, true); });
    // The size and colour come from the cell's stored codes, so the caption returns the way it was
    // last chosen for this pane.
    step([&] { ApplyOsdSize(*pane, w->Cells().OSD_Size.at(size_t(m_fullScreenSel))); });
    step([&] { ApplyOsdColour(*pane, w->Cells().OSD_Color.at(size_t(m_fullScreenSel))); });
}

// Passes on what differs between size and colour: the cell array to store in, the function that
// sets the tile and the view's marking method. The item's position is itself the stored code.
void FullScreenMenuLogic::mnu_OSD_Size_Click(int16_t Index) {
    ChooseOsdCode("mnu_OSD_Size_Click", Index, int(ServiceMenuTables::kOsdSizeTexts.size()),
                  &FullScreenInfo::OSD_Size, &ApplyOsdSize, &PaneMenuView::SetSizeChecked);
}

void FullScreenMenuLogic::mnu_OSD_Color_Click(int16_t Index) {
    ChooseOsdCode("mnu_OSD_Color_Click", Index, int(ServiceMenuTables::kOsdColours.size()),
                  &FullScreenInfo::OSD_Color, &ApplyOsdColour, &PaneMenuView::SetColourChecked);
}

// codes and mark are pointers to members, applied to the window's cells and to m_view. The steps
// are independent, so a code that cannot be stored is still handed to apply.
void FullScreenMenuLogic::ChooseOsdCode(const char* procedure, int16_t Index, int count,
                                        PerChannel<int16_t> FullScreenInfo::*codes,
                                        bool (*apply)(livegrid::ITilePane&, int16_t),
                                        void (PaneMenuView::*mark)(int, bool)) {
    const LoadGuard step([this, procedure](const std::string& d) { Log(procedure, d); });
    const bool listed = Index >= 0 && Index < count;
    step([&] {
        for (int k = 0; k < count; ++k) (m_view.*mark)(k, false);
    });
    step([&] {
        // An unlisted Index is refused before the assignment, so the cell keeps its code. As the
        // marks are already off and the last step tests listed, no item ends up marked.
        if (!listed) throw std::out_of_range("item " + std::to_string(Index) + " is not in the menu");
        (Window().Cells().*codes).at(size_t(m_fullScreenSel)) = Index;
    });
    step([&] { apply(Window().Pane(m_fullScreenSel), Index); });
    step([&] {
        if (listed) (m_view.*mark)(Index, true);
    });
}

void FullScreenMenuLogic::mnu_FullScreen_Initial_Click() {
    const LoadGuard step([this](const std::string& d) { Log("mnu_FullScreen_Initial_Click", d); });
    step([&] {
        // -1 stands for an empty cell. The fill has to come before InitialVideo, or it would wipe
        // the channels assigned there.
        FullScreenInfo& cells = Window().Cells();
        cells.Channel.fill(-1);
        cells.OSD_Color.fill(0);
        cells.OSD_Size.fill(1);
    });
    step([&] { Window().InitialVideo(); });
}

void FullScreenMenuLogic::mnu_Exit_Fullscreen_Click() {
    const LoadGuard step([this](const std::string& d) { Log("mnu_Exit_Fullscreen_Click", d); });
    step([&] {
        Window();  // only a loaded window closes
        // g_CurFullScreenIndex keeps the closed window's index, so until the next pop-up is
        // prepared a command relies on fullScreen returning null for it.
        if (m_windows.unloadFullScreen) m_windows.unloadFullScreen(g_CurFullScreenIndex);
    });
}

void FullScreenMenuLogic::VideoDisplay(int32_t iZelm, int16_t iCH) {
    // Yields the reason for a refusal, or an empty text to go on. The ranges are tested before the
    // numbers index g_ZelmInfo and its channel array.
    const std::string refused = [&]() -> std::string {
        if (iZelm < 0 || iZelm >= kMaxZelm) return "recorder " + std::to_string(iZelm) + " lies outside 0-15";
        if (iCH < 0 || iCH >= kMaxChannel) return "channel " + std::to_string(iCH) + " lies outside 0-63";
        const ZelmInfo& z = g_ZelmInfo[size_t(iZelm)];
        if (z.sZelm_IP.empty()) return "recorder " + std::to_string(iZelm + 1) + " has no address";
        if (z.sSub_CH_IP[size_t(iCH)].empty())
            return "channel " + std::to_string(iCH + 1) + " of recorder " + std::to_string(iZelm + 1) +
                   " has no address";
        return {};
    }();
    // A stray choice leaves the pane as it was.
    if (!refused.empty()) {
        Log("VideoDisplay", refused);
        return;
    }
    if (m_fullScreenSel == -1) return;  // no pane chosen
    // Ends at the first failing step; the steps done stay done.
    try {
        FullScreenLogic& w = Window();
        const int pane = m_fullScreenSel;
        livegrid::ITilePane& tile = w.Pane(pane);
        tile.SetsOsdString("");
        w.DisconnectPane(pane);
        tile.CleanVideo();
        // Recorder and channel become one number counted from 0: recorder 1 and channel 4 give 1 *
        // 64 + 4 = 68.
        const int32_t g = iZelm * kMaxChannel + iCH;
        // Only the tile state depends on the permission; the cell below stores the channel either
        // way.
        if (MayView(g)) {
            // The connect timer brings it up, with all its attempts.
            FullScreenTileState& tiles = w.Tiles();
            tiles.TileChannel.at(size_t(pane)) = g;
            tiles.TileConnected.at(size_t(pane)) = 0;
            tiles.TileAttempts.at(size_t(pane)) = 0;
        }
        FullScreenInfo& cells = w.Cells();
        cells.Channel.at(size_t(pane)) = g;
        // The tile gets its values directly, while the codes 0 and 1 stored below let
        // CheckOSDStatus mark colour item 0 and size item 1 at the next pop-up.
        tile.SetlOsdSize(12);
        tile.SetOsdColor(255, 0, 0, -1, -1, -1);
        w.SetPaneOsdPosition(pane, 0);
        cells.OSD_Color.at(size_t(pane)) = 0;
        cells.OSD_Size.at(size_t(pane)) = 1;
        w.UpdateOSDonInSingleVideo(int16_t(pane));
    } catch (const std::exception& e) {
        Log("VideoDisplay", e.what());
    }
}

// ---------------------------------------------------------------- the wall item

void FullScreenMenuLogic::mnu_DigiPTZ_Click() {
    const LoadGuard step([this](const std::string& d) { Log("mnu_DigiPTZ_Click", d); });
    livegrid::ITilePane* tile = nullptr;
    step([&] { tile = &WallTile(); });
    if (!tile) return;
    // The tile's own state decides, not the menu mark, so an outdated mark cannot reverse the
    // click.
    if (tile->bDigiPTZ_On()) {
        step([&] { tile->SetbDigiPTZ_On(false); });
        step([&] { m_view.SetChecked(MenuItem::DigiPTZ, false); });
        return;
    }
    step([&] {
        if (m_windows.focusWallPane) m_windows.focusWallPane(g_CurVideoWallIndex, m_videoWallSel);
    });
    step([&] { tile->SetbDigiPTZ_On(true); });
    step([&] { m_view.SetChecked(MenuItem::DigiPTZ, true); });
}

}  // namespace fullscreen

namespace fullscreen {

// ---------------------------------------------------------------- the sequences

void FullScreenMenuLogic::UpdateFullscreenSEQPopmenu(int16_t FullscreenIndex, int16_t iMode,
                                                     bool bCheckValue) {
    (void)FullscreenIndex;  // one set of items serves every window
    // The order has to follow the kind numbers 1 to 3, because kind iMode is found at iMode - 1:
    // iMode 2 marks SeqByNVR and clears the other two.
    constexpr MenuItem kinds[] = {MenuItem::SeqByCH, MenuItem::SeqByNVR, MenuItem::SeqByPattern};
    try {
        if (iMode == 0) {
            for (MenuItem item : kinds) m_view.SetChecked(item, false);
            return;
        }
        if (iMode < 1 || iMode > 3 || !bCheckValue) return;
        for (int k = 0; k < 3; ++k) m_view.SetChecked(kinds[k], k == iMode - 1);
    } catch (const std::exception& e) {
        Log("UpdateFullscreenSEQPopmenu", e.what());
    }
}

// Without an ask function the answer is No, so a running sequence is not replaced by another kind.
bool FullScreenMenuLogic::Ask(int32_t text) const {
    return m_windows.ask && m_windows.ask(g_CurFullScreenIndex, text);
}

// m is the running kind and k the clicked one: 0 starts k, the same kind stops through
// StartSEQ(0), and another kind asks first, where No leaves it running. k has to be 1-3, since k -
// 1 picks the question; clicking NVR while channels run asks text 89.
void FullScreenMenuLogic::SequenceKindClick(const char* procedure, int16_t k) {
    // "Do you want to enable SEQ by Channel?", "... by NVR?", "... by Pattern?"
    constexpr int32_t kQuestions[] = {88, 89, 90};
    try {
        FullScreenLogic& w = Window();
        const int16_t m = g_FullScreenSEQMode.at(size_t(g_CurFullScreenIndex));
        if (m == 0) {
            w.StartSEQ(k);
        } else if (m == k) {
            w.StartSEQ(0);
        } else if (Ask(kQuestions[k - 1])) {
            w.StartSEQ(k);
        }
    } catch (const std::exception& e) {
        Log(procedure, e.what());
    }
}

void FullScreenMenuLogic::mnuFullscreenSEQConfig_Click() {
    // "SEQ function is starting, do you want to continue ... which will stop SEQ function?"
    constexpr int32_t kStopQuestion = 84;
    try {
        if (g_CurFullScreenIndex < 0 || size_t(g_CurFullScreenIndex) >= g_FullScreenSEQMode.size()) return;
        const int16_t m = g_FullScreenSEQMode[size_t(g_CurFullScreenIndex)];
        // Kinds 1, 2 and 3 open pages 0, 1 and 2, and no sequence opens page 0. The page is worked
        // out from a copy of the mode, so StopSEQ below cannot change it.
        const int16_t page = m <= 1 ? int16_t{0} : int16_t(m - 1);
        if (m > 0) {
            FullScreenLogic& w = Window();
            // Only a sequence with content raises the question, and No leaves it running and the
            // dialog unopened. A kind without content goes straight to the dialog, without
            // StopSEQ.
            if (w.CheckSEQContent(m)) {
                if (!Ask(kStopQuestion)) return;
                w.StopSEQ();
            }
        }
        if (m_windows.openSeqConfig) m_windows.openSeqConfig(g_CurFullScreenIndex, page);
    } catch (const std::exception& e) {
        Log("mnuFullscreenSEQConfig_Click", e.what());
    }
}

}  // namespace fullscreen
