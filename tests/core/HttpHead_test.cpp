// The head of HTTP replies: the status line, the header block and its
// Content-Length, read the same for whichever component asks.
#include "core/HttpHead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpParse, StatusLineAndHeaderBlock) {
    struct Case {
        std::string reply;
        int result, code, contentLength, hasLength, bodyStart;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Auth", 0, 401, -1, -1, -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", 1, 200, -1, -1, -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 0, 200, 5, 1, 38},
        {"HTTP/1.0 200 OK\ncontent-length: 5\n\nhello", 0, 200, 0, 0, 35},
        {"HTTP/1.1 200 OK\r\nContent-length: 7\r\n\r\n", 0, 200, 7, 1, 38},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 7\r\n\r\n", 0, 200, 0, 0, 38},
        {"garbage", 1, -1, -1, -1, -1},
        {"HTTP/1.1", 1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        int code = -1, cl = -1, start = -1, blen = -1, has = -1;
        EXPECT_EQ(
            HTTP_ParseHead(c.reply.data(), static_cast<int>(c.reply.size()), &code, &cl, &start, &blen, &has),
            c.result)
            << c.reply;
        EXPECT_EQ(code, c.code) << c.reply;
        EXPECT_EQ(cl, c.contentLength) << c.reply;
        EXPECT_EQ(has, c.hasLength) << c.reply;
        EXPECT_EQ(start, c.bodyStart) << c.reply;
    }
}

}  // namespace
