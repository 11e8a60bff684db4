// The main client's service window, component host and windows, made and
// ended in the program's order, for the start's end-to-end tests:
//
//   RunningClient client;
//   ClientStart start(client.windows);  ... start.Begin() ...
//   ... client.windows.mainViewer() ...
//   // at the end of the scope: the main viewer unloaded, the host last
#pragma once

#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"

namespace startuptest {

struct RunningClient {
    struct Host {
        explicit Host(Form_Service& service) {
            Form_COM::Install(RealComponents::Factory(&service), &service);
        }
        ~Host() { Form_COM::Unload(); }
    };

    Form_Service service;  // before the component host, whose events it takes
    Host host{service};
    ClientWindows windows{service};

    ~RunningClient() { windows.UnloadMainViewer(); }
};

}  // namespace startuptest
