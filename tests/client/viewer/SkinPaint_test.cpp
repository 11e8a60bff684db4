// A skin piece painted from its picture as read paints, pixel for pixel,
// what a label holding the picture (at its own size, or stretched with
// scaled contents) paints, for the whole piece and for parts of it laid
// bare, whichever way it is stretched and with transparent colours or
// without.
#include "client/viewer/SkinPaint.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <random>
#include <tuple>

namespace viewertest {
namespace {

using mainviewer::MakeSkinSource;
using mainviewer::PaintSkinPiece;
using mainviewer::SkinSource;

// A palette picture of many colours in no order, one of them transparent
// when `clear` is set: every scaled pixel blends neighbours that differ.
QImage Palette(int w, int h, bool clear) {
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    std::mt19937 random(7);
    for (int i = 0; i < 64; ++i)
        table.push_back(qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    if (clear) table[5] = qRgba(0, 0, 0, 0);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, uint(random() % 64));
    return image;
}

class Piece : public QWidget {
public:
    Piece(SkinSource source, bool stretch) : m_source(std::move(source)), m_stretch(stretch) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        PaintSkinPiece(p, m_source, size(), m_stretch, e->rect(), devicePixelRatio());
    }

private:
    SkinSource m_source;
    bool m_stretch;
};

QImage Grab(QWidget& w, const QRect& part) {
    return w.grab(part).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(SkinPaint, PaintsWhatALabelHoldingThePicturePaints) {
    const QImage file =
        QImageReader(QString::fromStdString((std::filesystem::path(CADDOW_BIN_DIR) / "Images" / "Skin" /
                                             "Caddow-View_MainViewer_08.gif")
                                                .string()))
            .read();
    ASSERT_FALSE(file.isNull());
    // What a case shows, the picture, the piece's size, whether it stretches.
    using Case = std::tuple<const char*, QImage, QSize, bool>;
    const Case cases[] = {
        {"across, a real skin file", file, QSize(1115, file.height()), true},
        {"across, many bands", Palette(40, 30, true), QSize(2000, 30), true},
        {"across, narrower", Palette(90, 12, false), QSize(31, 12), true},
        {"down, many bands", Palette(22, 60, true), QSize(22, 882), true},
        {"down, shorter", Palette(30, 50, false), QSize(30, 21), true},
        {"both ways", Palette(30, 20, true), QSize(97, 53), true},
        {"at its own size", Palette(60, 40, true), QSize(60, 40), true},
        {"a corner larger than its picture", Palette(50, 20, true), QSize(70, 90), false},
        {"a corner smaller than its picture", Palette(50, 20, false), QSize(30, 11), false},
    };
    for (const auto& [what, picture, size, stretch] : cases) {
        QLabel label;
        label.setScaledContents(stretch);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setPixmap(QPixmap::fromImage(picture));
        label.resize(size);
        Piece piece(MakeSkinSource(picture), stretch);
        piece.resize(size);
        const int w = size.width(), h = size.height();
        // The whole piece, a part inside, one at the far edges, a row, a column.
        for (const QRect& part :
             {QRect(0, 0, w, h), QRect(w / 5, h / 4, w / 2, h / 2 + 1),
              QRect(w / 3, h / 3, w - w / 3, h - h / 3), QRect(0, h / 2, w, 1), QRect(w - 1, 0, 1, h)}) {
            EXPECT_EQ(Grab(piece, part), Grab(label, part)) << what << " part " << part.x() << "," << part.y()
                                                            << " " << part.width() << "x" << part.height();
        }
    }
}

}  // namespace
}  // namespace viewertest
