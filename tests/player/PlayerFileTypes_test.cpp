// The event images' file types: the desktop entry and MIME package that the
// install script puts into a user's data folder, pointing at the built
// player; the system's MIME database tool accepts the package.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlayerFileTypes, TheInstallScriptRegistersBothImageKindsForTheBuiltPlayer) {
    const fs::path data = fs::temp_directory_path() / ("player-file-types-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string program = testsupport::BuiltProgram("Ombrel");
    const std::string command = "XDG_DATA_HOME='" + data.string() +
                                "' bash '" CADDOW_SOURCE_DIR "/scripts/install-player-file-types.sh' '" +
                                program + "' >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    const std::string entry = FileText(data / "applications/ombrel.desktop");
    EXPECT_NE(entry.find("Exec=\"" + fs::canonical(program).string() + "\" %f"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-caddow-p4i;application/x-caddow-h4i;"), std::string::npos);
    // The entry and both types show the program's icon, installed big and small.
    EXPECT_NE(entry.find("\nIcon=ombrel\n"), std::string::npos);
    for (const char* size : {"16x16", "32x32"})
        EXPECT_TRUE(fs::exists(data / "icons/hicolor" / size / "apps/ombrel.png")) << size;
    const std::string package = FileText(data / "mime/packages/ombrel-event-images.xml");
    EXPECT_NE(package.find("<comment>NVR Event Notification Image</comment>"), std::string::npos);
    EXPECT_NE(package.find("<icon name=\"ombrel\"/>"), std::string::npos);
    if (fs::exists("/usr/bin/update-mime-database")) {
        // The tool compiled the package: both patterns, matched in any case.
        const std::string globs = FileText(data / "mime/globs2");
        EXPECT_NE(globs.find("application/x-caddow-p4i:*.p4i"), std::string::npos) << globs;
        EXPECT_NE(globs.find("application/x-caddow-h4i:*.h4i"), std::string::npos) << globs;
        const std::string icons = FileText(data / "mime/icons");
        EXPECT_NE(icons.find("application/x-caddow-p4i:ombrel"), std::string::npos) << icons;
    }
    fs::remove_all(data);
}

}  // namespace
