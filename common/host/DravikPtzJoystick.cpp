#include "common/host/DravikPtzJoystick.h"

#include "streaming/DravikControl.h"

#include <QString>

DravikPtzJoystick::DravikPtzJoystick(DravikSource dravik) : m_dravik(std::move(dravik)) {}

PtzCommands::JoystickKind DravikPtzJoystick::KindOf(const dravik::PtzAction& action) {
    switch (action.kind) {
        case dravik::PtzAction::Kind::Move:
            return PtzCommands::JoystickKind::Move;
        case dravik::PtzAction::Kind::Zoom:
            return PtzCommands::JoystickKind::Zoom;
        case dravik::PtzAction::Kind::Stop:
            break;
    }
    return PtzCommands::JoystickKind::Stop;
}

void DravikPtzJoystick::SetLensViewEnable(int on) {
    if (dravik::DravikControl* d = m_dravik()) d->SetLensViewEnable(on);
}

void DravikPtzJoystick::SetPTZPanTiltRange(const std::string& range) {
    if (dravik::DravikControl* d = m_dravik()) d->SetPTZPanTiltRange(QString::fromStdString(range));
}

void DravikPtzJoystick::SetPTZContinuousMove(int on) {
    if (dravik::DravikControl* d = m_dravik()) d->SetPTZContinuousMove(on);
}

void DravikPtzJoystick::SetLensViewMode(int mode) {
    if (dravik::DravikControl* d = m_dravik()) d->SetLensViewMode(mode);
}

void DravikPtzJoystick::SetLensLayout(const std::string& size, const std::string& lensMode) {
    if (dravik::DravikControl* d = m_dravik()) {
        QString text = QString::fromStdString(lensMode);
        d->SetLensLayout(QString::fromStdString(size), text);
    }
}

void DravikPtzJoystick::SetLensView(const std::string& modeName, int viewIndex, int flag0, int flag1,
                                    int flag2) {
    if (dravik::DravikControl* d = m_dravik())
        d->SetLensView(QString::fromStdString(modeName), viewIndex, flag0, flag1, flag2);
}

void DravikPtzJoystick::SetPTZChannel(int32_t globalChannel) {
    if (dravik::DravikControl* d = m_dravik()) d->SetPTZChannel(globalChannel);
}

void DravikPtzJoystick::SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) {
    if (m_commands)
        m_commands->JoystickAction(KindOf(action), action.globalChannel, action.direction, action.speed);
    if (answered) answered();
}
