#include "session/transport/VtcMemSocket.h"

namespace vtc {

MemSocketIo::MemSocketIo(rt::IoLoop& loop, rt::TcpSocket* socket, std::function<void()> onFail)
    : m_loop(loop), m_socket(socket), m_onFail(std::move(onFail)) {}

MemIoFn MemSocketIo::Fn() {
    return [this](int op, void*, const MemIoArgs& args) { return Run(op, args); };
}

void MemSocketIo::Detach() {
    m_alive = std::make_shared<int>(0);
    m_gen.clear();
}

rt::Status MemSocketIo::Run(int op, const MemIoArgs& args) {
    std::weak_ptr<int> alive = m_alive;
    switch (op) {
        case VTCMEM_IO_RECEIVE:
        case VTCMEM_IO_SEND: {
            if (!m_socket || !m_socket->IsOpen() || !args.key || !args.length || *args.length == 0)
                return rt::kInvalidOperation;
            MemOpKey* key = args.key;
            const uint64_t gen = ++m_gen[key];
            auto live = [this, alive, key, gen] { return !alive.expired() && m_gen[key] == gen; };
            if (op == VTCMEM_IO_RECEIVE) {
                auto done = [live, key](rt::Status st, std::size_t n) {
                    if (st == rt::kCancelled || !live()) return;
                    VTCMEM_OnReceived(key, st == rt::kSuccess ? static_cast<long>(n) : -1);
                };
                if (args.pieceCount > 0) {
                    m_rooms.clear();
                    for (uint32_t i = 0; i < args.pieceCount; ++i)
                        m_rooms.push_back({args.pieces[i].data, args.pieces[i].length});
                    m_socket->ReceiveScattered(m_rooms, std::move(done));
                } else {
                    m_socket->Receive(args.buffer, *args.length, std::move(done));
                }
            } else {
                auto done = [live, key](rt::Status st, std::size_t) {
                    if (!live()) return;
                    VTCMEM_OnSent(key, st == rt::kCancelled ? rt::kInvalidOperation : st);
                };
                if (args.pieceCount > 0) {
                    m_pieces.clear();
                    for (uint32_t i = 0; i < args.pieceCount; ++i)
                        m_pieces.push_back({args.pieces[i].data, args.pieces[i].length});
                    m_socket->SendGathered(m_pieces, std::move(done));
                } else {
                    m_socket->Send(args.buffer, *args.length, std::move(done));
                }
            }
            return rt::kPending;
        }
        case VTCMEM_IO_CANCEL:
            if (args.key) ++m_gen[args.key];
            return rt::kSuccess;
        case VTCMEM_IO_FAIL:
            m_loop.Post([this, alive] {
                if (!alive.expired() && m_onFail) m_onFail();
            });
            return rt::kSuccess;
        default:
            return rt::kInvalidArgument;
    }
}

}  // namespace vtc
