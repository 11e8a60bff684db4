// What the painters' tests share: a channel of a working-copy recorder set
// in one line, the number of times a text stands in the log, a fixture in
// English that counts log lines, a window that measures texts by their
// length, and the build's pictures copied into the test's installation.
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "tests/support/TempAppPath.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace paintertest {

inline void SetChannel(ZelmInfo& z, int slot, int16_t number, const std::string& name,
                       const std::string& ip) {
    const auto c = static_cast<size_t>(slot);
    z.iSub_Channel[c] = number;
    z.sSub_CH_Name[c] = name;
    z.sSub_CH_IP[c] = ip;
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class PainterTest : public testsupport::AppPathTest {
protected:
    void SetUp() override { Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish); }
    void TearDown() override { Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish); }
    size_t LogLines(const std::string& part) const { return CountOf(appPath_.LogText(), part); }
};

// Every character 100 twips wide in the cells and 120 in the header.
inline GridWindow CharacterWindow() {
    GridWindow window;
    window.textWidth = [](const std::string& text, bool header) {
        return static_cast<double>(text.size()) * (header ? 120 : 100);
    };
    return window;
}

// The setup program's pictures of the build, copied into Images/Skin of the
// test's installation (g_AppPath).
inline void InstallPictures() {
    namespace fs = std::filesystem;
    const fs::path to = fs::path(g_AppPath) / "Images" / "Skin";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(fs::path(CADDOW_BIN_DIR) / "Images" / "Skin")) {
        if (e.path().filename().string().rfind("Harlowe_", 0) == 0)
            fs::copy_file(e.path(), to / e.path().filename());
    }
}

}  // namespace paintertest
