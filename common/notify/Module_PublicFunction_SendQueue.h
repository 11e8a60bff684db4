// The notification queues between the event actions and the sender: one
// queue each of mail, FTP and alert lines. A line is a typed record of the
// values it carries, so a comma in a text moves no value into another field.
// Lines are appended at the end and taken from the front, only on the
// user-interface thread; nothing is stored on disk and no queue has a limit.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// One mail to send: the station, the profile's mail account and the event.
struct MailLine {
    std::string systemName;  // not read by the sender
    std::string mailFrom;
    std::string mailReceipt;
    std::string mailServer;
    int32_t mailPort = 0;
    std::string text;    // the notification text
    int64_t sentAt = 0;  // local clock seconds since 1970 when queued
    std::string mailUser;
    std::string mailPassword;
    bool wait = true;  // carried; the sender never waits
};

// One notification file to upload.
struct FtpLine {
    std::string serverIP;
    int32_t port = 0;
    std::string user;
    std::string password;
    std::string filePath;  // the notification text file
    std::string remotePath;
    bool wait = false;
};

// One alert request: the same configured CGI path for every event.
struct AlertLine {
    std::string ip;
    int32_t port = 0;
    std::string user;
    std::string password;
    std::string text;  // the CGI path requested
};

struct SendQueues {
    std::deque<MailLine> mail;    // List1(0)
    std::deque<FtpLine> ftp;      // List1(1)
    std::deque<AlertLine> alert;  // List1(2)

    std::size_t Size() const { return mail.size() + ftp.size() + alert.size(); }
    void Clear() {
        mail.clear();
        ftp.clear();
        alert.clear();
    }
};

extern SendQueues g_SendQueues;

namespace Module_PublicFunction {

// Queues the notification `text` of event-action row `row` (0..8): for each
// profile 1..3 whose part is set up (Module_DB_Access::ProfilePartSetUp) and whose switch of the
// row is on, a mail line, an FTP line (with its text file written under
// log/Listen, suffix "_FTP" and the profile) and an alert line, profile 1
// first in each queue. Failures are logged under
// "Module_PublicFunction - SendQueueStr_Set" and the next line goes on.
void SendQueueStr_Set(int16_t row, const std::string& text, bool wait);

}  // namespace Module_PublicFunction
