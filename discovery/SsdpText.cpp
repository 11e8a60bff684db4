#include "discovery/SsdpText.h"

#include "discovery/ProbeReader.h"
#include "discovery/SsdpContext.h"

namespace veskor {

bool SsdpLocation(std::string_view answer, std::string* location) {
    auto at = answer.find("LOCATION:");
    if (at == std::string_view::npos) at = answer.find("Location:");
    if (at == std::string_view::npos) return false;
    const auto rest = answer.substr(at + 9);
    const auto value = rest.substr(0, rest.find_first_of("\r\n"));
    if (value.size() >= kMaxLocationLength) return false;
    *location = std::string(value);
    return true;
}

bool ParseLocationUrl(std::string_view location, LocationUrl* url) {
    std::string_view text = location;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with("http://")) return false;
    text.remove_prefix(7);
    const auto hostEnd = text.find_first_of(":/");
    LocationUrl u;
    u.host = std::string(text.substr(0, hostEnd));
    int port = 80;
    std::string_view path = hostEnd == std::string_view::npos ? std::string_view() : text.substr(hostEnd);
    if (path.starts_with(":")) {
        port = DecimalAt(path.substr(1), 0);
        const auto slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of(" \t"));
    if (port <= 0 || port > 65535) return false;
    u.port = static_cast<uint16_t>(port);
    u.path = path.empty() ? "/" : std::string(path);
    *url = std::move(u);
    return true;
}

std::size_t HttpBodyStart(std::string_view response) {
    if (auto at = response.find("\r\n\r\n"); at != std::string_view::npos) return at + 4;
    if (auto at = response.find("\n\n"); at != std::string_view::npos) return at + 2;
    return std::string_view::npos;
}

long HttpContentLength(std::string_view header) {
    for (std::string_view name : {"Content-Length:", "CONTENT-LENGTH:", "content-length:"}) {
        if (auto at = header.find(name); at != std::string_view::npos) {
            return DecimalAt(header.substr(at + name.size()), -1);
        }
    }
    return -1;
}

bool HttpAnswerComplete(std::string_view received) {
    const auto body = HttpBodyStart(received);
    if (body == std::string_view::npos) return false;
    const long length = HttpContentLength(received.substr(0, body));
    return length >= 0 && received.size() - body >= static_cast<std::size_t>(length);
}

bool DescriptionBody(std::string_view response, std::string_view* body) {
    const auto start = HttpBodyStart(response);
    if (start == std::string_view::npos) return false;
    if (response.size() < 12 || response.substr(9, 3) != "200") return false;
    const long length = HttpContentLength(response.substr(0, start));
    std::size_t bodyLength = response.size() - start;
    if (length >= 0 && static_cast<std::size_t>(length) < bodyLength)
        bodyLength = static_cast<std::size_t>(length);
    *body = response.substr(start, bodyLength);
    return true;
}

}  // namespace veskor
