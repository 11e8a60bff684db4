// Camera control's engine seam filled with the real CGI engine, as the host
// hands it over.
#pragma once

#include "devicecmd/CgiEngine.h"
#include "session/camera/CAMCTRL.h"

namespace camctrltest {

// everyBrand: started with every brand it can load (as the host does, the
// engine being shared); otherwise with camera control's own brand list.
inline CamCgiEngine RealCgiEngine(bool everyBrand, int contexts = 64) {
    CamCgiEngine e;
    e.init = [everyBrand, contexts](const int* brands, int count) {
        return everyBrand ? tamblet::CGI_Init(contexts, nullptr, nullptr, 0)
                          : tamblet::CGI_Init(contexts, nullptr, brands, count);
    };
    e.deinit = [] { tamblet::CGI_Deinit(); };
    e.moduleId = [] { return tamblet::CGI_ModuleId(); };
    e.cancel = [](uint16_t a, uint16_t b) { tamblet::CGI_CancelClient({a, b}); };
    return e;
}

}  // namespace camctrltest
