// The I/O function of a memory connection over one TCP socket of the
// transport: receives and sends go straight between the socket and the
// buffers the memory channels name (cache memory), and their completions
// are handed back to the memory-channel layer on the loop's thread.
//
// Runs on the loop's poll thread. A cancelled operation's completion is
// dropped; the owner closes the socket after releasing the connection, so
// that nothing is written into memory that was given back. A connection that
// cannot go on calls `onFail` on a later turn of the loop, never inside the
// memory-channel layer's call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rt/IoLoop.h"
#include "session/transport/VTCMEM.h"

namespace vtc {

class MemSocketIo {
public:
    MemSocketIo(rt::IoLoop& loop, rt::TcpSocket* socket, std::function<void()> onFail);
    MemSocketIo(const MemSocketIo&) = delete;
    MemSocketIo& operator=(const MemSocketIo&) = delete;

    // The I/O function to hand to VTCMEM_CreateConnection (its user data is unused).
    MemIoFn Fn();
    // Drops every completion still to come (the socket is going away).
    void Detach();

private:
    rt::Status Run(int op, const MemIoArgs& args);
    // The generation of a key's operation slot: a completion counts only
    // while it is the one of the slot's last operation.
    uint64_t& Gen(MemOpKey* key);

    rt::IoLoop& m_loop;
    rt::TcpSocket* m_socket;
    std::function<void()> m_onFail;
    std::vector<std::pair<MemOpKey*, uint64_t>> m_gen;  // a connection has a few slots: a list is quicker
    std::vector<rt::TcpSocket::Piece> m_pieces;         // reused: the socket copies the lists
    std::vector<rt::TcpSocket::Room> m_rooms;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::shared_ptr<int> m_sendsInFlight = std::make_shared<int>(0);  // a send "now" never overtakes one
};

}  // namespace vtc
