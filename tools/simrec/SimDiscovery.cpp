#include "tools/simrec/SimDiscovery.h"

#include <charconv>

#include "platform/rt/Codec.h"

namespace simrec {

std::string DiscoveryDescription(const DiscoveryFacts& f) {
    const std::string ports = "1:" + std::to_string(f.httpPort) + ",2:" + std::to_string(f.vtcPort) + ",";
    return "<?xml version=\"1.0\"?><root><device><manufacturer>" + f.maker + "</manufacturer><friendlyName>" +
           f.name + "</friendlyName><modelName>" + f.model + "</modelName><serialNumber>" + f.mac +
           "</serialNumber><presentationURL>http://" + f.address + ":" + std::to_string(f.httpPort) +
           "/</presentationURL></device><serviceList><service><serviceType>" + rt::Base64Encode(ports) +
           "</serviceType><serviceId>  2</serviceId>\r\n</service></serviceList></root>";
}

std::string DiscoveryAnswer(const DiscoveryFacts& facts) {
    return "HTTP/1.1 200 OK\r\n\r\n" + DiscoveryDescription(facts);
}

std::optional<uint16_t> DiscoveryReplyPort(std::string_view datagram) {
    if (datagram.find("M-SEARCH") == std::string_view::npos) return std::nullopt;
    const auto at = datagram.find("\r\nPort: ");
    if (at == std::string_view::npos) return std::nullopt;
    const char* first = datagram.data() + at + 8;
    const char* last = datagram.data() + datagram.size();
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc() || port == 0 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

}  // namespace simrec
