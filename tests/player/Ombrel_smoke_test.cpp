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
#include <vector>

#include "tests/player/engine/AviTestFiles.h"

TEST(OmbrelProgram, StartsOffscreenAndQuitsCleanlyOnSigterm) {
    testsupport::ExpectCleanQuitOnSignal("Ombrel", SIGTERM);
}

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file on the command line, played or refused with its box left open:
// SIGTERM ends the player either way, as closing it does.
TEST(OmbrelProgram, PlaysOrRefusesAFileFromItsCommandLineAndQuitsOnSigterm) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ombrel-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path playable = avitest::MakeExport(folder, testclips::kClipH264, true, false);
    const std::filesystem::path garbage = folder / "garbage.avi";
    std::ofstream(garbage) << std::string(4096, 'x');
    struct Case {
        std::filesystem::path file;
        std::vector<std::string> lines;  // what the player tells, the last once the window shows it
    } const cases[] = {
        {playable, {"[Ombrel] playing " + playable.string(), "[Ombrel] picture 176x144"}},
        {garbage, {"[Ombrel] refused " + garbage.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::filesystem::path log = folder / "stderr.txt";
        testsupport::ChildProgram child(testsupport::BuiltProgram("Ombrel"), {c.file.string()},
                                        {{"QT_QPA_PLATFORM", "offscreen"},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"CADDOW_HOME", folder.string()}},
                                        log.string());
        ASSERT_TRUE(child.started());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadText(log).find(c.lines.back()) == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (const std::string& line : c.lines)
            EXPECT_NE(ReadText(log).find(line), std::string::npos) << ReadText(log);
        child.Signal(SIGTERM);
        const auto status = child.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "Ombrel did not quit";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
