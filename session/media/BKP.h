// The backup engine; only its start and stop so far.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>

struct BackupEngine;
using BackupJobCallback = void (*)(BackupEngine* engine, void* control, int job, uint16_t kind, int result);
struct BackupConfig {
    int first, second, third;
    BackupJobCallback callback;
    void* control;
};
int BKP_Init(BackupEngine** engine, const BackupConfig& config);
void BKP_Shutdown(BackupEngine* engine);

// An empty trace function: every call returns at once.
void LogDiscard(const char* format, ...);
