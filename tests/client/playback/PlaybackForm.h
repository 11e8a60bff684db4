// The playback window for the window tests: made on the given state and
// streaming control, loaded and shown offscreen.
#pragma once

#include "client/playback/Form_PlayBack.h"

#include <QTest>

#include <gtest/gtest.h>

namespace playbacktest {

// The window with `seams` (a system-log writer that keeps nothing when
// none is given), after its load, exposed.
inline Form_PlayBack* ShowPlaybackForm(playback::PlaybackState& state, dravik::DravikControl& dravik,
                                       playback::PlayBackLogic::Seams seams) {
    if (!seams.saveSystemLog) seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
    auto* w = new Form_PlayBack(state, dravik, std::move(seams));
    w->Form_Load();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
}

}  // namespace playbacktest
