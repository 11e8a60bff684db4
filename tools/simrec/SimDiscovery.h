// How a simulated recorder answers a workstation's LAN search: it listens
// for datagrams on its own address at its discovery port (8280, where the
// system's own recorders listen) and answers an "M-SEARCH" that carries a
// "Port:" header with its description, sent from its own address to that
// port of the asker:
//
//   "HTTP/1.1 200 OK", an empty line, then an XML device description:
//   manufacturer (the identity's brand), friendlyName (the recorder's name),
//   modelName (the identity's model), presentationURL
//   "http://<address>:<HTTP port>/", serialNumber (the hardware address in
//   lower case, "-" between the octets), and the service list announcing
//   service group 2 with its ports (1: HTTP, 2: session) in base64.
//
// The same description is served over the HTTP side at kDescriptionPath.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simrec {

inline constexpr uint16_t kOwnRecorderDiscoveryPort = 8280;
inline constexpr const char* kDescriptionPath = "/upnp/description.xml";

struct DiscoveryFacts {
    std::string name;
    std::string address;
    uint16_t httpPort = 0;
    uint16_t vtcPort = 0;
    std::string maker;
    std::string model;
    std::string mac;  // as it goes out
};

std::string DiscoveryDescription(const DiscoveryFacts& facts);
// The whole datagram of the answer.
std::string DiscoveryAnswer(const DiscoveryFacts& facts);
// The port a search request asks the answer to go to; nullopt for a
// datagram that is no search with a "Port:" header.
std::optional<uint16_t> DiscoveryReplyPort(std::string_view datagram);

}  // namespace simrec
