// The warning sound player: one file at a time, a new sound cutting the old,
// silence for a missing file.
#include "common/runtime/WarningSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "tests/support/SilentWav.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;

// Play only hands over a request, so each check first waits until the player has dealt with it.
// The ten seconds are an upper limit, not a delay.
TEST(WarningSound, MissingFilesAreSilentAndANewSoundCutsTheOld) {
    // The dummy driver plays without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::TempDir dir;
    const fs::path wav = dir.path() / "alert.wav";
    testsupport::WriteSilentWav(wav);
    WarningSound player;
    const auto limit = std::chrono::seconds(10);
    player.Play(wav.string());
    ASSERT_TRUE(player.WaitIdle(limit));
    // The player can be idle and still name the file, so WaitIdle does not mean that Playing has
    // become empty.
    EXPECT_EQ(player.Playing(), wav.string());
    player.Play((dir.path() / "missing.wav").string());
    ASSERT_TRUE(player.WaitIdle(limit));
    EXPECT_EQ(player.Playing(), "") << "a missing file cuts the old sound and plays nothing";
    player.Play("");
    ASSERT_TRUE(player.WaitIdle(limit));
    EXPECT_EQ(player.Playing(), "");
}

TEST(WarningSound, WithoutSdlItStaysSilent) {
    // Set before the player exists, so that it finds no library under this name.
    setenv("CADDOW_SDL2_LIBRARY", "libcaddow-no-such-library.so.0", 1);
    testsupport::TempDir dir;
    const fs::path wav = dir.path() / "alert.wav";
    testsupport::WriteSilentWav(wav);
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the player while error output is still captured, so nothing it
        // prints up to its end reaches the test log.
        WarningSound player;
        player.Play(wav.string());
        ASSERT_TRUE(player.WaitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(player.Playing(), "");
    }
    testing::internal::GetCapturedStderr();
    unsetenv("CADDOW_SDL2_LIBRARY");
}

}  // namespace
