// The wake-up pair: a one-byte datagram on loopback that makes the loop's
// poll return.
#include <cstdio>
#include <memory>

#include "platform/rt/Clock.h"
#include "session/transport/VTCMEM.h"

namespace vtc {

struct WakeupPair {
    explicit WakeupPair(rt::IoLoop& loop) : first(loop), second(loop) {}
    rt::UdpSocket first, second;
    uint16_t port = 0;
    uint8_t byte = 0;
    uint64_t received = 0;
};

namespace {

constexpr int kBindAttempts = 10;

void ReceiveNext(WakeupPair* pair) {
    pair->first.ReceiveFrom(&pair->byte, 1, [pair](rt::Status st, std::size_t n, const rt::Endpoint&) {
        if (st == rt::kCancelled) return;  // the pair is being destroyed
        if (st != rt::kSuccess || n < 1)
            std::printf("Recv Error:%d\n", st);
        else
            ++pair->received;
        ReceiveNext(pair);
    });
}

}  // namespace

int VTCMEM_CreateWakeupPair(rt::IoLoop* loop, WakeupPair** out) {
    if (!loop || !out) return -1;
    auto pair = std::make_unique<WakeupPair>(*loop);
    bool bound = false;
    for (int i = 0; i < kBindAttempts && !bound; ++i) {
        const uint16_t port = static_cast<uint16_t>(4096 + rt::RandomU32() % 4096);
        if (pair->first.Bind("127.0.0.1", port) == rt::kSuccess) {
            pair->port = port;
            bound = true;
        }
    }
    if (!bound || pair->second.Bind("127.0.0.1", 0) != rt::kSuccess) return -1;
    ReceiveNext(pair.get());
    *out = pair.release();
    return 0;
}

int VTCMEM_Wake(WakeupPair* pair) {
    if (!pair) return -1;
    const uint8_t byte = 1;
    return pair->second.SendToNow(&byte, 1, {"127.0.0.1", pair->port}) == rt::kSuccess ? 0 : -1;
}

int VTCMEM_DestroyWakeupPair(WakeupPair* pair) {
    if (!pair) return -1;
    pair->first.Close();
    pair->second.Close();
    delete pair;
    return 0;
}

}  // namespace vtc
