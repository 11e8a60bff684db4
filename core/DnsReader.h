// A bounded reader of whole DNS messages (RFC 1035 format with name
// compression): header, questions and the three record sections, with A,
// NS, CNAME, PTR and SRV data decoded and other data kept raw.
//
// It never reads past the bytes it is given. Options set the bound on
// compression pointers in one name, whether record classes are checked
// (1, or 1 with the cache-flush bit), and the two departures multicast DNS
// replies of some cameras need: one byte skipped before the additional
// records when they start with 0C C0, and an A record that ends 4 bytes
// after its fixed part whatever its data length says (the 4 bytes must lie
// in the packet; name-typed records end after their name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dnsmsg {

inline constexpr int kOk = 0;
inline constexpr int kInvalidArgument = 70004;
inline constexpr int kInvalidSize = 320041;
inline constexpr int kInvalidClass = 320042;
inline constexpr int kInvalidNamePointer = 320043;

inline constexpr std::size_t kMaxNameLength = 255;

inline constexpr uint16_t kTypeA = 1;
inline constexpr uint16_t kTypeNs = 2;
inline constexpr uint16_t kTypeCname = 5;
inline constexpr uint16_t kTypePtr = 12;
inline constexpr uint16_t kTypeTxt = 16;
inline constexpr uint16_t kTypeSrv = 33;

struct Question {
    std::string name;
    uint16_t type = 0;
    uint16_t cls = 0;
};

struct Record {
    std::string name;
    uint16_t type = 0;
    uint16_t cls = 0;
    uint32_t ttl = 0;
    uint16_t dataLength = 0;
    uint8_t address[4] = {};  // A, network order
    std::string target;       // NS, CNAME, PTR, SRV
    uint16_t priority = 0;    // SRV
    uint16_t weight = 0;
    uint16_t port = 0;
    std::string raw;  // other types
};

struct Message {
    uint16_t id = 0;
    uint16_t flags = 0;
    uint16_t questionCount = 0;
    uint16_t answerCount = 0;
    uint16_t authorityCount = 0;
    uint16_t additionalCount = 0;
    std::vector<Question> questions;
    std::vector<Record> answers;
    std::vector<Record> authority;
    std::vector<Record> additional;
};

struct Options {
    int maxPointers = 10;
    bool checkClass = true;
    bool mdnsDepartures = false;
    bool rejectReservedLabels = false;  // label lengths 0x40..0xBF are malformed
};

// Reads the (possibly compressed) name at `pos` of the packet: kOk with the
// dotted name and `end`, where the name ends in place (after its first
// pointer or its 0 byte), or one of the statuses above.
int ReadName(const uint8_t* packet, std::size_t length, std::size_t pos, std::string& name, std::size_t& end,
             const Options& options = {});

// kOk with `out` filled, or one of the statuses above.
int ParseMessage(const uint8_t* packet, std::size_t length, Message& out, const Options& options = {});

}  // namespace dnsmsg
