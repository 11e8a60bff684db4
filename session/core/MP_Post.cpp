#include "session/core/MP_Cache.h"

// Until the module message framework is linked in, nothing can be posted.
bool mp_PostMessage(uint16_t module, uint16_t msgId, uint32_t userData) { return false; }
