#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"

namespace playback {

// A control from outside the transport buttons (the event jump) counts as a
// press: a pending repeat of the first play must not take the recorder back
// to the hour's start after it.

void PlayBackLogic::PlayBackControl4Vorn(int16_t button, int16_t speed, int32_t time) {
    TransportControl c;
    c.vorn = true;
    c.code = button;
    c.speed = speed;
    c.time = time;
    ++m_pressCount;
    SendPlaybackControl(c);
}

void PlayBackLogic::PlayBackControl4Zelm(int16_t action, const std::string& time) {
    TransportControl c;
    c.action = action;
    c.timeText = time;
    ++m_pressCount;
    SendPlaybackControl(c);
}

}  // namespace playback
