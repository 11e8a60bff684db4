/*
 * Turns pad presses, tile clicks, wheel turns and joystick actions into PTZ commands for one
 * channel and passes them to a PtzCommands object, either given or made here. Pad, tile and
 * joystick movements meet in GetPTZ_Act, which checks button and channel and adds the lens choice
 * from Steering(); the wheel goes to WheelZoom directly. Releases and the start of a tile drag end
 * in StopMarked. A global channel number holds both the recorder and the slot on it. Exceptions
 * from bad settings or indices are caught in the handlers and logged, and the command is dropped.
 */
#include "client/viewer/PtzController.h"

#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/PtzPanel.h"
#include "common/command/PtzStop.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/DravikPtzJoystick.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "streaming/DravikControl.h"

#include <cmath>
#include <stdexcept>

namespace mainviewer {

namespace {

// Global channels run from 0 to this value minus 1: recorder index times kMaxChannel plus the
// slot.
constexpr int32_t kPtzAllChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
constexpr int16_t kPtzButtonSpeedUp = 17;
constexpr int16_t kPtzButtonSpeedDown = 18;
constexpr int16_t kPtzFirstAutoPan = 19;
// The two prefixes differ by the trailing space; Log() picks one by the log title.
constexpr const char* kPtzSource = "Form_MainViewer - ";
constexpr const char* kPtzQnvrSource = "Form_MainViewer -";

bool PtzValidChannel(int32_t g) {
    return g >= 0 && g < kPtzAllChannels;
}

// Needs a channel that passed PtzValidChannel: the division is not checked here, and a negative
// number would index outside the list.
const ZelmInfo& PtzRecorder(int32_t g) {
    return g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)];
}

size_t PtzSlot(int32_t g) {
    return size_t(g % Module_DB_Access::kMaxChannel);
}

// A lens view number of the list as the recorder's 0-based view.
int32_t PtzViewIndex(const std::string& item) {
    // The whole text must be a number: "3" gives 2, while "3x" fails the length check and "L"
    // makes stoi throw. Callers of Steering() must therefore expect an exception.
    size_t used = 0;
    const int value = std::stoi(item, &used);
    if (used != item.size()) throw std::invalid_argument("view \"" + item + "\"");
    return value - 1;
}

// The number an item text of the preset page's boxes begins with.
int PtzLeadingNumber(const std::string& text) {
    // Text after the number is ignored, unlike in PtzViewIndex: "05:" gives 5. Text that does not
    // begin with a number throws.
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == 0) throw std::invalid_argument("no number");
    return value;
}

}  // namespace

// Fills the missing seams first, because the controller's own command path copies the log seam
// further down and would otherwise get an empty function. A given command path is used as it is,
// and the control, requests, reachable and clock seams then go unused here.
PtzController::PtzController(livegrid::LiveGrid& grid, Seams seams)
    : m_grid(grid), m_seams(std::move(seams)) {
    if (!m_seams.ptzRight)
        m_seams.ptzRight = [this] {
            // Without a login group the right is refused; -1 is the value that grants it.
            const UserGroupItem* group = m_grid.LoginGroup();
            return group && group->bPTZEn == -1;
        };
    if (!m_seams.log)
        m_seams.log = [](const std::string& title, const std::string& source,
                         const std::string& description) {
            Module_Log::LogSave(title, Module_Log::kLogSys, g_LoginUser, source, description);
        };
    m_commands = m_seams.commands;
    if (!m_commands) {
        PtzCommands::Seams own;
        own.control = m_seams.control;
        own.requests = m_seams.requests;
        // The joystick adapter exists only with a streaming control. It is a member because the
        // command path holds just a raw pointer to it.
        if (dravik::DravikControl* d = m_seams.dravik) {
            m_ownJoystick = std::make_unique<DravikPtzJoystick>([d] { return d; });
            own.joystick = m_ownJoystick.get();
        }
        own.reachable = m_seams.reachable;
        own.log = m_seams.log;
        own.clock = m_seams.clock;
        m_ownCommands = std::make_unique<PtzCommands>(std::move(own));
        m_commands = m_ownCommands.get();
    }
}

// Defined here and not in the header, where DravikPtzJoystick is only declared: unique_ptr needs
// the complete type to delete it.
PtzController::~PtzController() = default;

void PtzController::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void PtzController::Log(const char* title, const char* procedure, const std::string& description) {
    // Compares the text, not the pointers, so an equal title from elsewhere also gets the shorter
    // prefix.
    const bool qnvr = std::string(title) == kLogTitle;
    m_seams.log(title, (qnvr ? kPtzQnvrSource : kPtzSource) + std::string(procedure), description);
}

int16_t PtzController::Speed() const {
    return int16_t(PtzRound(m_bar.Value));
}

// Built afresh for each command, so a command carries the lens item chosen at that moment. Throws
// when a fisheye camera's current item is not a number.
PtzSteering PtzController::Steering(int32_t lChannel) {
    PtzSteering s;
    s.source = kFormName;
    // Whatever is not "L" counts as right, an empty lens list included.
    s.twoLensSide = m_lens.Current() == "L" ? "left" : "right";
    // The fisheye view shown in the list, for a fisheye camera only.
    s.fisheyeView = -1;
    // The recorder's own fisheye list decides whether the items are view numbers. Without this
    // test the "L" of a two-lens camera would reach PtzViewIndex and throw. Item "1" gives view 0,
    // and -1 stands for no view.
    if (PtzValidChannel(lChannel) && !m_lens.items.empty() &&
        !PtzRecorder(lChannel).sSub_CH_MD_FishEyeModeList[PtzSlot(lChannel)].empty())
        s.fisheyeView = PtzViewIndex(m_lens.Current());
    s.lensItems = true;
    // Called only while the controller lives (s.alive).
    s.pictureSize = [this] { return PictureSize(); };
    s.message = [this](int32_t text) {
        if (m_seams.message) m_seams.message(text);
    };
    s.busyChanged = [this] { Changed(); };
    s.alive = m_alive;
    return s;
}

// ---------------------------------------------------------------- the window's steps

void PtzController::InitSpeedBar(double value) {
    m_bar = PtzSpeedBar{};
    m_bar.Value = value;
    // A marked movement of another window stays its own.
    if (m_ownCommands) m_commands->ForgetMarks();
    Changed();
}

void PtzController::SetLensModes(const std::vector<std::string>& items) {
    m_lens.items = items;
    m_lens.current = items.empty() ? -1 : 0;
    Changed();
}

void PtzController::Cmb_LensMode_Select(int index) {
    // An index outside the list, such as -1 for no selection, keeps the current item.
    if (index >= 0 && size_t(index) < m_lens.items.size()) m_lens.current = index;
}

// ---------------------------------------------------------------- the speed bar

void PtzController::SetSpeedBar(int32_t lChannel) {
    try {
        if (!PtzValidChannel(lChannel)) throw std::out_of_range("channel " + std::to_string(lChannel));
        std::string range = PtzRecorder(lChannel).sCH_PTZ_Speed_Range[PtzSlot(lChannel)];
        PtzSpeedBar bar;
        if (range.empty()) {
            bar = {1, 10, 5, true};
        } else {
            const size_t comma = range.find(',');
            const std::string first = range.substr(0, comma);
            const std::string second = comma == std::string::npos ? std::string() : range.substr(comma + 1);
            // A single number or two equal ones, "5" or "5,5", means a fixed speed: the bar is
            // disabled at 1, and the pad's speed buttons then do nothing.
            if (comma == std::string::npos || second == first) {
                bar = {1, 10, 1, false};
            } else {
                bar.Min = std::stod(first);
                bar.Max = std::stod(second);
                if (bar.Max < bar.Min) throw std::invalid_argument("speed range \"" + range + "\"");
                // Starts at half the maximum, held inside the range: "1,100" gives 50, while "6,8"
                // gives 6 because 4 lies below the minimum. The value may be fractional: "1,5"
                // gives 2.5, which Speed() sends as 2.
                bar.Value = std::min(std::max(bar.Max / 2, bar.Min), bar.Max);
                bar.Enabled = true;
            }
        }
        m_bar = bar;
    } catch (const std::exception& e) {
        // The bar stays as it was.
        Log(kLogTitle, "SetSpeedBar", e.what());
    }
    Changed();
}

// ---------------------------------------------------------------- the command

void PtzController::GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed) {
    try {
        // -1 means no channel is selected and is no error; other numbers out of range are logged.
        if (lChannel == -1) return;
        if (!PtzValidChannel(lChannel)) throw std::out_of_range("channel " + std::to_string(lChannel));
        // The moving-rate buttons set the bar; they send nothing.
        if (Index < 0 || Index >= kButtons || Index == kPtzButtonSpeedUp || Index == kPtzButtonSpeedDown)
            throw std::out_of_range("button " + std::to_string(Index));
        m_commands->GetPTZ_Act(Index, lChannel, iSpeed, Steering(lChannel));
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "GetPTZ_Act", e.what());
    }
}

std::pair<int, int> PtzController::PictureSize() {
    // In single view the picture is in tile 0, wherever the PTZ channel sits in the split layout.
    const int tile = m_grid.bSingleView ? 0 : m_grid.Tiles().lPTZVideo;
    pellion::CPellionCtrl* control = m_seams.tileControl ? m_seams.tileControl(tile) : nullptr;
    if (!m_seams.dravik) return {0, 0};
    return {m_seams.dravik->VideoWidth(control), m_seams.dravik->VideoHeight(control)};
}

// ---------------------------------------------------------------- the joystick

void PtzController::SetJoystick(int32_t lChannel, std::function<void(const std::string&)> then) {
    PtzSteering steering;
    try {
        steering = Steering(lChannel);
    } catch (const std::exception& e) {
        Log(kLogTitle, "SetJoystick", e.what());
        // A caller waiting for the lens mode text is still answered, with an empty text, when the
        // steering could not be built.
        if (then) then(std::string());
        return;
    }
    m_commands->SetJoystick(lChannel, steering, std::move(then));
}

// ---------------------------------------------------------------- the stop

void PtzController::StopMarked() {
    m_commands->StopMarked();
}

void PtzController::Tick() {
    m_commands->Tick();
}

// ---------------------------------------------------------------- the pad

void PtzController::ImgPTZ_MouseDown(int16_t Index, int16_t, int16_t, float, float) {
    // The order of the checks matters: the right first, then a channel, then the speed buttons,
    // and Busy() after those. The bar can thus be moved while a lens read runs, but no command
    // goes out.
    try {
        if (!m_seams.ptzRight()) {
            if (m_seams.message) m_seams.message(kTextUnauthorised);
            return;
        }
        const bool autoPan = Index >= kPtzFirstAutoPan && Index < kButtons;
        livegrid::LiveTiles& tiles = m_grid.Tiles();
        // Auto-pan buttons pass without a channel under PTZ control, since they take theirs from
        // the preset page's boxes.
        if (tiles.lPTZCh_Enable == -1 && !autoPan) {
            if (m_seams.message) m_seams.message(kTextSelectChannel);
            return;
        }
        if (Index == kPtzButtonSpeedUp || Index == kPtzButtonSpeedDown) {
            // A value outside the bar's range is refused: the bar stays.
            const double next = m_bar.Value + (Index == kPtzButtonSpeedUp ? 1 : -1);
            // A full step must fit: at 9.5 with a maximum of 10 the next value would be 10.5, so
            // the bar stays at 9.5.
            if (m_bar.Enabled && next >= m_bar.Min && next <= m_bar.Max) {
                m_bar.Value = next;
                Changed();
            }
            return;
        }
        if (Busy()) return;
        if (autoPan) {
            if (!m_seams.comboTexts) return;
            const auto [recorderText, channelText] = m_seams.comboTexts();
            // Nothing is chosen on the preset page: no channel to steer.
            if (recorderText.empty() || channelText.empty()) return;
            const int recorder = PtzLeadingNumber(recorderText.substr(0, recorderText.find(':')));
            const int channel = PtzLeadingNumber(channelText.substr(0, 3));
            // Both numbers in the boxes count from 1: recorder 2 and channel 5 give kMaxChannel +
            // 4.
            GetPTZ_Act(Index, (recorder - 1) * Module_DB_Access::kMaxChannel + channel - 1, Speed());
            return;
        }
        if (Index < 0 || Index >= kButtons) throw std::out_of_range("button " + std::to_string(Index));
        GetPTZ_Act(Index, tiles.lPTZCh_Enable, Speed());
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "ImgPTZ_MouseDown", e.what());
    }
}

void PtzController::ImgPTZ_MouseUp(int16_t, int16_t, int16_t, float, float) {
    StopMarked();
}

void PtzController::ImgPTZ_MouseMove(int16_t Index, int16_t, int16_t, float, float) {
    // The auto-pan buttons 19 to 21 leave the earlier highlight standing; moving over the pad's
    // background clears it.
    if (Index < 0 || Index >= kHoverButtons) return;
    m_hovered = Index;
    Changed();
}

void PtzController::ImgPtzBG_MouseMove(int16_t, int16_t, float, float) {
    m_hovered = -1;
    Changed();
}

// ---------------------------------------------------------------- the tiles

void PtzController::Video_MouseDown(int16_t Index, int16_t Button, int16_t, float X, float Y) {
    try {
        if (m_grid.bSEQEnter != 0 || Index < 0 || Index >= livegrid::kTiles) return;
        const int32_t g = m_grid.Pane(Index).lCurrentChannel();
        if (g < 0 || Button != 1) return;
        if (!PtzValidChannel(g)) throw std::out_of_range("channel " + std::to_string(g));
        const ZelmInfo& z = PtzRecorder(g);
        const size_t c = PtzSlot(g);
        const bool digital = z.bDigitalPTZ[c] != 0;
        // Arms a possible drag before the PTZ right is looked at, so a user without that right can
        // still drag a tile. In a single split, on a tile tagged "1" or on a digital PTZ channel,
        // -1 keeps Video_MouseMove from starting one.
        iDragVideo = m_grid.Pane(Index).Tag() != "1" && m_grid.iSplitMode != 1 && !digital ? Index : -1;
        if (!digital) {
            fDownX = X;
            fDownY = Y;
        }
        if (!m_seams.ptzRight() || z.bSub_CH_PTZ[c] != -1 || digital) return;
        if (m_seams.showPtzPage) m_seams.showPtzPage();
        livegrid::LiveTiles& tiles = m_grid.Tiles();
        // The new channel is taken over before the command is worked out: PtzPointer below needs
        // this channel's bar maximum, and the command goes to lPTZCh_Enable. The same press can
        // therefore select a channel and move it.
        if (g != tiles.lPTZCh_Enable) {
            SetSpeedBar(g);
            tiles.TakePtzChannel(Index, g, false);
            tiles.PTZIConChange();
        }
        // Tested only now, so a press during a lens read still selects the channel and arms the
        // drag.
        if (Busy()) return;
        const auto [w, h] = m_seams.tileSize ? m_seams.tileSize(Index) : std::pair<double, double>{0, 0};
        const std::optional<PtzPointerStep> step = PtzPointer(w, h, X, Y, m_bar.Max);
        if (!step) return;
        GetPTZ_Act(step->direction, tiles.lPTZCh_Enable, step->speed);
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "Video_MouseDown", e.what());
    }
}

void PtzController::Video_MouseMove(int16_t Index, int16_t Button, int16_t, float X, float Y) {
    try {
        if (m_grid.bSEQEnter != 0 || Button != 1) return;
        // The pointer has left the pressed tile, or no drag was armed: coming back with the button
        // held starts none.
        if (iDragVideo != Index) {
            iDragVideo = -1;
            return;
        }
        // Reaching the limit on one axis is enough: from (100, 100), a move to (149, 149) does
        // nothing and one to (150, 100) starts the drag.
        if (std::abs(X - fDownX) < kDragPixels && std::abs(Y - fDownY) < kDragPixels) return;
        // Cleared before the calls below, so further moves of the same press cannot start a second
        // drag.
        iDragVideo = -1;
        // The movement the press started ends before the PTZ control does.
        StopMarked();
        if (m_seams.closePtz) m_seams.closePtz();
        if (m_seams.startDrag) m_seams.startDrag(Index);
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "Video_MouseMove", e.what());
    }
}

void PtzController::Video_MouseUp(int16_t, int16_t, int16_t, float, float) {
    StopMarked();
}

void PtzController::Video_OnMouseWheelEvent(int16_t, int32_t, int32_t, int32_t zDelta, int32_t, int32_t) {
    try {
        // The tile under the wheel plays no part; the zoom goes to the channel under PTZ control.
        const int32_t channel = m_grid.Tiles().lPTZCh_Enable;
        if (channel == -1 || Busy()) return;
        m_commands->WheelZoom(channel, zDelta, Speed(), Steering(channel));
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "Video_OnMouseWheelEvent", e.what());
    }
}

// ---------------------------------------------------------------- the joystick

int16_t PtzController::JoystickButton(const dravik::PtzAction& action) {
    return PtzCommands::JoystickButton(DravikPtzJoystick::KindOf(action), action.direction);
}

void PtzController::SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) {
    try {
        // A stop is passed on even while Busy(), whereas a move or zoom is then dropped. Movements
        // use the action's own channel and speed, not the pad's.
        if (action.kind == dravik::PtzAction::Kind::Stop) {
            StopMarked();
        } else if (const int16_t button = JoystickButton(action); button >= 0 && !Busy()) {
            GetPTZ_Act(button, action.globalChannel, static_cast<int16_t>(action.speed));
        }
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "SendPtzAction", e.what());
    }
    // Runs after a dropped or failed action too, so the sender is not left waiting.
    if (answered) answered();
}

}  // namespace mainviewer
