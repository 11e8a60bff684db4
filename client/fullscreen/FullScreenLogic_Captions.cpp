// The panes' on-screen texts by channel. The window keeps one flag per
// GlobalChannel (bOSDOn, all off when it loads); the procedures that write
// a pane's channel caption from that flag and the cell's size and colour
// codes are called at every step that changes what a pane shows, and write
// nothing yet: until the channel captions are part of the window, a pane
// keeps the text its connection steps and its tile's events leave (none
// after a split change, the pane number from the binding, the state texts).
#include "client/fullscreen/FullScreenLogic.h"

namespace fullscreen {

void FullScreenLogic::OSDOnOff(int16_t iCHIndex, bool bOn) {
    if (iCHIndex < 0) {
        bOSDOn.fill(bOn);
        return;
    }
    if (iCHIndex < kOsdFlags) bOSDOn[size_t(iCHIndex)] = bOn;
}

void FullScreenLogic::UpdateOSDonVideo() {}

void FullScreenLogic::UpdateOSDonInSingleVideo(int16_t) {}

void FullScreenLogic::CheckOSD(int16_t) {}

void FullScreenLogic::PrintOSD(int16_t, int32_t) {}

}  // namespace fullscreen
