// The painters' tests on a real installation: the demo's installation made
// by its program in a fresh folder, its database opened as the setup
// program's start-up opens it, and closed again at the end.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace paintertest {

class DemoDatabase {
public:
    // The simulated recorders answer on ports ("29877,28080"); each test
    // takes ports of its own.
    explicit DemoDatabase(const std::string& ports) {
        using namespace std::chrono_literals;
        {
            testsupport::ChildProgram maker(testsupport::BuiltProgram("MakeDemoInstallation"),
                                            {"--clips", "test", "--ports", ports, home.string()}, {},
                                            (scratch_.path() / "maker.txt").string());
            const auto status = maker.Wait(60s);
            if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return;
        }
        // Made after the maker ran, so that it does not hand the child its
        // folder.
        app_.emplace();
        g_AppPath = home.string();
        opened = Module_DB_Access::InitialDB() == 1;
    }
    ~DemoDatabase() {
        if (opened) Module_DB_Access::CloseDB();
    }
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

private:
    testsupport::TempDir scratch_;

public:
    const std::filesystem::path home = scratch_.path() / "caddow";
    bool opened = false;

private:
    std::optional<testsupport::TempAppPath> app_;
};

}  // namespace paintertest
