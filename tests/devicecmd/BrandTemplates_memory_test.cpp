// Brand texts whose counts promise far more entries than the text holds: the
// loaders refuse them without allocating in proportion to the counts. Counts
// the bytes this test's thread holds, so the operators below serve the whole
// binary.
#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "devicecmd/BrandTemplates.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_held = 0;
thread_local long t_peak = 0;

__attribute__((noinline)) void* Take(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (p && t_counting) {
        t_held += static_cast<long>(malloc_usable_size(p));
        if (t_held > t_peak) t_peak = t_held;
    }
    return p;
}
__attribute__((noinline)) void Give(void* p) {
    if (p && t_counting) t_held -= static_cast<long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Take(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Take(n);
}
void operator delete(void* p) noexcept {
    Give(p);
}
void operator delete[](void* p) noexcept {
    Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Give(p);
}

namespace tamblet {
namespace {

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(BrandTemplatesMemory, TextsOfEmptyPromisesPeakFarBelowTheirCounts) {
    constexpr std::size_t kText = 700 * 1024;
    struct Case {
        const char* name;
        std::string text;
        bool (*parse)(std::string_view, BrandCgiProfile&, std::string&);
    } cases[] = {
        // 100,000 groups of 60 parameters each, and none of their sections.
        {"parameters", "B 1 0 0 0 0 0 100000 " + Repeat("1 g 60 ", kText / 7), CGI_ParseFormTable},
        {"groups", "B 1 0 0 0 0 0 2000000000 " + Repeat("1 g 0 ", kText / 6), CGI_ParseFormTable},
        {"scripts", "350000 " + Repeat("4 0 0 0 0 0 0 0 0 ", kText / 18), CGI_ParseGroupTable},
        {"transfers", "1 1 0 1 m 300000 " + Repeat("1 c 0 v ", kText / 8), CGI_ParseModelTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.text.size(), kText);
        BrandCgiProfile profile;
        std::string error;
        t_held = t_peak = 0;
        t_counting = true;
        const bool read = c.parse(c.text, profile, error);
        profile = BrandCgiProfile{};
        t_counting = false;
        EXPECT_FALSE(read);
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        EXPECT_LT(t_peak, 16L << 20) << "bytes held at the peak";
    }
}

}  // namespace
}  // namespace tamblet
