// The notification sender, without its window: every 500 ms tick it starts
// at most one transfer of each kind from the queues
// (Module_PublicFunction_SendQueue.h) and removes that line, whatever the
// transfer's outcome; a line is tried once. Mails and uploads run on the
// sender's own loop and never hold the tick; at most kMaxInProgress of each
// kind are in progress, and a full kind waits while the others go on.
// Alerts are recorder-style CGI requests through the component host.
//
// Closing: from the first tick that sees g_bClosing, transfers still
// running get kExitGraceSeconds before they are cancelled. What happens to
// the queued lines is the program's rule (Seams::closing): the main client
// starts nothing new and drops them, counted in the log; the setup program
// goes on starting them within the same grace, so the notifications of a
// save made at its exit still go out. Idle() tells the exit when nothing
// is left.
//
// Both programs own one, inside their sender window (common/ui/Form_SendEvent).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/command/ModuleCGI.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/notify/NotifyLoop.h"

namespace rt {
class Clock;
}

class SendEventLogic {
public:
    static constexpr int kTimerIntervalMs = 500;
    static constexpr int kMaxInProgress = 11;
    static constexpr int32_t kAlertTimeoutSec = 10;
    static constexpr int kExitGraceSeconds = 30;

    // Starts an alert request (not blocking, user data "-", its own
    // time-out) → the request's handle, negative when refused.
    using AlertRequest =
        std::function<int32_t(const ModuleCGI::Target& to, const std::string& path, int32_t timeoutSec)>;

    // What the ticks after g_bClosing do with the queued lines.
    enum class ClosingRule : uint8_t {
        DropQueued,  // nothing new starts; the queued lines are dropped
        SendQueued,  // they still start until the grace is over
    };

    struct Seams {
        AlertRequest alert;          // none: alerts are refused
        rt::Clock* clock = nullptr;  // the process clock when null
        ClosingRule closing = ClosingRule::DropQueued;
    };

    explicit SendEventLogic(Seams seams);
    ~SendEventLogic();
    SendEventLogic(const SendEventLogic&) = delete;
    SendEventLogic& operator=(const SendEventLogic&) = delete;

    // g_bSenderIdle -1 until the first tick.
    void Form_Load();
    // Queued lines are dropped.
    void Form_Unload();

    // One tick.
    void CheckNeedToSend();

    // No transfer in progress and no line queued, counted now.
    static bool Idle();
    // Queued lines and transfers in progress.
    static std::size_t LinesLeft();
    // What is left, in words for the log.
    static std::string Backlog();

    // One line each; true when the transfer started (the tick does not look).
    bool SendMail(const MailLine& line);
    bool SendFTP(const FtpLine& line);
    void SendAlert(const AlertLine& line);

    notify::NotifyLoop& Loop() { return loop_; }

    // The rules every mail page of both programs shares, from the paragraph
    // style to the opened section, each line ended by CR LF.
    static std::string MailPageStyle();
    // The HTML body of an event mail.
    static std::string EventMailBody(const std::string& text, const std::string& systemName,
                                     const std::string& systemIP, int64_t sentAt,
                                     const std::string& loginUser);
    // "2024/3/5 7:4:9": local clock seconds as year/month/day hour:minute:second.
    static std::string TriggerTimeText(int64_t seconds);

private:
    void StartQueued();
    void Closing();
    rt::Clock& Clock() const;

    Seams seams_;
    notify::NotifyLoop loop_;
    std::optional<std::chrono::microseconds> closingSince_;
    bool cancelled_ = false;
};
