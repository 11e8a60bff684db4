/*
 * Covers choosing this host's IPv4 address, resolving names to IPv4, and the numeric status codes
 * these calls return. SelectHostIPv4 works on a list passed in, so its rules are tested without
 * real interfaces; HostIPv4 runs against the actual machine.
 */
#include "platform/rt/HostAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(HostAddress, PrefersAnInterfaceThatIsUpAndNotLoopback) {
    using L = std::vector<rt::InterfaceAddress>;
    struct Case {
        const char* what;
        L list;
        rt::Status status;
        const char* address;
    };
    // List order decides between equals, but an interface that is down is passed over, and
    // loopback serves when no other is up.
    const Case cases[] = {
        {"lan after loopback",
         {{"lo", "127.0.0.1", true, true}, {"eth0", "192.168.1.20", true, false}},
         rt::kSuccess,
         "192.168.1.20"},
        {"down lan skipped",
         {{"eth0", "10.0.0.5", false, false}, {"lo", "127.0.0.1", true, true}},
         rt::kSuccess,
         "127.0.0.1"},
        {"first lan wins",
         {{"eth0", "10.0.0.5", true, false}, {"eth1", "10.0.1.5", true, false}},
         rt::kSuccess,
         "10.0.0.5"},
        {"nothing up",
         {{"eth0", "10.0.0.5", false, false}, {"lo", "127.0.0.1", false, true}},
         rt::kNotFound,
         ""},
        {"no interfaces", {}, rt::kNotFound, ""},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so the empty text expected with kNotFound shows that no address was
        // written.
        std::string address;
        EXPECT_EQ(rt::SelectHostIPv4(c.list, address), c.status) << c.what;
        EXPECT_EQ(address, c.address) << c.what;
    }
}

TEST(HostAddress, ThisHostHasAnAddress) {
    std::string address;
    ASSERT_EQ(rt::HostIPv4(address), rt::kSuccess);
    EXPECT_FALSE(address.empty());
}

TEST(HostAddress, ResolvesDottedTextAndNames) {
    std::string address;
    EXPECT_EQ(rt::ResolveIPv4("192.168.1.20", address), rt::kSuccess);
    EXPECT_EQ(address, "192.168.1.20");
    EXPECT_EQ(rt::ResolveIPv4("localhost", address), rt::kSuccess);  // from the hosts file
    EXPECT_EQ(address.rfind("127.", 0), 0u) << address;
    EXPECT_EQ(rt::ResolveIPv4("", address), rt::kInvalidArgument);
}

TEST(Status, KeepsTheNumbersPeersKnow) {
    EXPECT_EQ(rt::kPending, 70002);
    EXPECT_EQ(rt::kInvalidArgument, 70004);
    EXPECT_EQ(rt::kNotFound, 70006);
    EXPECT_EQ(rt::kInvalidOperation, 70013);
    EXPECT_EQ(rt::kCancelled, 70014);
    // System errors are shifted by 120000, so 111 becomes 120111 and back; 0 is exempt and stays
    // success.
    EXPECT_EQ(rt::FromErrno(111), 120111);
    EXPECT_EQ(rt::ToErrno(120111), 111);
    EXPECT_EQ(rt::FromErrno(0), rt::kSuccess);
    EXPECT_STREQ(rt::StatusText(rt::kCancelled), "operation cancelled");
}

}  // namespace
