#include "common/notify/SendEventLogic.h"

#include "common/command/PendingCommands.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/notify/FTPClient.h"
#include "common/notify/SMTPClient.h"
#include "common/notify/SendingCount.h"
#include "common/notify/ServerReply.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

namespace {

constexpr const char* kTickSource = "formSendEvent - CheckNeedToSend";
constexpr const char* kAlertSource = "formSendEvent - SendAlert";
constexpr const char* kAlertTitle = "Q_NVR";

// A port the line's kind cannot use drops the line with a log line.
bool PortOrDrop(int32_t port, const char* kind) {
    if (port >= 1 && port <= 65535) return true;
    Module_Log::LogError(kTickSource, std::string("The ") + kind + " port " + std::to_string(port) +
                                          " is not a number from 1 to 65535; the " + kind + " is dropped");
    return false;
}

// Runs one line's send; an error is logged and the line is gone either way.
template <class Line, class Send>
void TakeLine(std::deque<Line>& queue, Send send) {
    const Line line = std::move(queue.front());
    queue.pop_front();
    try {
        send(line);
    } catch (const std::exception& e) {
        Module_Log::LogError(kTickSource, e.what());
    }
}

}  // namespace

SendEventLogic::SendEventLogic(Seams seams) : seams_(std::move(seams)), loop_(seams_.clock) {}

SendEventLogic::~SendEventLogic() = default;

rt::Clock& SendEventLogic::Clock() const {
    return seams_.clock ? *seams_.clock : rt::GetClock();
}

void SendEventLogic::Form_Load() {
    g_bSenderIdle = -1;
}

void SendEventLogic::Form_Unload() {
    g_SendQueues.Clear();
}

void SendEventLogic::CheckNeedToSend() {
    loop_.RunFinished();
    int sum = 0;
    for (int16_t n : g_SendingCount) sum += n;
    g_bSenderIdle = sum == 0 ? -1 : 0;
    if (g_bClosing != 0) return Closing();
    StartQueued();
}

bool SendEventLogic::Idle() {
    return LinesLeft() == 0;
}

std::size_t SendEventLogic::LinesLeft() {
    std::size_t running = 0;
    for (int16_t n : g_SendingCount) running += n > 0 ? static_cast<std::size_t>(n) : 0;
    return g_SendQueues.Size() + running;
}

std::string SendEventLogic::Backlog() {
    int running = 0;
    for (int16_t n : g_SendingCount) running += n;
    return std::to_string(g_SendQueues.Size()) + " notification line(s) queued, " + std::to_string(running) +
           " transfer(s) in progress";
}

void SendEventLogic::StartQueued() {
    if (!g_SendQueues.mail.empty() && g_SendingCount[0] < kMaxInProgress) {
        TakeLine(g_SendQueues.mail, [this](const MailLine& line) {
            if (PortOrDrop(line.mailPort, "mail")) SendMail(line);
        });
    }
    if (!g_SendQueues.ftp.empty() && g_SendingCount[1] < kMaxInProgress) {
        TakeLine(g_SendQueues.ftp, [this](const FtpLine& line) { SendFTP(line); });
    }
    if (!g_SendQueues.alert.empty() && g_SendingCount[2] < kMaxInProgress) {
        TakeLine(g_SendQueues.alert, [this](const AlertLine& line) {
            if (PortOrDrop(line.port, "alert")) SendAlert(line);
        });
    }
}

void SendEventLogic::Closing() {
    const auto now = Clock().Monotonic();
    if (!closingSince_) closingSince_ = now;
    const bool graceOver = now - *closingSince_ >= std::chrono::seconds(kExitGraceSeconds);
    if (seams_.closing == ClosingRule::SendQueued && !graceOver) {
        StartQueued();
    } else if (const std::size_t dropped = g_SendQueues.Size(); dropped > 0) {
        g_SendQueues.Clear();
        Module_Log::LogError(
            kTickSource, std::to_string(dropped) + " notification line(s) not sent: the program is closing");
    }
    if (!cancelled_ && loop_.Running() > 0 && graceOver) {
        cancelled_ = true;
        Module_Log::LogError(kTickSource, std::to_string(loop_.Running()) +
                                              " notification transfer(s) cancelled: the program is closing");
        loop_.CancelAll();
    }
}

bool SendEventLogic::SendMail(const MailLine& line) {
    auto mail = SMTPClient::Create(loop_);
    mail->SendFrom = line.mailFrom;
    mail->AddSendTo(line.mailReceipt, "");
    mail->ServerName = line.mailServer;
    mail->ServerPort = std::to_string(line.mailPort);
    mail->UserName = line.mailUser;
    mail->Password = line.mailPassword;
    mail->Subject = "Event Mail from " + g_BasicDefault.sSystemName;
    mail->HTMLCharset = "UTF-8";
    mail->HTMLBody = EventMailBody(line.text, g_BasicDefault.sSystemName, g_BasicDefault.sSystemIP,
                                   line.sentAt, g_LoginUser);
    return mail->SendMail(false);
}

bool SendEventLogic::SendFTP(const FtpLine& line) {
    auto upload = FTPClient::Create(loop_);
    upload->ServerName = line.serverIP;
    upload->ServerPort = line.port;
    upload->UserName = line.user;
    upload->Password = line.password;
    upload->FilePath = line.filePath;
    upload->RemotePath(line.remotePath);
    return upload->SendFile(false);
}

void SendEventLogic::SendAlert(const AlertLine& line) {
    const auto fail = [&](const std::string& why) {
        Module_Log::LogSave(kAlertTitle, Module_Log::kLogSys, "", kAlertSource,
                            "The alert to " + line.ip + ":" + std::to_string(line.port) + " " + why);
    };
    // A line break in the path would write request lines of its own.
    if (notify::HasLineBreak(line.text)) return fail("was not sent: a line break in its path");
    if (!seams_.alert) return fail("was not sent: there is no device command control");
    const ModuleCGI::Target to{line.ip, line.port, line.user, line.password};
    const int16_t entry = PendingCommands::SendPending(
        1, -1, 0, "Alert", [&] { return seams_.alert(to, line.text, kAlertTimeoutSec); });
    if (entry < 0) fail("could not be started");
}

std::string SendEventLogic::TriggerTimeText(int64_t seconds) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(modTimeZone::DateTime{seconds});
    return std::to_string(f.Year) + "/" + std::to_string(f.Month) + "/" + std::to_string(f.Day) + " " +
           std::to_string(f.Hour) + ":" + std::to_string(f.Minute) + ":" + std::to_string(f.Second);
}

std::string SendEventLogic::MailPageStyle() {
    const char* const rules[] = {
        "p.MsoNormal , li.MsoNormal, div.MsoNormal",
        "    {margin:0cm;",
        "    margin-bottom:.0001pt;",
        "    font-size:12.0pt;",
        "    font-family:\"Times New Roman\";}",
        " @page Section1",
        "    {size:595.3pt 841.9pt;",
        "    margin:72.0pt 90.0pt 72.0pt 90.0pt;",
        "    layout-grid:18.0pt;}",
        "div.Section1 ",
        "    {page:Section1;}",
        "-->",
        "</style>",
        "</head>",
        "<body lang=ZH-TW style='text-justify-trim:punctuation'>",
        "<div class=Section1 style='layout-grid:18.0pt'>",
    };
    std::string out;
    for (const char* line : rules) out += std::string(line) + "\r\n";
    return out;
}

std::string SendEventLogic::EventMailBody(const std::string& text, const std::string& systemName,
                                          const std::string& systemIP, int64_t sentAt,
                                          const std::string& loginUser) {
    const char* const head[] = {
        "<html>",
        "<head>",
        "<meta http-equiv=Content-Type content=\"text/html; charset=big5\">",
        "<meta name=Generator content=\"Microsoft Word 11 (filtered)\">",
        "<title>This is event mail</title>",
        "<style>",
        "<!--",
        "@font-face",
        "{font-family:arial;",
        "    panose-1:2 2 3 0 0 0 0 0 0 0;}",
        "@font-face",
        "    {font-family:\"\\@arial\";",
        "    panose-1:2 2 3 0 0 0 0 0 0 0;}",
    };
    std::string body;
    for (const char* line : head) body += std::string(line) + "\r\n";
    body += MailPageStyle();
    body += "<p class=MsoNormal><b>This is event mail </b></p>\r\n";
    body += "<p class=MsoNormal><b>The trigger is '" + text + "'</b></p>\r\n";
    body += "<p class=MsoNormal><b>Application Name : " + systemName + "</b></p>\r\n";
    body += "<p class=MsoNormal><b>Server IP : " + systemIP + "</b></p>\r\n";
    body += "<p class=MsoNormal><b>Trigger timestamp is " + TriggerTimeText(sentAt) + "</b></p>\r\n";
    body += "<p class=MsoNormal><b>The login user is " + loginUser + "</b></p>\r\n";
    body += "<p class=MsoNormal></p>\r\n</div>\r\n</body>\r\n</html>\r\n";
    return body;
}
