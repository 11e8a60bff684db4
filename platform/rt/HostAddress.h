// The host's own IPv4 address.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/Status.h"

namespace rt {

struct InterfaceAddress {
    std::string name;     // interface name, e.g. "eth0"
    std::string address;  // dotted IPv4 text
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

// The dotted IPv4 text of a host given by dotted text or by name. A dotted
// text is taken as it is; a name is looked up with the system's resolver
// (blocking: call it on a worker thread). kResolveFailed when the name has
// no IPv4 address, kInvalidArgument for an empty text.
Status ResolveIPv4(const std::string& host, std::string& address);

}  // namespace rt
