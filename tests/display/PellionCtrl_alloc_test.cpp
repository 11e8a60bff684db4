// Counts the allocations of the whole test binary, to show that taking a
// picture allocates nothing once the tile holds one of the same size.
#include "display/PellionCtrl.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace pellion {
namespace {

TEST(PellionCtrlIntake, TakingPicturesAllocatesNothingInSteadyState) {
    struct Case {
        int tw, th, pw, ph;
        bool zoom, enhance, keepRatio;
    };
    // Scaled down, enlarged (full copy held), zoomed (full copy held), enhanced, kept ratio.
    for (const Case c :
         {Case{240, 135, 704, 480, false, false, false}, Case{1280, 720, 704, 480, false, false, true},
          Case{320, 240, 1920, 1080, true, false, false}, Case{480, 270, 1920, 1080, false, true, false}}) {
        CPellionCtrl tile;
        tile.resize(c.tw, c.th);
        tile.show();
        tile.SetbDigiPTZ_On(c.zoom);
        tile.SetbImageEnhanceOn(c.enhance);
        if (c.keepRatio) tile.SetbImageKeepRatio(true);
        tile.SetsOsdString("Camera 1");
        const std::vector<uint8_t> picture(size_t(c.pw) * c.ph * 3, 77);
        tile.DrawImage(picture.data(), c.pw, c.ph);
        QApplication::processEvents();  // one paint
        tile.DrawImage(picture.data(), c.pw, c.ph);
        const long before = g_allocations;
        for (int i = 0; i < 10; ++i) tile.DrawImage(picture.data(), c.pw, c.ph);
        EXPECT_EQ(g_allocations - before, 0) << c.tw << "x" << c.th << " from " << c.pw << "x" << c.ph;
    }
}

}  // namespace
}  // namespace pellion
