// Moved to common/runtime/AppGlobals.h, beside its lowest reader; this name
// stays for code written against the old place.
#pragma once

#include "common/runtime/AppGlobals.h"
