// The setup program's start with its real parts: its own instance lock of
// the installation folder ("Harlowe.lock"), the database opened with the
// upgrade's progress window over the setup window, the monitors from the
// display, the workstation's address, the component host (SetupHost) and
// every page (SetupPages). A request to end (SIGTERM) ends the start as it
// stands; once the window shows it takes the exit, as Exit answered No at
// the question to save.
//
//   SetupStart start;
//   start.Begin();                   // the start runs on the event loop
//   const int result = QApplication::exec();
//   ... the window goes with start ...
//   Form_COM::Unload();              // the components go last
#pragma once

#include "common/startup/InstanceLock.h"
#include "setup/shell/Form_Initial.h"

#include <memory>

class SetupStart {
public:
    SetupStart();
    ~SetupStart();
    SetupStart(const SetupStart&) = delete;
    SetupStart& operator=(const SetupStart&) = delete;

    // Queues the start (Form_Initial::Form_Load) on the event loop.
    void Begin();

    Form_Initial& window() { return *window_; }

private:
    InstanceLock lock_{InstanceLock::kSetupFile};
    std::unique_ptr<Form_Initial> window_;
};
