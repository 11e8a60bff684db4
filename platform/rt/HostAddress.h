// The host's own IPv4 address.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/Status.h"

namespace rt {

struct InterfaceAddress {
    std::string name;      // interface name, e.g. "eth0"
    std::string address;   // dotted IPv4 text
    bool up = false;
    bool loopback = false;
};

// The IPv4 addresses of this host's interfaces, in the system's order.
std::vector<InterfaceAddress> ListIPv4Interfaces();

// Picks the host's address from a list: the first interface that is up and
// not a loopback; failing that, the first loopback that is up. kNotFound when
// the list holds neither. One pass, never a retry loop.
Status SelectHostIPv4(const std::vector<InterfaceAddress>& list, std::string& address);

// SelectHostIPv4 over this host's interfaces; a system error when they
// cannot be listed.
Status HostIPv4(std::string& address);

}  // namespace rt
