#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"

namespace playback {

void PlayBackLogic::PlayBackControl4Vorn(int16_t button, int16_t speed, int32_t time) {
    TransportControl c;
    c.vorn = true;
    c.code = button;
    c.speed = speed;
    c.time = time;
    SendPlaybackControl(c);
}

void PlayBackLogic::PlayBackControl4Zelm(int16_t action, const std::string& time) {
    TransportControl c;
    c.action = action;
    c.timeText = time;
    SendPlaybackControl(c);
}

}  // namespace playback
