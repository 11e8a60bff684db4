// The installed CGI engine, as the worker calls it (see CAMCTRL_SetCgiEngine).
#pragma once

#include <cstdint>

int CamEngine_Init(const int* brands, int count);  // → 0, or -1 without an engine
void CamEngine_Deinit();
uint16_t CamEngine_ModuleId();
void CamEngine_Cancel(uint16_t a, uint16_t b);
