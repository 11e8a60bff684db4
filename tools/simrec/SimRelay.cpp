#include "tools/simrec/SimRelay.h"

#include <algorithm>
#include <vector>

namespace simrec {

struct SimRelay::Pipe {
    explicit Pipe(rt::IoLoop& loop) : ends{rt::TcpSocket(loop), rt::TcpSocket(loop)} {}
    rt::TcpSocket ends[2];  // 0 the client's side, 1 the listening side's
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(16384), std::vector<uint8_t>(16384)};
    std::vector<std::function<void()>> held;
    bool dead = false;
};

SimRelay::SimRelay(rt::IoLoop& loop, std::string address, uint16_t innerPort, std::function<bool()> silent)
    : m_loop(loop), m_address(std::move(address)), m_innerPort(innerPort), m_silent(std::move(silent)) {}

SimRelay::~SimRelay() {
    m_listener.reset();
    for (auto& p : m_pipes) {
        p->dead = true;
        p->ends[0].Close();
        p->ends[1].Close();
        // Chunks held back by silence keep their pipe alive.
        p->held.clear();
    }
    if (m_accepting) m_accepting->dead = true;
}

rt::Status SimRelay::Listen(uint16_t port) {
    m_listener = std::make_unique<rt::TcpListener>(m_loop);
    const rt::Status st = m_listener->Listen(m_address, port, 64);
    if (st != rt::kSuccess) {
        m_listener.reset();
        return st;
    }
    AcceptNext();
    return rt::kSuccess;
}

uint16_t SimRelay::Port() const {
    return m_listener ? m_listener->Port() : 0;
}

void SimRelay::AcceptNext() {
    if (!m_listener) return;
    auto p = std::make_shared<Pipe>(m_loop);
    m_accepting = p;
    std::weak_ptr<int> alive = m_alive;
    m_listener->Accept(p->ends[0], [this, alive, p](rt::Status st, std::size_t) {
        if (alive.expired() || p->dead) return;
        if (st == rt::kCancelled) return;
        if (st != rt::kSuccess) {
            // A failed accept (out of descriptors, ...): try again shortly.
            m_loop.Schedule(std::chrono::milliseconds(50), [this, alive] {
                if (!alive.expired()) AcceptNext();
            });
            return;
        }
        m_pipes.push_back(p);
        p->ends[0].SetNoDelay(true);
        p->ends[1].SetNoDelay(true);
        p->ends[1].Connect({m_address, m_innerPort}, [this, alive, p](rt::Status cst, std::size_t) {
            if (alive.expired() || p->dead) return;
            if (cst != rt::kSuccess) {
                Kill(p);
                return;
            }
            Pump(p, 0);
            Pump(p, 1);
        });
        AcceptNext();
    });
}

void SimRelay::Pump(const std::shared_ptr<Pipe>& p, int direction) {
    std::weak_ptr<int> alive = m_alive;
    auto& buffer = p->buffers[direction];
    p->ends[direction].Receive(
        buffer.data(), buffer.size(), [this, alive, p, direction](rt::Status st, std::size_t n) {
            if (alive.expired() || p->dead) return;
            if (st != rt::kSuccess || n == 0) {
                Kill(p);
                return;
            }
            auto forward = [this, alive, p, direction, n] {
                if (alive.expired() || p->dead) return;
                p->ends[1 - direction].Send(p->buffers[direction].data(), n,
                                            [this, alive, p, direction](rt::Status sst, std::size_t) {
                                                if (alive.expired() || p->dead) return;
                                                if (sst != rt::kSuccess) {
                                                    Kill(p);
                                                    return;
                                                }
                                                Pump(p, direction);
                                            });
            };
            if (m_silent && m_silent())
                p->held.push_back(std::move(forward));
            else
                forward();
        });
}

void SimRelay::Kill(const std::shared_ptr<Pipe>& p) {
    if (p->dead) return;
    p->dead = true;
    p->ends[0].Close();
    p->ends[1].Close();
    p->held.clear();
    // The sockets go once their own completions are over.
    std::weak_ptr<int> alive = m_alive;
    m_loop.Post([this, alive, p] {
        if (alive.expired()) return;
        m_pipes.remove(p);
    });
}

void SimRelay::DropAll() {
    const auto pipes = m_pipes;
    for (const auto& p : pipes) Kill(p);
}

void SimRelay::Resume() {
    for (const auto& p : std::list<std::shared_ptr<Pipe>>(m_pipes)) {
        auto held = std::move(p->held);
        p->held.clear();
        for (auto& f : held) f();
    }
}

}  // namespace simrec
