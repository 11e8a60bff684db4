#include "display/PellionCtrl.h"

#include "platform/rt/Clock.h"

#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pellion {
namespace {

using Bytes = std::vector<uint8_t>;

// A BGR24 picture of one colour.
Bytes Solid(int w, int h, QRgb c) {
    Bytes p(size_t(w) * h * 3);
    for (size_t i = 0; i < p.size(); i += 3) p[i] = qBlue(c), p[i + 1] = qGreen(c), p[i + 2] = qRed(c);
    return p;
}

// A shown tile (offscreen), so that it has had its resize.
std::unique_ptr<CPellionCtrl> Tile(int w, int h) {
    auto t = std::make_unique<CPellionCtrl>();
    t->resize(w, h);
    t->show();
    return t;
}

// The tile drawn onto an image of `format`, given back in RGB32.
QImage Composed(CPellionCtrl& t, QImage::Format format = QImage::Format_RGB32) {
    QImage image(t.size(), format);
    image.fill(Qt::gray);
    QPainter painter(&image);
    t.OnDraw(painter, image.rect());
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels that are not black.
QRect Lit(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PellionCtrl, Defaults) {
    CPellionCtrl t;
    EXPECT_EQ(t.lCurrentChannel(), -1);
    EXPECT_EQ(t.MediaChStatus(), -1);
    EXPECT_EQ(t.lOsdPosition(), 0);
    EXPECT_EQ(t.lOsdSize(), 12);
    EXPECT_EQ(t.lIMSettingType(), 0);
    EXPECT_FALSE(t.bImageKeepRatio());
    EXPECT_FALSE(t.bPtzMode());
    EXPECT_FALSE(t.bDigiPTZ_On());
    EXPECT_EQ(t.Version(), "");
    t.winId();
    EXPECT_EQ(t.Version(), "1.0.0.36");
    t.SetlOsdSize(15);
    EXPECT_EQ(t.lOsdSize(), 15);
    EXPECT_EQ(t.GetIM_ROI_Count(3), -1);
    EXPECT_EQ(t.GetIM_ROI_String(3), "");
    EXPECT_EQ(t.GetIM_ROI_Count(8), 0);
    t.RotateVideo(2);
    EXPECT_TRUE(t.IsRotating());
    t.RotateVideo(0);
    EXPECT_FALSE(t.IsRotating());
    EXPECT_EQ(t.lRotateMode(), 0);
}

TEST(PellionCtrl, NotificationsBecomeEventsAndStatus) {
    CPellionCtrl t;
    t.SetlCurrentChannel(70);
    QStringList log;
    const auto record = [&](const char* name) {
        return [&log, name](auto... args) {
            QStringList parts;
            (parts << ... << QString::number(args));
            log << QString("%1(%2)").arg(name, parts.join(','));
        };
    };
    QObject::connect(&t, &CPellionCtrl::OnFrameRate, record("OnFrameRate"));
    QObject::connect(&t, &CPellionCtrl::OnBitRate, record("OnBitRate"));
    QObject::connect(&t, &CPellionCtrl::OnVideoLoss, record("OnVideoLoss"));
    QObject::connect(&t, &CPellionCtrl::OnVideoReturn, record("OnVideoReturn"));
    QObject::connect(&t, &CPellionCtrl::OnConnectionStatus, record("OnConnectionStatus"));
    QObject::connect(&t, &CPellionCtrl::OnIMDetect, record("OnIMDetect"));
    QObject::connect(&t, &CPellionCtrl::OnIMDetectStart, record("OnIMDetectStart"));
    QObject::connect(&t, &CPellionCtrl::OnVideoInfo, record("OnVideoInfo"));
    const NotifyRecord r{{11, 22, 33, 44, 55}};
    struct Step {
        std::function<void()> call;
        const char* event;  // "" none
        int status;
    };
    const Step steps[] = {
        {[&] { t.NotifyEvent(3, 0); }, "", -1},
        {[&] { t.NotifyEvent(3, 5); }, "OnConnectionStatus(70,5)", 5},
        {[&] { t.NotifyEvent(2, 0); }, "OnVideoLoss(70)", 4},
        {[&] { t.NotifyEvent(5, r); }, "OnIMDetectStart(70,1,55)", 2},
        {[&] { t.NotifyEvent(4, r); }, "OnIMDetect(70,1,22,44,33,55)", 4},
        {[&] { t.NotifyEvent(9, 0); }, "OnVideoReturn(70)", 5},
        {[&] { t.NotifyEvent(2, 1); }, "", 5},
        {[&] { t.NotifyEvent(9, 1); }, "", 5},
        {[&] { t.NotifyEvent(0, r); }, "OnFrameRate(70,11)", 5},
        {[&] { t.NotifyEvent(1, r); }, "OnBitRate(70,11)", 5},
        {[&] { t.NotifyEvent(6, r); }, "OnVideoInfo(70,6,22,33)", 5},
        {[&] { t.NotifyEvent(7, r); }, "OnVideoInfo(70,7,44,0)", 5},
        {[&] { t.NotifyEvent(8, r); }, "", 5},
        {[&] { t.NotifyEvent(-1, r); }, "", 5},
        {[&] { t.NotifyEvent(2, r); }, "", 5},
        {[&] { t.NotifyEvent(3, 257); }, "OnConnectionStatus(70,-1)", -1},
    };
    for (const Step& s : steps) {
        log.clear();
        s.call();
        EXPECT_EQ(log.join(' '), s.event);
        EXPECT_EQ(t.MediaChStatus(), s.status) << s.event;
    }
    t.NotifyEvent(2, 0);
    t.NotifyEvent(5, r);
    t.SetMediaChStatus(-1);  // clears both states
    EXPECT_EQ(t.MediaChStatus(), -1);
}

TEST(PellionCtrl, APictureLargerThanTheTileIsHeldOnlyAtTileSize) {
    const uint64_t before = CPellionCtrl::TotalFrameBytes();
    auto small = Tile(352, 240);
    const Bytes d1 = Solid(704, 480, qRgb(10, 20, 30));
    small->DrawImage(d1.data(), 704, 480);
    EXPECT_TRUE(small->HasPicture());
    EXPECT_EQ(small->FrameBytes(), 0u);
    EXPECT_EQ(small->ScaledSize(), QSize(352, 240));
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), before);

    auto large = Tile(800, 600);
    large->DrawImage(d1.data(), 704, 480);
    EXPECT_EQ(large->FrameBytes(), 1'013'760u);
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), before + 1'013'760u);
    const Bytes cif = Solid(352, 240, qRgb(1, 2, 3));
    large->DrawImage(cif.data(), 352, 240);
    EXPECT_EQ(large->FrameBytes(), 1'013'760u);
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), before + 1'013'760u);
    large.reset();
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), before);
}

TEST(PellionCtrl, BadPicturesAreIgnored) {
    auto t = Tile(100, 100);
    const Bytes p = Solid(16, 16, qRgb(1, 2, 3));
    t->DrawImage(p.data(), 0, 16);
    t->DrawImage(nullptr, 16, 16);
    t->DrawImage(p.data(), 16, -1);
    t->DrawImage(p.data(), 8193, 1);
    t->DrawImage(p.data(), 16, 16, 47);  // stride under 3 x 16
    EXPECT_FALSE(t->HasPicture());
}

TEST(PellionCtrl, FortyZoomedTilesTripTheSharedBound) {
    ASSERT_EQ(CPellionCtrl::TotalFrameBytes(), 0u);
    CPellionCtrl::GetBufferInsurfficientOccured();
    const int w = 2592, h = 1944;
    const Bytes picture = Solid(w, h, qRgb(9, 9, 9));
    std::vector<std::unique_ptr<CPellionCtrl>> tiles;
    for (int i = 0; i < 40; ++i) {
        tiles.push_back(Tile(320, 240));
        tiles.back()->SetbDigiPTZ_On(true);
    }
    for (int i = 0; i < 20; ++i) tiles[i]->DrawImage(picture.data(), w, h);
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), 20u * 15'116'544u);
    EXPECT_EQ(CPellionCtrl::GetBufferInsurfficientOccured(), 0);
    tiles[20]->DrawImage(picture.data(), w, h);  // 317,447,424 bytes: over 300 MiB
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), 0u);
    for (const auto& t : tiles) EXPECT_EQ(t->FrameBytes(), 0u);
    EXPECT_EQ(CPellionCtrl::GetBufferInsurfficientOccured(), 1);
    EXPECT_EQ(CPellionCtrl::GetBufferInsurfficientOccured(), 0);
    tiles[0]->DrawImage(picture.data(), w, h);  // buffers are built again
    EXPECT_EQ(CPellionCtrl::TotalFrameBytes(), 15'116'544u);
}

TEST(PellionCtrl, RegionStringsApplyFromTheFirstPictureAndAfterASizeChange) {
    auto t = Tile(640, 480);
    t->SetlIMSettingType(8);
    t->SetIM_ROI_String(8, "(10,20,110,220),");
    t->SetIM_ROI_String(16, "(100,100,300,100,1),");
    EXPECT_EQ(t->GetIM_ROI_Count(8), 0);  // cleared at once, applied with the next picture
    EXPECT_EQ(t->AddHighLightArea(11), 0);
    const Bytes d1 = Solid(704, 480, qRgb(0, 0, 0));
    t->DrawImage(d1.data(), 704, 480);
    EXPECT_EQ(t->GetIM_ROI_String(8), "(10,20,110,220),");
    EXPECT_EQ(t->GetIM_ROI_String(16), "(100,100,300,100,1),");
    EXPECT_EQ(t->HighLight().GetArea(0).rc, (Rect{0, 0, 704, 480}));
    const Bytes cif = Solid(352, 240, qRgb(0, 0, 0));
    t->DrawImage(cif.data(), 352, 240);
    EXPECT_EQ(t->GetIM_ROI_String(8), "(10,20,110,220),");
    EXPECT_EQ(t->GetIM_ROI_Count(16), 1);
    EXPECT_EQ(t->HighLight().GetArea(0).rc, (Rect{0, 0, 352, 240}));
    // The editor draws over the picture, and the full-frame area over both.
    const QImage image = Composed(*t);
    EXPECT_EQ(image.pixel(10, 10), qRgb(120, 0, 0));
    EXPECT_EQ(image.pixel(50, 150), qRgb(184, 0, 0));  // picture (27,75) is in (10,20)-(110,220)
}

TEST(PellionCtrl, HighLightAreasAreTenAtMost) {
    auto t = Tile(100, 100);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t->AddHighLightArea(3, {i, i, i + 10, i + 10}), i);
    EXPECT_EQ(t->AddHighLightArea(3, {0, 0, 5, 5}), -1);
    EXPECT_EQ(t->RemoveHighLightArea(3, 4), 1);
    EXPECT_EQ(t->HighLight().GetAreaCount(), 9);
    EXPECT_EQ(t->ClearHighLightArea(), 1);
    EXPECT_EQ(t->HighLight().GetAreaCount(), 0);
}

TEST(PellionCtrl, FitPictureRectTable) {
    struct Case {
        int sw, sh, dw, dh;
        bool keep;
        Rect rect;
    };
    const Case cases[] = {
        {352, 240, 704, 576, true, {176, 168, 528, 408}}, {1920, 1080, 400, 400, true, {0, 87, 400, 312}},
        {704, 576, 400, 200, true, {78, 0, 322, 200}},    {704, 576, 400, 200, false, {0, 0, 400, 200}},
        {352, 240, 704, 576, false, {0, 0, 704, 576}},    {640, 480, 640, 480, true, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        const auto fit = FitPictureRect(c.sw, c.sh, c.dw, c.dh, c.keep);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->rect, c.rect) << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh;
        EXPECT_EQ(fit->width, c.rect.Width());
    }
    EXPECT_FALSE(FitPictureRect(0, 240, 704, 576, true));
    EXPECT_FALSE(FitPictureRect(352, 240, 704, 0, false));
}

TEST(PellionCtrl, KeepRatioShowsThePictureCentredOnBlack) {
    auto t = Tile(704, 576);
    t->SetbImageKeepRatio(true);
    const Bytes p = Solid(352, 240, qRgb(0, 200, 0));
    t->DrawImage(p.data(), 352, 240);
    EXPECT_EQ(Lit(Composed(*t)), QRect(176, 168, 352, 240));
}

// A picture of noise, so that any pixel taken from the wrong place shows.
Bytes Noise(int w, int h) {
    Bytes p(size_t(w) * h * 3);
    uint32_t x = 12345;
    for (auto& b : p) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    return p;
}

// The tile as drawn through its tile picture: onto a surface it cannot
// paint straight onto (32-bit pixels that are not premultiplied).
QImage ComposedThroughTilePicture(CPellionCtrl& t) {
    return Composed(t, QImage::Format_ARGB32);
}

// The same picture in 4-byte pixels (the fourth byte 255).
Bytes FourBytePixels(const Bytes& bgr) {
    Bytes out(bgr.size() / 3 * 4, 255);
    for (size_t i = 0; i < bgr.size() / 3; ++i) std::memcpy(&out[i * 4], &bgr[i * 3], 3);
    return out;
}

// A held picture is scaled when painted, straight onto the window's
// surface where it can be: the same pixels as through the tile picture, in
// a window's backing store (moved by the tile's place, cut by the repainted
// region) and on a plain image, enlarged, at its size, one column wider
// and with margins.
TEST(PellionCtrl, AHeldPictureIsPaintedStraightOntoTheSurfaceAsThroughTheTilePicture) {
    struct Case {
        int tileW, tileH, picW, picH;
        bool keepRatio;
    } cases[] = {{480, 270, 320, 240, false},
                 {320, 240, 320, 240, false},
                 {480, 270, 320, 240, true},
                 {242, 137, 176, 144, true},
                 // A picture decoded one column short of an odd fit, widened.
                 {299, 204, 298, 204, false},
                 {257, 100, 256, 100, false}};
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.tileW + 40, c.tileH + 30);
        auto* t = new CPellionCtrl(&window);
        t->setGeometry(20, 10, c.tileW, c.tileH);
        t->SetbImageKeepRatio(c.keepRatio);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const Bytes p = Noise(c.picW, c.picH);
        t->DrawImage(p.data(), c.picW, c.picH);
        const QImage through = ComposedThroughTilePicture(*t);
        t->DrawImage(p.data(), c.picW, c.picH);
        const long before = t->PaintedStraight();
        const QImage straight = Composed(*t);
        EXPECT_EQ(t->PaintedStraight(), before + 1);
        EXPECT_EQ(straight, through) << c.tileW << "x" << c.tileH;
        // In the window: the tile's repaint lands in the backing store.
        t->repaint();
        EXPECT_EQ(t->PaintedStraight(), before + 2);
        // The offscreen screen's grab reads the window's backing store.
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId(), 20, 10, c.tileW, c.tileH)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, through) << c.tileW << "x" << c.tileH;
        EXPECT_EQ(t->ScaledSize(), Lit(through).size());
        // The same picture in 4-byte pixels shows the same, either way.
        const Bytes p4 = FourBytePixels(p);
        t->DrawImage(p4.data(), c.picW, c.picH, 0, 4);
        EXPECT_EQ(ComposedThroughTilePicture(*t), through) << c.tileW << "x" << c.tileH << "x4";
        t->DrawImage(p4.data(), c.picW, c.picH, 0, 4);
        EXPECT_EQ(Composed(*t), through) << c.tileW << "x" << c.tileH << "x4";
        EXPECT_EQ(t->PaintedStraight(), before + 3);
    }
}

// A stream's first pictures come larger than the tile (held at tile size
// only); once pictures of the tile's size are painted straight, that tile
// picture is let go, and made again for a paint that cannot go straight.
TEST(PellionCtrl, TheTilePictureGoesOncePicturesArePaintedStraight) {
    auto t = Tile(352, 240);
    const Bytes large = Noise(704, 480);
    t->DrawImage(large.data(), 704, 480);
    EXPECT_TRUE(t->HoldsTilePicture());
    const Bytes p = Noise(352, 240);
    t->DrawImage(p.data(), 352, 240);
    const QImage straight = Composed(*t);
    EXPECT_EQ(t->PaintedStraight(), 1);
    EXPECT_FALSE(t->HoldsTilePicture());
    EXPECT_EQ(ComposedThroughTilePicture(*t), straight);
    EXPECT_TRUE(t->HoldsTilePicture());
}

TEST(PellionCtrl, APictureGoesThroughTheTilePictureWhereItCannotBePaintedStraight) {
    auto t = Tile(480, 270);
    const Bytes p = Noise(320, 240);
    t->DrawImage(p.data(), 320, 240);
    const QImage reference = ComposedThroughTilePicture(*t);
    // A scaled painter, a shared surface, a border whose clip cuts the picture.
    QImage scaled(960, 540, QImage::Format_RGB32);
    {
        QPainter painter(&scaled);
        painter.scale(2, 2);
        t->OnDraw(painter, QRect(0, 0, 480, 270));
    }
    EXPECT_EQ(scaled.scaled(480, 270), reference);
    QImage shared(480, 270, QImage::Format_RGB32);
    const QImage other = shared;
    {
        QPainter painter(&shared);
        t->OnDraw(painter, shared.rect());
    }
    EXPECT_EQ(shared, reference);
    t->DrawVideoBorder(255, 0, 0);
    t->DrawImage(p.data(), 320, 240);
    const QImage framed = Composed(*t);
    EXPECT_EQ(framed, ComposedThroughTilePicture(*t));
    EXPECT_EQ(framed.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(t->PaintedStraight(), 0);
    t->DrawVideoBorder(-1, 0, 0);
    // Image enhancement works on the tile picture.
    t->SetbImageEnhanceOn(true);
    t->DrawImage(p.data(), 320, 240);
    Composed(*t);
    EXPECT_EQ(t->PaintedStraight(), 0);
}

TEST(PellionCtrl, TheBorderFramesThePictureShiftedBy2) {
    auto t = Tile(64, 48);
    t->DrawVideoBorder(255, 0, 0);
    // Left half blue, right half green, so the shift shows.
    Bytes p = Solid(64, 48, qRgb(0, 255, 0));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) p[(y * 64 + x) * 3] = 255, p[(y * 64 + x) * 3 + 1] = 0;
    t->DrawImage(p.data(), 64, 48);
    const QImage image = Composed(*t);
    for (const QPoint border : {QPoint(0, 0), QPoint(1, 1), QPoint(63, 47), QPoint(62, 20), QPoint(30, 46)})
        EXPECT_EQ(image.pixel(border), qRgb(255, 0, 0)) << border.x() << "," << border.y();
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(33, 2), qRgb(0, 0, 255));  // picture column 31
    EXPECT_EQ(image.pixel(34, 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(61, 45), qRgb(0, 255, 0));
    t->DrawVideoBorder(-1, 0, 0);
    EXPECT_EQ(Composed(*t).pixel(0, 0), qRgb(0, 0, 255));
}

TEST(PellionCtrl, OsdAnchorsFollowThePosition) {
    auto t = Tile(200, 100);
    t->SetsOsdString("OSD");
    t->SetOsdColor(255, 255, 255, 0, 0, 255 + 256);  // channels modulo 256: blue background
    struct Case {
        int position;
        bool left, top, right, bottom;
    };
    for (const Case c : {Case{0, true, true, false, false}, Case{2, true, false, false, true},
                         Case{4, false, false, false, false}, Case{6, false, true, true, false},
                         Case{8, false, false, true, true}}) {
        t->SetlOsdPosition(c.position);
        const QRect box = Lit(Composed(*t));
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(box.left() == 0, c.left) << c.position;
        EXPECT_EQ(box.top() == 0, c.top) << c.position;
        EXPECT_EQ(box.right() == 199, c.right) << c.position;
        EXPECT_EQ(box.bottom() == 99, c.bottom) << c.position;
        if (c.position == 4) {
            EXPECT_NEAR(box.center().x(), 100, 2);
        }
    }
    t->SetlOsdPosition(9);  // stored, layout kept
    EXPECT_EQ(t->lOsdPosition(), 9);
    EXPECT_EQ(Lit(Composed(*t)).bottomRight(), QPoint(199, 99));
    // Transparent and back: the background is painted again.
    t->SetbOsdBkTrans(true);
    const int transparent = Lit(Composed(*t)).width();
    t->SetbOsdBkTrans(false);
    EXPECT_GT(Lit(Composed(*t)).width(), transparent);
    // With a border and a picture, bottom-right text is cut by the border.
    t->DrawVideoBorder(0, 0, 0);
    const Bytes p = Solid(200, 100, qRgb(0, 0, 0));
    t->DrawImage(p.data(), 200, 100);
    const QRect box = Lit(Composed(*t));
    EXPECT_EQ(box.bottomRight(), QPoint(197, 97));
}

TEST(PellionCtrl, DirectionIndexTable) {
    struct Case {
        int x, y, index;
    };
    for (const Case c : {Case{420, 240, 0}, Case{420, 340, 3}, Case{320, 400, 6}, Case{200, 240, 12},
                         Case{320, 100, 18}, Case{420, 230, 0}, Case{220, 140, 15}, Case{420, 140, 21},
                         Case{220, 340, 9}, Case{420, 214, 23}, Case{320, 240, -1}}) {
        EXPECT_EQ(DirectionIndex(c.x - 320, c.y - 240), c.index) << c.x << "," << c.y;
    }
}

// ---- pointer

void Press(QWidget& w, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(&w, b, m, p);
}
void Release(QWidget& w, Qt::MouseButton b, QPoint p) {
    QTest::mouseRelease(&w, b, {}, p);
}
void Move(QWidget& w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
void Wheel(QWidget& w, int delta, QPoint p) {
    QWheelEvent e(p, w.mapToGlobal(p), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&w, &e);
}

TEST(PellionCtrl, DigitalZoomStates) {
    auto t = Tile(640, 480);
    t->SetbDigiPTZ_On(true);
    Press(*t, Qt::LeftButton, {100, 100});
    Release(*t, Qt::LeftButton, {300, 100});  // y did not move
    EXPECT_FALSE(t->IsZoomed());
    Press(*t, Qt::LeftButton, {100, 100});
    Release(*t, Qt::LeftButton, {300, 250});
    EXPECT_TRUE(t->IsZoomed());
    EXPECT_EQ(t->Zoom().Zoom(), (Rect{100, 100, 300, 250}));
    // Panning drags the view with the pointer.
    Press(*t, Qt::LeftButton, {200, 200});
    Move(*t, {190, 180});
    Release(*t, Qt::LeftButton, {190, 180});
    EXPECT_EQ(t->Zoom().Zoom(), (Rect{110, 120, 310, 270}));
    Release(*t, Qt::RightButton, {10, 10});
    EXPECT_FALSE(t->IsZoomed());
    EXPECT_EQ(t->Zoom().Zoom(), (Rect{0, 0, 640, 480}));
    // Wheel: 120 zooms in by 12 a side, -120 back out to the whole picture.
    QSignalSpy wheel(t.get(), &CPellionCtrl::OnMouseWheelEvent);
    Wheel(*t, 120, {50, 50});
    EXPECT_TRUE(t->IsZoomed());
    EXPECT_EQ(t->Zoom().Zoom(), (Rect{12, 9, 628, 471}));
    Wheel(*t, -120, {50, 50});
    EXPECT_FALSE(t->IsZoomed());
    EXPECT_EQ(wheel.count(), 0);
    t->SetbDigiPTZ_On(false);
    t->SetlCurrentChannel(3);
    Wheel(*t, 120, {50, 60});
    ASSERT_EQ(wheel.count(), 1);
    const QPoint global = t->mapToGlobal(QPoint(50, 60));
    EXPECT_EQ(wheel[0], (QVariantList{3, 0, short(120), global.x(), global.y()}));
}

TEST(PellionCtrl, TheZoomedViewShowsTheFullPictureWithTheNavigator) {
    auto t = Tile(640, 480);
    t->SetbDigiPTZ_On(true);
    // A 1280 x 960 picture: left half blue, right half green.
    Bytes p = Solid(1280, 960, qRgb(0, 255, 0));
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x)
            p[(size_t(y) * 1280 + x) * 3] = 255, p[(size_t(y) * 1280 + x) * 3 + 1] = 0;
    t->DrawImage(p.data(), 1280, 960);
    EXPECT_EQ(t->FrameBytes(), 1280u * 960 * 3);  // held at full size while zoom is on
    Press(*t, Qt::LeftButton, {160, 120});
    Release(*t, Qt::LeftButton, {480, 360});
    ASSERT_EQ(t->Zoom().Zoom(), (Rect{160, 120, 480, 360}));
    const QImage image = Composed(*t);
    EXPECT_EQ(image.pixel(300, 200), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(330, 200), qRgb(0, 255, 0));
    // Navigator: outer (566,422)-(630,470), inner from (582,434), 32 x 24.
    const QRgb marker = qRgb(255, 50, 50);
    EXPECT_EQ(image.pixel(566, 440), marker);
    EXPECT_EQ(image.pixel(600, 422), marker);
    EXPECT_EQ(image.pixel(582, 445), marker);
    EXPECT_EQ(image.pixel(600, 434), marker);
    EXPECT_EQ(image.pixel(600, 458), marker);
    EXPECT_NE(image.pixel(600, 445), marker);
    // The same picture in 4-byte pixels is zoomed the same.
    const Bytes p4 = FourBytePixels(p);
    t->DrawImage(p4.data(), 1280, 960, 0, 4);
    EXPECT_EQ(Composed(*t), image);
}

TEST(PellionCtrl, MouseEventsAndDoubleClicks) {
    auto t = Tile(200, 200);
    QSignalSpy moves(t.get(), &CPellionCtrl::MouseMove);
    QSignalSpy downs(t.get(), &CPellionCtrl::MouseDown);
    QSignalSpy clicks(t.get(), &CPellionCtrl::DblClick);
    Move(*t, {20, 30});
    Move(*t, {20, 30});
    EXPECT_EQ(moves.count(), 1);
    Press(*t, Qt::RightButton, {5, 6}, Qt::ShiftModifier);
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0], (QVariantList{short(2), short(1), 5, 6}));
    QTest::mouseDClick(t.get(), Qt::RightButton, Qt::ControlModifier, {7, 8});
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0], (QVariantList{short(10), 7, 8}));
}

TEST(PellionCtrl, PtzCursorsPointFromTheCentreAndRepaintsAreSharedAcrossTiles) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    auto a = Tile(640, 480), b = Tile(640, 480);
    a->SetbPtzMode(true);
    b->SetbPtzMode(true);
    const int before = CPellionCtrl::PtzRedrawCount();
    Move(*a, {420, 340});
    EXPECT_EQ(a->CursorIndex(), 3);
    Move(*a, {320, 240});  // the centre: the cursor stays
    EXPECT_EQ(a->CursorIndex(), 3);
    clock.Advance(std::chrono::milliseconds(100));
    Move(*b, {320, 100});
    EXPECT_EQ(b->CursorIndex(), 18);
    EXPECT_EQ(CPellionCtrl::PtzRedrawCount(), before + 1);
    clock.Advance(std::chrono::milliseconds(400));
    Move(*b, {330, 100});
    EXPECT_EQ(CPellionCtrl::PtzRedrawCount(), before + 2);
    rt::SetClock(nullptr);
}

// ---- background bitmap

QByteArray Bmp(int w, int h, int bpp, QRgb c, uint32_t colours = 0) {
    const int stride = (w * bpp / 8 + 3) & ~3;
    QByteArray b(54 + stride * h, 0);
    const auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B', b[1] = 'M';
    put32(2, b.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = char(bpp);
    put32(46, colours);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char* px = b.data() + 54 + y * stride + x * bpp / 8;
            // Bottom-up: the first stored row is the bottom one, painted white.
            const QRgb v = y == 0 ? qRgb(255, 255, 255) : c;
            px[0] = char(qBlue(v)), px[1] = char(qGreen(v)), px[2] = char(qRed(v));
        }
    return b;
}

TEST(PellionCtrl, LoadBgBmpShowsTheBitmapAtItsSizeUntilAPicture) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    auto t = Tile(200, 160);
    EXPECT_EQ(t->LoadBgBmp(dir.filePath("missing.bmp")), -1);
    EXPECT_FALSE(t->HasPicture());
    EXPECT_EQ(t->LoadBgBmp(write("short.bmp", Bmp(100, 80, 24, 0).left(2000))), -1);
    EXPECT_EQ(t->LoadBgBmp(write("palette.bmp", Bmp(100, 80, 24, 0, 16))), -1);
    EXPECT_EQ(t->LoadBgBmp(write("8bit.bmp", Bmp(100, 80, 8, 0))), -1);
    EXPECT_EQ(t->LoadBgBmp(write("bg.bmp", Bmp(100, 80, 24, qRgb(200, 100, 50)))), 1);
    QImage image = Composed(*t);
    EXPECT_EQ(image.pixel(50, 40), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(50, 79), qRgb(255, 255, 255));  // the bottom row
    EXPECT_EQ(image.pixel(150, 100), qRgb(0, 0, 0));
    const Bytes p = Solid(200, 160, qRgb(0, 0, 90));
    t->DrawImage(p.data(), 200, 160);
    EXPECT_EQ(Composed(*t).pixel(50, 40), qRgb(0, 0, 90));
    t->CleanVideo();
    EXPECT_FALSE(t->HasPicture());
    EXPECT_EQ(Composed(*t).pixel(50, 40), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace pellion

namespace pellion {
namespace {

TEST(PellionCtrl, MotionCellsAreOutlinedWhereTheirSourcePixelsAreShown) {
    // A 176 x 144 picture shown twice as large: cell (row 1, column 2) of
    // side 16 covers source pixels (32..47, 16..31), shown at (64..95, 32..63).
    auto t = Tile(352, 288);
    const Bytes grey = Solid(176, 144, qRgb(90, 90, 90));
    t->DrawImage(grey.data(), 176, 144);
    MotionCellOverlay cells{176, 144, 16, 11, 9, {}};
    cells.active[1] = 1u << 2;
    t->SetMotionCells(cells);
    const QImage shown = Composed(*t);
    int inside = 0, outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (qGreen(c) < 200 || qRed(c) > 60) continue;
            (x >= 64 && x < 96 && y >= 32 && y < 64 ? inside : outside)++;
        }
    EXPECT_GE(inside, 4 * 30) << "the cell's four sides";
    EXPECT_EQ(outside, 0);
    t->SetMotionCells({});
    const QImage cleared = Composed(*t);
    EXPECT_EQ(cleared.pixel(64, 40), qRgb(90, 90, 90));
}

// Pictures lent to tiles, each counting its giving back.
struct Lender {
    int givenBack = 0;
    std::shared_ptr<LentPicture> Lend(const Bytes& bytes, int w, int h, int px) {
        return std::make_shared<LentPicture>(bytes.data(), w, h, w * px, px, [this] { ++givenBack; });
    }
};

// A lent picture shows as a copy of its bytes does (painted straight onto
// the surface or through the tile picture, kept to its ratio, enhanced,
// zoomed, scaled again at a new tile size), and it is counted against the
// bound as the copy is; the tile keeps it instead of a copy of its own.
TEST(PellionCtrl, ALentPictureShowsAsACopyOfItDoes) {
    struct Case {
        const char* what;
        int tileW, tileH, picW, picH, px;
        bool keepRatio, enhance, zoom;
    } cases[] = {{"at its size", 640, 360, 640, 360, 4, false, false, false},
                 {"enlarged to its ratio", 480, 270, 320, 240, 3, true, false, false},
                 {"enhanced", 320, 240, 320, 240, 4, false, true, false},
                 {"zoomed", 320, 240, 640, 480, 4, false, false, true}};
    for (const Case& c : cases) {
        auto copied = Tile(c.tileW, c.tileH), lentTo = Tile(c.tileW, c.tileH);
        Lender lender;
        const Bytes p = c.px == 4 ? FourBytePixels(Noise(c.picW, c.picH)) : Noise(c.picW, c.picH);
        for (CPellionCtrl* t : {copied.get(), lentTo.get()}) {
            t->SetbImageKeepRatio(c.keepRatio);
            t->SetbImageEnhanceOn(c.enhance);
            t->SetbDigiPTZ_On(c.zoom);
        }
        copied->DrawImage(p.data(), c.picW, c.picH, 0, c.px);
        lentTo->DrawImage(lender.Lend(p, c.picW, c.picH, c.px));
        ASSERT_NE(lentTo->HeldLent(), nullptr) << c.what;
        EXPECT_EQ(lentTo->HeldLent()->Data(), p.data()) << c.what;
        EXPECT_EQ(lentTo->FrameBytes(), copied->FrameBytes()) << c.what;
        if (c.zoom)
            for (CPellionCtrl* t : {copied.get(), lentTo.get()}) {
                Press(*t, Qt::LeftButton, {40, 30});
                Release(*t, Qt::LeftButton, {200, 150});
            }
        EXPECT_EQ(Composed(*lentTo), Composed(*copied)) << c.what;
        EXPECT_EQ(ComposedThroughTilePicture(*lentTo), ComposedThroughTilePicture(*copied)) << c.what;
        for (CPellionCtrl* t : {copied.get(), lentTo.get()}) t->resize(c.tileW * 3 / 2, c.tileH * 3 / 2);
        EXPECT_EQ(Composed(*lentTo), Composed(*copied)) << c.what << ", larger";
        EXPECT_EQ(lender.givenBack, 0) << c.what;
    }
}

// A lent picture goes back when the next picture replaces it, lent or
// copied, when the tile lets its picture go and when the tile goes; a tile
// smaller than the picture keeps only its scaled copy and gives the picture
// back at once. A picture detached from its lender (a stream that closes)
// shows on from a copy of its own.
TEST(PellionCtrl, ALentPictureGoesBackWhenReplacedReleasedOrDetached) {
    Lender lender;
    const Bytes a = FourBytePixels(Noise(320, 240)), b = FourBytePixels(Solid(320, 240, qRgb(0, 99, 0)));
    auto t = Tile(320, 240);
    t->DrawImage(lender.Lend(a, 320, 240, 4));
    EXPECT_EQ(lender.givenBack, 0);
    t->DrawImage(lender.Lend(b, 320, 240, 4));
    EXPECT_EQ(lender.givenBack, 1);
    t->DrawImage(b.data(), 320, 240, 0, 4);
    EXPECT_EQ(lender.givenBack, 2);
    EXPECT_EQ(t->HeldLent(), nullptr);
    t->DrawImage(lender.Lend(a, 320, 240, 4));
    t->CleanVideo();
    EXPECT_EQ(lender.givenBack, 3);
    EXPECT_EQ(t->FrameBytes(), 0u);
    t->DrawImage(lender.Lend(a, 320, 240, 4));
    t.reset();
    EXPECT_EQ(lender.givenBack, 4);

    auto small = Tile(160, 120);
    small->DrawImage(lender.Lend(a, 320, 240, 4));
    EXPECT_EQ(lender.givenBack, 5);
    EXPECT_EQ(small->HeldLent(), nullptr);
    EXPECT_EQ(small->ScaledSize(), QSize(160, 120));

    Bytes closing = a;
    const auto lent = lender.Lend(closing, 320, 240, 4);
    auto shown = Tile(320, 240);
    shown->DrawImage(lent);
    const QImage before = Composed(*shown);
    lent->Detach();
    EXPECT_EQ(lender.givenBack, 6);
    EXPECT_FALSE(lent->Lent());
    std::fill(closing.begin(), closing.end(), 0);  // the lender's memory is used again
    EXPECT_EQ(Composed(*shown), before);
    shown.reset();
    EXPECT_EQ(lender.givenBack, 6);
}

}  // namespace
}  // namespace pellion
