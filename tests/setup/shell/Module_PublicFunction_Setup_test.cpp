// The password mask and the test of a notification sound.
#include "setup/shell/Module_PublicFunction_Setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/SilentWav.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;
using Module_PublicFunction::GetPasswordMask;
using Module_PublicFunction::PlaySound;

// The last text has five bytes but two characters, one of two bytes and one of three in UTF-8, so
// the mask counts characters and not bytes.
TEST(GetPasswordMask, OneStarPerCharacter) {
    const struct {
        std::string text;
        std::string mask;
    } cases[] = {{"abc", "***"}, {"", ""}, {"pass word", "*********"}, {"\xC3\xA9\xE2\x82\xAC", "**"}};
    for (const auto& c : cases) EXPECT_EQ(GetPasswordMask(c.text), c.mask) << c.text;
}

// Keeps the paths instead of playing them, so a case needs no sound device.
struct RecordingPlayer : SoundPlayer {
    std::vector<std::string> played;
    void Play(const std::string& path) override { played.push_back(path); }
};

TEST(PlaySound, OnlyAnExistingFileOrAPathThatCannotBeLookedAtReachesThePlayer) {
    testsupport::TempAppPath app;
    const fs::path wav = app.path() / "bell.wav";
    testsupport::WriteSilentWav(wav);
    const std::string tooLong = "/" + std::string(5000, 'x') + ".wav";
    const struct {
        std::string path;
        bool played;
    } cases[] = {
        {wav.string(), true},
        {"", false},
        {(app.path() / "missing.wav").string(), false},
        {(wav / "below-a-file.wav").string(), false},
        {app.path().string(), false},  // a folder
        {tooLong, true},               // the player finds out for itself
    };
    for (const auto& c : cases) {
        // A new player for each path, so the count is 0 or 1 for that path alone.
        RecordingPlayer player;
        PlaySound(c.path, player);
        EXPECT_EQ(player.played.size(), c.played ? 1u : 0u) << c.path.substr(0, 80);
    }
    EXPECT_NE(app.LogText().find("PlaySound"), std::string::npos) << "the failed look-up is logged";
}

TEST(PlaySound, TwoCallsInARowLeaveTheSecondPlayingAndAMissingFileCutsNothing) {
    // Selects SDL's dummy audio driver, so no sound hardware is needed; it is set before the
    // player exists.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::TempDir dir;
    const fs::path first = dir.path() / "first.wav";
    const fs::path second = dir.path() / "second.wav";
    testsupport::WriteSilentWav(first, 16000);
    testsupport::WriteSilentWav(second, 16000);
    WarningSound player;
    // Neither call waits for the file or the device.
    PlaySound(first.string(), player);
    PlaySound(second.string(), player);
    // The calls return at once, so Playing() means something only after the player has worked off
    // its requests.
    ASSERT_TRUE(player.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(player.Playing(), second.string());
    PlaySound((dir.path() / "missing.wav").string(), player);
    ASSERT_TRUE(player.WaitIdle(std::chrono::seconds(10)));
    // The missing file is stopped before it reaches the player, so the second sound is not
    // replaced.
    EXPECT_EQ(player.Playing(), second.string());
}

}  // namespace
