// The page's tests against the real servers: mails and uploads through the
// notification senders (common/notify) on a loop of their own, alerts as a
// plain CGI request through the page's device requests, the sound through
// the setup's player. Nothing waits on the caller's thread: the page's
// timer calls Step(), which runs the ends of the transfers that ended.
#pragma once

#include "common/command/DeviceRequestRunner.h"
#include "common/notify/NotifyLoop.h"
#include "setup/event/NotificationPageLogic.h"

#include <functional>
#include <vector>

namespace rt {
class Clock;
}

class NotificationTesters final : public notification::Testers {
public:
    // requests: where the alert goes (the page's RequestScope, asked for
    // when the first alert goes out); clock: the bounds of the mail and the
    // upload (the process clock when null).
    explicit NotificationTesters(std::function<DeviceRequests*()> requests, rt::Clock* clock = nullptr);
    ~NotificationTesters() override;

    void Mail(const notification::TestMail& mail, std::function<void(bool sent)> done) override;
    void Upload(const notification::TestUpload& upload, std::function<void(bool stored)> done) override;
    void Alert(const notification::TestAlert& alert, std::function<void(const DeviceReply&)> done) override;
    void Sound(const std::string& path) override;

    // The ends of the transfers that ended, on the caller's thread.
    int Step();
    bool Running() const { return loop_.Running() > 0; }
    notify::NotifyLoop& Loop() { return loop_; }

private:
    std::function<DeviceRequests*()> requests_;
    notify::NotifyLoop loop_;
    std::vector<std::function<void(const DeviceReply&)>> refused_;
};
