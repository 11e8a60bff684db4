// The host-name resolver's reading of DNS replies: header and question, the
// reduction to addresses (name compression included) and the smallest TTL.
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/dns/DnsMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> msg(data, data + size);
    dns::DnsReplyInfo info;
    if (dns::DnsPeekReply(msg.data(), msg.size(), info)) FUZZ_CHECK(info.question.size() <= 255);
    dns::DnsAddressResult result;
    const int status = dns::DNS_ParseAResponse(msg.data(), msg.size(), result, false);
    if (status == 0) {
        FUZZ_CHECK(result.addrCount >= 1 && result.addrCount <= dns::DNS_MAX_ADDRESSES);
        FUZZ_CHECK(result.name.size() < dns::DNS_NAME_BUFFER && result.alias.size() < dns::DNS_NAME_BUFFER);
    }
    dns::DnsMinTtl(msg.data(), msg.size());
    return 0;
}
