// The map canvas widget offscreen on a small installation: it draws the
// map's picture with the icons on it, the mouse drags an icon and a box
// with QTest, and the double click chooses the map's picture through the
// real file chooser (the close box and an undecodable file keep the old).
#include "setup/emap/Form_EMapCanvas.h"

#include "common/runtime/AppGlobals.h"
#include "setup/emap/EMapEditorLogic.h"
#include "setup/shell/Form_OpenFile.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/setup/emap/EMapNullEditorView.h"
#include "tests/setup/event/EventWindowTest.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const QColor kMainColour(40, 90, 160);
const QColor kYardColour(90, 160, 60);
const QColor kHallColour(200, 120, 40);

class EMapCanvasWidget : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        maps = appPath_.path() / "MAP";
        fs::create_directories(maps);
        for (const auto& [file, colour] :
             {std::pair{"Main_Map.png", kMainColour}, std::pair{"yard.png", kYardColour},
              std::pair{"hall.png", kHallColour}}) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(QString::fromStdString((maps / file).string())));
        }
        std::ofstream(maps / "broken.png") << "no picture";
        EMapGroupInfo main;
        main.sName = "MainMap";
        EMapGroupInfo yard;
        yard.iMap_Type = 1;
        yard.iMap_ID = 1;
        yard.sName = "Yard";
        yard.sParent = "MainMap";
        yard.dMapX = yard.dMapY = 0.5;
        yard.iInfo_Position = 4;
        yard.sMap_Path = (maps / "yard.png").string();
        g_EMapGroupEdit = {main, yard};
        g_EMapIconEdit = {};
        g_ZelmInfoEdit = {};
        editor.BuildEmapTreeView();
        canvas = std::make_unique<Form_EMapCanvas>(editor, nullptr);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    }
    void TearDown() override {
        eventwindowtest::CloseBoxes();
        canvas.reset();
        g_EMapGroupEdit.clear();
    }
    void Paint(const std::string& key, int16_t kind) {
        editor.TreeView_Emap_MouseDown(2, key);
        canvas->logic().PaintSubCHIcon(kind, *editor.nodCurrentMap());
    }
    QColor PixelAt(QPoint at) { return canvas->grab().toImage().pixelColor(at); }
    // Whether anything but the map's picture shows in the icon's square
    // whose top-left corner is at twips (x, y).
    bool IconDrawnAt(double x, double y, const QColor& map) {
        const QImage shot = canvas->grab().toImage();
        const QPoint at = Px(x, y);
        for (int dy = 0; dy < 32; ++dy)
            for (int dx = 0; dx < 32; ++dx)
                if (shot.pixelColor(at + QPoint(dx, dy)) != map) return true;
        return false;
    }
    static QPoint Px(double x, double y) { return Form_EMapCanvas::PixelOf(x, y); }
    static Form_OpenFile* Chooser() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<Form_OpenFile*>(w); c && c->isVisible()) return c;
        return nullptr;
    }
    static void Pick(Form_OpenFile* chooser, const QString& name) {
        QCoreApplication::processEvents();
        const QList<QListWidgetItem*> found = chooser->File1()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(chooser->File1()->viewport(), Qt::LeftButton, {},
                          chooser->File1()->visualItemRect(found.front()).center());
    }
    // A double click on bare picture, then the chooser's file `name` and
    // either its Submit or its close box.
    void Choose(const QString& name, bool submit) {
        QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, QPoint(20, 20));
        Form_OpenFile* chooser = Chooser();
        ASSERT_NE(chooser, nullptr);
        Pick(chooser, name);
        if (submit)
            QTest::mouseClick(chooser->Cmd_1(0), Qt::LeftButton);
        else
            chooser->close();
        QCoreApplication::processEvents();
    }

    fs::path maps;
    emaptest::NullEditorView editorView;
    EMapEditorLogic editor{editorView};
    std::unique_ptr<Form_EMapCanvas> canvas;
};

TEST_F(EMapCanvasWidget, DrawsTheMapAndMouseDragsMoveAnIconAndItsBox) {
    g_EMapGroupEdit[0].sMap_Path = (maps / "Main_Map.png").string();
    Paint("MainMap", 0);
    EXPECT_EQ(PixelAt(QPoint(10, 10)), kMainColour);
    const QPoint centre = Px(4807.5, 3870);
    EXPECT_TRUE(IconDrawnAt(4567.5, 3630, kMainColour)) << "the group's icon lies on the map";
    EXPECT_FALSE(IconDrawnAt(1500, 1500, kMainColour));
    EXPECT_EQ(canvas->PartAt(centre)->part, CanvasPart::Icon);

    // The icon: its top-left corner follows the pointer over bare picture.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(canvas.get(), QPoint(100, 100));
    QTest::mouseMove(canvas.get(), QPoint(110, 110));  // over the icon itself: nothing
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(110, 110));
    EXPECT_DOUBLE_EQ(g_EMapGroupEdit[1].dMapX, (1500 + 240) / 9615.0);
    EXPECT_DOUBLE_EQ(g_EMapGroupEdit[1].dMapY, (1500 + 240) / 7740.0);
    EXPECT_EQ(g_EMapGroupEdit[1].bChanged, kFlagTrue);
    EXPECT_TRUE(IconDrawnAt(1500, 1500, kMainColour)) << "drawn where it was dropped";

    // Its box, at place 4 (right, tops level), dragged above the icon.
    const QPoint box = Px(1980 + 600, 1500 + 300);
    ASSERT_EQ(canvas->PartAt(box)->part, CanvasPart::Box);
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, box);
    QTest::mouseMove(canvas.get(), Px(1740, 1200));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, Px(1740, 1200));
    EXPECT_EQ(g_EMapGroupEdit[1].iInfo_Position, 2);
    EXPECT_EQ(canvas->logic().Canvas().elements.at(0).box.top, 1500 - 570);
}

TEST_F(EMapCanvasWidget, TheDoubleClickStoresAChosenPictureOnlyWhenSubmittedAndLoaded) {
    Paint("G1", 1);
    EXPECT_EQ(PixelAt(QPoint(10, 10)), kYardColour);
    const std::string yard = g_EMapGroupEdit[1].sMap_Path;

    Choose(QStringLiteral("hall.png"), false);
    EXPECT_EQ(g_EMapGroupEdit[1].sMap_Path, yard) << "the close box is Cancel";
    EXPECT_EQ(g_EMapGroupEdit[1].bChanged, 0);

    Choose(QStringLiteral("broken.png"), true);
    EXPECT_EQ(g_EMapGroupEdit[1].sMap_Path, yard);
    EXPECT_EQ(PixelAt(QPoint(10, 10)), kYardColour);
    EXPECT_EQ(eventwindowtest::CloseBoxes().size(), 1u) << "the reason is shown";

    // A small file of more pixels than a map picture may have is refused
    // by its size before it is decoded, which would hold the window.
    QImage plan(5000, 5001, QImage::Format_RGB888);
    plan.fill(Qt::white);
    ASSERT_TRUE(plan.save(QString::fromStdString((maps / "plan.png").string()), "PNG"));
    plan = QImage();
    Choose(QStringLiteral("plan.png"), true);
    EXPECT_EQ(g_EMapGroupEdit[1].sMap_Path, yard);
    EXPECT_EQ(PixelAt(QPoint(10, 10)), kYardColour);
    const std::vector<std::string> told = eventwindowtest::CloseBoxes();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("5000 x 5001 pixels, more than the 25000000 a map picture may have"),
              std::string::npos)
        << told[0];

    Choose(QStringLiteral("hall.png"), true);
    EXPECT_EQ(g_EMapGroupEdit[1].sMap_Path, (maps / "hall.png").string());
    EXPECT_EQ(g_EMapGroupEdit[1].bChanged, kFlagTrue);
    EXPECT_EQ(PixelAt(QPoint(10, 10)), kHallColour);
}

}  // namespace
