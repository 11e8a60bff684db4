#include "client/startup/ClientStart.h"

#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "platform/rt/HostAddress.h"

ClientStart::ClientStart(StartupWindows& windows, std::function<void()> firstPainted) {
    // The system information counts the screens as Qt sees them now.
    Module_GetMonitorInfo::InstallScreenCounter();
    LoadingLogic::Seams seams;
    seams.takeInstanceLock = [this] {
        // A folder that cannot be written holds no lock; the database step
        // then reports the folder.
        return lock_.Take(g_AppPath) != InstanceLock::State::kOtherOwner;
    };
    seams.screens = [] { return Module_GetMonitorInfo::ScreenRects(); };
    seams.localAddress = [] {
        std::string address;
        rt::HostIPv4(address);
        return address;
    };
    loading_ = std::make_unique<Form_Loading>(windows, std::move(seams));
    // The start-up window needs no component: the host (and with it the
    // streaming and session controls) starts once the window is on the
    // screen, between two steps, and the steps that use it find it made.
    QObject::connect(loading_.get(), &Form_Loading::FirstPainted, loading_.get(),
                     [firstPainted = std::move(firstPainted)] {
                         if (firstPainted) firstPainted();
                         Form_COM::Instance();
                     });
}

ClientStart::~ClientStart() = default;

std::optional<int> ClientStart::Begin() {
    const auto outcome = loading_->Form_Load();
    if (outcome == LoadingLogic::LoadOutcome::Run) return std::nullopt;
    return Form_Loading::ExitCode(outcome);
}
