#include "setup/event/NotificationTesters.h"

#include "common/notify/FTPClient.h"
#include "common/notify/SMTPClient.h"
#include "setup/shell/Module_PublicFunction_Setup.h"

NotificationTesters::NotificationTesters(std::function<DeviceRequests*()> requests, rt::Clock* clock)
    : requests_(std::move(requests)), loop_(clock) {}

NotificationTesters::~NotificationTesters() = default;

// A new client per test; in background mode it keeps itself alive until its
// end has run in Step(), also when it fails before the first byte.
void NotificationTesters::Mail(const notification::TestMail& mail, std::function<void(bool sent)> done) {
    auto client = SMTPClient::Create(loop_);
    client->SendFrom = mail.from;
    client->ServerName = mail.server;
    client->UserName = mail.user;
    client->Password = mail.password;
    client->ServerPort = mail.port;
    client->AddSendTo(mail.toAddress, mail.toName);
    client->Subject = mail.subject;
    client->HTMLCharset = "UTF-8";
    client->HTMLBody = mail.htmlBody;
    client->OnFinish = [done](SMTPClient&, bool success) { done(success); };
    client->SendMail(false);
}

void NotificationTesters::Upload(const notification::TestUpload& upload,
                                 std::function<void(bool stored)> done) {
    auto client = FTPClient::Create(loop_);
    client->Tag = "0";
    client->ServerName = upload.server;
    client->ServerPort = upload.port;
    client->UserName = upload.user;
    client->Password = upload.password;
    client->FilePath = upload.localFile;
    client->RemotePath(upload.remotePath);
    client->OnFinish = [done](FTPClient&, bool success) { done(success); };
    client->SendFile(false);
}

void NotificationTesters::Alert(const notification::TestAlert& alert,
                                std::function<void(const DeviceReply&)> done) {
    const ModuleCGI::Target to{alert.address, alert.port, alert.user, alert.password,
                               ModuleCGI::kBrandOwnRecorder};
    // It may act on the receiver: waited for to its end, never cancelled.
    const DeviceRequest request =
        DeviceRequest::Cgi(alert.text, NotificationPageLogic::kAlertTimeoutSec, DeviceRequest::Access::Write);
    DeviceRequests* requests = requests_ ? requests_() : nullptr;
    if (!requests) {
        // No way out: reported as refused from the next step.
        refused_.push_back(std::move(done));
        return;
    }
    requests->Send(to, request, std::move(done));
}

int NotificationTesters::Step() {
    std::vector<std::function<void(const DeviceReply&)>> refused;
    refused.swap(refused_);
    for (auto& done : refused) done(DeviceReply{DeviceOutcome::Refused, {}, {}, -1});
    return loop_.RunFinished() + static_cast<int>(refused.size());
}

void NotificationTesters::Sound(const std::string& path) {
    Module_PublicFunction::PlaySound(path);
}
