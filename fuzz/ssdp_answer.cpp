// What the SSDP part of a discovery search reads from the LAN: an answer's
// LOCATION header and URL, and a description fetch's HTTP answer as it
// arrives in pieces into its fixed buffer (complete once its Content-Length
// is in, else at the connection's end), then its status and body.
//
// Input: a choice byte; for an answer, the datagram; for a fetch, pieces,
// each a length byte and that many bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "discovery/DescriptionParse.h"
#include "discovery/SearchDiagnostics.h"
#include "discovery/SsdpContext.h"
#include "discovery/SsdpText.h"
#include "fuzz/FuzzInput.h"

using namespace veskor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    SEARCH_SetDiagnostics(false);
    fuzz::Input in(data, size);
    if (in.Byte() % 2 == 0) {
        const std::string_view rest = in.Rest();
        const std::vector<char> answer(rest.begin(), rest.end());
        std::string location;
        if (!SsdpLocation(std::string_view(answer.data(), answer.size()), &location)) return 0;
        FUZZ_CHECK(location.size() < kMaxLocationLength);
        LocationUrl url;
        if (ParseLocationUrl(location, &url)) FUZZ_CHECK(url.port > 0 && !url.path.empty());
        return 0;
    }
    std::vector<char> buffer(kDescriptionBufferSize, '\0');
    std::size_t used = 0;
    bool complete = false;
    while (in.Left() > 0 && used < buffer.size() && !complete) {
        const std::string_view piece = in.Take(std::min<std::size_t>(in.Byte(), buffer.size() - used));
        std::copy(piece.begin(), piece.end(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
        used += piece.size();
        complete = HttpAnswerComplete(std::string_view(buffer.data(), used));
    }
    std::string_view body;
    if (!DescriptionBody(std::string_view(buffer.data(), used), &body)) return 0;
    FUZZ_CHECK(body.data() >= buffer.data() && body.data() + body.size() <= buffer.data() + used);
    // The body goes to the description reader in a buffer of its own size.
    const std::vector<char> text(body.begin(), body.end());
    UpnpRecord record{};
    DescriptionParse(text.data(), text.size(), &record.record, &record.pairs);
    return 0;
}
