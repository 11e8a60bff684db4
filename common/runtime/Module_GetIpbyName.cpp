/*
 * Resolves a host name through the system resolver and writes the first IPv4 address as dotted
 * text, with the start and clean-up calls bracketing the look-up.
 */
#include "common/runtime/Module_GetIpbyName.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Module_GetIpbyName {

std::string GetIPByHostName(const std::string& HostName) {
    if (!WinsockStartup()) return {};
    std::string result;
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!HostName.empty() && ::getaddrinfo(HostName.c_str(), nullptr, &hints, &found) == 0 &&
        found != nullptr) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        // s_addr is in network byte order, so its bytes in memory already run left to right as in
        // the dotted form.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) result += '.';
            result += std::to_string(bytes[i]);
        }
    }
    if (found != nullptr) ::freeaddrinfo(found);
    WinsockCleanup();
    return result;
}

bool WinsockStartup() {
    return true;
}

void WinsockCleanup() {}

uint8_t LowByte(uint32_t Value) {
    return static_cast<uint8_t>(Value & 0xFF);
}

uint8_t HighByte(uint32_t Value) {
    return static_cast<uint8_t>((Value >> 8) & 0xFF);
}

}  // namespace Module_GetIpbyName
