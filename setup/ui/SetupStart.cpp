#include "setup/ui/SetupStart.h"

#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "common/ui/SignalQuit.h"
#include "common/ui/UpgradeProgressWindow.h"
#include "platform/rt/HostAddress.h"
#include "setup/ui/SetupHost.h"
#include "setup/ui/SetupPages.h"

#include <QCoreApplication>

SetupStart::SetupStart() {
    // The system page counts the screens as Qt sees them now.
    Module_GetMonitorInfo::InstallScreenCounter();
    InitialLogic::Seams seams;
    seams.takeInstanceLock = [this] {
        // A folder that cannot be written holds no lock; the database step
        // then reports the folder.
        return lock_.Take(g_AppPath) != InstanceLock::State::kOtherOwner;
    };
    seams.openConfiguration = [this] {
        // An older database is upgraded here, its progress over the window.
        UpgradeProgressWindow progress(window_.get());
        StartupDatabase::OpenConfiguration(&progress);
        InitialLogic::DatabaseResult result;
        result.failure = StartupDatabase::LastFailure();
        result.damagedKeptAs = StartupDatabase::DamagedKeptAs();
        return result;
    };
    seams.screens = [] { return Module_GetMonitorInfo::ScreenRects(); };
    seams.localAddress = [] {
        std::string address;
        rt::HostIPv4(address);
        return address;
    };
    seams.startHost = [] { SetupHost::Start(); };
    seams.initCGI = [] { Form_COM::Instance().Host().Components().InitCGI(); };
    window_ = std::make_unique<Form_Initial>(std::move(seams));
    SetupPages::InstallPages(*window_);

    SignalQuit::SetHandler([this] {
        if (window_->logic().phase() == InitialLogic::Phase::Shown) {
            window_->Exit().Terminate();
        } else {
            QCoreApplication::quit();
        }
    });
}

SetupStart::~SetupStart() {
    SignalQuit::SetHandler({});
}

void SetupStart::Begin() {
    QMetaObject::invokeMethod(
        window_.get(), [this] { window_->Form_Load(); }, Qt::QueuedConnection);
}
