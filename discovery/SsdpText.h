// The texts of the SSDP part that come from the LAN: an answer's LOCATION
// header and its URL, and the framing of a description fetch's HTTP answer
// (where its header ends, its Content-Length, whether it is complete, and
// its body). Pure functions, so that the part's sockets only feed them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veskor {

// The LOCATION (or Location) header's value of an SSDP answer, up to the
// line's end; false when there is none or it is kMaxLocationLength (128)
// characters or longer.
bool SsdpLocation(std::string_view answer, std::string* location);

// "http://host[:port]path" after leading blanks; a location without a port
// means port 80, one without a path "/"; the path ends at a blank. False
// for another scheme or a port outside 1..65535.
struct LocationUrl {
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
};
bool ParseLocationUrl(std::string_view location, LocationUrl* url);

// Where the answer's body starts (after "\r\n\r\n" or "\n\n"); npos while
// the header is not complete.
std::size_t HttpBodyStart(std::string_view response);
// The Content-Length of a header, -1 when it has none.
long HttpContentLength(std::string_view header);
// Whether an answer received so far is complete without the end of the
// connection: its header is in and gives a length that its body reaches.
bool HttpAnswerComplete(std::string_view received);
// The description in a whole answer: status 200, the body cut to its
// Content-Length. False (a fetch that failed) without a complete header or
// with another status.
bool DescriptionBody(std::string_view response, std::string_view* body);

}  // namespace veskor
