// A fresh, empty installation folder for one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Creates a new folder under the system's temporary folder, points
// g_AppPath and CADDOW_HOME at it, and removes it again when destroyed.
class TempAppPath {
public:
    TempAppPath();
    ~TempAppPath();
    TempAppPath(const TempAppPath&) = delete;
    TempAppPath& operator=(const TempAppPath&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Everything written under log/ so far (the system log files among it).
    std::string LogText() const;

private:
    std::filesystem::path path_;
    std::string previousAppPath_;
};

// Fixture form: every test of a suite derived from it gets its own folder.
class AppPathTest : public ::testing::Test {
protected:
    TempAppPath appPath_;
};

// Everything written under `installation`/log/ so far.
std::string LogText(const std::filesystem::path& installation);

// A new empty temporary folder that is removed when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
