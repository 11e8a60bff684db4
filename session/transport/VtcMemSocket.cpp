#include "session/transport/VtcMemSocket.h"

namespace vtc {

MemSocketIo::MemSocketIo(rt::IoLoop& loop, rt::TcpSocket* socket, std::function<void()> onFail)
    : m_loop(loop), m_socket(socket), m_onFail(std::move(onFail)) {}

MemIoFn MemSocketIo::Fn() {
    return [this](int op, void*, const MemIoArgs& args) { return Run(op, args); };
}

void MemSocketIo::Detach() {
    m_alive = std::make_shared<int>(0);
    m_sendsInFlight = std::make_shared<int>(0);
    m_gen.clear();
}

namespace {

// Drops the first `n` bytes of the pieces.
void DropFront(std::vector<rt::TcpSocket::Piece>& pieces, std::size_t n) {
    std::size_t whole = 0;
    while (whole < pieces.size() && n >= pieces[whole].length) n -= pieces[whole++].length;
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(whole));
    if (n > 0 && !pieces.empty()) {
        pieces.front().data = static_cast<const uint8_t*>(pieces.front().data) + n;
        pieces.front().length -= n;
    }
}

}  // namespace

uint64_t& MemSocketIo::Gen(MemOpKey* key) {
    for (auto& [k, gen] : m_gen)
        if (k == key) return gen;
    return m_gen.emplace_back(key, 0).second;
}

rt::Status MemSocketIo::Run(int op, const MemIoArgs& args) {
    switch (op) {
        case VTCMEM_IO_RECEIVE:
        case VTCMEM_IO_SEND: {
            if (!m_socket || !m_socket->IsOpen() || !args.key || !args.length || *args.length == 0)
                return rt::kInvalidOperation;
            MemOpKey* key = args.key;
            const uint64_t gen = ++Gen(key);
            if (op == VTCMEM_IO_RECEIVE) {
                if (args.pieceCount > 0) {
                    m_rooms.clear();
                    for (uint32_t i = 0; i < args.pieceCount; ++i)
                        m_rooms.push_back({args.pieces[i].data, args.pieces[i].length});
                    std::size_t got = 0;
                    if ((args.flags & VTCMEM_IO_NOW) &&
                        m_socket->ReceiveScatteredNow(m_rooms, got) == rt::kSuccess && got > 0) {
                        *args.length = static_cast<uint32_t>(got);
                        return rt::kSuccess;
                    }
                }
                auto done = [this, alive = std::weak_ptr<int>(m_alive), key, gen](rt::Status st,
                                                                                  std::size_t n) {
                    if (st == rt::kCancelled || alive.expired() || Gen(key) != gen) return;
                    VTCMEM_OnReceived(key, st == rt::kSuccess ? static_cast<long>(n) : -1);
                };
                if (args.pieceCount > 0)
                    m_socket->ReceiveScattered(m_rooms, std::move(done));
                else
                    m_socket->Receive(args.buffer, *args.length, std::move(done));
            } else {
                m_pieces.clear();
                for (uint32_t i = 0; i < args.pieceCount; ++i)
                    m_pieces.push_back({args.pieces[i].data, args.pieces[i].length});
                if (args.pieceCount == 0) m_pieces.push_back({args.buffer, *args.length});
                if ((args.flags & VTCMEM_IO_NOW) && *m_sendsInFlight == 0) {
                    // Whatever the socket takes now goes at once; only a
                    // rest waits for room (and completes later).
                    std::size_t sent = 0;
                    const rt::Status st = m_socket->SendGatheredNow(m_pieces, sent);
                    if (st != rt::kSuccess || sent == *args.length) return st;
                    DropFront(m_pieces, sent);
                }
                ++*m_sendsInFlight;
                auto done = [this, alive = std::weak_ptr<int>(m_alive), key, gen, inFlight = m_sendsInFlight](
                                rt::Status st, std::size_t) {
                    --*inFlight;
                    if (alive.expired() || Gen(key) != gen) return;
                    VTCMEM_OnSent(key, st == rt::kCancelled ? rt::kInvalidOperation : st);
                };
                if (args.pieceCount > 0 || (args.flags & VTCMEM_IO_NOW))
                    m_socket->SendGathered(m_pieces, std::move(done));
                else
                    m_socket->Send(args.buffer, *args.length, std::move(done));
            }
            return rt::kPending;
        }
        case VTCMEM_IO_CANCEL:
            if (args.key) ++Gen(args.key);
            return rt::kSuccess;
        case VTCMEM_IO_FAIL:
            m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
                if (!alive.expired() && m_onFail) m_onFail();
            });
            return rt::kSuccess;
        default:
            return rt::kInvalidArgument;
    }
}

}  // namespace vtc
