// SDL2 opened on first use: not mapped before it, working through the
// resolved functions after it, and a clear failure, reported once, when the
// library or one of its functions cannot be had. This test program does not
// link SDL2, so the library it sees is the one the layer opens (each case
// runs in a process of its own: the first use is the case's own).
#include "platform/sdl/SdlLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool SdlMapped() {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    return text.find("libSDL2") != std::string::npos;
}

constexpr const char* kNoSuchLibrary = "libcaddow-no-such-library.so.0";

TEST(SdlLibrary, OpensAtTheFirstUseAndPlaysThroughTheResolvedFunctions) {
    ASSERT_EQ(sdl::Loaded(), nullptr);
    EXPECT_FALSE(SdlMapped());
    EXPECT_FALSE(sdl::InProcess());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const sdl::Api* api = sdl::StartSubSystem(SDL_INIT_AUDIO);
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(SdlMapped());
    EXPECT_TRUE(sdl::InProcess());
    EXPECT_EQ(sdl::Loaded(), api);
    EXPECT_EQ(sdl::Load(), api);

    SDL_AudioSpec want{};
    want.freq = 8000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    const SDL_AudioDeviceID device = api->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    ASSERT_NE(device, 0u);
    const int16_t silence[256] = {};
    EXPECT_EQ(api->QueueAudio(device, silence, sizeof silence), 0);
    api->PauseAudioDevice(device, 0);
    EXPECT_EQ(api->GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
    api->CloseAudioDevice(device);
    api->QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(SdlLibrary, OpenSaysWhyALibraryCannotServe) {
    const struct {
        const char* name;
        bool opens;
        const char* error;  // a part of the reason given
    } cases[] = {
        {sdl::kLibraryName, true, ""},
        {kNoSuchLibrary, false, kNoSuchLibrary},
        // A library that opens but is not SDL: the first function missing.
        {"libm.so.6", false, "no function SDL_InitSubSystem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<sdl::Api> api = sdl::Open(c.name, &error);
        EXPECT_EQ(api.has_value(), c.opens);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SdlLibrary, WithoutTheLibraryEveryUseFailsAndTheReasonIsWrittenOnce) {
    ASSERT_EQ(sdl::Loaded(), nullptr);
    setenv(sdl::kLibraryNameVariable, kNoSuchLibrary, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sdl::Load(), nullptr);
    EXPECT_EQ(sdl::StartSubSystem(SDL_INIT_AUDIO), nullptr);
    EXPECT_EQ(sdl::Load(), nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    unsetenv(sdl::kLibraryNameVariable);
    EXPECT_EQ(sdl::Loaded(), nullptr);
    EXPECT_FALSE(SdlMapped());
    EXPECT_FALSE(sdl::InProcess());
    EXPECT_NE(written.find(kNoSuchLibrary), std::string::npos) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

}  // namespace
