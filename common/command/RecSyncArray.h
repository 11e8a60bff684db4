// The record and table moved to common/runtime (the lowest layer), so the
// configuration loaders below the command layer can use it.
#pragma once

#include "common/runtime/RecSyncArray.h"
