// Notification transfers in progress, shared by the mail and upload clients
// and the sender. Touched on the owner's (user-interface) thread only: the
// clients raise a count when a transfer starts and lower it when its end
// runs there.
#pragma once

#include <array>
#include <cstdint>

// 0 mails, 1 FTP uploads, 2 alerts (never changed), 3 not used.
extern std::array<int16_t, 4> g_SendingCount;
// -1 when the counts summed to 0 at the sender's last tick, else 0.
extern int16_t g_bSenderIdle;
