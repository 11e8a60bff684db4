// DNS messages of the host-name resolver: the A query it sends and the
// reduction of a reply to IPv4 addresses.
//
// The reader follows name compression with a bound on jumps and never reads
// past the message it is given: a malformed message is reported as such,
// never read beyond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dns {

// Results of reducing a reply.
inline constexpr int DNS_STATUS_NO_ANSWER = 320047;  // no usable A record
inline constexpr int DNS_STATUS_BAD_ANSWER =
    320048;  // no question, or the name's answer is neither A nor CNAME
inline constexpr int DNS_STATUS_RCODE_BASE = 320050;    // + the reply's response code (1..15)
inline constexpr int DNS_STATUS_MALFORMED = 320042;     // the bytes are not a DNS message
inline constexpr int DNS_STATUS_NAME_TOO_LONG = 70005;  // name and alias do not fit their 128-byte buffer

inline constexpr std::size_t DNS_MAX_ADDRESSES = 8;
inline constexpr std::size_t DNS_NAME_BUFFER = 128;

struct DnsAddressResult {
    std::string name;   // the queried name
    std::string alias;  // the target of a CNAME answer, or empty
    uint32_t addrCount = 0;
    uint32_t addr[DNS_MAX_ADDRESSES] = {};  // network order, unused ones 0
};

// An A query for `name` with the recursion-desired flag. Empty when the
// name cannot be encoded (an empty label, a label over 63 bytes, a name over
// 253 bytes).
std::vector<uint8_t> DnsBuildQuery(uint16_t id, const std::string& name);

struct DnsReplyInfo {
    uint16_t id = 0;
    bool isReply = false;
    std::string question;  // first question's name, lower case; empty when none
};

// Reads the header and first question. False when the bytes are not a
// well-formed DNS message header and question section.
bool DnsPeekReply(const uint8_t* msg, std::size_t length, DnsReplyInfo& info);

// Reduces a reply to its addresses: 0 with `out` filled, or one of the
// statuses above. `printLines` writes each address taken to the standard
// output as "<name or alias>\t<record name>\n".
int DNS_ParseAResponse(const uint8_t* msg, std::size_t length, DnsAddressResult& out, bool printLines = true);

// The smallest time-to-live of the A records in a reply (seconds), 0 when
// there is none.
uint32_t DnsMinTtl(const uint8_t* msg, std::size_t length);

}  // namespace dns
