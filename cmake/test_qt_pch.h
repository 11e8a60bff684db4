// Precompiled header of the test binaries of windows: test_pch.h and the
// Qt headers of every Qt target.
#pragma once
#ifdef __cplusplus
#include "cmake/qt_pch.h"
#include "cmake/test_pch.h"
#endif
