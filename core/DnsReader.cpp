#include "core/DnsReader.h"

namespace dnsmsg {

namespace {

class Reader {
public:
    Reader(const uint8_t* p, std::size_t n, const Options& o) : m_p(p), m_n(n), m_o(o) {}

    bool Has(std::size_t pos, std::size_t count) const { return pos <= m_n && count <= m_n - pos; }
    uint8_t At(std::size_t pos) const { return pos < m_n ? m_p[pos] : 0; }
    uint16_t U16(std::size_t pos) const { return static_cast<uint16_t>(At(pos) << 8 | At(pos + 1)); }
    uint32_t U32(std::size_t pos) const { return static_cast<uint32_t>(U16(pos)) << 16 | U16(pos + 2); }

    int Name(std::size_t pos, std::string& name, std::size_t& end) const {
        return ReadName(m_p, m_n, pos, name, end, m_o);
    }

    int Question(std::size_t& pos, dnsmsg::Question& q) const {
        if (int s = Name(pos, q.name, pos); s != kOk) return s;
        if (!Has(pos, 4)) return kInvalidSize;
        q.type = U16(pos);
        q.cls = U16(pos + 2);
        pos += 4;
        return kOk;
    }

    int Record(std::size_t& pos, dnsmsg::Record& r) const {
        if (int s = Name(pos, r.name, pos); s != kOk) return s;
        if (!Has(pos, 10)) return kInvalidSize;
        r.type = U16(pos);
        r.cls = U16(pos + 2);
        r.ttl = U32(pos + 4);
        r.dataLength = U16(pos + 8);
        pos += 10;
        if (m_o.checkClass && (r.cls & 0x7FFF) != 1) return kInvalidClass;
        if (!Has(pos, r.dataLength)) return kInvalidSize;
        const std::size_t dataEnd = pos + r.dataLength;
        std::size_t end = dataEnd;
        switch (r.type) {
            case kTypeA:
                if (m_o.mdnsDepartures) {
                    if (!Has(pos, 4)) return kInvalidSize;
                    end = pos + 4;
                } else if (r.dataLength < 4) {
                    return kInvalidSize;
                }
                for (int i = 0; i < 4; ++i) r.address[i] = m_p[pos + i];
                break;
            case kTypeNs:
            case kTypeCname:
            case kTypePtr:
                if (int s = Name(pos, r.target, end); s != kOk) return s;
                if (!m_o.mdnsDepartures) end = dataEnd;
                break;
            case kTypeSrv:
                if (!Has(pos, 6)) return kInvalidSize;
                r.priority = U16(pos);
                r.weight = U16(pos + 2);
                r.port = U16(pos + 4);
                if (int s = Name(pos + 6, r.target, end); s != kOk) return s;
                if (!m_o.mdnsDepartures) end = dataEnd;
                break;
            default:
                r.raw.assign(reinterpret_cast<const char*>(m_p + pos), r.dataLength);
                break;
        }
        pos = end;
        return kOk;
    }

    int Records(std::size_t& pos, uint16_t count, std::vector<dnsmsg::Record>& out) const {
        for (uint16_t i = 0; i < count; ++i) {
            dnsmsg::Record r;
            if (int s = Record(pos, r); s != kOk) return s;
            out.push_back(std::move(r));
        }
        return kOk;
    }

private:
    const uint8_t* m_p;
    std::size_t m_n;
    const Options& m_o;
};

}  // namespace

int ReadName(const uint8_t* packet, std::size_t length, std::size_t pos, std::string& name, std::size_t& end,
             const Options& options) {
    name.clear();
    if (!packet) return kInvalidArgument;
    int pointers = 0;
    bool jumped = false;
    for (;;) {
        if (pos >= length) return kInvalidSize;  // no closing 0 byte
        const uint8_t len = packet[pos];
        if ((len & 0xC0) == 0xC0) {
            if (pos + 1 >= length) return kInvalidSize;
            const std::size_t target = static_cast<std::size_t>(len & 0x3F) << 8 | packet[pos + 1];
            if (++pointers > options.maxPointers || target >= length) return kInvalidNamePointer;
            if (!jumped) end = pos + 2;
            jumped = true;
            pos = target;
            continue;
        }
        if ((len & 0xC0) != 0 && options.rejectReservedLabels) return kInvalidSize;
        if (len == 0) {
            if (!jumped) end = pos + 1;
            return kOk;
        }
        if (len > length - pos - 1) return kInvalidNamePointer;  // the label reaches beyond the packet
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(packet + pos + 1), len);
        if (name.size() > kMaxNameLength) return kInvalidSize;
        pos += 1 + len;
    }
}

int ParseMessage(const uint8_t* packet, std::size_t length, Message& out, const Options& options) {
    if (!packet || length == 0) return kInvalidArgument;
    if (length < 12) return kInvalidSize;
    out = Message{};
    Reader r(packet, length, options);
    out.id = r.U16(0);
    out.flags = r.U16(2);
    out.questionCount = r.U16(4);
    out.answerCount = r.U16(6);
    out.authorityCount = r.U16(8);
    out.additionalCount = r.U16(10);
    std::size_t pos = 12;
    for (uint16_t i = 0; i < out.questionCount; ++i) {
        Question q;
        if (int s = r.Question(pos, q); s != kOk) return s;
        out.questions.push_back(std::move(q));
    }
    if (int s = r.Records(pos, out.answerCount, out.answers); s != kOk) return s;
    if (int s = r.Records(pos, out.authorityCount, out.authority); s != kOk) return s;
    if (options.mdnsDepartures && r.At(pos) == 0x0C && r.At(pos + 1) == 0xC0) ++pos;
    return r.Records(pos, out.additionalCount, out.additional);
}

}  // namespace dnsmsg
