#include "session/media/BKP.h"

#include <new>

struct BackupEngine {
    BackupConfig config;
};

int BKP_Init(BackupEngine** engine, const BackupConfig& config) {
    if (!engine) return -1;
    *engine = new (std::nothrow) BackupEngine{config};
    return *engine ? 0 : -1;
}

void BKP_Shutdown(BackupEngine* engine) {
    delete engine;
}

void LogDiscard(const char*, ...) {}
