// Whether each configured recorder still accepts connections: every 20
// seconds one TCP connection to its HTTP port (socket i for recorder index
// i). A connection that completes marks the recorder reachable (g_ZelmAlive
// and bAlive -1); a refusal, an error, or no answer within kConnectBound
// marks it unreachable and clears its user id, so that it is fetched again
// once the recorder is back. The flags change only when a check has a
// result: a recorder that answered stays reachable while its next check
// runs. Credentials play no part in the result; once connected the probe
// request (ProbeRequest) is written and the socket closed.
//
// The same tick refreshes the free space of the event-snapshot storages and
// raises g_bSnapshotStorageChanged when "no storage has room" flips.
//
// Nothing waits: the sockets connect in the background and report through
// Winsock1_Connect / Winsock1_Error on the UI thread; Timer_ChkWinsock,
// run while a check is pending (Pending()), ends the silent ones.
//
//   AliveCheck alive(sockets);
//   alive.CheckAll();                  // first checks, when the window loads
//   ... every 20 s: alive.Timer_CkZelmisLive();
//   ... while alive.Pending(), every 100 ms: alive.Timer_ChkWinsock();
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// -1 when no event-snapshot storage has more than 10 GB free; 0 at start.
extern int16_t g_bSnapshotStorageFull;
// Set to -1 each time g_bSnapshotStorageFull changes; the main viewer's
// status timer clears it when it records the new state.
extern int16_t g_bSnapshotStorageChanged;

// The last check of one socket.
struct AliveCheckItem {
    std::string sIP;
    int32_t lPort = 0;
    std::string sUser;
    std::string sPass;
    // Seconds from 1970 to the local time the pending check started; -1
    // when none is pending.
    int32_t lStartTime = -1;
};

class AliveCheck {
public:
    static constexpr int16_t kSockets = 16;
    static constexpr std::chrono::seconds kConnectBound{5};

    // One TCP client socket per recorder index. Events come back through
    // Winsock1_Connect / Winsock1_Error, never from inside these calls.
    class Sockets {
    public:
        virtual ~Sockets() = default;
        // Starts a connection (any local port); a socket still open or
        // connecting is closed first.
        virtual void Connect(int16_t i, const std::string& host, int32_t port) = 0;
        // Closes at once, whatever its state.
        virtual void Close(int16_t i) = 0;
        // Writes the bytes on the connected socket and closes it once they
        // are out.
        virtual void SendAndClose(int16_t i, const std::string& bytes) = 0;
    };
    // Where system-log lines go: (source, message). Empty: the system log.
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    explicit AliveCheck(Sockets& sockets, LogFn log = {});

    // Starts one check of socket iIndex (0..15); nothing while the program
    // closes.
    void CheckaLive(int16_t iIndex, const std::string& sIP, int32_t lPort, const std::string& sUser,
                    const std::string& sPass);
    // A check of every recorder with an address.
    void CheckAll();
    // The 20-second tick: every recorder with an address is checked again,
    // and the storage state refreshed.
    void Timer_CkZelmisLive();
    // Ends the checks that had no answer within kConnectBound (unreachable).
    void Timer_ChkWinsock();
    bool Pending() const;

    // The socket events.
    void Winsock1_Connect(int16_t i);
    void Winsock1_Error(int16_t i);

    // True (-1) when no storage of g_SnapshotStorage has more than 10 GB
    // free (an empty list included), or when the list cannot be read.
    static bool GetHDInfoStatus();

    // The request written once connected: "GET /getgid.cgi" with the
    // recorder's account as a Basic authorisation.
    static std::string ProbeRequest(const AliveCheckItem& item);

    const AliveCheckItem& Item(int16_t i) const { return items_.at(static_cast<std::size_t>(i)); }

private:
    void Unreachable(int16_t i);
    void Log(const std::string& source, const std::string& message) const;

    Sockets& sockets_;
    LogFn log_;
    std::array<AliveCheckItem, kSockets> items_{};
    std::array<std::chrono::microseconds, kSockets> deadline_{};
};
