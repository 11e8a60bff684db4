#include "devicecmd/MadeOnDemand.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tamblet {
namespace {

struct Record {
    int value = 7;  // a made record starts as its type's default
};

// The pool hands out at most its capacity, the record given back last
// first (as a list filled at the start would), and makes a record only when
// none given back is there.
TEST(MadeOnDemandTest, CapacityAndOrderOfReuse) {
    MadeOnDemand<Record> pool;
    pool.Reset(3);
    EXPECT_EQ(pool.Free(), 3u);
    EXPECT_TRUE(pool.Made().empty());

    Record* a = pool.Take();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 7);
    a->value = 1;
    Record* b = pool.Take();
    Record* c = pool.Take();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((std::set<Record*>{a, b, c}).size(), 3u);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Free(), 0u);

    pool.Give(b);
    pool.Give(a);
    EXPECT_EQ(pool.Free(), 2u);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(a->value, 1);  // a record given back keeps what its user left
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Made().size(), 3u);

    // A given-back record is taken again before a new one is made.
    pool.Reset(2);
    Record* first = pool.Take();
    pool.Give(first);
    EXPECT_EQ(pool.Take(), first);
    EXPECT_EQ(pool.Made().size(), 1u);
    EXPECT_EQ(pool.Free(), 1u);

    pool.Reset(0);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Free(), 0u);
}

}  // namespace
}  // namespace tamblet
