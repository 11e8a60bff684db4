// The backup engine: jobs that copy recorded data of a recorder into a
// media database or AVI files.
//
// A job is registered with its description (BKP_AddJob, which also checks
// that its data source can reach the recorder's media service), started
// when the recorder has told the channels' end times (BKP_StartJob) and
// stopped or freed by the control. The receivers that take the recorder's
// data for a job report how far each channel got (BKP_ReportProgress);
// when every channel of a transfer has reached its end time, or a receiver
// failed, the engine reports the job's end to the job callback on its own
// thread (kind 0; result 0 finished, 1 failed). The callback is never
// called with the engine's lock held, and an end queued for a job that is
// freed before it is delivered is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BackupEngine;
using BackupStatusCallback = void (*)(BackupEngine* engine, void* control, int job, uint16_t kind,
                                      int result);
struct BackupEngineParams {
    int first, second, third;  // first: the number of jobs (at least 1)
    BackupStatusCallback callback;
    void* control;
};
int BKP_Init(BackupEngine** engine, const BackupEngineParams& config);
void BKP_Shutdown(BackupEngine* engine);

inline constexpr int kBackupDatabase = 1;
inline constexpr int kBackupAvi = 2;
inline constexpr int kBackupMaxChannels = 64;

struct BackupJobDescription {
    int type = 0;  // kBackupDatabase or kBackupAvi
    std::string address;
    uint16_t port = 0;
    int32_t beginTime = 0, endTime = 0;
    std::vector<int> channels;  // 1..64, at most 64
    std::string writePath;      // ends in a backslash
    std::string fileName;       // AVI jobs
    uint32_t maxFileSize = 0;   // AVI jobs
};

// Results of the engine's calls.
inline constexpr int kBkpInvalid = -10;
inline constexpr int kBkpNoFreeJob = -11;
inline constexpr int kBkpNoSource = -12;
inline constexpr int kBkpBadPath = -13;
inline constexpr int kBkpNotActive = -14;
inline constexpr int kBkpTransferring = -15;
inline constexpr int kBkpNoTransfer = -16;

// → the job id (0 or more), or kBkpInvalid, kBkpNoFreeJob, kBkpNoSource,
// kBkpBadPath (database jobs: the write path is not a folder that can be
// written).
int BKP_AddJob(const BackupJobDescription& job, BackupEngine* engine);
// Transfers every channel whose end time is not before the job's begin
// time. → 0 started, 1 nothing to transfer, kBkpInvalid, kBkpNotActive (also
// for a channel count that differs from the job's), kBkpTransferring.
int BKP_StartJob(BackupEngine* engine, int job, int groupId, const int32_t* endTimes, uint16_t count);
// → 0 stopped, kBkpNoTransfer, kBkpNotActive, kBkpInvalid. A stop without
// cancel lets the receivers finish what they hold: the job's end (result 0)
// follows on the engine's thread; a cancel ends it without a report.
int BKP_CancelJob(BackupEngine* engine, int job, bool cancel);
// → 0 freed, kBkpNotActive, kBkpInvalid.
int BKP_StopJob(int job, BackupEngine* engine);
// → percent (99 until every channel is complete), kBkpNotActive,
// kBkpInvalid; `current` (may be null) the earliest time a channel reached.
int BKP_GetPercent(int job, BackupEngine* engine, int32_t* current);

// A receiver's report: channel `channel` of the job has been written up to
// `time`; `failed` ends the job with result 1. → 0, or an error as above.
int BKP_ReportProgress(BackupEngine* engine, int job, int channel, int32_t time, bool failed = false);

// How a job's data source reaches the recorder's media service; the
// default opens a TCP connection to it (bounded to 3 s) and closes it.
using BackupSourceCheck = std::function<bool(const std::string& address, uint16_t port)>;
void BKP_SetSourceCheck(BackupSourceCheck check);  // empty: the default
