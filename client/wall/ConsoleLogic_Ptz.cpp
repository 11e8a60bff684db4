// The console's PTZ panel: its channel, buttons, speed bar, lens list and
// the joystick's channel.
#include "client/grid/FishEyeModes.h"
#include "client/grid/LiveGridSeams.h"
#include "client/grid/MonitorPanes.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/ConsolePtz.h"
#include "common/command/PtzCommands.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace wall {

namespace {

constexpr int16_t kConsolePtzFirstAutoPan = 19;
constexpr int16_t kConsolePtzLastAction = 21;

bool ConsolePtzValid(int32_t g) {
    return g >= 0 && g < Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
}

const ZelmInfo& ConsolePtzRecorder(int32_t g) {
    if (!ConsolePtzValid(g)) throw std::out_of_range("channel " + std::to_string(g) + " lies outside 0-1023");
    return g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)];
}

size_t ConsolePtzSlot(int32_t g) {
    return size_t(g % Module_DB_Access::kMaxChannel);
}

// A whole text as a number, else nothing.
std::optional<double> ConsolePtzNumber(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    return v;
}

}  // namespace

ConsolePtz::ConsolePtz(const ConsoleLogic& console, Seams seams)
    : m_console(console), m_seams(std::move(seams)) {
    if (!m_seams.ptzRight)
        m_seams.ptzRight = [] {
            return g_LoginUserGroup >= 0 && size_t(g_LoginUserGroup) < g_UserGroup.size() &&
                   g_UserGroup[size_t(g_LoginUserGroup)].bPTZEn != 0;
        };
    m_caption = Text(kTextPanelCaption);
}

ConsolePtz::~ConsolePtz() = default;

std::string ConsolePtz::Text(int32_t n) const {
    return m_seams.text ? m_seams.text(n) : Module_PublicFunction::GetLangText(n);
}

void ConsolePtz::Message(int32_t text) const {
    if (m_seams.message) m_seams.message(text);
}

void ConsolePtz::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(kFormName, m_seams.log, procedure, description);
}

void ConsolePtz::Changed() const {
    if (m_seams.changed) m_seams.changed();
}

bool ConsolePtz::Busy() const {
    return m_seams.commands && m_seams.commands->Busy();
}

void ConsolePtz::ReleaseJoystick() {
    if (m_seams.joystick) m_seams.joystick->SetPTZChannel(-1);
}

void ConsolePtz::ChangeLanguage() {
    m_caption = Text(kTextPanelCaption);
    Changed();
}

// ---------------------------------------------------------------- the channel

void ConsolePtz::PTZChannelSelect(int16_t wall, int16_t cell) {
    try {
        const VideoWallInfo& rec = g_VideoWallInfo.at(size_t(wall));
        const int32_t X = rec.Channel.at(size_t(cell));
        m_lPTZCh = -1;
        if (X == -1) {
            PTZChannelClear();
            return;
        }
        const ZelmInfo& z = ConsolePtzRecorder(X);
        const size_t ch = ConsolePtzSlot(X);
        const int16_t r = int16_t(X / Module_DB_Access::kMaxChannel);
        if (z.bSub_CH_PTZ[ch] != kFlagTrue || z.bDigitalPTZ[ch] != 0) {
            // A fixed camera, or one steered by digital PTZ in the live view.
            m_frameEnabled = false;
            m_caption = Text(kTextPanelCaption);
            ReleaseJoystick();
            Changed();
            return;
        }
        m_frameEnabled = true;
        m_caption = Text(kTextPanelCaption) + "  [NVR :" + std::to_string(r + 1) +
                    " CH:" + std::to_string(ch + 1) + "]";
        m_bPTZSelecting = true;
        m_lPTZCh = X;
        SetSpeedBar(X);
        m_lens = {};
        if (z.iSub_CH_Brand[ch] == PtzCommands::kBrandTwoLens) {
            m_lens.items = {"L", "R"};
            m_lens.current = 0;
        } else if (!z.sSub_CH_MD_FishEyeModeList[ch].empty()) {
            if (z.sFishEyeMode[ch].empty()) GetFishMode(r, int16_t(ch));
            SetFishEyeSupport();
        }
        m_bPTZSelecting = false;
        m_lPTZCell = cell;
        SetJoystick(X);
    } catch (const std::exception& e) {
        m_bPTZSelecting = false;
        Log("PTZChannelSelect", e.what());
    }
    Changed();
}

void ConsolePtz::PTZChannelClear() {
    m_lPTZCh = -1;
    m_lPTZCell = -1;
    m_frameEnabled = false;
    m_caption = Text(kTextPanelCaption);
    ReleaseJoystick();
    if (m_seams.emapPrecess) m_seams.emapPrecess(-1);
    Changed();
}

void ConsolePtz::SetSpeedBar(int32_t lChannel) {
    const std::string range = ConsolePtzRecorder(lChannel).sCH_PTZ_Speed_Range[ConsolePtzSlot(lChannel)];
    PtzSpeedBar none{1, 10, 5, true};
    if (range.empty()) {
        m_bar = none;
        return;
    }
    const size_t comma = range.find(',');
    const std::string a = range.substr(0, comma);
    const std::string b = comma == std::string::npos ? std::string() : range.substr(comma + 1);
    const std::optional<double> low = ConsolePtzNumber(a), high = ConsolePtzNumber(b);
    if (!low || !high || *high < *low) {
        Log("SetSpeedBar", "speed range \"" + range + "\" is not two numbers \"a,b\": 1 to 10 taken");
        m_bar = none;
        return;
    }
    if (a == b) {
        m_bar = {1, 10, 1, false};
        return;
    }
    m_bar = {*low, *high, std::min(std::max(*high / 2, *low), *high), true};
}

// ---------------------------------------------------------------- the buttons

void ConsolePtz::ImgPTZ_MouseDown(int16_t Index) {
    try {
        if (!m_seams.ptzRight()) {
            Message(kTextUnauthorised);
            return;
        }
        const bool autoPan = Index >= kConsolePtzFirstAutoPan && Index <= kConsolePtzLastAction;
        if (m_lPTZCh == -1 && !autoPan) {
            Message(kTextSelectChannel);
            return;
        }
        if (Index == kSpeedUp || Index == kSpeedDown) {
            const double next = m_bar.Value + (Index == kSpeedUp ? 1 : -1);
            if (next < m_bar.Min || next > m_bar.Max)
                throw std::out_of_range("the speed bar refuses " + std::to_string(int(next)));
            m_bar.Value = next;
            Changed();
            return;
        }
        if (Busy()) return;
        GetPTZ_Act(Index, m_lPTZCh, m_bar.Value);
    } catch (const std::exception& e) {
        Log("ImgPTZ_MouseDown", e.what());
    }
}

void ConsolePtz::ImgPTZ_MouseUp(int16_t) {
    try {
        if (m_seams.commands) m_seams.commands->StopMarked();
    } catch (const std::exception& e) {
        Log("ImgPTZ_MouseUp", e.what());
    }
}

void ConsolePtz::ImgPTZ_MouseMove(int16_t Index) {
    if (Index < 0 || Index >= kButtons || Index == m_hovered) return;
    m_hovered = Index;
    Changed();
}

void ConsolePtz::ImgPtzBG_MouseMove() {
    if (m_hovered == -1) return;
    m_hovered = -1;
    Changed();
}

void ConsolePtz::Cmb_LensMode_Click(int index) {
    if (index >= 0 && size_t(index) < m_lens.items.size()) m_lens.current = index;
    if (m_bPTZSelecting || m_lPTZCh == -1) return;
    SetJoystick(m_lPTZCh);
}

void ConsolePtz::GetPTZ_Act(int16_t Index, int32_t lChannel, double speed) {
    try {
        if (lChannel == -1) return;
        if (Index < 0 || Index > kConsolePtzLastAction || Index == kSpeedUp || Index == kSpeedDown)
            throw std::out_of_range("button " + std::to_string(Index) + " sends no command");
        if (!m_seams.commands) throw std::logic_error("no PTZ command path");
        m_seams.commands->GetPTZ_ActAt(Index, lChannel, speed, Steering(lChannel));
    } catch (const std::exception& e) {
        Log("GetPTZ_Act", e.what());
    }
}

// ---------------------------------------------------------------- the lens and the joystick

PtzSteering ConsolePtz::Steering(int32_t lChannel) {
    PtzSteering s;
    s.source = kFormName;
    s.twoLensSide = m_lens.Current() == "L" ? "left" : "right";
    s.fisheyeView = -1;
    const ZelmInfo& z = ConsolePtzRecorder(lChannel);
    if (!z.sSub_CH_MD_FishEyeModeList[ConsolePtzSlot(lChannel)].empty() && !m_lens.Current().empty()) {
        const std::optional<double> view = ConsolePtzNumber(m_lens.Current());
        if (!view) throw std::invalid_argument("lens item \"" + m_lens.Current() + "\" is no view");
        s.fisheyeView = int(*view) - 1;
    }
    s.lensItems = true;
    // Called only while the panel lives (s.alive).
    s.pictureSize = [this] { return PictureSize(); };
    s.message = [this](int32_t text) { Message(text); };
    s.busyChanged = [this] { Changed(); };
    s.alive = m_alive;
    return s;
}

std::pair<int, int> ConsolePtz::PictureSize() {
    // The wall current now, which may not be the one the channel came from.
    const int16_t w = m_console.iScreenIndex;
    const bool single =
        w >= 0 && size_t(w) < m_console.m_bSingleView.size() && m_console.m_bSingleView[size_t(w)];
    const int pane = single ? 0 : int(m_lPTZCell);
    try {
        if (!m_seams.pictureSize) throw std::out_of_range("no wall window");
        return m_seams.pictureSize(w, pane);
    } catch (const std::exception& e) {
        Log("SetJoystick",
            "wall " + std::to_string(w + 1) + ", pane " + std::to_string(pane + 1) + ": " + e.what());
        return {0, 0};
    }
}

void ConsolePtz::SetJoystick(int32_t lChannel) {
    try {
        if (!m_seams.commands) throw std::logic_error("no PTZ command path");
        m_seams.commands->SetJoystick(lChannel, Steering(lChannel));
    } catch (const std::exception& e) {
        Log("SetJoystick", e.what());
    }
}

void ConsolePtz::GetFishMode(int16_t rec, int16_t ch) {
    try {
        if (!m_seams.fisheye) throw std::logic_error("no fisheye mode reader");
        const int32_t g = rec * Module_DB_Access::kMaxChannel + ch;
        ConsolePtzRecorder(g);
        std::weak_ptr<int> alive = m_alive;
        const auto sent = m_seams.fisheye->GetFishMode(rec, ch, [this, alive, g](const std::string& mode) {
            if (alive.expired()) return;
            g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)].sFishEyeMode[ConsolePtzSlot(g)] = mode;
            if (m_lPTZCh != g) return;
            SetFishEyeSupport();
            SetJoystick(g);
            Changed();
        });
        if (sent == livegrid::IFishEyeRecorder::Sent::Unreachable) Message(kTextNotConnected);
        if (sent == livegrid::IFishEyeRecorder::Sent::NotSent)
            Log("GetFishMode", "the fisheye mode of recorder " + std::to_string(rec + 1) + " channel " +
                                   std::to_string(ch + 1) + " could not be asked");
    } catch (const std::exception& e) {
        Log("GetFishMode", e.what());
    }
}

void ConsolePtz::SetFishEyeSupport() {
    try {
        const ZelmInfo& z = ConsolePtzRecorder(m_lPTZCh);
        const size_t ch = ConsolePtzSlot(m_lPTZCh);
        if (z.sSub_CH_MD_FishEyeModeList[ch].empty()) return;
        m_lens.items = livegrid::LensModeItems(z.FishEyeModeList[ch], z.sFishEyeMode[ch]);
        m_lens.current = m_lens.items.empty() ? -1 : 0;
    } catch (const std::exception& e) {
        Log("SetFishEyeSupport", e.what());
    }
}

}  // namespace wall
