#include "common/notify/Module_PublicFunction_SendQueue.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"

#include <functional>

SendQueues g_SendQueues;

namespace {

const StateReset::Group kSendQueueReset([] { StateReset::Renew(g_SendQueues); });

constexpr const char* kSendQueueSource = "Module_PublicFunction - SendQueueStr_Set";

void Guarded(const std::function<void()>& queue) {
    try {
        queue();
    } catch (const std::exception& e) {
        Module_Log::LogError(kSendQueueSource, e.what());
    }
}

}  // namespace

namespace Module_PublicFunction {

void SendQueueStr_Set(int16_t row, const std::string& text, bool wait) {
    if (row < 0 || row >= kEventTriggerCount) {
        Module_Log::LogError(kSendQueueSource, "There is no event-action row " + std::to_string(row));
        return;
    }
    const EventTriggerInfo& actions = g_EventTrigger[static_cast<std::size_t>(row)];
    const int16_t mailOn[] = {actions.Mail_1, actions.Mail_2, actions.Mail_3};
    const int16_t ftpOn[] = {actions.FTP_1, actions.FTP_2, actions.FTP_3};
    const int16_t alertOn[] = {actions.Alert_1, actions.Alert_2, actions.Alert_3};
    const std::string& systemName = g_BasicDefault.sSystemName;

    for (int k = 1; k <= ListenServerProfiles::size(); ++k) {
        const ListenServerInfo& p = g_ListenServer[k];
        if (!Module_DB_Access::ProfilePartSetUp(p.sMailFrom) || mailOn[k - 1] == 0) continue;
        Guarded([&] {
            g_SendQueues.mail.push_back({systemName, p.sMailFrom, p.sMailReceipt, p.sMailServer, p.lMailPort,
                                         text, modTimeZone::LocalNow().Seconds, p.sMailUser, p.sMailPassword,
                                         wait});
        });
    }
    for (int k = 1; k <= ListenServerProfiles::size(); ++k) {
        const ListenServerInfo& p = g_ListenServer[k];
        if (!Module_DB_Access::ProfilePartSetUp(p.sFTPserverIP) || ftpOn[k - 1] == 0) continue;
        Guarded([&] {
            const std::string file = Module_Log::ListenTxtFile(text, systemName, g_BasicDefault.sSystemIP,
                                                               g_LoginUser, "_FTP" + std::to_string(k));
            g_SendQueues.ftp.push_back(
                {p.sFTPserverIP, p.iFTPPort, p.sFTPUser, p.sFTPPassword, file, p.sFTPPath, false});
        });
    }
    for (int k = 1; k <= ListenServerProfiles::size(); ++k) {
        const ListenServerInfo& p = g_ListenServer[k];
        if (!Module_DB_Access::ProfilePartSetUp(p.sAlertIP) || alertOn[k - 1] == 0) continue;
        Guarded([&] {
            g_SendQueues.alert.push_back(
                {p.sAlertIP, p.iAlertPort, p.sAlertUser, p.sAlertPassword, p.sAlertText});
        });
    }
}

}  // namespace Module_PublicFunction
