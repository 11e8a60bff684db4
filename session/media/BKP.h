// The backup engine: copies a recorded time range of up to 64 channels of
// one recorder to this workstation, into a new media database (a database
// backup) or into AVI files (an AVI backup, one output per channel).
//
// The recorded data comes from the media receiver (MEDR.h): a job registers
// the recorder as a media server and, once the recorder has answered the
// backup request with a group id and every channel's end time, asks one
// receive cache per channel for that group. A database backup opens a media
// database in the write folder and hands each cache to a write session of
// its manager (MDBM_Write.h); an AVI backup hands each cache to a slot of
// the AVI maker (AVIMaker.h), which writes "<folder><name>-CH<n>.avi" (and
// its split files). The recorder sends a backup group as fast as the
// workstation takes it, so a range copies at transfer speed.
//
// The engine's thread (BKP_MainThread, its own message module) takes the
// database manager's replies and notices and the AVI maker's end notices,
// and once a second passes over the jobs: a database job asks each
// receiving channel how far it got; a job whose channels have all ended
// reports its end. Every end reaches the status callback:
//   channel 0, status 0       the job completed, at least one channel delivered data
//   channel 0, status 1       the job completed, no channel delivered data
//   channel 0, status 4201    the database reported a storage failure; the job is
//                             being finished and reports 0 or 1 later
//   channel n, status 1       no recording in the range, or its AVI output ended without a frame
//   channel n, 0x1F02..0x1F09 its AVI output ended with that writer error (0x1F08: the disk is full)
//   channel n, 0x1F10         its data stopped coming before its end time (the files so far are kept)
// The per-channel report of BKP_StartJob comes with the engine's lock held;
// every other callback without it, on the engine's thread.
//
// A receiving channel that makes no progress for the stall limit (default
// 30 s; a receive cache that never reaches the transfer state included)
// ends with 0x1F10: the recorder's end times and frames are outside input,
// and a job must end whatever they say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BackupEngine;
// (engine, user value, job index, channel number or 0, status)
using BackupStatusCallback = void (*)(BackupEngine* engine, void* user, int job, uint16_t channel,
                                      int status);
struct BackupEngineParams {
    int jobCount = 0;           // at least 1
    int receiveCacheCount = 0;  // at least 1: MEDR_Init's cache count and AVIMaker_Init's slot count
    int mediaServerCount = 0;   // MEDR_Init's server count
    BackupStatusCallback callback = nullptr;
    void* user = nullptr;
};
// → 0; -10 missing or non-positive counts or no callback; -1 a module could
// not be started (the steps before it are undone).
int BKP_Init(BackupEngine** engine, const BackupEngineParams& params);
// Finishes every running job at once and stops the engine. → 0, -1.
int BKP_Shutdown(BackupEngine* engine);

inline constexpr int kBackupDatabase = 1;
inline constexpr int kBackupAvi = 2;
inline constexpr int kBackupMaxChannels = 64;

inline constexpr int kBackupStorageFailure = 0x1069;  // job status 4201
inline constexpr uint16_t kBackupChannelStalled = 0x1F10;

struct BackupJobDescription {
    int type = 0;  // kBackupDatabase or kBackupAvi
    std::string address;
    uint16_t port = 0;           // the recorder's media port
    std::string user, password;  // the login to its media service
    int32_t beginTime = 0, endTime = 0;
    std::vector<int> channels;              // 1..64, at most 64
    std::string writePath;                  // a folder; a trailing backslash or slash is a separator
    std::string fileName;                   // AVI jobs
    uint32_t maxFileSize = 0;               // AVI jobs, bytes (0: the writer's largest)
    uint16_t timeZone = 0, summerTime = 0;  // AVI jobs: the files' information chunk
};

// Results of the engine's calls.
inline constexpr int kBkpInvalid = -10;
inline constexpr int kBkpNoFreeJob = -11;
inline constexpr int kBkpNoSource = -12;
inline constexpr int kBkpBadPath = -13;
inline constexpr int kBkpNotActive = -14;
inline constexpr int kBkpTransferring = -15;
inline constexpr int kBkpNoTransfer = -16;
inline constexpr int kBkpNotReceiving = -17;

// → the job index; kBkpInvalid, kBkpBadPath (a database job's folder does
// not exist, cannot be written or is not empty; an AVI job's folder does not
// exist or cannot be written), kBkpNoFreeJob, kBkpNoSource (the media server
// cannot be registered).
int BKP_AddJob(const BackupJobDescription& job, BackupEngine* engine);
// Starts the transfer of every channel whose end time (the smaller of the
// recorder's and the job's) is not before the job's begin. → 0 at least one
// channel started; 1 none did (the job stays idle); kBkpInvalid (job index,
// no ends, group 0), kBkpNotActive (also a count other than the job's),
// kBkpTransferring.
int BKP_StartJob(BackupEngine* engine, int job, uint32_t groupId, const int32_t* endTimes, uint16_t count);
// Finishes a running job: a database job closes its write channels and
// completes when they are closed; an AVI job without `immediate` closes its
// files normally (they are kept) and reports its end, with `immediate` it
// deletes what it wrote and reports nothing. → 0, kBkpInvalid,
// kBkpNotActive, kBkpNoTransfer.
int BKP_CancelJob(BackupEngine* engine, int job, bool immediate);
// Waits (at most 167 passes of 30 ms) until every receiving channel's
// receive cache transfers. → 0, kBkpNotReceiving, kBkpInvalid,
// kBkpNotActive, kBkpNoTransfer.
int BKP_WaitReceivers(int job, BackupEngine* engine);
// Frees the job's entry (its media server removed); outputs still closing
// finish on their own, and the entry is taken again only after that.
// → 0, kBkpInvalid, kBkpNotActive.
int BKP_StopJob(int job, BackupEngine* engine);
// → percent 0..100 (99 until the job is idle again), kBkpInvalid,
// kBkpNotActive; `progress` (may be null) the latest time known written.
int BKP_GetPercent(int job, BackupEngine* engine, int32_t* progress);

// How long a receiving channel may make no progress (seconds, process-wide;
// tests shorten it). 0 restores the default.
void BKP_SetStallLimit(int seconds);
