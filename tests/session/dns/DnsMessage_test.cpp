/*
 * Runs the DNS message builder and parser directly on byte vectors, with no socket in between.
 * Replies come from BuildReply, so their layout is known, and the tests parse them whole, alter a
 * byte, cut them short or overwrite them at random. The status that the parser returns is the main
 * thing checked; names and addresses are compared for replies it accepts.
 */
#include "session/dns/DnsMessage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <random>

#include "tests/session/dns/DnsTestServer.h"

using namespace dns;
using namespace dnstest;

namespace {}  // namespace

TEST(DnsMessage, QueryCarriesTheNameAsLabels) {
    const auto q = DnsBuildQuery(0x1234, "nvr.site");
    // The 12-byte header is the id with its high byte first, flags 0x0100 (recursion desired), one
    // question and three zero counts. Type 1 (A) and class 1 (IN) follow the name's closing zero.
    const std::vector<uint8_t> expected = {0x12, 0x34, 0x01, 0x00, 0,   1,   0,   0,   0, 0, 0, 0, 3,
                                           'n',  'v',  'r',  4,    's', 'i', 't', 'e', 0, 0, 1, 0, 1};
    EXPECT_EQ(q, expected);
    // An empty vector means refusal. An empty label would read as the end of the name, and a label
    // may have at most 63 bytes.
    EXPECT_TRUE(DnsBuildQuery(1, "a..b").empty());
    EXPECT_TRUE(DnsBuildQuery(1, std::string(64, 'x') + ".com").empty());
    EXPECT_TRUE(DnsBuildQuery(1, "").empty());
}

TEST(DnsMessage, ACnameWithThreeAddressesGivesTheAliasAndAllThree) {
    Answer a;
    a.cname = "real.site";
    a.addresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    const auto reply = BuildReply(7, "nvr.site", a);
    DnsAddressResult r;
    ASSERT_EQ(DNS_ParseAResponse(reply.data(), reply.size(), r, false), 0);
    EXPECT_EQ(r.name, "nvr.site");
    EXPECT_EQ(r.alias, "real.site");
    ASSERT_EQ(r.addrCount, 3u);
    EXPECT_EQ(Dotted(r.addr[0]), "10.0.0.1");
    EXPECT_EQ(Dotted(r.addr[2]), "10.0.0.3");
}

TEST(DnsMessage, RepliesWithoutUsableAnswersHaveTheirStatus) {
    struct Case {
        Answer answer;
        int status;
    };
    Answer rcode3;
    rcode3.rcode = 3;
    Answer none;
    Answer other;
    other.otherType = true;
    Answer nine;
    for (int i = 1; i <= 9; ++i) nine.addresses.push_back("10.0.0." + std::to_string(i));
    const Case cases[] = {
        {rcode3, DNS_STATUS_RCODE_BASE + 3},
        {none, DNS_STATUS_NO_ANSWER},
        {other, DNS_STATUS_BAD_ANSWER},
    };
    for (const Case& c : cases) {
        const auto reply = BuildReply(1, "nvr.site", c.answer);
        DnsAddressResult r;
        EXPECT_EQ(DNS_ParseAResponse(reply.data(), reply.size(), r, false), c.status);
    }
    const auto reply = BuildReply(1, "nvr.site", nine);
    DnsAddressResult r;
    ASSERT_EQ(DNS_ParseAResponse(reply.data(), reply.size(), r, false), 0);
    EXPECT_EQ(r.addrCount, DNS_MAX_ADDRESSES);  // only the first eight
    auto noQuestion = reply;
    // Byte 5 is the low half of the question count, so the header now claims no question although
    // its bytes are still there.
    noQuestion[5] = 0;
    EXPECT_EQ(DNS_ParseAResponse(noQuestion.data(), noQuestion.size(), r, false), DNS_STATUS_BAD_ANSWER);
}

TEST(DnsMessage, TruncatedLoopedAndRandomMessagesNeverReadPastTheirEnd) {
    Answer a;
    a.cname = "real.site";
    a.addresses = {"10.0.0.1", "10.0.0.2"};
    const auto reply = BuildReply(7, "nvr.site", a);
    // Every shorter prefix must fail, because the header still promises all three records. The
    // copy has exactly len bytes, which lets a memory checker notice a read beyond them.
    for (std::size_t len = 0; len < reply.size(); ++len) {
        std::vector<uint8_t> cut(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(len));
        DnsAddressResult r;
        EXPECT_NE(DNS_ParseAResponse(cut.data(), cut.size(), r, false), 0) << len;
        DnsReplyInfo info;
        DnsPeekReply(cut.data(), cut.size(), info);
        DnsMinTtl(cut.data(), cut.size());
    }
    // A name that points at itself.
    std::vector<uint8_t> loop = {0, 1, 0x81, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0xC0, 12, 0, 1, 0, 1};
    DnsAddressResult r;
    // The pointer 0xC0 12 sits at offset 12 itself, so following it without a limit would never
    // end.
    EXPECT_EQ(DNS_ParseAResponse(loop.data(), loop.size(), r, false), DNS_STATUS_MALFORMED);

    std::mt19937 rng(99);
    // The fixed seed makes a failure repeatable. A damaged message may still parse, so only the
    // address bound is asserted.
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> m = reply;
        const int flips = 1 + static_cast<int>(rng() % 6);
        for (int f = 0; f < flips; ++f) m[rng() % m.size()] = static_cast<uint8_t>(rng());
        m.resize(rng() % (m.size() + 1));
        DNS_ParseAResponse(m.data(), m.size(), r, false);
        ASSERT_LE(r.addrCount, DNS_MAX_ADDRESSES);
        DnsReplyInfo info;
        DnsPeekReply(m.data(), m.size(), info);
        DnsMinTtl(m.data(), m.size());
    }
}
