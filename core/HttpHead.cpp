#include "core/HttpHead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

int HTTP_ParseHead(const char* text, int length, int* code, int* contentLength, int* bodyStart,
                   int* bodyLength, int* hasLength) {
    if (!text || length <= 0) return 1;
    std::string_view reply(text, static_cast<std::size_t>(length));
    // The status line is read from a bounded copy: the reply need not be
    // zero-terminated.
    char head[64];
    std::size_t n = std::min<std::size_t>(reply.size(), sizeof head - 1);
    std::memcpy(head, reply.data(), n);
    head[n] = '\0';
    int major = 0, minor = 0, status = 0;
    if (std::sscanf(head, "HTTP/%d.%d %d", &major, &minor, &status) != 3) return 1;
    if (code) *code = status;
    if (status != 200) return 0;

    std::size_t crlf = reply.find("\r\n\r\n");
    std::size_t lf = reply.find("\n\n");
    std::size_t end;
    if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf))
        end = crlf + 4;
    else if (lf != std::string_view::npos)
        end = lf + 2;
    else
        return 1;
    if (bodyStart) *bodyStart = static_cast<int>(end);
    if (bodyLength) *bodyLength = length - static_cast<int>(end);

    std::string headers(reply.substr(0, end));
    int len = 0;
    bool found = false;
    static constexpr const char* kLengthHeaders[][2] = {{"Content-Length", "Content-Length: %d"},
                                                        {"Content-length", "Content-length: %d"}};
    for (const auto& [name, format] : kLengthHeaders) {
        std::size_t at = headers.find(name);
        if (at == std::string::npos) continue;
        found = std::sscanf(headers.c_str() + at, format, &len) == 1;
        break;
    }
    if (contentLength) *contentLength = found ? len : 0;
    if (hasLength) *hasLength = found ? 1 : 0;
    return 0;
}
