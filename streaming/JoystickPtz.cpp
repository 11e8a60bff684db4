#include "streaming/JoystickPtz.h"

#include "session/media/JCTL.h"
#include "session/media/PPTZC.h"

#include <charconv>
#include <cmath>
#include <mutex>

namespace dravik {

namespace {

bool ReadInt(std::string_view text, int& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int ScaleJoystickSpeed(int speed, const std::string& range) {
    const auto comma = range.find(',');
    int low = 0, high = 0;
    if (comma == std::string::npos || !ReadInt(std::string_view(range).substr(0, comma), low) ||
        !ReadInt(std::string_view(range).substr(comma + 1), high) || low > high)
        return speed;
    // 1 → low, 10 → high.
    return static_cast<int>(std::nearbyint(low + (speed - 1) * double(high - low) / 9.0));
}

JoystickPtz::JoystickPtz(IPtzCommandSink* sink, Trace trace) : m_sink(sink), m_trace(std::move(trace)) {
    if (JCTL_Create(&m_reader) != 0) {
        m_reader = nullptr;
        if (m_trace) m_trace("joystick: the joystick layer did not start");
        return;
    }
    OpenJoystick();
    if (!HasJoystick() && m_trace) m_trace("joystick: no supported joystick attached");
    JCTL_Start(m_reader);
}

JoystickPtz::~JoystickPtz() {
    JCTL_Release(m_reader);
}

void JoystickPtz::OpenJoystick() {
    std::lock_guard lk(m_reader->lock);
    if (JCTL_OpenSupportedDevice(&m_reader->device) == 0 && m_trace) m_trace("joystick: opened");
}

bool JoystickPtz::HasJoystick() const {
    if (!m_reader) return false;
    std::lock_guard lk(m_reader->lock);
    return JCTL_HasDevice(&m_reader->device);
}

void JoystickPtz::SetSink(IPtzCommandSink* sink) {
    m_sink = sink;
    m_moving = false;
    m_waiting = std::make_shared<int>(0);
}

void JoystickPtz::SetChannel(int32_t globalChannel) {
    const int32_t channel = globalChannel < 0 ? -1 : globalChannel;
    if (channel == m_channel) return;
    if (m_moving && m_channel >= 0) Send(PtzAction::Kind::Stop, -1, 0);
    m_moving = false;
    m_channel = channel;
    // Answers still owed for the former channel must not hold this one up
    // (its recorder may never answer); late ones land on the old counter.
    m_waiting = std::make_shared<int>(0);
}

void JoystickPtz::Step() {
    if (!m_reader) return;
    JoystickState state;
    if (JCTL_GetState(m_reader, &state) != 0) return;
    OnReport(state);
}

void JoystickPtz::OnReport(const JoystickState& state) {
    if (state.deviceChange && m_reader) OpenJoystick();
    if (m_channel < 0 || !m_sink) return;
    if ((state.panStop || state.zoomStop) && m_moving) {
        // The stick or the twist is back at the centre: with continuous move
        // the camera goes on until told, so it is told; without, commands
        // just cease. Sent even with five waiting: a lost stop leaves the
        // camera moving.
        if (m_lens.continuousMove == 1) Send(PtzAction::Kind::Stop, -1, 0);
        m_moving = false;
    }
    const PtzPass pass = PPTZC_Judge(state, *m_waiting);
    if (pass.move)
        Send(PtzAction::Kind::Move, state.panDirection,
             ScaleJoystickSpeed(state.panSpeed, m_lens.panTiltRange));
    if (pass.zoom)
        Send(PtzAction::Kind::Zoom, state.zoomDirection,
             ScaleJoystickSpeed(state.zoomSpeed, m_lens.panTiltRange));
    if (pass.move || pass.zoom) m_moving = true;
}

void JoystickPtz::Send(PtzAction::Kind kind, int direction, int speed) {
    PtzAction a;
    a.kind = kind;
    a.globalChannel = m_channel;
    a.direction = direction;
    a.speed = speed;
    a.lensTarget = m_lens.viewMode == 1 ? "left" : m_lens.viewMode == 2 ? "right" : "";
    if (!m_lens.fisheyeMode.empty()) {
        a.fisheyeMode = m_lens.fisheyeMode;
        a.fisheyeView = m_lens.fisheyeView;
    }
    a.continuousMove = m_lens.continuousMove == 1;
    ++*m_waiting;
    std::weak_ptr<int> waiting = m_waiting;
    m_sink->SendPtzAction(a, [waiting] {
        if (const auto w = waiting.lock(); w && *w > 0) --*w;
    });
}

}  // namespace dravik
