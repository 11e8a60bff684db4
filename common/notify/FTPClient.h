// Uploads one local file to an FTP server: the owner sets the server, the
// login, the local file, the remote folder and optionally a remote name,
// and calls SendFile once.
//
//   auto upload = FTPClient::Create(loop);
//   upload->ServerName = "10.0.0.9";
//   upload->UserName = "station";
//   upload->Password = "...";
//   upload->FilePath = "/opt/caddow/log/Listen/Message-20240305070409_FTP1.txt";
//   upload->RemotePath("event");   // stored as "event/"
//   upload->SendFile(false);       // returns at once; the end via OnFinish
//
// The upload runs on the loop's thread (NotifyLoop.h) over its own FTP
// dialogue (FtpDialogue.h), data over a passive connection to the address
// the control connection reached. In background mode the client keeps
// itself alive until its end has run in the owner's RunFinished, and deletes
// the local file after a successful upload (a failed one keeps it); wait
// mode blocks the calling thread and never deletes. There is no TLS.
//
// Bounds: 10 s to connect and for each reply, 30 s for the whole upload
// ("Error on sending file"). Passwords never reach a log line or ErrorStr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace notify {
class NotifyLoop;
struct TransferEnd;
}  // namespace notify

class FTPClient : public std::enable_shared_from_this<FTPClient> {
public:
    static constexpr int kReplySeconds = 10;
    static constexpr int kUploadSeconds = 30;
    static constexpr uint16_t kDefaultPort = 21;

    static std::shared_ptr<FTPClient> Create(notify::NotifyLoop& loop);
    ~FTPClient();

    std::string ServerName;
    int32_t ServerPort = 0;  // 0: the FTP port 21
    std::string UserName;
    std::string Password;
    std::string FilePath;
    std::string SaveAs;  // remote name; empty: the file-name part of FilePath
    std::string Tag;
    std::shared_ptr<FTPClient> AlsoNotify;

    // Blanks around are removed and "/" appended unless the value then ends
    // in "/" or "\" (so an empty value is "/").
    void RemotePath(const std::string& path);
    const std::string& RemotePath() const { return remotePath_; }

    // Wait mode: true when the file was stored. Background mode: true once
    // started.
    bool SendFile(bool wait);

    const std::string& ErrorStr() const { return errorStr_; }

    // The end of every upload, on the owner's thread.
    std::function<void(FTPClient& sender, bool success)> OnFinish;

    static std::string GetFileName(const std::string& path);

private:
    explicit FTPClient(notify::NotifyLoop& loop);
    void NotifyFinish(const notify::TransferEnd& end);

    notify::NotifyLoop& loop_;
    std::string remotePath_;
    std::string errorStr_;
};
