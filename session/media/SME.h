// The state-machine engine: many small table-driven machines on one thread.
//
// A user module describes a machine type once (states with time-outs, entry
// actions, transitions on commands and on messages), creates machines of
// that type and steers them only through parameter blocks and the stop and
// restart flags. The engine thread ("SME_Main_Thread") drives every machine,
// calls the user's callbacks, delivers the messages that reach the engine's
// module of the message framework to the machine they name, and times out
// states that wait too long.
//
// Threads: every operation may be called from any thread; the engine thread
// holds the engine lock for a whole cycle and runs every callback with it
// held. From inside a callback SME_SetMachineParam, SME_RestartMachine and
// SME_FindMachine work; creating, starting, stopping, removing machines,
// adding types, states or transitions and releasing the engine are refused.
// SME_Lock/SME_Unlock let a user module serialise its own tables with the
// engine's cycles (the lock is recursive).
//
// Time is read from rt::GetClock(); one engine time unit is 2^20 µs (about
// one second), so a test steps the clock to expire a state.
#pragma once

#include <cstdint>

struct SmeEngine;

// Event kinds passed to callbacks.
inline constexpr int SME_KIND_ENTRY = 1;
inline constexpr int SME_KIND_MESSAGE = 2;
inline constexpr int SME_KIND_COMMAND = 3;

// Callback results.
inline constexpr int SME_RESULT_ABORT = -3;  // set stop, leave through the failure state
inline constexpr int SME_RESULT_RETRY = -2;  // stay; try again next cycle
inline constexpr int SME_RESULT_BACK = -1;   // return to the previous state
inline constexpr int SME_RESULT_OK = 1;

// (engine, machine id, current state, target state, fifth value, kind,
//  command, message id, payload, length, sender, machine context) → result.
using SmeCallback = int (*)(SmeEngine* engine, int machineId, uint16_t state, uint16_t target, uint16_t fifth,
                            int kind, uint16_t command, uint16_t messageId, const void* payload,
                            uint32_t length, uint16_t sender, void* context);
// (engine, machine id, state, context, parameters or none, size, stop form) → command, 0 none.
using SmeCommandParser = uint16_t (*)(SmeEngine* engine, int machineId, uint16_t state, void* context,
                                      const void* params, uint32_t size, int stopForm);
// (engine, message id, payload, length, out machine id, out value) → true when found.
using SmeMessageParser = bool (*)(SmeEngine* engine, uint16_t messageId, const void* payload, uint32_t length,
                                  uint16_t* machineId, uint16_t* value);
// (engine, machine id, state, context, key) → 1 for the machine sought.
using SmeMatch = int (*)(SmeEngine* engine, int machineId, uint16_t state, void* context, const void* key);

inline constexpr int SME_MAX_TYPES = 2;
inline constexpr int SME_MAX_STATES = 16;
inline constexpr int SME_MAX_TRANSITIONS = 32;
inline constexpr int SME_MAX_MACHINES = 256;

SmeEngine* SME_CreateEngine(SmeMessageParser parseMessage, SmeCallback defaultHandler);
// Ends every machine (they are given `SME_SetReleasePatience` polls of 30 ms
// to reach a final state; a state waiting for an answer is left at once as
// if its answer had come, toward the state its first message transition
// leads to, or, without one, as if its time-out had passed), then the
// thread. 1, or 0 for no engine or a call from inside a callback.
int SME_ReleaseEngine(SmeEngine* engine);
// How many 30 ms polls a release waits for machines (default 455, ~13.7 s).
void SME_SetReleasePatience(SmeEngine* engine, int polls);

int SME_AddMachineType(SmeEngine* engine, uint16_t contextSize, uint16_t paramSize, SmeCommandParser parser,
                       SmeCallback unhandled);
int SME_AddState(SmeEngine* engine, int type, uint16_t stateId, uint16_t timeout, uint8_t final);
// kind 1: entry action of `from` (next = success, failure); 2: message
// transition on `messageId`; 3: command transition on `command`.
int SME_AddTransition(SmeEngine* engine, int type, uint16_t from, uint16_t next, uint16_t failure, int kind,
                      SmeCallback callback, uint16_t command, uint16_t messageId);
// A state that, when its time-out returns the machine to a final state,
// also sets the machine's restart flag (so it starts over by itself).
int SME_SetTimeoutRestarts(SmeEngine* engine, int type, uint16_t stateId);

int SME_CreateMachine(SmeEngine* engine, int type);
int SME_StartMachine(SmeEngine* engine, int machineId, uint16_t stateId);
int SME_SetMachineParam(SmeEngine* engine, int machineId, const void* data, uint32_t length);
int SME_StopMachine(SmeEngine* engine, int machineId);
int SME_RestartMachine(SmeEngine* engine, int machineId);
int SME_RemoveMachine(SmeEngine* engine, int machineId);
uint16_t SME_GetMachineState(SmeEngine* engine, int machineId);
int SME_FindMachine(SmeEngine* engine, int type, SmeMatch match, const void* key, int* machineId,
                    uint16_t* stateId);
// Posts a message from the engine's module. 0 when queued.
int SME_SendMessage(SmeEngine* engine, uint16_t messageId, uint16_t destination, const void* payload,
                    uint32_t length);

uint16_t SME_ModuleId(SmeEngine* engine);
// Machines in use (for tests and shutdown).
int SME_UsedMachineCount(SmeEngine* engine);
void SME_Lock(SmeEngine* engine);
void SME_Unlock(SmeEngine* engine);
// Wakes the engine thread for a cycle now (e.g. after a clock step).
void SME_Wake(SmeEngine* engine);
// Engine time units → microseconds of the clock.
uint64_t SME_UnitsToMicroseconds(SmeEngine* engine, uint32_t units);
