// A thread that once went deep gives the stack pages below its frame back,
// keeps those it asked to keep and its own frame, and runs on as before.
#include "platform/rt/StackTrim.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Goes `depth` frames of 16 kB deep, each written.
[[gnu::noinline]] int Deep(int depth) {
    volatile char block[16 * 1024];
    std::memset(const_cast<char*>(block), depth, sizeof block);
    return depth == 0 ? block[7] : Deep(depth - 1) + block[9];
}

// Resident pages of [from, to).
int Resident(uintptr_t from, uintptr_t to) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    from &= ~(page - 1);
    std::vector<unsigned char> in((to - from + page - 1) / page);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, in.data()), 0);
    return int(std::count_if(in.begin(), in.end(), [](unsigned char v) { return v & 1; }));
}

TEST(StackTrim, APageBelowTheKeptSpanIsGivenBackAndTheThreadGoesOn) {
    std::thread t([] {
        EXPECT_EQ(Deep(20), 210);  // 20 frames of 16 kB: 320 kB deep
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        void* addr = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(pthread_attr_getstack(&attr, &addr, &size), 0);
        pthread_attr_destroy(&attr);
        volatile char here = 0;
        const auto frame = reinterpret_cast<uintptr_t>(&here);
        const auto low = reinterpret_cast<uintptr_t>(addr);
        const uintptr_t deep = frame - 300 * 1024;
        ASSERT_GT(deep, low);
        EXPECT_GT(Resident(deep, frame - 128 * 1024), 40);

        const std::size_t given = rt::TrimStackBelow(64 * 1024);
        EXPECT_GE(given, std::size_t(250 * 1024));
        EXPECT_EQ(Resident(deep, frame - 80 * 1024), 0);
        EXPECT_GT(Resident(frame - 32 * 1024, frame), 0);  // its own frames stay
        // The stack grows into the pages again.
        EXPECT_EQ(Deep(20), 210);
    });
    t.join();
}

}  // namespace
