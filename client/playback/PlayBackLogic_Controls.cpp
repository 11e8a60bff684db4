#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"

namespace playback {

// Both go out through the transport's sender, without waiting; the plain
// family's answer is not read here, so `done` is not called.
void PlayBackLogic::PlayBackControl4Vorn(int16_t iButton, int16_t iSpeed, int32_t lTime) {
    TransportControl c;
    c.vorn = true;
    c.code = iButton;
    c.speed = iSpeed;
    c.time = lTime;
    SendPlaybackControl(c);
}

void PlayBackLogic::PlayBackControl4Zelm(int16_t iAction, const std::string& sTime,
                                         std::function<void(int32_t speed)>) {
    TransportControl c;
    c.action = iAction;
    c.timeText = sTime;
    SendPlaybackControl(c);
}

}  // namespace playback
