#include "session/core/CoreVersion.h"
