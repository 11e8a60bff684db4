// The snapshot viewer's window mirrors its rules: the three layouts in its
// controls, the scroll bars moving the picture, paging through the files,
// the right button asking for the pop-up menu.
//
// With CADDOW_SCREENSHOTS naming a folder, the test also saves the window
// of each layout there as snapshot-<layout>.png: run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the windows as the window manager draws them.
#include "client/snapshot/Form_Snapshot.h"

#include "client/snapshot/SnapshotResult.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

struct StubHost : SnapshotViewerHost {
    fs::path folder;
    int popups = 0;
    int closed = 0;
    void SetSnapshotVar(bool) override {}
    void PopupSnapshotMenu(const QPoint&) override { ++popups; }
    void AskSave(QWidget*, std::function<void(bool)> answer) override { answer(false); }
    void mnu_Snapshot_savetojpg_Click() override {}
    void SnapshotViewerClosed() override { ++closed; }
    fs::path SnapshotFolder() override { return folder; }
};

// A picture with a frame and a cross, so a screenshot shows where it lies.
QImage Picture(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(1, 1, w - 3, h - 3);
    p.drawLine(0, 0, w, h);
    p.drawLine(w, 0, 0, h);
    return img;
}

void Screenshot(QWidget& window, const char* layout) {
    const char* folder = std::getenv("CADDOW_SCREENSHOTS");
    if (!folder || !*folder) return;
    QTest::qWait(200);
    const fs::path file = fs::path(folder) / (std::string("snapshot-") + layout + ".png");
    EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string()))) << file;
}

class FormSnapshotTest : public ::testing::Test {
protected:
    // A burst of `count` pictures of w x h, shown as the snapshot result does.
    Form_Snapshot* Open(int count, int w, int h) {
        host.folder = dir.path();
        for (int n = 1; n <= count; ++n) {
            const QColor c = QColor::fromHsv((n * 70) % 360, 160, 140);
            Picture(w, h, c).save(QString::fromStdString(snapshot::PagePath(dir.path(), "1_1_x", n).string()),
                                  "BMP");
        }
        auto* v = new Form_Snapshot(host, count);
        v->show();
        EXPECT_TRUE(v->LoadPicture(snapshot::PagePath(dir.path(), "1_1_x", 1)));
        v->setWindowTitle(QStringLiteral("Snapshot-NVR :1[ Hall ] / CH:1[ Door ]"));
        v->NewSnapshot();
        v->SetBurst("1_1_x", "2026-03-04 05:06:07");
        return v;
    }
    testsupport::TempDir dir;
    StubHost host;
};

TEST_F(FormSnapshotTest, TheControlsFollowTheLayoutOfEachSize) {
    // Large: a fixed 800 x 600 frame, both bars, the picture centred by them.
    QPointer<Form_Snapshot> v = Open(3, 1280, 720);
    EXPECT_EQ(v->size(), QSize(800, 600));
    EXPECT_EQ(v->Picture1->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(v->HScroll1->isVisible());
    EXPECT_TRUE(v->VScroll1->isVisible());
    EXPECT_EQ(v->picView->size(), QSize(1280, 720));
    EXPECT_EQ(v->picView->x(), v->Logic().hScroll.value);
    EXPECT_FALSE(v->Cmd_Ctrl[0]->isVisible());
    EXPECT_TRUE(v->Cmd_Ctrl[1]->isVisible());
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("1/3"));
    EXPECT_FALSE(v->TxtLoading->isVisible());
    Screenshot(*v, "large");

    // The bar moves the picture; its far end shows the right-hand part.
    v->HScroll1->setValue(v->HScroll1->maximum());
    EXPECT_EQ(v->picView->x(), v->Logic().hScroll.max);
    const int thumb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarSliderMin);
    EXPECT_EQ(v->picView->x() + 1280, 800 - thumb - 4) << "its right edge short of the vertical bar";

    // Paging loads the next file; a page whose file is gone keeps the
    // picture while the page box moves on.
    v->Cmd_Ctrl[1]->click();
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("2/3"));
    EXPECT_TRUE(v->Cmd_Ctrl[0]->isVisible());
    fs::remove(snapshot::PagePath(dir.path(), "1_1_x", 3));
    const QImage shown = v->ImageBuffer;
    v->Cmd_Ctrl[1]->click();
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("3/3"));
    EXPECT_EQ(v->ImageBuffer, shown);
    EXPECT_FALSE(v->Cmd_Ctrl[1]->isVisible());

    // The right button asks for the pop-up menu.
    QTest::mouseClick(v->picView, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(host.popups, 1);
    v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(host.closed, 1);

    // Medium: the window takes the picture's size.
    v = Open(1, 640, 480);
    EXPECT_EQ(v->size(), QSize(640, 480));
    EXPECT_EQ(v->picView->geometry(), QRect(0, 0, 640, 480));
    EXPECT_FALSE(v->HScroll1->isVisible());
    EXPECT_FALSE(v->Cmd_Ctrl[0]->isVisible());
    EXPECT_FALSE(v->Cmd_Ctrl[1]->isVisible());
    EXPECT_EQ(v->txtPage->text(), QStringLiteral("1/1"));
    Screenshot(*v, "medium");
    delete v;

    // Small: centred in the 320 x 240 area above the controls.
    v = Open(2, 200, 150);
    EXPECT_EQ(v->size(), QSize(320, 243));
    EXPECT_EQ(v->Picture1->geometry(), QRect(60, 45, 200, 150));
    EXPECT_FALSE(v->VScroll1->isVisible());
    Screenshot(*v, "small");
    delete v;
}

}  // namespace
