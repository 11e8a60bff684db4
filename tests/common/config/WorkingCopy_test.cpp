#include "common/config/WorkingCopy.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Table = std::array<std::string, 3>;

void Rename(Table& table) {
    table[2] = "third";
}

// A copy nothing used is never made; once used it reads and writes as the
// table itself, and emptying it or renewing it gives a fresh table.
TEST(WorkingCopy, MadeAtItsFirstUseAndUsedAsTheTable) {
    WorkingCopy<Table> copy;
    copy.Renew();
    EXPECT_FALSE(copy.Made());
    EXPECT_EQ(WorkingCopy<Table>::size(), 3u);

    copy[0] = "first";
    EXPECT_TRUE(copy.Made());
    Rename(copy);
    const Table* address = &copy;
    EXPECT_EQ(address, &copy.Get());
    EXPECT_EQ((*address)[2], "third");
    int texts = 0;
    for (const std::string& s : copy) texts += s.empty() ? 0 : 1;
    EXPECT_EQ(texts, 2);

    const Table other{"a", "b", "c"};
    copy = other;
    EXPECT_EQ(copy.Get(), other);
    copy = {};
    EXPECT_EQ(copy.Get(), Table{});
    copy[1] = "kept until renewed";
    copy.Renew();
    EXPECT_EQ(copy.Get(), Table{});
}

}  // namespace
