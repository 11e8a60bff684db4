#include "common/notify/SMTPClient.h"

#include "common/notify/NotifyTransfer.h"
#include "common/notify/SendingCount.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/modTimeZone.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>

namespace {

using notify::Micros;

constexpr const char* kSmtpSendSource = "SMTPClient - DoSendMail";
constexpr const char* kSecureScheme = "smtps://";
constexpr uint16_t kImplicitTlsPort = 465;

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// Everything of one mail the loop's thread needs, copied at SendMail.
struct MailJob {
    MailServerAddress server;
    std::string serverName;
    std::string caFile;
    notify::MailContent content;
    std::string user;
    std::string password;
    std::vector<std::string> bcc;
};

// A line break in a header value or an address would let the text write
// header lines or commands of its own.
bool HeadersAreSafe(const MailJob& job) {
    const notify::MailContent& m = job.content;
    if (notify::HasLineBreak(m.from) || notify::HasLineBreak(m.subject) || notify::HasLineBreak(m.mailer) ||
        notify::HasLineBreak(m.charset))
        return false;
    for (const auto* list : {&m.to, &m.cc}) {
        for (const auto& a : *list)
            if (notify::HasLineBreak(a.address) || notify::HasLineBreak(a.name)) return false;
    }
    for (const auto& a : job.bcc)
        if (notify::HasLineBreak(a)) return false;
    for (const auto& a : m.attachments)
        if (notify::HasLineBreak(a.name)) return false;
    return true;
}

class SmtpTransfer final : public notify::ControlTransfer {
public:
    SmtpTransfer(notify::NotifyLoop::Impl& loop, MailJob job, notify::EndHandler onEnd)
        : ControlTransfer(loop, notify::ReplyReader::Grammar::Smtp, std::move(onEnd)), job_(std::move(job)) {}

    void Begin() override {
        SetOverallBound(std::chrono::seconds(SMTPClient::kMailSeconds));
        notify::SmtpDialogue::Envelope envelope;
        envelope.serverName = job_.serverName;
        if (!job_.server.error.empty()) return Fail(job_.server.error);
        if (!HeadersAreSafe(job_))
            return Fail("Error on mail header: a line break in an address or the subject");
        try {
            envelope.data = notify::DataBlock(notify::ComposeMessage(job_.content));
        } catch (const std::exception& e) {
            return Fail(std::string("System Error: ") + e.what());
        }
        envelope.greetingDomain = HostName();
        envelope.user = job_.user;
        envelope.password = job_.password;
        envelope.from = job_.content.from;
        for (const auto& a : job_.content.to) envelope.to.push_back(a.address);
        for (const auto& a : job_.content.cc) envelope.cc.push_back(a.address);
        envelope.bcc = job_.bcc;
        envelope_ = std::move(envelope);
        Run();
    }

protected:
    void OnReply(const notify::ServerReply& reply) override { Apply(dialogue_->OnReply(reply)); }

    void OnBroken(const std::string& why) override { Apply(dialogue_->OnBroken(why)); }

    void OnOverdue() override {
        OnBroken("the mail took longer than " + Seconds(std::chrono::seconds(SMTPClient::kMailSeconds)));
    }

private:
    void Run() {
        dialogue_.emplace(envelope_);
        notify::Channel::Tls tls{job_.server.host, job_.caFile};
        plainLogin_ = !job_.server.tls && dialogue_->LogsIn();
        Connect(job_.server.host, job_.server.port, job_.server.tls ? &tls : nullptr,
                std::chrono::seconds(SMTPClient::kConnectSeconds),
                [this] { AwaitReply(std::chrono::seconds(SMTPClient::kReplySeconds)); });
    }

    void Apply(const notify::SmtpDialogue::Action& action) {
        if (!action.note.empty()) notes_.push_back(action.note);
        if (action.finished) return Finish(action.error);
        Write(
            action.send, [this] { AwaitReply(std::chrono::seconds(SMTPClient::kReplySeconds)); },
            [this](const std::string& error) {
                // A write the connection refused is tried once more on a new
                // connection, but never once the message may have gone out.
                if (!dialogue_->DataSent() && !retried_) {
                    retried_ = true;
                    notes_.push_back("sent again after: " + error);
                    return Run();
                }
                OnBroken(error);
            });
    }

    void Fail(const std::string& error) {
        notes_.push_back(error);
        Finish(error);
    }

    void Finish(const std::string& error) {
        notify::TransferEnd end;
        end.ok = error.empty();
        end.error = error;
        end.notes = std::move(notes_);
        end.plainLogin = plainLogin_;
        End(std::move(end));
    }

    MailJob job_;
    notify::SmtpDialogue::Envelope envelope_;
    std::optional<notify::SmtpDialogue> dialogue_;
    std::vector<std::string> notes_;
    bool retried_ = false;
    bool plainLogin_ = false;
};

// A login in plain text is noted once per server and process.
void NotePlainLogin(const std::string& server) {
    static std::mutex mutex;
    static std::set<std::string> noted;
    std::lock_guard lock(mutex);
    if (!noted.insert(server).second) return;
    Module_Log::LogError(kSmtpSendSource, "The login to the mail server " + server +
                                              " goes unencrypted: name it smtps://" + server +
                                              " or use port 465 for a secure connection");
}

}  // namespace

MailServerAddress ParseMailServer(const std::string& serverName, const std::string& serverPort) {
    MailServerAddress a;
    a.host = serverName;
    std::string scheme = serverName.substr(0, std::string(kSecureScheme).size());
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == kSecureScheme) {
        a.tls = true;
        a.host = serverName.substr(scheme.size());
        while (!a.host.empty() && a.host.back() == '/') a.host.pop_back();
    }
    std::size_t used = 0;
    long port = 0;
    try {
        port = std::stol(serverPort, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != serverPort.size() || port < 1 || port > 65535) {
        a.error = "System Error: the mail server's port " + serverPort + " is not a number from 1 to 65535";
        return a;
    }
    a.port = static_cast<uint16_t>(port);
    if (a.port == kImplicitTlsPort) a.tls = true;
    return a;
}

std::shared_ptr<SMTPClient> SMTPClient::Create(notify::NotifyLoop& loop) {
    return std::shared_ptr<SMTPClient>(new SMTPClient(loop));
}

SMTPClient::SMTPClient(notify::NotifyLoop& loop) : CAFile(InstallationCAFile()), loop_(loop) {}

SMTPClient::~SMTPClient() = default;

std::string SMTPClient::InstallationCAFile() {
    return (std::filesystem::path(g_AppPath) / "Database" / "MailCA.pem").string();
}

void SMTPClient::AddSendTo(const std::string& address, const std::string& name) {
    to_.push_back({address, name});
}

void SMTPClient::AddCopyTo(const std::string& address, const std::string& name) {
    cc_.push_back({address, name});
}

void SMTPClient::AddBlindCopyTo(const std::string& address, const std::string& name) {
    bcc_.push_back({address, name});
}

void SMTPClient::AddAttachment(const std::string& path, const std::string& name) {
    attachments_.push_back({path, name});
}

bool SMTPClient::SendMail(bool wait) {
    if (currentState_ == 1) {
        errorStr_ = "Last mail is still sending...";
        return false;
    }
    ++g_SendingCount[0];
    currentState_ = 1;

    MailJob job;
    job.server = ParseMailServer(ServerName, ServerPort);
    job.serverName = ServerName;
    job.caFile = CAFile;
    job.user = UserName;
    job.password = Password;
    for (const auto& a : bcc_) job.bcc.push_back(a.address);
    notify::MailContent& m = job.content;
    const modTimeZone::DateFields local = modTimeZone::SplitDateTime(modTimeZone::LocalNow());
    m.date = notify::DateValue(local.Year, local.Month, local.Day, local.Hour, local.Minute, local.Second,
                               local.DayOfWeek, modTimeZone::GetTimeDifference());
    m.from = SendFrom;
    m.to = to_;
    m.cc = cc_;
    m.subject = Subject;
    m.mailer = Mailer;
    m.body = Body;
    m.htmlBody = HTMLBody;
    m.charset = HTMLCharset;
    m.attachments = attachments_;

    // The end holds the client until it has run on the owner's thread.
    return notify::RunTransfer(
        loop_.impl(), wait,
        [&](notify::EndHandler onEnd) {
            return std::make_shared<SmtpTransfer>(loop_.impl(), std::move(job), std::move(onEnd));
        },
        [self = shared_from_this()](const notify::TransferEnd& end) { self->NotifyFinish(end); });
}

void SMTPClient::NotifyFinish(const notify::TransferEnd& end) {
    for (const std::string& note : end.notes) Module_Log::LogError(kSmtpSendSource, note);
    if (end.plainLogin) NotePlainLogin(ServerName);
    errorStr_ = end.ok ? std::string() : end.error;
    currentState_ = 0;
    if (g_SendingCount[0] > 0) --g_SendingCount[0];
    if (OnFinish) OnFinish(*this, end.ok);
}
