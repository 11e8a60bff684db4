// The simulated recorder's front door: a TCP relay between the port clients
// connect to and the listening side's own port, so that the recorder can
// fail the way a real one does: drop every connection at once (a reboot) or
// go silent (nothing read, nothing sent, connections left open).
//
// Runs on the loop's poll thread only (construct, call and destroy there).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "platform/rt/IoLoop.h"

namespace simrec {

class SimRelay {
public:
    // Connections accepted on address:port are joined to address:innerPort.
    // `silent()` is asked on every chunk: true holds it (and stops reading
    // that direction) until Resume().
    SimRelay(rt::IoLoop& loop, std::string address, uint16_t innerPort, std::function<bool()> silent);
    ~SimRelay();
    SimRelay(const SimRelay&) = delete;
    SimRelay& operator=(const SimRelay&) = delete;

    rt::Status Listen(uint16_t port);
    uint16_t Port() const;
    // Closes every relayed connection (both ends).
    void DropAll();
    // Sends what silence held back and reads on.
    void Resume();
    std::size_t Connections() const { return m_pipes.size(); }

private:
    struct Pipe;
    void AcceptNext();
    void Pump(const std::shared_ptr<Pipe>& p, int direction);
    void Kill(const std::shared_ptr<Pipe>& p);

    rt::IoLoop& m_loop;
    std::string m_address;
    uint16_t m_innerPort;
    std::function<bool()> m_silent;
    std::unique_ptr<rt::TcpListener> m_listener;
    std::shared_ptr<Pipe> m_accepting;
    std::list<std::shared_ptr<Pipe>> m_pipes;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace simrec
