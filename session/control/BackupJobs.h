// Backup jobs of the session control: one database backup and two AVI
// exports at a time, each a job of the backup engine fed by a recorder's
// data. The host supplies the command that asks the recorder for the data;
// the recorder's answer (tag 514 database, 515 AVI) gives the group and the
// channels' end times that start the transfer; the engine's end of a job
// and every stop report the statuses through records 13106 and 13107.
//
// Threads: the members on the host's thread, the replies on the control's
// main thread, the engine's job events on the engine's thread. One lock
// (the backup lock) guards the database record and both AVI slots; it is
// taken after the service-table lock and never held while commands are
// sent or records posted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/control/Incoming.h"
#include "session/control/MemberPort.h"

struct BackupEngine;
struct BackupJobDescription;
struct CameraRecord;

inline constexpr uint16_t kRecBackupDatabaseStatus = 13106;
inline constexpr uint16_t kRecBackupAviStatus = 13107;
inline constexpr uint32_t kTagBackupDatabase = 514;
inline constexpr uint32_t kTagBackupAvi = 515;
inline constexpr int kCameraBackupTimeoutSec = 10;
inline constexpr int kAviSlots = 2;

// What a host's backup command asks for.
struct BackupRequest {
    int32_t beginTime = 0, endTime = 0;
    std::vector<int> channels;
    std::string writePath;  // ends in a backslash
    std::string fileName;
    uint32_t fileSize = 0;
    // The recorder's time zone and summer-time flag for the AVI files'
    // information chunk ("TimeZone", "SummerTime"; 0 when absent).
    uint16_t timeZone = 0, summerTime = 0;
};
// Reads the "Param" children of a backup command. → false when it is not
// parsable, EndTime is missing or 0, or the "CH" list does not hold 1..64
// items that are each a channel number 1..64, each once.
bool ParseBackupRequest(const std::string& command, BackupRequest* request);
// The command with "UserData" = slot as the document element's last child,
// printed back to text; empty when it does not parse.
std::string WithUserData(const std::string& command, int slot);
// The stop command 28678 for a group.
std::string BackupStopCommand(int group);

// The login with which the backup engine reaches a recorder's media
// service: a setting of the session component, shipped as "vorpa" for both.
struct BackupLogin {
    std::string user = "vorpa";
    std::string password = "vorpa";
};

class BackupJobs {
public:
    BackupJobs(MemberPort& port, std::function<BackupEngine*()> engine, BackupLogin login = {})
        : m_port(port), m_engine(std::move(engine)), m_login(std::move(login)) {}
    // Waits for a camera service's backup steps still under way.
    ~BackupJobs();
    BackupJobs(const BackupJobs&) = delete;
    BackupJobs& operator=(const BackupJobs&) = delete;

    long StartBackupDatabase(long service, const std::string& content);
    long StopBackupDatabase(long service);
    long GetBackupDatabasePercent();
    long StartBackupToAVI(long service, const std::string& content);
    long StopBackupToAVI(long backupId, bool cancel);
    long GetBackupToAVIPercent(long backupId);

    // Replies with tags 514 and 515 (main thread).
    void OnReply(int service, uint32_t tag, const char* text, std::size_t length);
    // A camera service's backup answer (host thread). Its steps ask the
    // device (its playback user id, blocking) and wait for the receivers,
    // so they run on a thread of their own, one answer after another:
    // the transfer starts and the device is told to send its range, or the
    // backup ends as a failure.
    void OnCameraAnswer(const CameraBackupAnswer& answer);
    // The engine's reports (engine thread): channel 0 a job's end, a
    // channel number that channel's end. A job one of whose channels ended
    // early (a writer error, a full disk, data that stopped coming) or whose
    // database could not store any more ends as a failure (database status
    // 2, AVI -1): what was written is kept and readable, but it is not the
    // whole range.
    void OnBackupJobEvent(int job, uint16_t channel, int status);
    // The service's link was lost: its AVI transfers stop without cancel
    // and end as failures (-1, what was written is kept), its database
    // backup ends with status 2.
    void OnLinkLoss(int service);

private:
    // The database backup (`on`: running) or an AVI slot (`on`: in use).
    struct Job {
        bool on = false;
        int service = -1;
        int group = 0;
        int32_t beginTime = 0;
        int job = -1;
        bool faulted = false;  // a channel or the store ended early
    };
    using Database = Job;
    using AviBackupSlot = Job;
    // → 1, -1 another service's backup, -5 the stop
    // command could not be sent.
    int pcc_EndDatabaseBackup(int service, int status);
    // Frees an AVI slot after the engine could not start its transfer.
    void FailAviSlot(int slot, bool cancelTransfer);
    void pcc_PostBackupToAviStatus(int slot, int status);
    static int MapAddJob(int result);
    // A camera record for a camera service with its playback user id in
    // `group`; none when either step failed.
    CameraRecord* OpenCamera(int service, int* group);
    void CameraSteps(const CameraBackupAnswer& answer);
    void CameraStepsThread();
    BackupJobDescription Describe(int type, const ServiceFacts& facts, const BackupRequest& req) const;

    MemberPort& m_port;
    std::function<BackupEngine*()> m_engine;
    BackupLogin m_login;
    std::mutex m_lock;  // the backup lock
    Database m_db;
    AviBackupSlot m_avi[kAviSlots];

    std::mutex m_stepsLock;
    std::condition_variable m_stepsWake;
    std::vector<CameraBackupAnswer> m_steps;
    bool m_stepsQuit = false;
    std::thread m_stepsThread;  // started with the first camera answer
};
