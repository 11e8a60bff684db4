// The program's windows, made the first time the start-up asks for them
// (or when the program makes them itself, once the start-up window is on the
// screen): the start-up window needs none of them, and what they hold (the
// service window's menus and tray, the main viewer's model) need not be
// resident while it paints. Each call is handed to the windows `make` gives,
// which it calls once.
#pragma once

#include "client/startup/StartupWindows.h"

#include <functional>
#include <utility>

class DeferredWindows final : public StartupWindows {
public:
    using Make = std::function<StartupWindows&()>;
    explicit DeferredWindows(Make make) : make_(std::move(make)) {}

    // The windows, made at the first call.
    StartupWindows& Windows() {
        if (windows_ == nullptr) windows_ = &make_();
        return *windows_;
    }
    bool Made() const { return windows_ != nullptr; }

    bool LoadSender() override { return Windows().LoadSender(); }
    bool LoadService() override { return Windows().LoadService(); }
    void RunEventAction(const std::string& group, int32_t channel, const std::string& text) override {
        Windows().RunEventAction(group, channel, text);
    }
    void SetHideInSystem() override { Windows().SetHideInSystem(); }
    void EnableMainViewerItem() override { Windows().EnableMainViewerItem(); }
    void StartWallSequence() override { Windows().StartWallSequence(); }
    void OpenWindow(StartupWindow which, int16_t index, int16_t mode) override {
        Windows().OpenWindow(which, index, mode);
    }

private:
    Make make_;
    StartupWindows* windows_ = nullptr;
};
