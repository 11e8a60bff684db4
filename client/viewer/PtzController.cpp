#include "client/viewer/PtzController.h"

#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/PtzPanel.h"
#include "common/command/GroupCommandSend.h"
#include "common/command/Module_XML.h"
#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/SessionTable.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "platform/rt/Clock.h"
#include "streaming/DravikControl.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace mainviewer {

namespace {

constexpr int32_t kPtzAllChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
constexpr int16_t kPtzButtonSpeedUp = 17;
constexpr int16_t kPtzButtonSpeedDown = 18;
constexpr int16_t kPtzFirstAutoPan = 19;
constexpr int16_t kPtzZoomIn = 9;
constexpr int16_t kPtzZoomOut = 10;
constexpr int16_t kPtzWheelZoomKind = 1;
constexpr const char* kPtzSource = "Form_MainViewer - ";
constexpr const char* kPtzQnvrSource = "Form_MainViewer -";

// Per button: the Vorn-family command and Direction, the plain family's
// group-6 item and value (-1: the speed), the continuous kind (-1 none).
struct PtzButtonRow {
    int16_t command;
    int16_t direction;
    int32_t plainItem;
    int32_t plainValue;
    int kind;
};
constexpr int kPtzValueIsSpeed = -1;
constexpr int kPtzValueIsOk = -2;
constexpr std::array<PtzButtonRow, PtzController::kButtons> kPtzButtons{{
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
    {0, 0, -1, 0, -1},
    {0, 0, -1, 0, -1},
    {Module_XML::PTZ_AUTOPAN, 0, 16, kPtzValueIsSpeed, -1},
    {Module_XML::PTZ_AUTOPAN, 1, 17, kPtzValueIsSpeed, -1},
    {Module_XML::PTZ_AUTOPAN, 2, 18, kPtzValueIsOk, -1},
}};
// The plain item that asks for continuous movement of kind k.
constexpr int32_t kPtzFirstContItem = 27;

bool PtzValidChannel(int32_t g) {
    return g >= 0 && g < kPtzAllChannels;
}

const ZelmInfo& PtzRecorder(int32_t g) {
    return g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)];
}

size_t PtzSlot(int32_t g) {
    return size_t(g % Module_DB_Access::kMaxChannel);
}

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

int32_t PtzRound(double v) {
    return int32_t(std::nearbyint(v));
}

// Half a picture size as a decimal number: 160.5 for 321, 640 for 1280.
std::string PtzHalfText(int size) {
    std::ostringstream out;
    out << size / 2.0;
    return out.str();
}

// A lens view number of the list as the recorder's 0-based view.
int32_t PtzViewIndex(const std::string& item) {
    size_t used = 0;
    const int value = std::stoi(item, &used);
    if (used != item.size()) throw std::invalid_argument("view \"" + item + "\"");
    return value - 1;
}

XmlCommandSend::Target PtzTarget(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

// The number an item text of the preset page's boxes begins with.
int PtzLeadingNumber(const std::string& text) {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == 0) throw std::invalid_argument("no number");
    return value;
}

}  // namespace

PtzController::PtzController(livegrid::LiveGrid& grid, Seams seams)
    : m_grid(grid), m_seams(std::move(seams)) {
    if (!m_seams.reachable) m_seams.reachable = [](int16_t rec) { return g_ZelmAlive[size_t(rec)] != 0; };
    if (!m_seams.ptzRight)
        m_seams.ptzRight = [this] {
            const UserGroupItem* group = m_grid.LoginGroup();
            return group && group->bPTZEn == -1;
        };
    if (!m_seams.log)
        m_seams.log = [](const std::string& title, const std::string& source,
                         const std::string& description) {
            Module_Log::LogSave(title, Module_Log::kLogSys, g_LoginUser, source, description);
        };
}

PtzController::~PtzController() = default;

rt::Clock& PtzController::Clock() const {
    return m_seams.clock ? *m_seams.clock : rt::GetClock();
}

void PtzController::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void PtzController::Log(const char* title, const char* procedure, const std::string& description) {
    const bool qnvr = std::string(title) == kLogTitle;
    m_seams.log(title, (qnvr ? kPtzQnvrSource : kPtzSource) + std::string(procedure), description);
}

int16_t PtzController::Speed() const {
    return int16_t(PtzRound(m_bar.Value));
}

// ---------------------------------------------------------------- the window's steps

void PtzController::InitSpeedBar(double value) {
    m_bar = PtzSpeedBar{};
    m_bar.Value = value;
    m_markedChannel = -1;
    m_wheelStopAt.reset();
    Changed();
}

void PtzController::SetLensModes(const std::vector<std::string>& items) {
    m_lens.items = items;
    m_lens.current = items.empty() ? -1 : 0;
    Changed();
}

void PtzController::Cmb_LensMode_Select(int index) {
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
            if (comma == std::string::npos || second == first) {
                bar = {1, 10, 1, false};
            } else {
                bar.Min = std::stod(first);
                bar.Max = std::stod(second);
                if (bar.Max < bar.Min) throw std::invalid_argument("speed range \"" + range + "\"");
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
        if (lChannel == -1) return;
        if (!PtzValidChannel(lChannel)) throw std::out_of_range("channel " + std::to_string(lChannel));
        if (Index < 0 || Index >= kButtons || kPtzButtons[size_t(Index)].plainItem < 0)
            throw std::out_of_range("button " + std::to_string(Index));
        const int16_t rec = int16_t(lChannel / Module_DB_Access::kMaxChannel);
        if (Module_DB_Access::IsVornFamily(PtzRecorder(lChannel).sZelm_DeviceType)) {
            if (!m_seams.reachable(rec)) {
                if (m_seams.message) m_seams.message(kTextNotConnected);
                return;
            }
            SetJoystick(lChannel);
            SendVorn(Index, lChannel, iSpeed);
            return;
        }
        std::weak_ptr<int> alive = m_alive;
        SetJoystick(lChannel, [this, alive, Index, lChannel, iSpeed](const std::string& lensMode) {
            if (alive.expired()) return;
            SendPlain(Index, lChannel, iSpeed, lensMode);
        });
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "GetPTZ_Act", e.what());
    }
}

void PtzController::Mark(int kind, int32_t lChannel) {
    g_PTZMoveFlag[size_t(kind)] = -1;
    m_markedChannel = lChannel;
}

void PtzController::SendVorn(int16_t Index, int32_t lChannel, int16_t iSpeed) {
    const ZelmInfo& z = PtzRecorder(lChannel);
    const size_t c = PtzSlot(lChannel);
    const PtzButtonRow& row = kPtzButtons[size_t(Index)];
    int16_t cont = 0;
    std::string target;
    if (Index < kPtzFirstAutoPan) {
        if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
            target = m_lens.Current() == "L" ? "left" : "right";
        } else if (!m_lens.items.empty() && !z.sSub_CH_MD_FishEyeModeList[c].empty()) {
            target = std::to_string(PtzViewIndex(m_lens.Current()));
        } else {
            if (row.kind >= 0 && PtzContCap(z, c, row.kind) == 1) Mark(row.kind, lChannel);
            for (const int16_t f : g_PTZMoveFlag) cont = cont || f ? 1 : 0;
        }
    }
    const std::string xml =
        Module_XML::Get_PTZ_XML_String(row.command, int16_t(c + 1), row.direction, iSpeed, cont, target);
    if (xml.empty()) throw std::runtime_error("the PTZ command could not be built");
    if (!m_seams.control) throw std::runtime_error("no device command control");
    XmlCommandSend::Send(*m_seams.control, PtzTarget(z), Module_XML::TransmitBody(xml),
                         XmlCommandSend::SendMode::FireAndForget);
}

void PtzController::SendPlain(int16_t Index, int32_t lChannel, int16_t iSpeed, const std::string& lensMode) {
    try {
        const ZelmInfo& z = PtzRecorder(lChannel);
        const size_t c = PtzSlot(lChannel);
        const PtzButtonRow& row = kPtzButtons[size_t(Index)];
        std::vector<GroupCommandSend::Item> items;
        if (z.iSub_CH_Brand[c] == kBrandTwoLens && lensMode == "both") {
            const auto [w, h] = PictureSize();
            items.push_back({21, m_lens.Current() == "L" ? "left" : "right"});
            items.push_back({22, PtzHalfText(w)});
            items.push_back({23, PtzHalfText(h)});
        }
        if (!m_lens.items.empty() && !z.sSub_CH_MD_FishEyeModeList[c].empty() && m_lens.current >= 0)
            items.push_back({26, std::to_string(PtzViewIndex(m_lens.Current()))});
        std::vector<int> kinds;
        if (row.kind >= 0 && PtzContCap(z, c, row.kind) == 1) {
            kinds.push_back(row.kind);
            items.push_back({kPtzFirstContItem + row.kind, "1"});
        }
        items.push_back({8, std::to_string(iSpeed)});
        std::string value = row.plainValue == kPtzValueIsSpeed ? std::to_string(iSpeed)
                            : row.plainValue == kPtzValueIsOk  ? std::string("OK")
                                                               : std::to_string(row.plainValue);
        items.push_back({row.plainItem, std::move(value)});
        if (!m_seams.control) throw std::runtime_error("no device command control");
        const int32_t h = GroupCommandSend::SendNoReply(
            *m_seams.control, PtzTarget(z), lChannel / Module_DB_Access::kMaxChannel + 1,
            Module_DB_Access::RecorderChannelId(z, int(c)), kPtzGroup, items);
        if (h < 0) {
            Log(Module_Log::kAppTitle, "GetPTZ_Act",
                "the PTZ command to recorder " + std::to_string(z.iZelm_Num) + " was not sent (" +
                    std::to_string(h) + ")");
            return;
        }
        for (const int kind : kinds) Mark(kind, lChannel);
        if (!kinds.empty()) m_moveHandle = h;
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "GetPTZ_Act", e.what());
    }
    // A release that came while the lens mode was read stops it now.
    if (m_stopWhenSent && m_lensReads == 0) {
        m_stopWhenSent = false;
        StopMarked();
    }
}

std::pair<int, int> PtzController::PictureSize() {
    const int tile = m_grid.bSingleView ? 0 : m_grid.Tiles().lPTZVideo;
    pellion::CPellionCtrl* control = m_seams.tileControl ? m_seams.tileControl(tile) : nullptr;
    if (!m_seams.dravik) return {0, 0};
    return {m_seams.dravik->VideoWidth(control), m_seams.dravik->VideoHeight(control)};
}
// ---------------------------------------------------------------- the joystick

void PtzController::SetJoystick(int32_t lChannel, std::function<void(const std::string&)> then) {
    std::string lensMode;
    try {
        if (!PtzValidChannel(lChannel)) throw std::out_of_range("channel " + std::to_string(lChannel));
        const ZelmInfo& z = PtzRecorder(lChannel);
        const size_t c = PtzSlot(lChannel);
        const auto rec = int16_t(lChannel / Module_DB_Access::kMaxChannel);
        if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
            if (m_seams.dravik) m_seams.dravik->SetLensViewEnable(1);
            lensMode = g_VornInfo[size_t(rec)].sCH_Vorn_LensMode[c];
        } else if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
            if (!m_seams.requests) throw std::runtime_error("no device command control");
            // The lens mode is read without waiting; the rest follows it.
            ++m_lensReads;
            Changed();
            std::weak_ptr<int> alive = m_alive;
            m_seams.requests->ReadGroupItem(
                rec, kLensGroup, Module_DB_Access::RecorderChannelId(z, int(c)), kLensItem,
                [this, alive, lChannel, then = std::move(then)](bool ok, const std::string& reply) {
                    if (alive.expired()) return;
                    --m_lensReads;
                    const std::string mode = ok ? reply : std::string();
                    if (m_seams.dravik) m_seams.dravik->SetLensViewEnable(0);
                    FinishJoystick(lChannel, mode);
                    Changed();
                    if (then) then(mode);
                });
            return;
        } else if (m_seams.dravik) {
            m_seams.dravik->SetLensViewEnable(0);
        }
        FinishJoystick(lChannel, lensMode);
    } catch (const std::exception& e) {
        Log(kLogTitle, "SetJoystick", e.what());
    }
    if (then) then(lensMode);
}

void PtzController::FinishJoystick(int32_t lChannel, const std::string& lensMode) {
    dravik::DravikControl* d = m_seams.dravik;
    if (!d) return;
    const ZelmInfo& z = PtzRecorder(lChannel);
    const size_t c = PtzSlot(lChannel);
    // Each step traps its own error and the next one runs.
    const auto step = [this](const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& e) {
            Log(kLogTitle, "SetJoystick", e.what());
        }
    };
    step([&] { d->SetPTZPanTiltRange(QString::fromStdString(z.sCH_PTZ_PanTilt_Range[c])); });
    step([&] { d->SetPTZContinuousMove(z.iCH_PTZ_MoveContCap[c] == 1 ? 1 : 0); });
    step([&] { d->SetLensViewMode(0); });
    if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
        step([&] {
            const auto [w, h] = PictureSize();
            QString text = QString::fromStdString(lensMode);
            d->SetLensLayout(QString::number(w) + "x" + QString::number(h), text);
            d->SetLensViewMode(m_lens.Current() == "L" ? 1 : 2);
        });
    }
    step([&] { d->SetLensView(QString(), 0, 0, 0, 0); });
    if (!m_lens.items.empty() && !z.sSub_CH_MD_FishEyeModeList[c].empty()) {
        step([&] {
            for (const FishEyeModeItem& mode : z.FishEyeModeList[c]) {
                if (mode.sModeName != z.sFishEyeMode[c]) continue;
                d->SetLensView(QString::fromStdString(mode.sModeName), PtzViewIndex(m_lens.Current()),
                               mode.bModeBit0 ? 1 : 0, mode.bModeBit1 ? 1 : 0, mode.bModeBit2 ? 1 : 0);
                break;
            }
        });
    }
    step([&] { d->SetPTZChannel(lChannel); });
}

// ---------------------------------------------------------------- the stop

void PtzController::StopMarked() {
    m_wheelStopAt.reset();
    if (m_lensReads > 0) {
        // The command waits on its lens read: it is stopped once it went out.
        m_stopWhenSent = true;
        return;
    }
    // A plain recorder's move still on its way would arrive after its
    // stop: the stop follows once the move completed (Tick()).
    if (m_moveHandle >= 0 && Module_PublicFunction::GetCanUsageZelmGroupReturn(m_moveHandle) >= 0) {
        m_stopWhenDone = true;
        return;
    }
    m_moveHandle = -1;
    m_stopWhenDone = false;
    try {
        if (!m_seams.control) throw std::runtime_error("no device command control");
        Module_Parameter_Main::StopPTZMove(*m_seams.control, m_markedChannel);
        bool any = false;
        for (const int16_t f : g_PTZMoveFlag) any = any || f;
        if (!any) m_markedChannel = -1;
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "StopPTZMove", e.what());
    }
}

void PtzController::Tick() {
    if ((m_wheelStopAt && Clock().Monotonic() >= *m_wheelStopAt) || m_stopWhenDone) StopMarked();
}

// ---------------------------------------------------------------- the pad

void PtzController::ImgPTZ_MouseDown(int16_t Index, int16_t, int16_t, float, float) {
    try {
        if (!m_seams.ptzRight()) {
            if (m_seams.message) m_seams.message(kTextUnauthorised);
            return;
        }
        const bool autoPan = Index >= kPtzFirstAutoPan && Index < kButtons;
        livegrid::LiveTiles& tiles = m_grid.Tiles();
        if (tiles.lPTZCh_Enable == -1 && !autoPan) {
            if (m_seams.message) m_seams.message(kTextSelectChannel);
            return;
        }
        if (Index == kPtzButtonSpeedUp || Index == kPtzButtonSpeedDown) {
            // A value outside the bar's range is refused: the bar stays.
            const double next = m_bar.Value + (Index == kPtzButtonSpeedUp ? 1 : -1);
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
        iDragVideo = m_grid.Pane(Index).Tag() != "1" && m_grid.iSplitMode != 1 && !digital ? Index : -1;
        if (!digital) {
            fDownX = X;
            fDownY = Y;
        }
        if (!m_seams.ptzRight() || z.bSub_CH_PTZ[c] != -1 || digital) return;
        if (m_seams.showPtzPage) m_seams.showPtzPage();
        livegrid::LiveTiles& tiles = m_grid.Tiles();
        if (g != tiles.lPTZCh_Enable) {
            SetSpeedBar(g);
            tiles.TakePtzChannel(Index, g, false);
            tiles.PTZIConChange();
        }
        if (Busy()) return;
        const auto [w, h] = m_seams.tileSize ? m_seams.tileSize(Index) : std::pair<double, double>{0, 0};
        if (w == 0 || h == 0) return;
        const int32_t cx = PtzRound(w / 2);
        const int32_t cy = PtzRound(h / 2);
        const int32_t dx = PtzRound(X - cx);
        const int32_t dy = PtzRound(cy - Y);
        const double r = std::hypot(double(dx), double(dy));
        const int32_t R = PtzRound(r);
        const int32_t d = r <= cy ? cy : cx;
        const double max = m_bar.Max;
        double speed = d > 0 ? PtzRound(max * R / d) : (R > 0 ? max : 0);
        if (speed > max) speed = max;
        GetPTZ_Act(Module_PublicFunction::JudgmentDirection(dx, dy), tiles.lPTZCh_Enable,
                   int16_t(PtzRound(speed)));
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "Video_MouseDown", e.what());
    }
}

void PtzController::Video_MouseMove(int16_t Index, int16_t Button, int16_t, float X, float Y) {
    try {
        if (m_grid.bSEQEnter != 0 || Button != 1) return;
        if (iDragVideo != Index) {
            iDragVideo = -1;
            return;
        }
        if (std::abs(X - fDownX) < kDragPixels && std::abs(Y - fDownY) < kDragPixels) return;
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
        const int32_t channel = m_grid.Tiles().lPTZCh_Enable;
        if (channel == -1 || Busy()) return;
        GetPTZ_Act(zDelta > 0 ? kPtzZoomOut : kPtzZoomIn, channel, Speed());
        // A continuous zoom the wheel started ends shortly after its last step.
        if (g_PTZMoveFlag[size_t(kPtzWheelZoomKind)] != 0)
            m_wheelStopAt =
                Clock().Monotonic() + std::chrono::duration_cast<std::chrono::microseconds>(kWheelStop);
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "Video_OnMouseWheelEvent", e.what());
    }
}

// ---------------------------------------------------------------- the joystick

int16_t PtzController::JoystickButton(const dravik::PtzAction& action) {
    using Kind = dravik::PtzAction::Kind;
    if (action.kind == Kind::Zoom) {
        if (action.direction == 0) return kPtzZoomIn;
        if (action.direction == 1) return kPtzZoomOut;
        return -1;
    }
    if (action.kind != Kind::Move) return -1;
    // The joystick's 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 up-right,
    // 7 down-left, 8 down-right as the pad's direction buttons.
    static constexpr int16_t kPad[9] = {-1, 2, 3, 0, 1, 4, 5, 6, 7};
    return action.direction >= 1 && action.direction <= 8 ? kPad[action.direction] : -1;
}

void PtzController::SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) {
    try {
        if (action.kind == dravik::PtzAction::Kind::Stop) {
            StopMarked();
        } else if (const int16_t button = JoystickButton(action); button >= 0 && !Busy()) {
            GetPTZ_Act(button, action.globalChannel, static_cast<int16_t>(action.speed));
        }
    } catch (const std::exception& e) {
        Log(Module_Log::kAppTitle, "SendPtzAction", e.what());
    }
    if (answered) answered();
}

}  // namespace mainviewer
