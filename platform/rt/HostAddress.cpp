/*
 * Lists the IPv4 addresses of the interfaces, picks one for the host, and turns a host name into
 * dotted text. HostIPv4 passes what ListIPv4Interfaces finds to SelectHostIPv4, while ResolveIPv4
 * works apart from them. No state is kept, and `address` is written only on success.
 */
#include "platform/rt/HostAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>

namespace rt {

std::vector<InterfaceAddress> ListIPv4Interfaces() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface may have no address at all, hence the null test before the family is read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (!inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) continue;
        out.push_back({it->ifa_name ? it->ifa_name : "", text, (it->ifa_flags & IFF_UP) != 0,
                       (it->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return out;
}

Status SelectHostIPv4(const std::vector<InterfaceAddress>& list, std::string& address) {
    const InterfaceAddress* loop = nullptr;
    for (const auto& a : list) {
        if (!a.up || a.address.empty()) continue;
        if (!a.loopback) {
            address = a.address;
            return kSuccess;
        }
        if (!loop) loop = &a;
    }
    if (!loop) return kNotFound;
    address = loop->address;
    return kSuccess;
}

Status HostIPv4(std::string& address) {
    // A failed listing and a host without IPv4 both give an empty list; errno, zeroed first, tells
    // them apart.
    errno = 0;
    auto list = ListIPv4Interfaces();
    if (list.empty() && errno != 0) return FromErrno(errno);
    return SelectHostIPv4(list, address);
}

Status ResolveIPv4(const std::string& host, std::string& address) {
    if (host.empty()) return kInvalidArgument;
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
        address = host;
        return kSuccess;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from repeating each address per type; the first
    // result is used.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return kResolveFailed;
    char text[INET_ADDRSTRLEN] = {};
    auto* sin = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(result);
    if (!ok) return kResolveFailed;
    address = text;
    return kSuccess;
}

}  // namespace rt
