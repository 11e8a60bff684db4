/*
 * An action number and a channel go through GetPTZ_ActAt, which validates both, tells the recorder
 * family and hands the channel to the joystick before SendVorn or SendPlain sends the command. For
 * a plain recorder the send is the continuation given to SetJoystick, so it may run later, from
 * the lens-read callback. A continuous movement leaves two traces: a flag in the global
 * g_PTZMoveFlag together with m_markedChannel, and an entry in m_moves for the handle. StopMarked
 * consults both and either stops at once or leaves a flag that SendPlain or Tick picks up, so Tick
 * has to be called regularly.
 */
#include "common/command/PtzCommands.h"

#include "common/command/GroupCommandSend.h"
#include "common/command/Module_XML.h"
#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/SessionTable.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

// A global channel is recorder index times kMaxChannel plus the slot on that recorder, both
// counted from 0.
constexpr int32_t kPtzCmdAllChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
// From this action on, SendVorn adds neither a lens target nor a continuous mark.
constexpr int16_t kPtzCmdFirstAutoPan = 19;
// Has to equal the kind column of the two zoom rows in kPtzActions, as WheelZoom reads that flag
// of g_PTZMoveFlag.
constexpr int kPtzCmdWheelZoomKind = 1;

// Per action: the Vorn-family command and Direction (command 0: none), the
// plain family's group-6 item (-1: none) and value, the continuous kind (-1 none).
struct PtzActionRow {
    int16_t command;
    int16_t direction;
    int32_t plainItem;
    int32_t plainValue;
    // Also the index into g_PTZMoveFlag and the offset from kPtzCmdFirstContItem, so a valid kind
    // is 0 to 3.
    int kind;
};
// Markers for plainValue that SendPlain replaces by text; the literal values in the table are 0 or
// more, so the two cannot collide.
constexpr int kPtzValueIsSpeed = -1;
constexpr int kPtzValueIsOk = -2;
// The row's position is the action number, so the order is fixed: kZoomIn, kZoomOut,
// kPtzCmdFirstAutoPan and the pad table in JoystickButton rely on it. Action 3, for example, is
// PTZ_MOVE with Direction 2 for the Vorn family, and item 9 with value "2" of kind 0 for a plain
// recorder.
constexpr std::array<PtzActionRow, PtzCommands::kActions> kPtzActions{{
    {Module_XML::PTZ_MOVE, 3, 9, 3, 0},
    {Module_XML::PTZ_MOVE, 4, 9, 4, 0},
    {Module_XML::PTZ_MOVE, 1, 9, 1, 0},
    {Module_XML::PTZ_MOVE, 2, 9, 2, 0},
    {Module_XML::PTZ_MOVE, 5, 9, 5, 0},
    {Module_XML::PTZ_MOVE, 6, 9, 6, 0},
    {Module_XML::PTZ_MOVE, 7, 9, 7, 0},
    {Module_XML::PTZ_MOVE, 8, 9, 8, 0},
    {Module_XML::PTZ_MOVE, 0, 9, 0, -1},
    {Module_XML::PTZ_ZOOM, 0, 10, 0, 1},
    {Module_XML::PTZ_ZOOM, 1, 10, 1, 1},
    {Module_XML::PTZ_FOCUS, 2, 7, 1, -1},
    {Module_XML::PTZ_FOCUS, 1, 11, 1, 2},
    {Module_XML::PTZ_FOCUS, 0, 11, 0, 2},
    {Module_XML::PTZ_IRIS, 2, 14, 1, -1},
    {Module_XML::PTZ_IRIS, 1, 12, 1, 3},
    {Module_XML::PTZ_IRIS, 0, 12, 0, 3},
    // The moving rate: the speed item alone.
    {0, 0, -1, 0, -1},
    {0, 0, -1, 0, -1},
    {Module_XML::PTZ_AUTOPAN, 0, 16, kPtzValueIsSpeed, -1},
    {Module_XML::PTZ_AUTOPAN, 1, 17, kPtzValueIsSpeed, -1},
    {Module_XML::PTZ_AUTOPAN, 2, 18, kPtzValueIsOk, -1},
}};
// The plain item that asks for continuous movement of kind k.
constexpr int32_t kPtzCmdFirstContItem = 27;

// Expects a channel that passed PtzCmdCheckChannel; a negative one would turn into a huge index.
size_t PtzCmdSlot(int32_t g) {
    return size_t(g % Module_DB_Access::kMaxChannel);
}

// Runs before a recorder table is indexed; the exception ends as a log line in the caller's catch.
void PtzCmdCheckChannel(int32_t g) {
    if (g < 0 || g >= kPtzCmdAllChannels)
        throw std::out_of_range("channel " + std::to_string(g) + " lies outside 0-1023");
}

// Callers treat only the value 1 as able to move continuously; a kind outside 0-3 yields 0 and so
// is not marked.
int16_t PtzContCap(const ZelmInfo& z, size_t c, int kind) {
    switch (kind) {
        case 0:
            return z.iCH_PTZ_MoveContCap[c];
        case 1:
            return z.iCH_PTZ_ZoomContCap[c];
        case 2:
            return z.iCH_PTZ_FocusContCap[c];
        case 3:
            return z.iCH_PTZ_IrisContCap[c];
        default:
            return 0;
    }
}

XmlCommandSend::Target PtzCmdTarget(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

// A fisheye camera whose view the steering names.
bool PtzSteersView(const ZelmInfo& z, size_t c, const PtzSteering& steering) {
    // A camera counts as fisheye when its mode list is not empty. The view defaults to 0, so a
    // window that steers the camera as a whole has to set -1 itself.
    return steering.fisheyeView >= 0 && !z.sSub_CH_MD_FishEyeModeList[c].empty();
}

// The size callback belongs to the window, so it is not called once that window has gone; the size
// is then 0 by 0.
std::pair<int, int> PtzPicture(const PtzSteering& steering) {
    return steering.pictureSize && steering.Lives() ? steering.pictureSize() : std::pair<int, int>{0, 0};
}

}  // namespace

// to_chars writes the shortest text that reads back as the same number, so 5.0 becomes "5".
std::string PtzSpeedText(double speed) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, speed);
    return ec == std::errc() ? std::string(text, end) : std::to_string(PtzRound(speed));
}

std::string PtzHalfText(int size) {
    return PtzSpeedText(size / 2.0);
}

// nearbyint follows the current floating-point rounding mode; in the default mode 2.5 gives 2 and
// 3.5 gives 4.
int32_t PtzRound(double v) {
    return int32_t(std::nearbyint(v));
}

// On a 640 x 480 pane with maxSpeed 10, a press at (480, 120) gives dx 160, dy 120 and a distance
// of 200. That is within half the height, 240, so the speed is 10 * 200 / 240, rounded to 8. A
// press at (0, 0) lies 400 away, is scaled by 320 to 12.5, rounded to 12 and capped at 10.
std::optional<PtzPointerStep> PtzPointer(double w, double h, double x, double y, double maxSpeed) {
    if (w == 0 || h == 0) return std::nullopt;
    const int32_t cx = PtzRound(w / 2);
    const int32_t cy = PtzRound(h / 2);
    // The offsets are taken from the rounded centre; dy is turned round so that a point above the
    // centre is positive.
    const int32_t dx = PtzRound(x - cx);
    const int32_t dy = PtzRound(cy - y);
    const double r = std::hypot(double(dx), double(dy));
    const int32_t R = PtzRound(r);
    // Within half the height the height scales the distance, beyond it the width.
    const int32_t d = r <= cy ? cy : cx;
    // A pane of width 1 has a rounded half width of 0; this avoids the division and gives such a
    // far point the full speed.
    double speed = d > 0 ? PtzRound(maxSpeed * R / d) : (R > 0 ? maxSpeed : 0);
    if (speed > maxSpeed) speed = maxSpeed;
    return PtzPointerStep{Module_PublicFunction::JudgmentDirection(dx, dy), int16_t(PtzRound(speed))};
}

// The reachable and log functions are called later without a test for empty, so the defaults have
// to be filled in here.
PtzCommands::PtzCommands(Seams seams) : m_seams(std::move(seams)) {
    if (!m_seams.reachable) m_seams.reachable = [](int16_t rec) { return g_ZelmAlive[size_t(rec)] != 0; };
    if (!m_seams.log)
        m_seams.log = [](const std::string& title, const std::string& source,
                         const std::string& description) {
            Module_Log::LogSave(title, Module_Log::kLogSys, g_LoginUser, source, description);
        };
    // No window is attached yet, so Lives() is false and JoystickAction falls back to the lens
    // choices alone until a window has steered.
    m_joystickSteering.source = kJoystickSource;
}

// Dropping m_alive expires the weak pointers that lens-read callbacks test before they touch this
// object.
PtzCommands::~PtzCommands() = default;

rt::Clock& PtzCommands::Clock() const {
    return m_seams.clock ? *m_seams.clock : rt::GetClock();
}

void PtzCommands::Log(const char* title, const std::string& source, const char* procedure,
                      const std::string& description) {
    // The joystick's procedure logs without the blank after the hyphen.
    const bool qnvr = std::string(title) == kLogTitle;
    m_seams.log(title, source + (qnvr ? " -" : " - ") + procedure, description);
}

// The queue of owed stops and the list of sent moves stay, so stops owed to other channels still
// go out on later ticks.
void PtzCommands::ForgetMarks() {
    m_markedChannel = -1;
    m_wheelStopAt.reset();
}

// ---------------------------------------------------------------- the command

const ZelmInfo& PtzCommands::Recorder(int32_t g) const {
    // No range test here: callers check the channel first. The reference points into the live
    // table, it is not a copy.
    const ZelmInfoArray& table = m_seams.recorders ? *m_seams.recorders : g_ZelmInfo;
    return table[size_t(g / Module_DB_Access::kMaxChannel)];
}

void PtzCommands::GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed, const PtzSteering& steering) {
    GetPTZ_ActAt(Index, lChannel, double(iSpeed), steering);
}

void PtzCommands::GetPTZ_ActAt(int16_t Index, int32_t lChannel, double iSpeed, const PtzSteering& steering) {
    try {
        // Leaves before the range check, which would otherwise throw and log for the "no channel"
        // value.
        if (lChannel == -1) return;
        PtzCmdCheckChannel(lChannel);
        if (Index < 0 || Index >= kActions)
            throw std::out_of_range("action " + std::to_string(Index) + " lies outside 0-21");
        const int16_t rec = int16_t(lChannel / Module_DB_Access::kMaxChannel);
        if (Module_DB_Access::IsVornFamily(Recorder(lChannel).sZelm_DeviceType)) {
            if (!m_seams.reachable(rec)) {
                if (steering.message && steering.Lives()) steering.message(kTextNotConnected);
                return;
            }
            // For the Vorn family SetJoystick reads the lens mode from g_VornInfo and returns
            // finished, so the command can follow directly.
            SetJoystick(lChannel, steering);
            SendVorn(Index, lChannel, iSpeed, steering);
            return;
        }
        // The continuation holds a raw `this` and may run after a lens read, so it carries a weak
        // pointer to tell whether the object still exists. The steering is captured by value for
        // the same reason.
        std::weak_ptr<int> alive = m_alive;
        SetJoystick(lChannel, steering,
                    [this, alive, Index, lChannel, iSpeed, steering](const std::string& lensMode) {
                        // A command whose window closed during the lens read is dropped.
                        if (alive.expired() || !steering.Lives()) return;
                        SendPlain(Index, lChannel, iSpeed, lensMode, steering);
                    });
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, steering.source, "GetPTZ_Act", e.what());
    }
}

// There is one set of flags for one channel. If channel 66 zooms and channel 70 then starts to
// move, {66, {0, -1, 0, 0}} is queued as an owed stop, the flags are cleared, and the set then
// reads {-1, 0, 0, 0} for channel 70. Further kinds on the same channel simply add up.
void PtzCommands::Mark(int kind, int32_t lChannel) {
    if (m_markedChannel >= 0 && m_markedChannel != lChannel) {
        bool any = false;
        for (const int16_t f : g_PTZMoveFlag) any = any || f;
        // The channel before keeps its own stop: the marks are one set.
        if (any) m_owedStops.push_back({m_markedChannel, g_PTZMoveFlag});
        g_PTZMoveFlag.fill(0);
    }
    g_PTZMoveFlag[size_t(kind)] = -1;
    m_markedChannel = lChannel;
}

void PtzCommands::SendVorn(int16_t Index, int32_t lChannel, double speed, const PtzSteering& steering) {
    const ZelmInfo& z = Recorder(lChannel);
    const size_t c = PtzCmdSlot(lChannel);
    const PtzActionRow& row = kPtzActions[size_t(Index)];
    // Actions 17 and 18 end here; GetPTZ_ActAt's catch turns the exception into the log line.
    if (row.command == 0)
        throw std::invalid_argument("action " + std::to_string(Index) + " has no command for recorder " +
                                    std::to_string(z.iZelm_Num));
    int16_t cont = 0;
    bool marks = false;
    std::string target;
    if (Index < kPtzCmdFirstAutoPan) {
        // Steering one lens or one fisheye view puts its name in the target and leaves the action
        // unmarked with cont 0, so no stop is owed for it.
        if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
            target = steering.twoLensSide;
        } else if (PtzSteersView(z, c, steering)) {
            target = std::to_string(steering.fisheyeView);
        } else {
            // The mark is set before the command text is built, because cont is derived from the
            // flags, this movement's included.
            marks = row.kind >= 0 && PtzContCap(z, c, row.kind) == 1;
            if (marks) Mark(row.kind, lChannel);
            for (const int16_t f : g_PTZMoveFlag) cont = cont || f ? 1 : 0;
        }
    }
    // The command counts channels from 1, so slot 2 is sent as 3.
    const std::string xml = Module_XML::Get_PTZ_XML_String(row.command, int16_t(c + 1), row.direction,
                                                           int16_t(PtzRound(speed)), cont, target);
    if (xml.empty()) throw std::runtime_error("the PTZ command could not be built");
    if (!m_seams.control) throw std::runtime_error("no device command control");
    const XmlCommandSend::Result sent =
        XmlCommandSend::Send(*m_seams.control, PtzCmdTarget(z), Module_XML::TransmitBody(xml),
                             XmlCommandSend::SendMode::FireAndForget);
    // Remembers the handle so that a stop can wait until this command completed.
    if (marks) MoveSent(true, sent.lResult, lChannel);
}

void PtzCommands::SendPlain(int16_t Index, int32_t lChannel, double speed, const std::string& lensMode,
                            const PtzSteering& steering) {
    // Needs its own try: when this runs from the lens-read callback, the try block of GetPTZ_ActAt
    // has long been left.
    try {
        const ZelmInfo& z = Recorder(lChannel);
        const size_t c = PtzCmdSlot(lChannel);
        const PtzActionRow& row = kPtzActions[size_t(Index)];
        std::vector<GroupCommandSend::Item> items;
        if (steering.lensItems) {
            // A 1280 x 720 picture gives item 22 as "640" and item 23 as "360". After a failed
            // lens read the mode is empty and these three items are left out.
            if (z.iSub_CH_Brand[c] == kBrandTwoLens && lensMode == "both") {
                const auto [w, h] = PtzPicture(steering);
                items.push_back({21, steering.twoLensSide});
                items.push_back({22, PtzHalfText(w)});
                items.push_back({23, PtzHalfText(h)});
            }
            if (PtzSteersView(z, c, steering)) items.push_back({26, std::to_string(steering.fisheyeView)});
        }
        std::vector<int> kinds;
        // The kind is only noted here and marked after the send, so a refused command leaves the
        // marks as they were.
        if (row.kind >= 0 && PtzContCap(z, c, row.kind) == 1) {
            kinds.push_back(row.kind);
            // Kind 0 asks through item 27, kind 3 through item 30.
            items.push_back({kPtzCmdFirstContItem + row.kind, "1"});
        }
        // Sent with every action; for actions 17 and 18, whose plainItem is -1, it is the
        // command's last item.
        items.push_back({8, PtzSpeedText(speed)});
        if (row.plainItem >= 0) {
            std::string value = row.plainValue == kPtzValueIsSpeed ? PtzSpeedText(speed)
                                : row.plainValue == kPtzValueIsOk  ? std::string("OK")
                                                                   : std::to_string(row.plainValue);
            items.push_back({row.plainItem, std::move(value)});
        }
        if (!m_seams.control) throw std::runtime_error("no device command control");
        // The recorder number counts from 1, hence the + 1 on the index.
        const int32_t h = GroupCommandSend::SendNoReply(
            *m_seams.control, PtzCmdTarget(z), lChannel / Module_DB_Access::kMaxChannel + 1,
            Module_DB_Access::RecorderChannelId(z, int(c)), kPtzGroup, items);
        if (h < 0) {
            Log(Module_Log::kAppTitle, steering.source, "GetPTZ_Act",
                "the PTZ command to recorder " + std::to_string(z.iZelm_Num) + " was not sent (" +
                    std::to_string(h) + ")");
        } else {
            // Mark comes first, so that the marks already name this channel when its handle is
            // recorded.
            for (const int kind : kinds) Mark(kind, lChannel);
            if (!kinds.empty()) MoveSent(false, h, lChannel);
        }
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, steering.source, "GetPTZ_Act", e.what());
    }
    // A release that came while the lens mode was read stops it now.
    if (m_stopWhenSent && m_lensReads == 0) {
        m_stopWhenSent = false;
        StopMarked();
    }
}

// ---------------------------------------------------------------- the joystick

void PtzCommands::SetJoystick(int32_t lChannel, const PtzSteering& steering,
                              std::function<void(const std::string&)> then) {
    // Declared outside the try because `then` also runs after a trapped error, with whatever mode
    // is known; an error in feeding the joystick therefore does not hold back the command.
    std::string lensMode;
    try {
        PtzCmdCheckChannel(lChannel);
        // Kept for later joystick actions, which arrive without a window's steering of their own.
        m_joystickSteering = steering;
        const ZelmInfo& z = Recorder(lChannel);
        const size_t c = PtzCmdSlot(lChannel);
        const auto rec = int16_t(lChannel / Module_DB_Access::kMaxChannel);
        PtzJoystick* joystick = m_seams.joystick;
        if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
            if (joystick) joystick->SetLensViewEnable(1);
            lensMode = g_VornInfo[size_t(rec)].sCH_Vorn_LensMode[c];
        } else if (z.iSub_CH_Brand[c] == kBrandTwoLens && steering.lensItems) {
            // Tested before the counter goes up, so that a throw here does not leave Busy() true.
            if (!m_seams.requests) throw std::runtime_error("no device command control");
            // The lens mode is read without waiting; the rest follows it.
            ++m_lensReads;
            if (steering.busyChanged && steering.Lives()) steering.busyChanged();
            std::weak_ptr<int> alive = m_alive;
            m_seams.requests->ReadGroupItem(
                rec, kLensGroup, Module_DB_Access::RecorderChannelId(z, int(c)), kLensItem,
                [this, alive, lChannel, steering, then = std::move(then)](bool ok, const std::string& reply) {
                    // Has to come first: everything after it uses members of this object.
                    if (alive.expired()) return;
                    // Lowered before busyChanged and `then` run, so that the window sees the new
                    // Busy() and SendPlain can carry out a stop that waited for the read.
                    --m_lensReads;
                    const std::string mode = ok ? reply : std::string();
                    if (m_seams.joystick) m_seams.joystick->SetLensViewEnable(0);
                    FinishJoystick(lChannel, mode, steering);
                    if (steering.busyChanged && steering.Lives()) steering.busyChanged();
                    if (then) then(mode);
                });
            // The callback does the rest, including `then`; falling through would finish the
            // joystick before the lens mode is known.
            return;
        } else if (joystick) {
            joystick->SetLensViewEnable(0);
        }
        FinishJoystick(lChannel, lensMode, steering);
    } catch (const std::exception& e) {
        Log(kLogTitle, steering.source, "SetJoystick", e.what());
    }
    if (then) then(lensMode);
}

// Settings of the camera before are reset and this camera's are set, with the channel itself
// handed over last. The lens mode matters only for a two-lens camera steered with lens items.
void PtzCommands::FinishJoystick(int32_t lChannel, const std::string& lensMode, const PtzSteering& steering) {
    PtzJoystick* d = m_seams.joystick;
    if (!d) return;
    const ZelmInfo& z = Recorder(lChannel);
    const size_t c = PtzCmdSlot(lChannel);
    // Each step traps its own error and the next one runs.
    const auto step = [&](const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& e) {
            Log(kLogTitle, steering.source, "SetJoystick", e.what());
        }
    };
    step([&] { d->SetPTZPanTiltRange(z.sCH_PTZ_PanTilt_Range[c]); });
    step([&] { d->SetPTZContinuousMove(z.iCH_PTZ_MoveContCap[c] == 1 ? 1 : 0); });
    // Mode 0 clears the lens choice of the camera before; only a two-lens camera sets it again
    // below.
    step([&] { d->SetLensViewMode(0); });
    if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
        step([&] {
            if (steering.lensItems) {
                const auto [w, h] = PtzPicture(steering);
                d->SetLensLayout(std::to_string(w) + "x" + std::to_string(h), lensMode);
            }
            // Any side other than "left" counts as the right lens.
            d->SetLensViewMode(steering.twoLensSide == "left" ? 1 : 2);
        });
    }
    // The empty name and zeros clear an earlier fisheye view, and they remain if no mode matches
    // below.
    step([&] { d->SetLensView(std::string(), 0, 0, 0, 0); });
    if (PtzSteersView(z, c, steering)) {
        step([&] {
            for (const FishEyeModeItem& mode : z.FishEyeModeList[c]) {
                // Looks for the camera's current mode by name; the first match supplies the three
                // flags.
                if (mode.sModeName != z.sFishEyeMode[c]) continue;
                d->SetLensView(mode.sModeName, steering.fisheyeView, mode.bModeBit0 ? 1 : 0,
                               mode.bModeBit1 ? 1 : 0, mode.bModeBit2 ? 1 : 0);
                break;
            }
        });
    }
    step([&] { d->SetPTZChannel(lChannel); });
}

// ---------------------------------------------------------------- the wheel and the stop

void PtzCommands::WheelZoom(int32_t lChannel, int32_t zDelta, int16_t iSpeed, const PtzSteering& steering) {
    // A wheel step during a lens read is dropped, not queued.
    if (lChannel == -1 || Busy()) return;
    GetPTZ_Act(zDelta > 0 ? kZoomOut : kZoomIn, lChannel, iSpeed, steering);
    // A continuous zoom the wheel started ends shortly after its last step.
    if (g_PTZMoveFlag[size_t(kPtzCmdWheelZoomKind)] != 0)
        m_wheelStopAt =
            Clock().Monotonic() + std::chrono::duration_cast<std::chrono::microseconds>(kWheelStop);
}

// Ends in one of three ways: put off until the waiting command went out, put off until the sent
// moves completed, or sent now.
void PtzCommands::StopMarked() {
    m_wheelStopAt.reset();
    if (m_lensReads > 0) {
        // The command waits on its lens read: it is stopped once it went out.
        m_stopWhenSent = true;
        return;
    }
    // Stops of earlier channels come before the wait below, so they are not held up by the marked
    // channel's moves.
    SendOwedStops();
    // A movement's command still on its way could arrive after its stop:
    // the stop follows once they all completed (Tick()).
    if (MovesOnTheirWay(m_markedChannel)) {
        m_stopWhenDone = true;
        return;
    }
    m_stopWhenDone = false;
    try {
        // A throw here leaves marks and channel in place, so a later release can try again.
        if (!m_seams.control) throw std::runtime_error("no device command control");
        Module_Parameter_Main::StopPTZMove(*m_seams.control, m_markedChannel,
                                           m_seams.recorders ? *m_seams.recorders : g_ZelmInfo);
        // The channel is forgotten only if StopPTZMove left no flag set; a remaining flag still
        // needs to know its channel.
        bool any = false;
        for (const int16_t f : g_PTZMoveFlag) any = any || f;
        if (!any) m_markedChannel = -1;
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, m_joystickSteering.source, "StopPTZMove", e.what());
    }
}

void PtzCommands::MoveSent(bool vorn, int32_t h, int32_t lChannel) {
    // Whatever its stop waited for, this movement's own release stops it.
    m_stopWhenDone = false;
    // A negative handle means there is no request to wait for.
    if (h < 0) return;
    // The deadline bounds the wait, so a handle that never completes cannot hold a stop back for
    // good.
    m_moves.push_back(
        {vorn, h, lChannel,
         Clock().Monotonic() + std::chrono::duration_cast<std::chrono::microseconds>(kMoveWait)});
}

void PtzCommands::SendOwedStops() {
    for (auto it = m_owedStops.begin(); it != m_owedStops.end();) {
        if (MovesOnTheirWay(it->channel)) {
            ++it;
            continue;
        }
        // Copied and erased before the send, so an owed stop is tried once, even if sending it
        // throws.
        const OwedStop owed = *it;
        it = m_owedStops.erase(it);
        // StopPTZMove stops what the marks name: this channel's for once.
        const std::array<int16_t, 4> marked = g_PTZMoveFlag;
        g_PTZMoveFlag = owed.flags;
        try {
            if (!m_seams.control) throw std::runtime_error("no device command control");
            Module_Parameter_Main::StopPTZMove(*m_seams.control, owed.channel,
                                               m_seams.recorders ? *m_seams.recorders : g_ZelmInfo);
        } catch (const std::exception& e) {
            Log(Module_Log::kAppTitle, m_joystickSteering.source, "StopPTZMove", e.what());
        }
        // Restored after the catch, so the marked channel gets its own flags back after a failed
        // send too.
        g_PTZMoveFlag = marked;
    }
}

// First drops the finished or expired moves of all channels, then asks whether one of lChannel is
// left. Calling it therefore changes m_moves.
bool PtzCommands::MovesOnTheirWay(int32_t lChannel) {
    const auto now = Clock().Monotonic();
    std::erase_if(m_moves, [&](const MoveOnItsWay& m) {
        if (now >= m.until) return true;
        // A plain command counts as done once the group table no longer holds its handle, which
        // depends on that table's own tick freeing the entry.
        if (!m.vorn) return Module_PublicFunction::GetCanUsageZelmGroupReturn(m.handle) < 0;
        // The control frees a command sent without waiting once it
        // completed or failed; a handle taken again meanwhile only makes the
        // stop wait for that request too, within the bound.
        const int32_t state =
            m_seams.control ? m_seams.control->HandleStateOf(PtzCommandControl::kTransmitPool, m.handle) : 0;
        // Reserved counts as on its way too: the handle is taken although its request is not yet
        // running. Without a control the state is 0 and the move is dropped.
        return state != PtzCommandControl::kHandleInProgress && state != PtzCommandControl::kHandleReserved;
    });
    return std::any_of(m_moves.begin(), m_moves.end(),
                       [lChannel](const MoveOnItsWay& m) { return m.channel == lChannel; });
}

void PtzCommands::Tick() {
    if (!m_owedStops.empty()) SendOwedStops();
    // StopMarked clears the wheel deadline, so that fires once; m_stopWhenDone is set again while
    // moves are pending, so the stop is tried anew on each tick.
    if ((m_wheelStopAt && Clock().Monotonic() >= *m_wheelStopAt) || m_stopWhenDone) StopMarked();
}

// ---------------------------------------------------------------- the joystick's actions

int16_t PtzCommands::JoystickButton(JoystickKind kind, int direction) {
    if (kind == JoystickKind::Zoom) {
        if (direction == 0) return kZoomIn;
        if (direction == 1) return kZoomOut;
        return -1;
    }
    if (kind != JoystickKind::Move) return -1;
    // The joystick's 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 up-right,
    // 7 down-left, 8 down-right as the actions' directions.
    static constexpr int16_t kPad[9] = {-1, 2, 3, 0, 1, 4, 5, 6, 7};
    // The range test guards the table index. Code 5, up-left, gives action 4, whose row has
    // Direction 5: the pad codes are the direction column read backwards.
    return direction >= 1 && direction <= 8 ? kPad[direction] : -1;
}

void PtzCommands::JoystickAction(JoystickKind kind, int32_t lChannel, int direction, int speed) {
    try {
        if (kind == JoystickKind::Stop) {
            // Not held back by Busy(): StopMarked itself puts the stop off during a lens read.
            StopMarked();
        } else if (const int16_t button = JoystickButton(kind, direction); button >= 0 && !Busy()) {
            // A copy: the command may hand the joystick a new steering.
            PtzSteering steering = m_joystickSteering;
            if (!steering.Lives()) {
                // Its window has gone: the joystick steers on with the lens
                // choices alone.
                steering.lensItems = false;
                // The callbacks may refer to the closed window, so they are emptied rather than
                // kept.
                steering.pictureSize = {};
                steering.message = {};
                steering.busyChanged = {};
                // Borrows this object's own lifetime; with an expired one, GetPTZ_ActAt's
                // continuation would drop the command. SetJoystick stores this steering, so later
                // actions find it alive.
                steering.alive = m_alive;
            }
            GetPTZ_Act(button, lChannel, static_cast<int16_t>(speed), steering);
        }
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, m_joystickSteering.source, "SendPtzAction", e.what());
    }
}
