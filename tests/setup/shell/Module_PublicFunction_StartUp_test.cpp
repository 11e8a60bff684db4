// The main client's autostart entry, in a desktop configuration folder of
// the test's own, read back with the desktops' own parser (GLib's key file
// and shell-style argument splitting, after the field codes).
#include "setup/shell/Module_PublicFunction_StartUp.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The command line a desktop session starts from the entry; empty when the
// entry does not parse.
std::vector<std::string> LaunchedArguments(const fs::path& entry) {
    std::vector<std::string> arguments;
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, &error)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
        if (exec != nullptr) {
            // The only field code a fixed command may have is "%%"; a lone
            // "%" would be a field code the session fills or refuses.
            std::string line;
            bool lone = false;
            for (const char* p = exec; *p != '\0' && !lone; ++p) {
                if (*p == '%') {
                    lone = p[1] != '%';
                    ++p;
                }
                line += *p;
            }
            gint argc = 0;
            gchar** argv = nullptr;
            if (!lone && g_shell_parse_argv(line.c_str(), &argc, &argv, &error)) {
                for (gint i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
                g_strfreev(argv);
            }
            g_free(exec);
        }
    }
    if (error != nullptr) g_error_free(error);
    g_key_file_free(file);
    return arguments;
}

std::string EntryKey(const fs::path& entry, const char* key) {
    GKeyFile* file = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* v = g_key_file_get_string(file, "Desktop Entry", key, nullptr)) {
            value = v;
            g_free(v);
        }
    }
    g_key_file_free(file);
    return value;
}

class AutostartTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        config_ = appPath_.path() / "desktop config";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        entry_ = config_ / "autostart" / "Caddow Feltmark.desktop";
    }
    fs::path config_;
    fs::path entry_;
};

}  // namespace

TEST_F(AutostartTest, AnInstallationPathOfBlanksQuotesAndSignsReachesTheProgramUnchanged) {
    const std::vector<std::string> programs = {
        "/opt/Caddow Station/bin/Feltmark",
        R"(/srv/it's "ours"/Feltmark)",
        R"(/srv/100% $HOME `x` back\slash/Feltmark)",
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const std::string home = fs::path(program).parent_path().string() + " data";
        fs::create_directories(entry_.parent_path());
        std::ofstream(entry_) << Module_PublicFunction::AutostartEntry(program, home);
        EXPECT_THAT(LaunchedArguments(entry_), ElementsAre("/usr/bin/env", "CADDOW_HOME=" + home, program));
        std::ofstream(entry_) << Module_PublicFunction::AutostartEntry(program, "");
        EXPECT_THAT(LaunchedArguments(entry_), ElementsAre(program));
        EXPECT_EQ(EntryKey(entry_, "Type"), "Application");
        EXPECT_EQ(EntryKey(entry_, "Name"), "Caddow Feltmark");
    }
}

TEST_F(AutostartTest, TheSavedStartUpModeWritesTheInstallationsClientOrRemovesTheEntry) {
    // The installation folder came from CADDOW_HOME: the entry gives it.
    const fs::path installation = appPath_.path() / "Station \"7\" 100%";
    fs::create_directories(installation);
    ::setenv(AppGlobals::kAppPathVariable, installation.c_str(), 1);
    g_AppPath = installation.string();
    std::ofstream(installation / "Feltmark") << "#!/bin/sh\n";

    g_BasicDefault.bStartup = 0;
    EXPECT_TRUE(Module_PublicFunction::StartUp_Reg()) << "no entry to remove";
    EXPECT_FALSE(fs::exists(entry_));

    g_BasicDefault.bStartup = kFlagTrue;
    ASSERT_TRUE(Module_PublicFunction::StartUp_Reg());
    EXPECT_THAT(LaunchedArguments(entry_), ElementsAre("/usr/bin/env", "CADDOW_HOME=" + installation.string(),
                                                       (installation / "Feltmark").string()));
    EXPECT_FALSE(fs::exists(entry_.string() + ".new"));
    // Written again over itself: the same entry.
    ASSERT_TRUE(Module_PublicFunction::StartUp_Reg());
    EXPECT_EQ(LaunchedArguments(entry_).size(), 3u);

    g_BasicDefault.bStartup = 0;
    EXPECT_TRUE(Module_PublicFunction::StartUp_Reg());
    EXPECT_FALSE(fs::exists(entry_));
    EXPECT_TRUE(fs::exists(entry_.parent_path())) << "the folder is the desktop's";

    // Without XDG_CONFIG_HOME the user's own ~/.config.
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (appPath_.path() / "home").c_str(), 1);
    EXPECT_EQ(Module_PublicFunction::AutostartEntryFile(),
              appPath_.path() / "home" / ".config" / "autostart" / "Caddow Feltmark.desktop");
}

TEST_F(AutostartTest, AFolderThatCannotTakeOrGiveUpTheEntryFailsTheStepAndSaysWhere) {
    // A file where the autostart folder belongs (the test runs as root too,
    // where a read-only mode stops nothing).
    fs::create_directories(config_);
    std::ofstream(config_ / "autostart") << "not a folder";
    g_BasicDefault.bStartup = kFlagTrue;
    EXPECT_FALSE(Module_PublicFunction::StartUp_Reg());
    EXPECT_THAT(appPath_.LogText(), HasSubstr("Module_PublicFunction - StartUp_Reg"));
    EXPECT_THAT(appPath_.LogText(), HasSubstr("cannot be written"));

    // An entry that cannot be removed: a folder that holds something.
    fs::remove(config_ / "autostart");
    fs::create_directories(entry_ / "inside");
    g_BasicDefault.bStartup = 0;
    EXPECT_FALSE(Module_PublicFunction::StartUp_Reg());
    EXPECT_THAT(appPath_.LogText(), HasSubstr("cannot be removed"));
    EXPECT_TRUE(fs::exists(entry_ / "inside"));
}
