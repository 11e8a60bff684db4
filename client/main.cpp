// The main client: the operator's day-to-day program.
#include "client/host/DetectionSettings.h"
#include "client/service/Form_Service.h"
#include "client/service/TrayShell.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/startup/DeferredWindows.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SanitizerSuppressions.h"
#include "common/ui/SignalQuit.h"

#include <QApplication>

#include <malloc.h>

#include <optional>

int main(int argc, char** argv) {
    // No fast bins in the heap: the media library takes every small block
    // it allocates through an aligned allocation, which the per-thread
    // caches never serve, and frees the leftovers of each into the fast
    // bins; every larger request after that (a paint's painter state, the
    // decoders' own tables) first sorts all of them back. With thousands
    // of pictures a second decoded and painted, the heap's freed blocks
    // are merged as they are freed instead.
    mallopt(M_MXFAST, 0);
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Caddow Feltmark"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    // The service window, the component host's factory and the real windows
    // are made once the start-up window has painted (or when a step asks for
    // them sooner): the start-up window needs none of them. The service
    // window is made before the component host, whose events it receives,
    // and goes after it; so are the analytics settings the streaming control
    // reads (those the start-up loaded).
    std::optional<LoadedDetectionSettings> detection;
    std::optional<Form_Service> service;
    // Once the service window runs, a signal ends the program the orderly
    // way, as the menus' Exit does; before, the start-up stops on its own.
    SignalQuit::SetHandler([&service] {
        if (service && service->Logic().Loaded()) {
            service->SetCloseSystem();
        } else {
            QCoreApplication::quit();
        }
    });

    int result = 0;
    {
        // The real service window and main viewer; stand-ins log the calls
        // to the windows still to come.
        std::optional<ClientWindows> real;
        DeferredWindows windows([&]() -> StartupWindows& {
            detection.emplace();
            service.emplace();
            Form_COM::Install(RealComponents::Factory(&*service, &*detection), &*service);
            return real.emplace(*service);
        });
        ClientStart start(windows, [&windows] { windows.Windows(); });
        // A second instance, a database that cannot be used or a request to
        // end during the start-up ends here, without the main windows.
        if (const auto end = start.Begin()) {
            SignalQuit::SetHandler({});
            Form_COM::Unload();
            return *end;
        }
        result = QApplication::exec();
        // The exit sequence takes the marker of a running program away at
        // its start; ended any other way, the program takes it too.
        if (!service || !service->Shell().Exit().Requested())
            Module_Log::LogSave("", Module_Log::kMarker, "", "", "SHUTDOWN");
        if (real) real->UnloadMainViewer();
    }
    SignalQuit::SetHandler({});
    // The component host goes last, after every window that reached the
    // components through it.
    Form_COM::Unload();
    return result;
}
