// Replies of cameras over HTTP: the status line and header reading of the
// sub-requests, and the control's reply reader fed the bytes in chunks.
#include <string>

#include "core/HttpHead.h"
#include "devicecmd/HttpExchange.h"
#include "fuzz/FuzzInput.h"

using namespace tamblet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t cut = in.Byte();
    const std::string text(in.Rest());

    int code = 0, contentLength = 0, bodyStart = 0, bodyLength = 0, hasLength = 0;
    if (HTTP_ParseHead(text.data(), static_cast<int>(text.size()), &code, &contentLength, &bodyStart,
                       &bodyLength, &hasLength) == 0 &&
        code == 200) {
        FUZZ_CHECK(bodyStart >= 0 && static_cast<std::size_t>(bodyStart) <= text.size());
        FUZZ_CHECK(bodyLength >= 0 && static_cast<std::size_t>(bodyStart + bodyLength) <= text.size());
    }

    // The reader sees the reply as TCP hands it over: chunks of 1..256 bytes.
    HttpReplyReader reader;
    const std::size_t chunk = 1 + cut;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        const auto r = reader.Feed(std::string_view(text).substr(at, chunk));
        if (r != HttpReplyReader::Result::NeedMore) break;
    }
    const std::string body = reader.Body();
    FUZZ_CHECK(body.size() <= reader.Text().size());
    return 0;
}
