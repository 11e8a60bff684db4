// On a machine without SDL2 the joystick, talk-back capture and sound
// output fail to start as when SDL cannot start them: no reader, no device,
// and nothing to write to or start later.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/SdlLibrary.h"
#include "player/engine/AudioSink.h"
#include "session/media/AudioCapture.h"
#include "session/media/JCTL.h"

namespace {

TEST(WithoutSdl, EveryUserOfSdlFailsItsStart) {
    if (sdl::Loaded()) GTEST_SKIP() << "SDL2 was opened earlier in this process";
    setenv(sdl::kLibraryNameVariable, "libcaddow-no-such-library.so.0", 1);
    testing::internal::CaptureStderr();

    // This test program links SDL2 (its virtual joysticks), so the reader
    // needs the joystick layer at once.
    JoystickReader* reader = nullptr;
    EXPECT_EQ(JCTL_Create(&reader), -1);
    EXPECT_EQ(reader, nullptr);

    const auto capture = MakeSdlAudioCapture();
    EXPECT_FALSE(capture->Open(8000, [](const uint8_t*, uint32_t) {}));
    EXPECT_FALSE(capture->Start());
    capture->Close();

    const auto sink = MakeSdlAudioSink();
    EXPECT_FALSE(sink->Open(1, 8000, [](int) {}));
    const uint8_t pcm[64] = {};
    EXPECT_FALSE(sink->Write(0, pcm, sizeof pcm));
    sink->Pause();
    sink->Restart();
    sink->Close();

    testing::internal::GetCapturedStderr();
    unsetenv(sdl::kLibraryNameVariable);
}

}  // namespace
