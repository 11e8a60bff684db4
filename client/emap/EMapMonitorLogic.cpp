/*
 * Runs the e-map window's life cycle and holds the state its view draws: icon groups, skin layout,
 * captions and timer switches. Form_Load places the window, lays out the skin, builds the tree,
 * draws the main map and only then enables the timers; Form_Unload disconnects the tiles and
 * switches the timers off. Public handlers open a Batch, so the view hears of their changes once,
 * when the outermost one ends. Most work runs in separate guarded steps that report through Log.
 */
#include "client/emap/EMapMonitorLogic.h"

#include "client/monitor/EventMonitorLayout.h"
#include "client/monitor/EventMonitorView.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "streaming/DravikControl.h"

#include <stdexcept>

namespace emap {

IconGroup DesignGroup() {
    // The starting sizes of one icon's controls, all at the origin. The event label starts with no
    // width.
    IconGroup g;
    g[GroupControl::ImgPoint].rect = {0, 0, 480, 480};
    g[GroupControl::Img_Flash].rect = {0, 0, 720, 720};
    g[GroupControl::ImgInfo].rect = {0, 0, 3750, 1710};
    g[GroupControl::Video].rect = {0, 0, 900, 645};
    g[GroupControl::lbZelm_No].rect = {0, 0, 1935, 255};
    g[GroupControl::lbName].rect = {0, 0, 1935, 375};
    g[GroupControl::lbCh_Num].rect = {0, 0, 1935, 375};
    g[GroupControl::lbEvent].rect = {0, 0, 0, 255};
    g[GroupControl::Img_EventType].rect = {0, 0, 240, 240};
    return g;
}

EMapMonitorLogic::EMapMonitorLogic(EMapMonitorView& view, eventmonitor::EventMonitorShell& shell, Seams seams)
    : m_view(view), m_shell(shell), m_seams(std::move(seams)) {
    // Both sets start with a single group.
    for (auto& set : sets) set.assign(1, DesignGroup());
    for (int k = 0; k < kSkinPieces; ++k) m_pieces[size_t(k)] = DesignPieceSize(k);
    SkinInput in;
    // A provisional window size gives m_skin a usable layout before Form_Load knows the monitor.
    // With it the stretched pieces come out at their built-in sizes, for example 15360 - 285 - 345
    // = 14730 for the top one.
    in.window = {15360, 11520};
    in.pieces = m_pieces;
    m_skin = LayOutSkin(in);
}

EMapMonitorLogic::Batch::~Batch() {
    // Batches nest: while Form_Load holds one, the end of the one in ReSizeSkin only lowers the
    // count, and the view is told when it reaches zero.
    if (--m_logic.m_batch != 0) return;
    // An exception leaving a destructor would end the program, so a failing view is logged
    // instead.
    try {
        m_logic.m_view.Changed();
    } catch (const std::exception& e) {
        m_logic.Log("Changed", e.what());
    }
}

void EMapMonitorLogic::Log(const std::string& procedure, const std::string& description) const {
    // The unload's source is written as the program always wrote it.
    std::string source = procedure == "Form_Unload" ? "FormMapMonitor" : kFormName;
    source.append(" - ").append(procedure);
    // A log function given through the seams replaces the normal log entirely.
    if (m_seams.log) {
        m_seams.log(source, description);
        return;
    }
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, description);
}

dravik::DravikControl& EMapMonitorLogic::Dravik() const {
    // Throws rather than returning null, so callers need a guarded step or a try around their use
    // of it.
    if (!m_seams.dravik) throw std::logic_error("no streaming control");
    return *m_seams.dravik;
}

void EMapMonitorLogic::WriteSystemLog(const std::string& text) {
    // An open main viewer gets the entry first; it is saved directly only when the viewer is
    // closed or does not take it.
    if (g_bFormOpen[kFormOpenMainViewer] != 0 && m_shell.MainViewerSystemLogRec(text)) return;
    const rt::Clock& clock = m_seams.clock ? *m_seams.clock : rt::GetClock();
    // Wall-clock seconds, unlike the monotonic time of the alarms, since the entry records when
    // something happened.
    const auto now = int32_t(clock.Now().sec);
    if (m_seams.saveSystemLog)
        m_seams.saveSystemLog(now, g_LoginUser, text);
    else
        Module_DB_Access::SaveSystemLog(now, g_LoginUser, text);
}

// ---------------------------------------------------------------- the life cycle

void EMapMonitorLogic::Form_Load() {
    const Batch batch(*this);
    // Each step stands alone, so a missing skin or a failed drawing does not keep the window from
    // finishing its start.
    const LoadGuard step([this](const std::string& d) { Log("Form_Load", d); });
    step([&] { WriteSystemLog(kOpenText); });
    step([&] { g_bFormOpen[kFormOpenEMapMonitor] = -1; });
    step([&] {
        // A number outside the monitors (0 included) means the first.
        const int index = eventmonitor::MonitorIndexFor(g_ScreenEMapView, g_MonitorCount);
        const MonitorInfoItem& m = g_MonitorInfo.at(size_t(index));
        // Monitor bounds come in pixels and are turned into twips here. ReSizeSkin reads
        // windowRect, so this step must come before it.
        windowRect = {m.lLeft * kTwipsPerPixel, m.lTop * kTwipsPerPixel, m.lWidth * kTwipsPerPixel,
                      m.lHeight * kTwipsPerPixel};
        m_view.PlaceWindow(windowRect);
    });
    step([&] { m_view.TakeLogoIcon(); });
    step([&] { ReSizeSkin(); });
    step([&] { m_view.BringMapToFront(); });
    step([&] { m_view.SetSmallMapDragIcon(); });
    step([&] { BuildEmapTreeView(TreeView_Emap); });
    step([&] { DrawComponentInMap(0, "MainMap", 0, -1); });
    step([&] { m_shell.Reg_Form(kFormName); });
    step([&] { ChangeLanguage(); });
    // Enabled last, so that no tick is asked for before the map and its icons have been set up.
    Timer_FlashEnabled = true;
    DurationTimeEnabled = true;
    m_loaded = true;
}

void EMapMonitorLogic::Form_Unload() {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    // Streams are released first, while the form still counts as open and registered.
    step([&] { DisconnectEveryTile(); });
    step([&] { g_bFormOpen[kFormOpenEMapMonitor] = 0; });
    step([&] { m_shell.UnReg_Form(kFormName); });
    Timer_FlashEnabled = false;
    DurationTimeEnabled = false;
    m_loaded = false;
}

void EMapMonitorLogic::DisconnectEveryTile() {
    // Hidden tiles too: a tile may have been connected while hidden.
    for (int s = 0; s < 2; ++s) {
        // Logs under the unload's name, as this is part of it. The step inside the loop covers one
        // tile at a time, so a failure on one does not leave the rest connected.
        const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
        for (size_t k = 0; k < sets[size_t(s)].size(); ++k)
            step([&] {
                if (pellion::CPellionCtrl* tile = m_view.Tile(s, int(k), false))
                    Dravik().DisconnectVideo(tile);
            });
    }
}

void EMapMonitorLogic::ReSizeSkin() {
    const Batch batch(*this);
    for (int k = 0; k < kSkinPieces; ++k) {
        const std::string file = eventmonitor::SkinFileName(g_AppPath, k);
        const std::optional<TwSize> size = m_view.LoadSkinPicture(k, file);
        if (!size) {
            // The piece keeps its built-in picture and its size.
            Log("ReSizeSkin", "skin picture " + file + " could not be loaded");
            continue;
        }
        // A fixed piece takes the size of its loaded picture. A stretched one keeps its stored
        // size, from which LayOutSkin works out the stretched side.
        if (!IsStretchedPiece(k)) m_pieces[size_t(k)] = *size;
    }
    SkinInput in;
    in.window = {windowRect.width, windowRect.height};
    in.pieces = m_pieces;
    // Laid out after all pieces are read, because the position of one depends on the sizes of
    // others.
    m_skin = LayOutSkin(in);
    m_view.ApplySkin(m_skin);
}

void EMapMonitorLogic::ChangeLanguage() {
    const Batch batch(*this);
    try {
        Lb_EmapInfo[0] = Module_PublicFunction::GetLangText(kTextGroup);
        Chk_AutoSwitchCaption = Module_PublicFunction::GetLangText(kTextAutoSwitch);
        caption = Module_PublicFunction::GetLangText(kTextCaption);
        // Comes last, so a control that fails here leaves the three texts above already set.
        m_view.ApplyTagCaptions();
    } catch (const std::exception&) {
        // Controls without a font or caption are passed over.
    }
}

void EMapMonitorLogic::ImgBack_Click() {
    const Batch batch(*this);
    // Stops the one-second tick that closes boxes; the flash timer's switch is not changed here.
    DurationTimeEnabled = false;
}

void EMapMonitorLogic::ImgBack_MouseMove(int16_t Index) {
    const Batch batch(*this);
    // Only index 0 turns the hover on; it goes off again when the mouse moves over any skin piece,
    // in ImgSkin_MouseMove.
    if (Index == 0) ImgBackHover = true;
}

void EMapMonitorLogic::ImgSkin_MouseMove(int16_t) {
    const Batch batch(*this);
    ImgBackHover = false;
}

}  // namespace emap
