// One XML command to a recorder's HTTP side ("/xmlcmd.cgi"), as the hosts'
// command component posts it: the reply's text ("" when none came).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/rt/Codec.h"

namespace testsupport {

// The returned text is everything received, status line and headers included, and may be partial
// if the peer stops midway. A failed connect or an incomplete send returns "".
inline std::string PostXmlCommand(const std::string& address, uint16_t port, const std::string& login,
                                  const std::string& xml) {
    // The length header counts this whole body: for the xml "<A/>" it is 16 + 4 = 20.
    const std::string body = "type=action&xml=" + xml;
    const std::string request = "POST /xmlcmd.cgi? HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " +
                                rt::Base64Encode(login) +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buf[2048];
        // Each round waits up to 20 ms, so a silent peer is given up after about 3 seconds. The
        // search covers all text so far, which finds a closing tag split between two reads.
        for (int i = 0; i < 150 && out.find("</RESPONSE>") == std::string::npos; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace testsupport
