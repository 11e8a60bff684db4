// A raised object-loss region on the live tiles of its channel.
#include "streaming/LossHighlights.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/PellionCtrl.h"

namespace {

// A tile that was handed a picture of w × h.
std::unique_ptr<pellion::CPellionCtrl> LhTile(int w, int h) {
    auto t = std::make_unique<pellion::CPellionCtrl>();
    t->resize(200, 150);
    const std::vector<uint8_t> picture(size_t(w) * size_t(h) * 3, 90);
    t->DrawImage(picture.data(), w, h);
    return t;
}

TEST(LossHighlights, AreasFollowTheRaisedRegionsTheTilesChannelsAndPictureSizes) {
    dravik::LossHighlights h;
    auto a = LhTile(352, 288), b = LhTile(176, 144), other = LhTile(352, 288);
    const dravik::DetectionRegion region{704, 576, 100, 200, 300, 400};
    h.Raise(5, 0, region);
    h.Sync({{5, a.get()}, {5, b.get()}, {6, other.get()}});
    ASSERT_EQ(a->HighLight().GetAreaCount(), 1);
    ASSERT_EQ(b->HighLight().GetAreaCount(), 1);
    EXPECT_EQ(other->HighLight().GetAreaCount(), 0) << "another channel";
    const auto rc = [](const pellion::CPellionCtrl& t) {
        for (int i = 0; i < 10; ++i)
            if (t.HighLight().GetArea(i).rc.right > 0) return t.HighLight().GetArea(i).rc;
        return pellion::Rect{};
    };
    EXPECT_EQ(rc(*a).left, 50);
    EXPECT_EQ(rc(*a).bottom, 200);
    EXPECT_EQ(rc(*b).left, 25) << "in each tile's picture pixels";

    // A picture of another size: the area again at that size, once.
    const std::vector<uint8_t> larger(704 * 576 * 3, 90);
    a->DrawImage(larger.data(), 704, 576);
    h.Sync({{5, a.get()}, {5, b.get()}});
    EXPECT_EQ(a->HighLight().GetAreaCount(), 1);
    EXPECT_EQ(rc(*a).left, 100);

    // b leaves the channel; the recovery takes a's off; a gone tile is no fault.
    h.Sync({{5, a.get()}, {7, b.get()}});
    EXPECT_EQ(b->HighLight().GetAreaCount(), 0);
    b.reset();
    h.Lower(5, 0);
    h.Sync({{5, a.get()}});
    EXPECT_EQ(a->HighLight().GetAreaCount(), 0);

    // Raised again, then the channel's analysis ends.
    h.Raise(5, 0, region);
    h.Sync({{5, a.get()}});
    EXPECT_EQ(a->HighLight().GetAreaCount(), 1);
    h.LowerChannel(5);
    h.Sync({{5, a.get()}});
    EXPECT_EQ(a->HighLight().GetAreaCount(), 0);
}

}  // namespace
