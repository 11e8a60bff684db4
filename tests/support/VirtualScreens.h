// Virtual screens for window tests: the offscreen platform reads its
// screens from a file named in its platform argument
// (QT_QPA_PLATFORM=offscreen:configfile=<file>, a JSON object whose
// "screens" list gives each screen's name, x, y, width, height, logicalDpi
// and dpr) and then shows exactly those; plain offscreen has one screen of
// 800 x 800. The screens are fixed when the application starts, so a test
// that needs others runs itself once more in a child process on them:
//
//   TEST(Windows, CoverTheirScreens) {
//       const testsupport::VirtualScreens screens({{"A", 0, 0, 1920, 1080}, ...});
//       if (!screens.Current()) {
//           EXPECT_TRUE(screens.RunThisTestOnThem());
//           return;
//       }
//       ... runs in the child, on those screens ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct VirtualScreen {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double logicalDpi = 96;
    double dpr = 1;
};

// `count` screens of 1280 x 1024 side by side from (0, 0), named "M1",
// "M2", ...: the platform lists its screens by name, so these keep their
// order (up to nine).
std::vector<VirtualScreen> ScreensInARow(int count);

class VirtualScreens {
public:
    // Writes the platform's file for these screens into a temporary folder.
    explicit VirtualScreens(std::vector<VirtualScreen> screens);
    ~VirtualScreens();
    VirtualScreens(const VirtualScreens&) = delete;
    VirtualScreens& operator=(const VirtualScreens&) = delete;

    const std::vector<VirtualScreen>& Screens() const { return m_screens; }
    const std::filesystem::path& File() const { return m_file; }
    // The value of QT_QPA_PLATFORM that gives a new process these screens.
    std::string Platform() const;

    // True in a process whose application shows exactly these screens, in
    // this order (names and rectangles).
    bool Current() const;

    // Runs the test now running again in a child process of the same test
    // program on these screens, with `env` added to its environment, and
    // passes when the child's run passes; a failure carries the child's
    // output. A child whose screens are not these fails instead of going a
    // level deeper.
    ::testing::AssertionResult RunThisTestOnThem(
        const std::map<std::string, std::string>& env = {},
        std::chrono::seconds limit = std::chrono::seconds(240)) const;

private:
    std::vector<VirtualScreen> m_screens;
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

}  // namespace testsupport
