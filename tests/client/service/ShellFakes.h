// A window side for the tray menu, system mode, screen lock and exit
// sequence that records every call as one line of text and answers from
// plain members: the loaded windows, the tray, the sender's drain, the
// users' passwords. `failing` makes a named call throw a number of times.
#pragma once

#include "client/service/ServiceShellSeams.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace shelltest {

inline const char* ItemName(TrayItem item) {
    switch (item) {
        case TrayItem::MainViewer:
            return "MainViewer";
        case TrayItem::Setup:
            return "Setup";
        case TrayItem::EventNotify:
            return "EventNotify";
        case TrayItem::AutoSearchNotify:
            return "AutoSearchNotify";
        case TrayItem::ManualEventSync:
            return "ManualEventSync";
        case TrayItem::Lock:
            return "Lock";
        case TrayItem::Unlock:
            return "Unlock";
        case TrayItem::Exit:
            return "Exit";
    }
    return "?";
}

struct FakeShell : ServiceShellSeams {
    std::vector<std::string> calls;
    std::vector<std::string> logs;  // "source|message"
    std::vector<std::string> loaded{"Form_COM", "Form_SendEvent", "Form_MainViewer"};
    std::map<std::string, int> failing;  // call name -> times it still throws
    std::map<TrayItem, bool> enabled;
    std::map<TrayItem, bool> checked;
    std::map<std::string, std::string> passwords;  // user -> password
    bool tray = true;
    bool login = false;
    bool yes = false;
    int stepsUntilIdle = 0;  // sender steps before it reports idle (-1: never)
    std::vector<std::string> timersRunning;
    int32_t now = 1'700'000'000;

    void Call(const std::string& line) {
        const std::string name = line.substr(0, line.find(' '));
        if (auto f = failing.find(name); f != failing.end() && f->second > 0) {
            --f->second;
            throw std::runtime_error(name + " failed");
        }
        calls.push_back(line);
    }
    // The calls whose line starts with `prefix`.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::size_t Count(const std::string& prefix) const { return Only(prefix).size(); }

    // ShellWindows
    std::vector<std::string> LoadedWindows() override { return loaded; }
    void UnloadWindow(const std::string& name) override {
        Call("UnloadWindow " + name);
        std::erase(loaded, name);
    }
    void EnableWindow(const std::string& name, int16_t index, bool on) override {
        Call("EnableWindow " + name + (index >= 0 ? "(" + std::to_string(index) + ")" : "") +
             (on ? " on" : " off"));
    }
    void ChangeLanguage(const std::string& name) override { Call("ChangeLanguage " + name); }
    void SetCaption(const std::string& name, int16_t index, const std::string& caption) override {
        Call("SetCaption " + name + "(" + std::to_string(index) + ") " + caption);
    }
    void OpenMainViewer() override {
        Call("OpenMainViewer");
        if (std::find(loaded.begin(), loaded.end(), "Form_MainViewer") == loaded.end())
            loaded.emplace_back("Form_MainViewer");
    }
    void OpenVideoWall(int16_t wall) override { Call("OpenVideoWall " + std::to_string(wall)); }
    void StartWallSequence() override { Call("StartWallSequence"); }
    void RunEventAction(const std::string& group, int32_t channel, const std::string&) override {
        Call("RunEventAction " + group + " " + std::to_string(channel));
    }
    // the tray
    bool TrayShown() override { return tray; }
    void PopupTrayMenu() override { Call("PopupTrayMenu"); }
    void CaptionTrayMenu() override { Call("CaptionTrayMenu"); }
    void SetItemEnabled(TrayItem item, bool on) override {
        Call(std::string("SetItemEnabled ") + ItemName(item) + (on ? " on" : " off"));
        enabled[item] = on;
    }
    void SetItemChecked(TrayItem item, bool on) override {
        Call(std::string("SetItemChecked ") + ItemName(item) + (on ? " on" : " off"));
        checked[item] = on;
    }
    bool ItemChecked(TrayItem item) override { return checked[item]; }
    void ShowBalloon(const std::string& text) override { Call("ShowBalloon " + text); }
    void RemoveTrayIcon() override { Call("RemoveTrayIcon"); }
    void SetVideoWallMenuTitle(const std::string& text) override { Call("SetVideoWallMenuTitle " + text); }
    void ShowMessage(const std::string& text, const std::string&) override { Call("ShowMessage " + text); }
    bool Ask(const std::string& text, const std::string&) override {
        Call("Ask " + text);
        return yes;
    }
    // the lock's windows
    void ShowPasswordDialog() override { Call("ShowPasswordDialog"); }
    void ClosePasswordDialog() override { Call("ClosePasswordDialog"); }
    void ShowUnlockWindow(bool shown) override {
        Call(std::string("ShowUnlockWindow ") + (shown ? "on" : "off"));
    }
    bool CheckPassword(const std::string& user, const std::string& typed) override {
        Call("CheckPassword");
        const auto p = passwords.find(user);
        return p != passwords.end() && p->second == typed;
    }
    // system mode
    void LoadPopups() override { Call("LoadPopups"); }
    void SaveDefaultStart() override { Call("SaveDefaultStart"); }
    void StartSearchService() override { Call("StartSearchService"); }
    void GetEventsFromZelm() override { Call("GetEventsFromZelm"); }
    // the exit
    void DeleteRunningMarker() override { Call("DeleteRunningMarker"); }
    void StopSenderTimer() override { Call("StopSenderTimer"); }
    void EnableCloseTimer(bool on) override { Call(std::string("EnableCloseTimer ") + (on ? "on" : "off")); }
    bool LoginVisible() override { return login; }
    void StartProgress(const std::string& title) override { Call("StartProgress " + title); }
    void EndProgress() override { Call("EndProgress"); }
    void SaveSystemLog(int32_t time, const std::string& user, const std::string& text) override {
        Call("SaveSystemLog " + std::to_string(time) + " " + user + " " + text);
    }
    void ReleaseEventQueues() override { Call("ReleaseEventQueues"); }
    void UnloadPopups() override { Call("UnloadPopups"); }
    void SenderStep() override {
        Call("SenderStep");
        if (stepsUntilIdle > 0) --stepsUntilIdle;
    }
    bool SenderIdle() override { return stepsUntilIdle == 0; }
    std::string SenderBacklog() override { return "2 notification line(s) queued"; }
    std::vector<std::string> ServiceTimersRunning() override { return timersRunning; }
    void ReleaseDatabase() override { Call("ReleaseDatabase"); }
    void StartSetup() override { Call("StartSetup"); }
    void UnloadService() override { Call("UnloadService"); }
    void Log(const std::string& source, const std::string& message) override {
        logs.push_back(source + "|" + message);
    }
    int32_t NowUtc() override { return now; }
};

}  // namespace shelltest
