#include "common/notify/FTPClient.h"

#include "common/notify/FtpDialogue.h"
#include "common/notify/NotifyTransfer.h"
#include "common/notify/SendingCount.h"
#include "common/notify/SmtpDialogue.h"
#include "common/runtime/Module_Log.h"

#include <filesystem>
#include <fstream>

namespace {

using std::chrono::seconds;

constexpr const char* kFtpSendSource = "FTPClient - DoSendFile";
constexpr std::size_t kChunkBytes = 64 * 1024;

struct UploadJob {
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;
    std::string filePath;
    std::string remoteName;
    bool deleteAfter = false;
};

class FtpTransfer final : public notify::ControlTransfer {
public:
    FtpTransfer(notify::NotifyLoop::Impl& loop, UploadJob job, notify::EndHandler onEnd)
        : ControlTransfer(loop, notify::ReplyReader::Grammar::Ftp, std::move(onEnd)),
          job_(std::move(job)),
          dialogue_(job_.user, job_.password, job_.remoteName) {}

    void Begin() override {
        SetOverallBound(seconds(FTPClient::kUploadSeconds));
        const int32_t port = job_.port == 0 ? FTPClient::kDefaultPort : job_.port;
        if (port < 1 || port > 65535) {
            return Finish("System Error: the FTP server's port " + std::to_string(job_.port) +
                          " is not a number from 0 to 65535");
        }
        // A line break would let the text send FTP commands of its own.
        if (notify::HasLineBreak(job_.user) || notify::HasLineBreak(job_.password) ||
            notify::HasLineBreak(job_.remoteName)) {
            return Finish(
                "System Error: a line break in the user name, the password or the remote file name");
        }
        file_.open(job_.filePath, std::ios::binary);
        if (!file_) return Finish("System Error: cannot open the local file " + job_.filePath);
        Connect(job_.host, static_cast<uint16_t>(port), nullptr, seconds(FTPClient::kReplySeconds),
                [this] { AwaitReply(seconds(FTPClient::kReplySeconds)); });
    }

protected:
    void OnReply(const notify::ServerReply& reply) override { Apply(dialogue_.OnReply(reply)); }

    void OnBroken(const std::string& why) override { Apply(dialogue_.OnBroken(why)); }

    void OnOverdue() override { Finish(dialogue_.Stored() ? std::string() : "Error on sending file"); }

private:
    void Apply(const notify::FtpDialogue::Action& a) {
        if (a.finished) return Finish(a.error);
        if (a.dataPort != 0) return OpenData(a.dataPort);
        if (a.sendData) {
            // The final reply may come early (the server refuses the data);
            // the whole upload's bound covers a long file.
            AwaitReply(seconds(FTPClient::kUploadSeconds));
            return SendChunk();
        }
        if (a.send.empty()) return AwaitReply(seconds(FTPClient::kReplySeconds));
        Write(a.send, [this] { AwaitReply(seconds(FTPClient::kReplySeconds)); });
    }

    void OpenData(uint16_t port) {
        data_ = std::make_shared<notify::Channel>(Loop().io);
        auto self = shared_from_this();
        data_->OpenTo(ControlChannel()->PeerAddress(), port, [this, self](const std::string& error) {
            if (Ended()) return;
            if (!error.empty()) return OnBroken("cannot open the data connection: " + error);
            Apply(dialogue_.OnDataOpen());
        });
    }

    void SendChunk() {
        auto chunk = std::make_shared<std::string>(kChunkBytes, '\0');
        file_.read(chunk->data(), static_cast<std::streamsize>(chunk->size()));
        chunk->resize(static_cast<std::size_t>(file_.gcount()));
        auto self = shared_from_this();
        if (file_.bad()) return OnBroken("cannot read the local file " + job_.filePath);
        if (chunk->empty()) {
            // The end of the data is the end of its connection.
            return data_->ShutdownSend([this, self](const std::string&) {
                if (data_) data_->Close();
            });
        }
        data_->Write(chunk, [this, self](const std::string& error) {
            if (Ended()) return;
            if (!error.empty()) return OnBroken("the data connection failed: " + error);
            SendChunk();
        });
    }

    void Finish(const std::string& error) {
        if (Ended()) return;
        if (data_) data_->Close();
        file_.close();
        notify::TransferEnd end;
        end.ok = error.empty();
        end.error = error;
        if (!end.ok) {
            end.notes.push_back("The upload of " + job_.filePath + " to " + job_.host + " failed: " + error);
        } else if (job_.deleteAfter) {
            std::error_code ec;
            std::filesystem::remove(job_.filePath, ec);
        }
        End(std::move(end));
    }

    UploadJob job_;
    notify::FtpDialogue dialogue_;
    std::ifstream file_;
    std::shared_ptr<notify::Channel> data_;
};

}  // namespace

std::shared_ptr<FTPClient> FTPClient::Create(notify::NotifyLoop& loop) {
    return std::shared_ptr<FTPClient>(new FTPClient(loop));
}

FTPClient::FTPClient(notify::NotifyLoop& loop) : loop_(loop) {}

FTPClient::~FTPClient() = default;

std::string FTPClient::GetFileName(const std::string& path) {
    return notify::FileNamePart(path);
}

void FTPClient::RemotePath(const std::string& path) {
    const auto begin = path.find_first_not_of(' ');
    remotePath_ =
        begin == std::string::npos ? "" : path.substr(begin, path.find_last_not_of(' ') - begin + 1);
    if (remotePath_.empty() || (remotePath_.back() != '/' && remotePath_.back() != '\\')) remotePath_ += '/';
}

bool FTPClient::SendFile(bool wait) {
    ++g_SendingCount[1];
    UploadJob job;
    job.host = ServerName;
    job.port = ServerPort;
    job.user = UserName;
    job.password = Password;
    job.filePath = FilePath;
    job.remoteName = remotePath_ + (SaveAs.empty() ? GetFileName(FilePath) : SaveAs);
    job.deleteAfter = !wait;

    // The end holds the client until it has run on the owner's thread.
    return notify::RunTransfer(
        loop_.impl(), wait,
        [&](notify::EndHandler onEnd) {
            return std::make_shared<FtpTransfer>(loop_.impl(), std::move(job), std::move(onEnd));
        },
        [self = shared_from_this()](const notify::TransferEnd& end) { self->NotifyFinish(end); });
}

void FTPClient::NotifyFinish(const notify::TransferEnd& end) {
    for (const std::string& note : end.notes) Module_Log::LogError(kFtpSendSource, note);
    errorStr_ = end.ok ? std::string() : end.error;
    if (g_SendingCount[1] > 0) --g_SendingCount[1];
    if (OnFinish) OnFinish(*this, end.ok);
}
