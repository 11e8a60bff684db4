#include "session/transport/VtcWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace vtc;

namespace {

std::vector<uint8_t> LoginPacket(uint8_t type, uint16_t sid, const std::string& user, const std::string& pw,
                                 uint16_t seq = 0) {
    std::vector<uint8_t> p(VTC_MAX_LOGIN_PACKET);
    VtcComposeHeader(p.data(), VTC_CLASS_REQUEST, VTC_CODE_OPEN, seq);
    const int n = VtcComposeConnect(type, sid, 1, 0, user, pw, p.data() + 4, p.size() - 4);
    EXPECT_GT(n, 0);
    p.resize(4 + static_cast<std::size_t>(n));
    return p;
}

}  // namespace

TEST(VtcWire, LoginPacketOfOneCharacterNamesIs23Bytes) {
    const auto p = LoginPacket(VTC_LINK_CONTROL, 0, "a", "b");
    // "a:b" in Base64 is "YTpi".
    const std::vector<uint8_t> expected = {0x00, 0x0B, 0x00, 0x00, 0x00, 17,   0,   0x00,
                                           0x00, 1,    0x00, 0x00, 0x00, 1,    'a', 0x00,
                                           4,    'Y',  'T',  'p',  'i',  0x00, 0x00};
    EXPECT_EQ(p, expected);
}

TEST(VtcWire, FixedPacketsHaveTheirBytes) {
    struct Case {
        std::function<std::size_t(uint8_t*)> compose;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {[](uint8_t* b) { return VtcComposeHeader(b, VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE, 0x1234); },
         {0x00, 0x15, 0x12, 0x34}},
        {[](uint8_t* b) { return VtcComposeHeader(b, VTC_CLASS_REQUEST, VTC_CODE_CLOSE, 7); },
         {0x00, 0x1F, 0x00, 0x07}},
        {[](uint8_t* b) { return VtcComposeChannelReply(b, 29, 9); }, {6, 29, 0, 9}},
        {[](uint8_t* b) { return VtcComposeChannelRequest(b, 3, 0x0102, 0xABCD); }, {7, 3, 1, 2, 0xAB, 0xCD}},
        {[](uint8_t* b) { return VtcComposeChannelClosed(b, 5, 0x1001); }, {8, 0, 0, 5, 0x10, 0x01}},
        {[](uint8_t* b) { return VtcComposeAnnounce(b, 2, 0x0009, 0x01020304); },
         {9, 0, 0, 2, 0, 9, 1, 2, 3, 4}},
        {[](uint8_t* b) { return VtcComposeTransferAnswer(b, 1, 4, 0x77); },
         {10, 1, 0, 4, 0, 0}},  // refusal: id 0
        {[](uint8_t* b) { return VtcComposeTransferAnswer(b, 0, 4, 0x77); }, {10, 0, 0, 4, 0, 0x77}},
        {[](uint8_t* b) { return VtcComposeTransferData(b, 6, 0x66); }, {11, 0, 0, 6, 0, 0x66}},
    };
    for (const Case& c : cases) {
        uint8_t b[16] = {};
        const std::size_t n = c.compose(b);
        EXPECT_EQ(std::vector<uint8_t>(b, b + n), c.bytes);
    }
}

TEST(VtcWire, ComposerRefusesWhatCannotBeSent) {
    uint8_t b[512];
    EXPECT_EQ(VtcComposeConnect(VTC_LINK_DATA, 0, 0, 0, "u", "p", b, sizeof b),
              -1);  // data link needs a session
    EXPECT_EQ(VtcComposeConnect(2, 5, 0, 0, "u", "p", b, sizeof b), -1);
    EXPECT_EQ(
        VtcComposeConnect(VTC_LINK_CONTROL, 0, 0, 0, std::string(40, 'u'), std::string(27, 'p'), b, sizeof b),
        -1);  // 68 joined bytes
    EXPECT_GT(
        VtcComposeConnect(VTC_LINK_CONTROL, 0, 0, 0, std::string(40, 'u'), std::string(26, 'p'), b, sizeof b),
        0);
    EXPECT_EQ(VtcComposeConnect(VTC_LINK_CONTROL, 0, 0, 0, "u", "p", b, 10), -1);  // no room
}

TEST(VtcWire, DataOver512BytesIsCut) {
    std::vector<uint8_t> data(600, 0x5A), out(VTC_MAX_DATA_PACKET);
    EXPECT_EQ(VtcComposeData(out.data(), VTC_CLASS_REQUEST, VTC_CODE_CMD, 3, data.data(), data.size()), 518u);
    EXPECT_EQ(GetU16(out.data() + 4), 512);
}

TEST(VtcWire, LoginBodyRoundTripsAndCredentialsAreChecked) {
    const auto p = LoginPacket(VTC_LINK_DATA, 0x0203, "admin", "s3cret:x");
    Packet pk;
    ASSERT_EQ(VtcParsePacket(p.data(), p.size(), VtcBody::Login, pk), static_cast<int>(p.size()));
    VtcConnectRequest r;
    ASSERT_EQ(VtcParseConnect(pk.data, pk.length, r), 0);
    EXPECT_EQ(r.linkType, VTC_LINK_DATA);
    EXPECT_EQ(r.sessionId, 0x0203);
    EXPECT_EQ(r.user, "admin");
    std::string pw;
    ASSERT_TRUE(VtcDecodeCredentials(r, pw));
    EXPECT_EQ(pw, "s3cret:x");

    struct Bad {
        const char* user;
        const char* credentials;
    };
    const Bad bad[] = {
        {"admin", "YWRtaW4="},  // "admin": no separator
        {"admin", "Ym9iOng="},  // "bob:x": another user
        {"admin", "!!!!"},      // not Base64
        {"a",
         "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB"},  // too long
    };
    for (const Bad& b : bad) {
        VtcConnectRequest x;
        x.user = b.user;
        x.credentials = b.credentials;
        EXPECT_FALSE(VtcDecodeCredentials(x, pw)) << b.credentials;
    }
}

TEST(VtcWire, ConnectReplyNeedsAPlaceForTheKeepAliveOfAControlLink) {
    uint8_t b[6];
    VtcComposeConnectReply(b, {VTC_LINK_CONTROL, 9, 1, 20});
    VtcConnectReply r;
    uint16_t ka = 0;
    EXPECT_EQ(VtcParseConnectReply(b, 6, r, nullptr), -1);
    ASSERT_EQ(VtcParseConnectReply(b, 6, r, &ka), 0);
    EXPECT_EQ(ka, 20);
    EXPECT_EQ(r.sessionId, 9);
    EXPECT_EQ(VtcParseConnectReply(b, 5, r, &ka), -1);
    VtcComposeConnectReply(b, {VTC_LINK_DATA, 9, 0, 0});
    EXPECT_EQ(VtcParseConnectReply(b, 6, r, nullptr), 0);
}

TEST(VtcWire, SequenceOrderFollowsTheWrap) {
    EXPECT_TRUE(SeqAfter(1, 0));
    EXPECT_TRUE(SeqAfter(0, 65535));
    EXPECT_TRUE(SeqAfter(5, 65530));
    EXPECT_FALSE(SeqAfter(65535, 0));
    EXPECT_FALSE(SeqAfter(7, 7));
}

TEST(VtcWire, LengthsOutsideTheirLimitsAreMalformed) {
    uint8_t b[8] = {VTC_CLASS_NOTIFY, 0, 0, 1, 0x02, 0x01};  // 513 data bytes announced
    Packet p;
    EXPECT_EQ(VtcParsePacket(b, sizeof b, VtcBody::Data, p), -1);
    uint8_t login[8] = {0, VTC_CODE_OPEN, 0, 0, 0x04, 0x01};  // 1025-byte login body
    EXPECT_EQ(VtcParsePacket(login, sizeof login, VtcBody::Login, p), -1);
    login[4] = 0;
    login[5] = 5;  // under 6
    EXPECT_EQ(VtcParsePacket(login, sizeof login, VtcBody::Login, p), -1);
    EXPECT_EQ(VtcParsePacket(b, sizeof b, VtcBody::Invalid, p), -1);
}

// Every parser, fed every prefix of valid packets and a stream of random
// bytes, answers "need more", "malformed" or a size within what it was
// given, and never reads past it (the sanitizer build checks the reads).
TEST(VtcWire, ParsersSurviveTruncatedAndRandomInput) {
    std::vector<std::vector<uint8_t>> samples;
    samples.push_back(LoginPacket(VTC_LINK_CONTROL, 0, "operator", "pw"));
    std::vector<uint8_t> d(VTC_MAX_DATA_PACKET);
    const uint8_t text[] = "<CMD ID=\"1\"/>";
    d.resize(VtcComposeData(d.data(), VTC_CLASS_REQUEST, VTC_CODE_CMD, 1, text, sizeof text));
    samples.push_back(d);
    uint8_t a[10];
    VtcComposeAnnounce(a, 1, 2, 3);
    samples.emplace_back(a, a + 10);

    const VtcBody bodies[] = {VtcBody::None, VtcBody::ConnectReply, VtcBody::Login,  VtcBody::Data,
                              VtcBody::U16,  VtcBody::Announce,     VtcBody::Invalid};
    auto check = [&](const std::vector<uint8_t>& bytes) {
        for (std::size_t len = 0; len <= bytes.size(); ++len) {
            // A copy of exactly `len` bytes, so any over-read leaves the allocation.
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
            for (VtcBody body : bodies) {
                Packet p;
                const int n = VtcParsePacket(cut.data(), cut.size(), body, p);
                ASSERT_LE(n, static_cast<int>(len));
                if (n > 0 && (body == VtcBody::Data || body == VtcBody::Login)) {
                    ASSERT_LE(p.data + p.length, cut.data() + cut.size());
                }
                if (n > 0 && body == VtcBody::Login) {
                    VtcConnectRequest r;
                    if (VtcParseConnect(p.data, p.length, r) == 0) {
                        std::string pw;
                        VtcDecodeCredentials(r, pw);
                    }
                }
            }
            VtcConnectReply r;
            uint16_t ka;
            VtcParseConnectReply(cut.data(), cut.size(), r, &ka);
            if (cut.size() >= 4) VtcServerBody(VtcParseHeader(cut.data()));
        }
    };
    for (const auto& s : samples) check(s);
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> noise(rng() % 64);
        for (auto& byte : noise) byte = static_cast<uint8_t>(rng());
        if (noise.size() >= 6 && round % 2) {  // plausible headers with small lengths
            noise[0] = static_cast<uint8_t>(rng() % 12);
            noise[4] = 0;
            noise[5] = static_cast<uint8_t>(rng() % 70);
        }
        check(noise);
    }
}
