// How a skin piece paints its picture without holding it at its own size.
//
// A piece wears a skin file's picture either at the picture's own size (the
// corners) or stretched over the piece, smoothly scaled as a label with
// scaled contents stretches it. The window surface keeps what a piece
// painted, so a piece paints again only for the part a widget above it
// (a value of the information panel, a moved panel) lays bare: a few rows
// now and then. Holding the picture as its file gives it (a GIF: one byte
// a pixel and its palette) and making the painted pixels of just that part
// when it is laid bare keeps a quarter of a pixmap of the file's size and
// nothing of the stretched size, where a stretched pixmap of a 1920 x 1080
// window's edge and side pieces held some 1.9 MB.
//
// The pixels are those of the stretched pixmap: the scaling keeps every
// row to itself when the height is the picture's own (the top and bottom
// edges and the panels' backgrounds stretch only across), and every column
// when the width is (the side edges), so such a piece is scaled a band of
// rows, or of columns, at a time, each band the whole width (or height)
// of the piece; one stretched both ways, or on a screen of other than one
// device pixel a pixel, is scaled whole for the paint.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace mainviewer {

struct SkinSource {
    QImage image;  // as read (null: a blank piece)
    // The format a pixmap made from the picture holds its pixels in, which
    // is what the pixmap painted and what its stretched copy was scaled in.
    QImage::Format format = QImage::Format_Invalid;
};

// The picture as read, and the format a pixmap of it would hold.
SkinSource MakeSkinSource(QImage image);

// Paints the part `dirty` of a piece of `size` (logical pixels) wearing
// `source`: at its own size from the piece's top left (`stretch` false, or
// a picture as large as the piece), or stretched over the whole piece, as
// QLabel paints it with scaled contents on a screen of `ratio` device
// pixels a pixel.
void PaintSkinPiece(QPainter& painter, const SkinSource& source, QSize size, bool stretch, const QRect& dirty,
                    qreal ratio);

}  // namespace mainviewer
