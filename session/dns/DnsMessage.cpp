#include "session/dns/DnsMessage.h"

#include "core/DnsReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace dns {

namespace {

constexpr uint16_t kTypeA = 1;
constexpr uint16_t kTypeCname = 5;
constexpr uint16_t kClassIn = 1;
constexpr std::size_t kHeader = 12;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t U32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Reads a possibly compressed name at `pos` with the shared DNS name
// reader; `next` gets the position after the name in the message. False
// when malformed.
bool ReadName(const uint8_t* msg, std::size_t length, std::size_t pos, std::string& name, std::size_t& next) {
    dnsmsg::Options options;
    options.maxPointers = 32;  // a loop of pointers ends here
    options.rejectReservedLabels = true;
    return dnsmsg::ReadName(msg, length, pos, name, next, options) == dnsmsg::kOk;
}

struct Record {
    std::string name;
    uint16_t type = 0, cls = 0;
    uint32_t ttl = 0;
    std::size_t rdata = 0;  // offset of the data
    uint16_t rdlength = 0;
};

bool ReadRecord(const uint8_t* msg, std::size_t length, std::size_t& pos, Record& r) {
    std::size_t next = 0;
    if (!ReadName(msg, length, pos, r.name, next)) return false;
    if (next + 10 > length) return false;
    r.type = U16(msg + next);
    r.cls = U16(msg + next + 2);
    r.ttl = U32(msg + next + 4);
    r.rdlength = U16(msg + next + 8);
    r.rdata = next + 10;
    if (r.rdata + r.rdlength > length) return false;
    pos = r.rdata + r.rdlength;
    return true;
}

// The question section: returns false when malformed; `pos` ends after it.
bool ReadQuestions(const uint8_t* msg, std::size_t length, uint16_t count, std::string& first,
                   std::size_t& pos) {
    pos = kHeader;
    for (uint16_t i = 0; i < count; ++i) {
        std::string name;
        std::size_t next = 0;
        if (!ReadName(msg, length, pos, name, next)) return false;
        if (next + 4 > length) return false;
        if (i == 0) first = name;
        pos = next + 4;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> DnsBuildQuery(uint16_t id, const std::string& name) {
    std::string n = name;
    if (!n.empty() && n.back() == '.') n.pop_back();
    if (n.empty() || n.size() > 253) return {};
    std::vector<uint8_t> q = {
        static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
    std::size_t start = 0;
    while (start <= n.size()) {
        std::size_t dot = n.find('.', start);
        if (dot == std::string::npos) dot = n.size();
        const std::size_t len = dot - start;
        if (len == 0 || len > 63) return {};
        q.push_back(static_cast<uint8_t>(len));
        q.insert(q.end(), n.begin() + static_cast<std::ptrdiff_t>(start),
                 n.begin() + static_cast<std::ptrdiff_t>(dot));
        start = dot + 1;
    }
    q.insert(q.end(), {0, 0, kTypeA, 0, kClassIn});
    return q;
}

bool DnsPeekReply(const uint8_t* msg, std::size_t length, DnsReplyInfo& info) {
    if (length < kHeader) return false;
    info.id = U16(msg);
    info.isReply = (msg[2] & 0x80) != 0;
    std::size_t pos = 0;
    std::string first;
    if (!ReadQuestions(msg, length, U16(msg + 4), first, pos)) return false;
    info.question = Lower(first);
    return true;
}

int DNS_ParseAResponse(const uint8_t* msg, std::size_t length, DnsAddressResult& out, bool printLines) {
    out = DnsAddressResult{};
    if (length < kHeader) return DNS_STATUS_MALFORMED;
    const int rcode = msg[3] & 0x0F;
    if (rcode) return DNS_STATUS_RCODE_BASE + rcode;
    const uint16_t qd = U16(msg + 4), an = U16(msg + 6);
    if (qd == 0) return DNS_STATUS_BAD_ANSWER;
    std::string question;
    std::size_t pos = 0;
    if (!ReadQuestions(msg, length, qd, question, pos)) return DNS_STATUS_MALFORMED;
    if (an == 0) return DNS_STATUS_NO_ANSWER;
    std::vector<Record> answers;
    for (uint16_t i = 0; i < an; ++i) {
        Record r;
        if (!ReadRecord(msg, length, pos, r)) return DNS_STATUS_MALFORMED;
        answers.push_back(std::move(r));
    }
    if (question.size() + 1 > DNS_NAME_BUFFER) return DNS_STATUS_NAME_TOO_LONG;
    out.name = question;
    const std::string q = Lower(question);
    auto first =
        std::find_if(answers.begin(), answers.end(), [&](const Record& r) { return Lower(r.name) == q; });
    if (first == answers.end()) return DNS_STATUS_NO_ANSWER;
    if (first->type == kTypeCname) {
        std::string alias;
        std::size_t next = 0;
        if (!ReadName(msg, length, first->rdata, alias, next) || next > first->rdata + first->rdlength)
            return DNS_STATUS_MALFORMED;
        if (question.size() + 1 + alias.size() + 1 > DNS_NAME_BUFFER) return DNS_STATUS_NAME_TOO_LONG;
        out.alias = alias;
    } else if (first->type != kTypeA) {
        return DNS_STATUS_BAD_ANSWER;
    }
    for (const Record& r : answers) {
        if (out.addrCount == DNS_MAX_ADDRESSES) break;
        if (r.type != kTypeA || r.rdlength != 4) continue;
        const uint8_t* a = msg + r.rdata;
        // Network order in memory, as a socket address holds it.
        uint32_t v;
        std::copy(a, a + 4, reinterpret_cast<uint8_t*>(&v));
        out.addr[out.addrCount++] = v;
        if (printLines)
            std::printf("%s\t%s\n", (out.alias.empty() ? out.name : out.alias).c_str(), r.name.c_str());
    }
    if (printLines && out.addrCount) std::fflush(stdout);
    return out.addrCount ? 0 : DNS_STATUS_NO_ANSWER;
}

uint32_t DnsMinTtl(const uint8_t* msg, std::size_t length) {
    if (length < kHeader) return 0;
    std::string q;
    std::size_t pos = 0;
    if (!ReadQuestions(msg, length, U16(msg + 4), q, pos)) return 0;
    uint32_t ttl = 0;
    bool any = false;
    for (uint16_t i = 0, an = U16(msg + 6); i < an; ++i) {
        Record r;
        if (!ReadRecord(msg, length, pos, r)) break;
        if (r.type != kTypeA) continue;
        ttl = any ? std::min(ttl, r.ttl) : r.ttl;
        any = true;
    }
    return ttl;
}

}  // namespace dns
