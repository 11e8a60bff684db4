#include "session/media/PPTZC.h"

void PPTZC_Release(PtzController*) {}
