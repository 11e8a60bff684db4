// The service window of the end-to-end tests, loaded on the real
// components that Form_COM holds, as the start-up loads it: the Vorn-family
// session table prepared first, so the load opens the sessions.
#pragma once

#include "client/service/Form_Service.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"

namespace eventstest {

inline bool LoadServiceOnComponents(Form_Service& service) {
    Form_COM& com = Form_COM::Instance();
    com.Host().SetMyVornControl();
    Form_Service::LoadInput in;
    in.host = &com.Host();
    in.dravik = &com.Real()->Dravik();
    return service.Form_Load(in);
}

}  // namespace eventstest
