// The media receiver's tables and machine, shared by MEDR.cpp and MEDR_Machine.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LOG.h"
#include "session/media/MEDR.h"
#include "session/media/SME.h"

inline constexpr int MEDR_LOG_ERROR = 4;
inline constexpr int MEDR_LOG_INFO = 7;
inline constexpr int MEDR_LOG_DEBUG = 8;

#define MEDR_LOG(level, ...)                      \
    do {                                          \
        LOG_SetLevel(level);                      \
        LOG_SetSource("MediaReceiver", __LINE__); \
        LOG_Print(__VA_ARGS__);                   \
    } while (0)

inline constexpr uint16_t C_MEDR_CMD_CONNECT = 16;
inline constexpr uint16_t C_MEDR_CMD_STOP = 1;
inline constexpr uint16_t MEDR_FREE_CHANNEL = 0;
inline constexpr uint16_t MEDR_RELEASING = 0xFFFF;

struct MedrServer {
    std::string host, user, password;  // an empty host marks a free entry
    uint16_t port = 0;
    uint32_t isLocal = 0;
    uint16_t useCount = 0;
};

struct MedrCache {
    int32_t server = -1;
    int32_t cacheId = -1;
    uint32_t group = 0;
    uint16_t channel = MEDR_FREE_CHANNEL;
    uint16_t linkCount = 0;
    int machine = -1;
    MedrFailure failure = MedrFailure::None;
    uint32_t failureStatus = 0;
    uint32_t runs = 0;  // transfers started since the entry was taken
};

struct MedrParams {
    uint32_t type;
    int32_t server;
    int32_t cacheId;
    uint32_t group;
    uint16_t channel;
    uint16_t reserved;
};
static_assert(sizeof(MedrParams) == 20);

struct MedrContext {
    uint32_t type;
    uint64_t lastConnect;
    int32_t server;
    int32_t cacheId;
    uint32_t group;
    uint32_t memoryChannel;
    uint16_t memoryId;
    uint16_t remoteHost;
    uint16_t channel;
    uint16_t retry;
};
static_assert(sizeof(MedrContext) == 40);

struct MedrModule {
    int starts = 0;
    std::vector<MedrServer> servers;
    std::vector<MedrCache> caches;
    SmeEngine* engine = nullptr;
    uint16_t transport = 0;
    int type = -1;
};

MedrModule& medr_Module();
// The entry whose machine is `machineId`, or none.
MedrCache* medr_EntryOfMachine(int machineId);
// Frees the entry of the machine when it is being released.
void medr_FreeIfReleased(int machineId);
void medr_NoteFailure(int machineId, MedrFailure failure, uint32_t status);
// A transfer runs: no failure, one run more.
void medr_NoteRunning(int machineId);
// Registers the machine type with its states and transitions → type index.
int medr_RegisterMachine(SmeEngine* engine);
bool medr_ParseMessage(SmeEngine* engine, uint16_t id, const void* payload, uint32_t length,
                       uint16_t* machine, uint16_t* state);
int medr_DefaultHandler(SmeEngine*, int, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*,
                        uint32_t, uint16_t, void*);
