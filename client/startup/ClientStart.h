// The main client's start with its real parts: the instance lock of the
// installation folder, the monitors from the display, the workstation's
// address, the database's loaders, and the component host, made once the
// start-up window has painted (or by a step that needs it sooner); what the
// program hands in as `firstPainted` runs then, before the host is made.
//
//   StandInWindows windows;
//   ClientStart start(windows);
//   if (const auto end = start.Begin()) return *end;
//   const int result = QApplication::exec();
//   ... windows go ...
//   Form_COM::Unload();   // the components go last
#pragma once

#include "client/startup/Form_Loading.h"
#include "common/startup/InstanceLock.h"

#include <functional>
#include <memory>
#include <optional>

class ClientStart {
public:
    explicit ClientStart(StartupWindows& windows, std::function<void()> firstPainted = {});
    ~ClientStart();
    ClientStart(const ClientStart&) = delete;
    ClientStart& operator=(const ClientStart&) = delete;

    // The load sequence: nothing when the program runs on, else the exit
    // code it ends with.
    std::optional<int> Begin();

    Form_Loading& loading() { return *loading_; }

private:
    InstanceLock lock_{InstanceLock::kMainClientFile};
    std::unique_ptr<Form_Loading> loading_;
};
