// The e-map window offscreen: its widgets on the logic's rectangles at two
// monitor sizes, the map picture painted (or the area left empty), the
// captions fitted in both directions, the close button's hover picture and
// its click.
#include "client/emap/Form_EMapMonitor.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/emap/EMapFakes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace emaptest;

namespace emaptest {

inline QRect Px(const TwRect& r) {
    const auto p = [](double t) { return int(std::lround(t / kTwipsPerPixel)); };
    return {p(r.left), p(r.top), p(r.width), p(r.height)};
}

class EMapFormTest : public EMapTest {
protected:
    QPointer<Form_EMapMonitor> form;

    Form_EMapMonitor& Open(int width, int height) {
        delete form.data();
        g_MonitorInfo = {MonitorInfoItem{0, 0, height, width}};
        form = new Form_EMapMonitor(dravik, shell, Seams());
        form->Form_Load();
        form->show();
        return *form;
    }
    emap::EMapMonitorLogic& L() { return form->Logic(); }
    void TearDown() override { delete form.data(); }
    static void Move(QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
};

}  // namespace emaptest

TEST_F(EMapFormTest, WidgetsStandOnTheLogicsRectanglesAndOnlyShownControlsAreMade) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5, "MainMap", 2));
    g_EMapGroup.push_back(Item(2, 3, "NVR 3"));
    g_EMapGroup.push_back(Item(1, 2, "Elsewhere", 0.3, 0.3, "Other"));
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
        Form_EMapMonitor& f = Open(w, h);
        const int16_t set = 0, alarm = -1;
        f.SetInformation(set, 2, 0, alarm);
        EXPECT_EQ(f.size(), QSize(w, h));
        for (int k = 0; k < kSkinPieces; ++k)
            EXPECT_EQ(f.ImgSkin(k)->geometry(), Px(L().Skin().skin[size_t(k)])) << k;
        EXPECT_EQ(f.Pic_MainMap()->geometry(), Px(L().MapArea()));
        EXPECT_EQ(f.ImgBack(0)->geometry(), Px(L().Skin().back));
        EXPECT_EQ(f.Lb_EmapInfo(1)->geometry(), Px(L().Skin().info[1]));
        EXPECT_EQ(f.Chk_AutoSwitch()->geometry(), Px(L().Skin().autoSwitch));
        EXPECT_EQ(f.Lb_EmapInfo(1)->text(), "MainMap");
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < kGroupControls; ++c) {
                const EMapControl& m = L().Group(0, k).controls[size_t(c)];
                QWidget* widget = f.GroupWidget(0, k, GC(c));
                if (!widget) {
                    EXPECT_FALSE(m.visible) << k << "/" << c;
                    continue;
                }
                EXPECT_EQ(widget->geometry(), Px(m.rect)) << k << "/" << c;
                EXPECT_EQ(widget->isVisible(), m.visible) << k << "/" << c;
            }
        EXPECT_EQ(f.GroupWidget(0, 2, GC::ImgPoint), nullptr) << "an icon never shown is never made";
        EXPECT_EQ(f.GroupWidget(0, 1, GC::Video), nullptr);
        EXPECT_EQ(f.MadeTiles().size(), 1u);
        auto* row = static_cast<QLabel*>(f.GroupWidget(0, 0, GC::lbZelm_No));
        EXPECT_EQ(row->text(), "Group : 1");
        EXPECT_EQ(row->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // The box's icon lies above its box.
        const QObjectList& order = f.Pic_MainMap()->children();
        EXPECT_GT(order.indexOf(f.GroupWidget(0, 0, GC::ImgPoint)),
                  order.indexOf(f.GroupWidget(0, 0, GC::ImgInfo)));
        EXPECT_EQ(f.windowTitle(), "E-MAP Monitor");
    }
}

TEST_F(EMapFormTest, TheMapPictureFillsTheAreaAndOneThatDoesNotDecodeOrIsTooLargeLeavesItEmpty) {
    const std::filesystem::path folder = g_AppPath;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(20, 200, 40));
    const std::string good = (folder / "site.jpg").string();
    ASSERT_TRUE(photo.save(QString::fromStdString(good), "JPG"));
    const std::string bad = (folder / "broken.jpg").string();
    std::ofstream(bad) << "JFIF but not really";
    // A plan of one colour, one row of pixels over the bound: a small file
    // whose decoding holds the window (and its live tiles) the longer the
    // more pixels it has.
    QImage plan(5000, 5001, QImage::Format_RGB888);
    plan.fill(Qt::white);
    const std::string huge = (folder / "plan.png").string();
    ASSERT_TRUE(plan.save(QString::fromStdString(huge), "PNG"));
    plan = QImage();
    ASSERT_LT(std::filesystem::file_size(huge), static_cast<uintmax_t>(emap::MapPicture::kMaxFileBytes));

    g_EMapGroup[0].sMap_Path = good;
    Form_EMapMonitor& f = Open(1024, 768);
    EXPECT_EQ(f.MapImage().size(), f.Pic_MainMap()->size());
    const QImage shown = f.Pic_MainMap()->grab().toImage();
    EXPECT_GT(qGreen(shown.pixel(shown.width() / 2, shown.height() / 2)), 150);

    const std::pair<std::string, const char*> refused[] = {
        {bad, "cannot be decoded"},
        {huge, "5000 x 5001 pixels, more than the 25000000 a map picture may have"},
    };
    for (const auto& [path, why] : refused) {
        SCOPED_TRACE(path);
        g_EMapGroup[0].sMap_Path = good;
        f.DrawComponentInMap(0, "MainMap", 0, -1);
        ASSERT_FALSE(f.MapImage().isNull());
        const std::size_t before = Lines("DrawComponentInMap").size();
        g_EMapGroup[0].sMap_Path = path;
        f.DrawComponentInMap(0, "MainMap", 0, -1);
        EXPECT_TRUE(f.MapImage().isNull());
        const QImage empty = f.Pic_MainMap()->grab().toImage();
        const QRgb window = f.Pic_MainMap()->palette().color(QPalette::Window).rgb();
        for (int y = 0; y < empty.height(); y += 7)
            for (int x = 0; x < empty.width(); x += 7) ASSERT_EQ(empty.pixel(x, y), window) << x << "," << y;
        const std::vector<std::string> lines = Lines("DrawComponentInMap");
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(why), std::string::npos) << lines.back();
    }
}

TEST_F(EMapFormTest, ACaptionTooWideIsCutAtItsEndOrUnderLanguage14AtItsStart) {
    for (const auto& [language, cutAtStart] : {std::pair{int16_t(1), false}, std::pair{int16_t(14), true}}) {
        g_Language = language;
        Form_EMapMonitor& f = Open(1024, 768);
        QLabel* label = f.Lb_EmapInfo(0);
        label->resize(60, label->height());
        f.ChangeLanguage();
        const QString whole = QString::fromStdString(Module_PublicFunction::GetLangText(706));
        EXPECT_EQ(label->toolTip(), whole);
        EXPECT_NE(label->text(), whole);
        EXPECT_EQ(label->text().startsWith('~'), cutAtStart) << label->text().toStdString();
        EXPECT_EQ(label->text().endsWith('~'), !cutAtStart) << label->text().toStdString();
        // A drawing sets the label's text whole again.
        f.DrawComponentInMap(0, "MainMap", 0, -1);
        EXPECT_EQ(label->text(), whole + ":");
    }
}

TEST_F(EMapFormTest, TheHoverPictureShowsOverTheButtonAndHidesOnlyOverTheSkin) {
    Form_EMapMonitor& f = Open(1024, 768);
    EXPECT_FALSE(f.ImgBack(1)->isVisible());
    Move(f.ImgBack(0));
    EXPECT_TRUE(f.ImgBack(1)->isVisible());
    Move(f.Pic_MainMap());
    EXPECT_TRUE(f.ImgBack(1)->isVisible()) << "the map area changes nothing";
    Move(f.ImgSkin(4));
    EXPECT_FALSE(f.ImgBack(1)->isVisible());
}

TEST_F(EMapFormTest, TheCloseButtonStopsTheAlarmEndTimerDisconnectsEveryTileAndCloses) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5));
    Form_EMapMonitor& f = Open(1024, 768);
    EXPECT_TRUE(f.DurationTime().isActive());
    EXPECT_TRUE(f.Timer_Flash().isActive());
    const int16_t set = 0, alarm = 0;
    f.SetInformation(set, 2, 0, alarm);
    ASSERT_EQ(f.MadeTiles().size(), 1u);
    QObject* tile = f.MadeTiles()[0];
    dravik.ClearCalls();
    QTest::mouseClick(f.ImgBack(0), Qt::LeftButton);
    EXPECT_FALSE(f.DurationTime().isActive());
    ASSERT_EQ(dravik.CallsOf(2).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(2)[0].args.at(0).value<QObject*>(), tile);
    EXPECT_EQ(shell.calls.back(), "UnReg_Form Form_EMapMonitor");
    EXPECT_EQ(g_bFormOpen[kFormOpenEMapMonitor], 0);
    EXPECT_FALSE(f.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the window deletes itself once closed";
}

TEST_F(EMapFormTest, DoubleClicksOnIconsGoDownTheOverviewGoesUpAndTheIconsStandWhereTheLogicPutsThem) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.25, 0.5));
    g_EMapGroup.push_back(Item(2, 3, "Hall NVR", 0.5, 0.5, "Yard"));
    g_EMapGroup.push_back(Item(3, 7, "Hall west", 0.2, 0.4, "S3"));
    ZelmInfo& z = g_ZelmInfo[2];
    z.iZelm_Num = 3;
    z.sZelm_IP = "10.0.0.3";
    z.iZelm_Maxchannel = 2;
    z.iSub_Channel[0] = 1;
    z.sSub_CH_IP[0] = "10.0.3.1";
    g_EMapIcon[2].sParent[0] = "Hall NVR";
    g_EMapIcon[2].dMapX[0] = g_EMapIcon[2].dMapY[0] = 0.3;
    Form_EMapMonitor& f = Open(1024, 768);
    const auto icon = [&](int set, int k) { return f.GroupWidget(set, k, GC::ImgPoint); };
    const auto standsRight = [&](int set, int k) {
        return icon(set, k) && icon(set, k)->isVisible() &&
               icon(set, k)->geometry() == Px(L().Group(set, k)[GC::ImgPoint].rect);
    };
    ASSERT_TRUE(standsRight(0, 0));
    EXPECT_FALSE(f.frame_imgSmallMap()->isVisible());
    QTest::mouseDClick(icon(0, 0), Qt::LeftButton);
    EXPECT_EQ(L().iMapMode, 1);
    EXPECT_TRUE(f.frame_imgSmallMap()->isVisible());
    EXPECT_EQ(f.frame_imgSmallMap()->geometry(), Px(L().frame_imgSmallMap));
    EXPECT_EQ(f.Img_Group()->geometry(), Px(L().Img_Group));
    ASSERT_TRUE(standsRight(0, 1));
    QTest::mouseDClick(icon(0, 1), Qt::LeftButton);
    EXPECT_EQ(L().iMapMode, 2);
    EXPECT_TRUE(standsRight(0, 0)) << "the channel";
    ASSERT_TRUE(standsRight(1, 2)) << "the sub-map";
    QTest::mouseDClick(icon(1, 2), Qt::LeftButton);
    EXPECT_EQ(L().iMapMode, 3);
    EXPECT_EQ(L().iMapZelm, 3);
    // The right button turns the overview's title red; going up three times
    // ends on the main map.
    QTest::mouseClick(f.imgSmallMap(), Qt::RightButton);
    EXPECT_EQ(f.Lb_SmallMap()->text(), "Drag and Drop to Move");
    for (int16_t mode : {2, 1, 0}) {
        QTest::mouseDClick(f.imgSmallMap(), Qt::LeftButton);
        EXPECT_EQ(L().iMapMode, mode);
    }
    EXPECT_FALSE(f.frame_imgSmallMap()->isVisible());
    EXPECT_TRUE(standsRight(0, 0));
}

TEST_F(EMapFormTest, ClicksOpenAndRaiseBoxesAndTheFlashTimerAnimatesAlarmedIcons) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5, "MainMap", 2));
    Form_EMapMonitor& f = Open(1024, 768);
    QWidget* icon = f.GroupWidget(0, 0, GC::ImgPoint);
    ASSERT_TRUE(icon);
    QTest::mouseClick(icon, Qt::LeftButton);
    QWidget* box = f.GroupWidget(0, 0, GC::ImgInfo);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible()) << "an item's click opens its box";
    const auto z = L().StackCount();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_GT(L().StackCount(), z) << "a box picture's click raises it";

    g_EMapGroup[1].iAlarmFrame = 1;
    QTRY_VERIFY_WITH_TIMEOUT(
        f.GroupWidget(0, 0, GC::Img_Flash) && f.GroupWidget(0, 0, GC::Img_Flash)->isVisible(), 5000);
}

TEST_F(EMapFormTest, AFlashingIconShowsItsRingBeneathItAndTheIconAloneOnceTheFlashStops) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5));
    Form_EMapMonitor& f = Open(1024, 768);
    g_EMapGroup[1].iAlarmFrame = 1;
    for (int tick = 0; tick < 3; ++tick) L().alarms.Timer_Flash_Timer();
    auto* ring = static_cast<QLabel*>(f.GroupWidget(0, 0, GC::Img_Flash));
    auto* icon = static_cast<QLabel*>(f.GroupWidget(0, 0, GC::ImgPoint));
    ASSERT_TRUE(ring && ring->isVisible() && icon->isVisible());
    // What the two pictures give one over the other on the empty map area.
    const auto expected = [&](bool flashing) {
        QImage image(ring->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(f.Pic_MainMap()->palette().color(QPalette::Window));
        QPainter p(&image);
        if (flashing) p.drawPixmap(0, 0, ring->pixmap());
        p.drawPixmap(icon->geometry().topLeft() - ring->pos(), icon->pixmap());
        return image;
    };
    const auto shown = [&] {
        return f.Pic_MainMap()
            ->grab(ring->geometry())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(shown(), expected(true));
    g_EMapGroup[1].iAlarmFrame = 0;
    L().Group(0, 0)[GC::Img_Flash].visible = false;
    f.DrawComponentInMap(0, "MainMap", 0, -1);
    EXPECT_FALSE(f.GroupWidget(0, 0, GC::Img_Flash)->isVisible());
    EXPECT_EQ(shown(), expected(false));
}
