// The pointer on the panes: mouse PTZ on a pane's camera, the wheel's zoom,
// and the right click that ends mouse PTZ and opens the pane's pop-up.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/startup/StartupGlobals.h"
#include "common/command/PtzCommands.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Draw.h"

#include <stdexcept>

namespace fullscreen {

namespace {

constexpr int16_t kPaneLeftButton = 1;
constexpr int16_t kPaneRightButton = 2;
// The panes' pixels in the pointer's units.
constexpr double kPaneTwipsPerPixel = Module_PublicFunction::kTwipsPerPixel;
// Mouse PTZ and the wheel steer at most at this speed; the wheel always at it.
constexpr double kPaneMaxSpeed = 10;
constexpr int16_t kPaneWheelSpeed = 10;

bool PtzRightOfLoginGroup() {
    return g_LoginUserGroup >= 0 && size_t(g_LoginUserGroup) < g_UserGroup.size() &&
           g_UserGroup[size_t(g_LoginUserGroup)].bPTZEn == kFlagTrue;
}

}  // namespace

PtzSteering FullScreenLogic::Steering() {
    PtzSteering s;
    s.source = kFormName;
    // A two-lens camera is steered by its left lens, a fisheye camera by its
    // first view; neither moves continuously.
    s.twoLensSide = "left";
    s.fisheyeView = 0;
    s.message = [this](int32_t text) {
        if (m_seams.ptzMessage) m_seams.ptzMessage(text);
    };
    s.alive = m_alive;
    return s;
}

bool FullScreenLogic::PaneUnderPointer(const char* procedure, int16_t Index, int32_t& channel) const {
    if (Index < 0 || Index >= kPanes || !Visible(Index)) {
        Log(procedure, "pane " + std::to_string(Index + 1) + " is not one of the split's");
        return false;
    }
    channel = Pane(Index).lCurrentChannel();
    if (channel < -1 || channel > kLastChannel) {
        Log(procedure, "pane " + std::to_string(Index + 1) + ": channel " + std::to_string(channel) +
                           " lies outside 0-1023");
        return false;
    }
    return true;
}

void FullScreenLogic::Video_MouseDown(int16_t Index, int16_t Button, int16_t, float X, float Y) {
    int32_t g = -1;
    try {
        if (Button != kPaneLeftButton && Button != kPaneRightButton) return;
        if (!PaneUnderPointer("Video_MouseDown", Index, g)) return;
    } catch (const std::exception& e) {
        Log("Video_MouseDown", e.what());
        return;
    }
    const LoadGuard step([this](const std::string& d) { Log("Video_MouseDown", d); });
    if (Button == kPaneRightButton) {
        if (g_bClosing == kFlagTrue) return;
        step([&] { lPTZChannel = -1; });
        for (int i = 0; i < kPanes; ++i)
            step([&] {
                livegrid::ITilePane& pane = Pane(i);
                pane.SetbPtzMode(false);
                pane.DrawVideoBorder(-1, -1, -1);
            });
        step([&] {
            if (m_seams.paneMenu) m_seams.paneMenu(Index);
        });
        return;
    }
    // A refused press leaves the PTZ pane, its channel and the frames alone.
    bool accepted = false;
    step([&] {
        if (!PtzRightOfLoginGroup() || g == -1) return;
        if (g_FullScreenSEQMode.at(size_t(FullscreenIndex)) > 0) return;
        const ZelmInfo& z = g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)];
        const size_t c = size_t(g % Module_DB_Access::kMaxChannel);
        accepted = z.bSub_CH_PTZ[c] == kFlagTrue && z.bDigitalPTZ[c] == 0;
    });
    if (!accepted) return;
    step([&] { lPTZChannel = g; });
    step([&] { Pane(Index).DrawVideoBorder(0, 0, 255); });
    for (int i = 0; i < kPanes; ++i) {
        if (i == Index) continue;
        step([&] {
            livegrid::ITilePane& pane = Pane(i);
            pane.SetbPtzMode(false);
            pane.DrawVideoBorder(-1, -1, -1);
        });
    }
    step([&] { Pane(Index).SetbPtzMode(true); });
    step([&] {
        const PanePlace& place = Place(Index);
        const double w = PtzRound(place.width * kPaneTwipsPerPixel);
        const double h = PtzRound(place.height * kPaneTwipsPerPixel);
        if (const std::optional<PtzPointerStep> move = PtzPointer(w, h, X, Y, kPaneMaxSpeed))
            GetPTZ_Act(move->direction, lPTZChannel, move->speed);
    });
}

void FullScreenLogic::Video_MouseUp(int16_t Index, int16_t, int16_t, float, float) {
    try {
        int32_t g = -1;
        if (!PaneUnderPointer("Video_MouseUp", Index, g)) return;
        // The camera that moves stops, whichever pane shows it.
        if (m_seams.ptz) m_seams.ptz->StopMarked();
    } catch (const std::exception& e) {
        Log("Video_MouseUp", e.what());
    }
}

void FullScreenLogic::Video_OnMouseWheelEvent(int16_t Index, int32_t, int32_t, int32_t zDelta, int32_t,
                                              int32_t) {
    try {
        int32_t g = -1;
        if (!PaneUnderPointer("Video_OnMouseWheelEvent", Index, g)) return;
        // The wheel zooms the PTZ pane's camera, over whichever pane it turns.
        if (lPTZChannel == -1) return;
        if (!m_seams.ptz) throw std::logic_error("no PTZ command path");
        m_seams.ptz->WheelZoom(lPTZChannel, zDelta, kPaneWheelSpeed, Steering());
    } catch (const std::exception& e) {
        Log("Video_OnMouseWheelEvent", e.what());
    }
}

void FullScreenLogic::GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed) {
    if (lChannel == -1) return;
    if (!m_seams.ptz) {
        Log("GetPTZ_Act", "no PTZ command path");
        return;
    }
    m_seams.ptz->GetPTZ_Act(Index, lChannel, iSpeed, Steering());
}

}  // namespace fullscreen
