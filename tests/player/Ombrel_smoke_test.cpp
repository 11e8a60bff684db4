#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/player/engine/AviTestFiles.h"

TEST(OmbrelProgram, StartsOffscreenAndQuitsCleanlyOnSigterm) {
    testsupport::ExpectCleanQuitOnSignal("Ombrel", SIGTERM);
}

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OmbrelProgram, PlaysAnExportFromItsCommandLineAndQuitsOnSigterm) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrel-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = avitest::MakeExport(folder, testclips::kClipH264, true, false);
    const std::filesystem::path log = folder / "stderr.txt";
    {
        testsupport::ChildProgram child(testsupport::BuiltProgram("Ombrel"), {file.string()},
                                        {{"QT_QPA_PLATFORM", "offscreen"},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"CADDOW_HOME", folder.string()}},
                                        log.string());
        ASSERT_TRUE(child.started());
        // The first picture decoded has the clip's size.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadText(log).find("[Ombrel] picture 176x144") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(ReadText(log).find("[Ombrel] playing " + file.string()), std::string::npos)
            << ReadText(log);
        EXPECT_NE(ReadText(log).find("[Ombrel] picture 176x144"), std::string::npos) << ReadText(log);
        child.Signal(SIGTERM);
        const auto status = child.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "Ombrel did not quit";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
