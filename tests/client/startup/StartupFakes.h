// Fakes of what the start-up's logic asks of its window and of the windows
// other parts build: each records its calls as short texts.
#pragma once

#include "client/startup/LoadingLogic.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace startuptest {

// Stands in for the start-up window with no widget behind it: each call leaves only a count, a
// text or the last value set, which a test compares after driving the logic.
struct FakeView : LoadingView {
    std::vector<std::string> texts;
    std::string slogan;
    bool timer = true;
    int languageChanges = 0;
    int loginOpens = 0;
    int unloads = 0;
    int ends = 0;
    // Runs inside the logic's own OpenLogin call, after the count has gone up; left empty, opening
    // the login has no further effect.
    std::function<void()> onOpenLogin;

    QWidget* Owner() override { return nullptr; }
    void ChangeLanguage() override { ++languageChanges; }
    void ShowText(const std::string& text) override { texts.push_back(text); }
    void ShowSlogan(const std::string& text) override { slogan = text; }
    void SetTimerEnabled(bool on) override { timer = on; }
    void OpenLogin() override {
        ++loginOpens;
        if (onOpenLogin) onOpenLogin();
    }
    void Unload() override { ++unloads; }
    void EndProgram() override { ++ends; }
};

struct FakeWindows : StartupWindows {
    std::vector<std::string> calls;
    std::function<void(StartupWindow)> onOpen;
    // Set to false before the start to have LoadService report failure; the call is recorded
    // either way.
    bool serviceLoads = true;

    bool LoadSender() override {
        calls.push_back("sender");
        return true;
    }
    bool LoadService() override {
        calls.push_back("service");
        return serviceLoads;
    }
    void RunEventAction(const std::string& group, int32_t channel, const std::string& text) override {
        calls.push_back("event " + group + " " + std::to_string(channel) + " [" + text + "]");
    }
    void SetHideInSystem() override { calls.push_back("tray only"); }
    void EnableMainViewerItem() override { calls.push_back("tray main viewer"); }
    void StartWallSequence() override { calls.push_back("wall sequence"); }
    void OpenWindow(StartupWindow which, int16_t index, int16_t mode) override {
        // Indexed by the value of StartupWindow, so the order here must follow the enumerators; a
        // value above 6 would read past the end.
        static const char* const names[] = {"main viewer", "e-map", "event monitor", "full screen",
                                            "playback",    "wall",  "console"};
        std::string call = std::string("open ") + names[static_cast<int>(which)];
        // Only these two kinds keep their numbers: a wall with index 1 and mode 0 gives "open wall
        // 1/0", while the e-map gives just "open e-map".
        if (which == StartupWindow::FullScreen || which == StartupWindow::VideoWall)
            call += " " + std::to_string(index) + "/" + std::to_string(mode);
        calls.push_back(call);
        // Called after the push, so the callback already finds this opening last in `calls`.
        if (onOpen) onOpen(which);
    }
};

// The message boxes shown, by text, while it lives.
struct MessageLog {
    std::vector<std::string> shown;
    std::function<void()> whileShown;
    MessageLog() {
        // The handler holds `this`, so the log must stay where it was built until its destructor
        // clears the handler. Answering Ok at once keeps a box from blocking the test.
        Module_PublicFunction::SetMessageBoxHandler(
            [this](QWidget*, const std::string& text, const std::string&, const MsgBoxStyle&) {
                shown.push_back(text);
                if (whileShown) whileShown();
                return Module_PublicFunction::MsgBoxResult::Ok;
            });
    }
    // Clears the handler without putting an earlier one back, so two logs must not overlap.
    ~MessageLog() { Module_PublicFunction::SetMessageBoxHandler({}); }
};

// Every line the system log holds so far.
inline std::string SystemLog() {
    std::string all;
    std::error_code ec;
    const auto folder = std::filesystem::path(g_AppPath) / "log";
    if (!std::filesystem::exists(folder, ec)) return all;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        // Matches at the start of the name only: "LogSys1.txt" is read, "OldLogSys.txt" is not.
        // Directory order is unspecified, so with several files their texts may come in any order.
        if (e.path().filename().string().rfind("LogSys", 0) != 0) continue;
        std::ifstream in(e.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

inline bool RunningMarker() {
    return std::filesystem::exists(std::filesystem::path(g_AppPath) / "Running.txt");
}

}  // namespace startuptest
