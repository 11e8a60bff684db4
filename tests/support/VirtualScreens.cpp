/*
 * Writes a list of screens as JSON into a folder of its own and starts the current test again in a
 * child process whose offscreen platform reads that file. The constructor prepares the file,
 * Platform() names it, and RunThisTestOnThem() hands that name to the child through its
 * environment. The child builds its own object with its own folder, but its screens come from the
 * parent's file, so the parent's object has to live until the child has ended. Current() is what
 * tells the two processes apart: it compares the running application's screens with the wanted
 * ones.
 */
#include "tests/support/VirtualScreens.h"

#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Set in the child a test runs itself in.
constexpr const char* kChildVariable = "CADDOW_VIRTUAL_SCREENS_CHILD";

// The process id keeps parent and child apart, and the attempt number keeps objects within one
// process apart. create_directory returns false for a folder that already exists, so the loop
// moves on from "-0" to "-1"; other errors throw.
std::filesystem::path NewFolder() {
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        const auto folder =
            base / ("caddow-screens-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

// A file that cannot be opened gives an empty string, so a failure report can be built even if the
// child left no error file.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<VirtualScreen> ScreensInARow(int count) {
    std::vector<VirtualScreen> screens;
    // Each screen starts where the one before ends: i = 2 gives "M3" at x = 2560.
    for (int i = 0; i < count; ++i) screens.push_back({"M" + std::to_string(i + 1), 1280 * i, 0, 1280, 1024});
    return screens;
}

// m_file is built from m_folder, so m_folder must stay declared before it in the class.
VirtualScreens::VirtualScreens(std::vector<VirtualScreen> screens)
    : m_screens(std::move(screens)), m_folder(NewFolder()), m_file(m_folder / "screens.json") {
    QJsonArray list;
    for (const VirtualScreen& s : m_screens)
        list.append(QJsonObject{{"name", QString::fromStdString(s.name)},
                                {"x", s.x},
                                {"y", s.y},
                                {"width", s.width},
                                {"height", s.height},
                                {"logicalDpi", s.logicalDpi},
                                {"dpr", s.dpr}});
    // The stream is closed when the constructor returns, so a child started afterwards reads a
    // complete file.
    std::ofstream out(m_file);
    out << QJsonDocument(QJsonObject{{"screens", list}}).toJson().toStdString();
}

VirtualScreens::~VirtualScreens() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string VirtualScreens::Platform() const {
    return "offscreen:configfile=" + m_file.string();
}

bool VirtualScreens::Current() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Checked first, because the loop below uses one index for both lists.
    if (size_t(screens.size()) != m_screens.size()) return false;
    for (size_t i = 0; i < m_screens.size(); ++i) {
        const VirtualScreen& s = m_screens[i];
        if (screens[qsizetype(i)]->name().toStdString() != s.name ||
            screens[qsizetype(i)]->geometry() != QRect(s.x, s.y, s.width, s.height))
            return false;
    }
    return true;
}

::testing::AssertionResult VirtualScreens::RunThisTestOnThem(const std::map<std::string, std::string>& env,
                                                             std::chrono::seconds limit) const {
    if (std::getenv(kChildVariable))
        return ::testing::AssertionFailure()
               << "the platform did not give the child the screens of " << m_file;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return ::testing::AssertionFailure() << "no test is running";
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    // The platform and the child mark are set after copying `env`, so a caller's entries cannot
    // replace them.
    std::map<std::string, std::string> childEnv = env;
    childEnv["QT_QPA_PLATFORM"] = Platform();
    childEnv[kChildVariable] = "1";
    const auto errors = m_folder / "child-stderr.txt";
    // The link is resolved here, in the parent, to get the real path of this test program.
    ChildProgram child(std::filesystem::read_symlink("/proc/self/exe").string(), {"--gtest_filter=" + filter},
                       childEnv, errors.string(), true);
    if (!child.started()) return ::testing::AssertionFailure() << "the child did not start";
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each read gets only the time that is left, so many short lines cannot stretch the total
        // past `limit`.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto line = child.ReadLine(left);
        if (!line) break;
        output += *line + "\n";
    }
    // Up to ten seconds more for the child to exit, on top of `limit`.
    const auto status = child.Wait(std::chrono::seconds(10));
    // Exit code 0 is not enough: a filter that matches nothing, or a skipped test, also ends with
    // 0. The summary line proves that one test really passed.
    const bool passed = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 &&
                        output.find("[  PASSED  ] 1 test") != std::string::npos;
    if (passed) return ::testing::AssertionSuccess();
    // The number printed is the raw wait status, so exit code 1 appears as 256.
    return ::testing::AssertionFailure()
           << filter << " on " << m_screens.size() << " virtual screens "
           << (status ? "ended with status " + std::to_string(*status) : std::string("did not end in time"))
           << ":\n"
           << output << ReadFile(errors);
}

}  // namespace testsupport
