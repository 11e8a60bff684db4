#include "platform/rt/Pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(Pool, HandsOutZeroedAlignedMemoryAndGrowsByItsIncrement) {
    rt::Pool pool("MsgCtl", 256, 128);
    auto* a = static_cast<uint8_t*>(pool.Alloc(200));
    auto* b = static_cast<uint8_t*>(pool.Alloc(300));  // larger than the increment
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(a[i], 0);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(b[i], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_GE(pool.Capacity(), 256u + 300u);
    EXPECT_EQ(pool.Name(), "MsgCtl");
}

TEST(Pool, DestroysItsObjectsInReverseOrder) {
    std::vector<int> order;
    struct Noisy {
        std::vector<int>* out;
        int n;
        ~Noisy() { out->push_back(n); }
    };
    {
        rt::Pool pool("objects", 0, 64);
        pool.Make<Noisy>(&order, 1);
        pool.Make<Noisy>(&order, 2);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
