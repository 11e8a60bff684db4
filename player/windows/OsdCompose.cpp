/*
 * Builds the on-screen text from the flags, sizes the font, then measures and paints the text
 * straight into the image. ComposeOsd drives the other functions and keeps nothing between calls,
 * so the picture passed in is the only thing changed.
 */
#include "player/windows/OsdCompose.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include "player/windows/PlayerTimeText.h"

namespace {

// The value is read as 0xRRGGBB: 0x102030 gives red 16, green 32, blue 48.
QColor OsdColour(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

Qt::Alignment OsdAlignment(uint32_t position) {
    static constexpr Qt::Alignment kAlign[6] = {
        Qt::AlignTop | Qt::AlignLeft,    Qt::AlignTop | Qt::AlignHCenter,    Qt::AlignTop | Qt::AlignRight,
        Qt::AlignBottom | Qt::AlignLeft, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignRight,
    };
    // Positions 0 to 2 run along the top and 3 to 5 along the bottom; 6 or more falls back to
    // upper left.
    return kAlign[position < 6 ? position : 0];
}

}  // namespace

QString OsdText(const OsdSettings& osd, OsdZone zone, uint32_t seconds, int width, int height) {
    QString text;
    if (osd.flags & OSD_SHOW_TIME) {
        text = QString::fromStdString(PlayerTimeText(seconds, zone.zone, zone.summer));
    }
    // The leading space separates the size from the time, and stays when the size stands alone.
    if (osd.flags & OSD_SHOW_RESOLUTION) text += QString::asprintf(" %d x %d", width, height);
    return text;
}

int OsdFontPixels(const OsdSettings& osd, int pictureHeight) {
    // A height of 480 gives 36 pixels. Below 13 the division gives 0, which is raised to 1 because
    // Qt needs a positive pixel size.
    const int pixels = osd.textSize != 0 ? static_cast<int>(osd.textSize) : pictureHeight / 13;
    return pixels > 0 ? pixels : 1;
}

QRect ComposeOsd(QImage& picture, const OsdSettings& osd, OsdZone zone, uint32_t seconds) {
    const QString text = OsdText(osd, zone, seconds, picture.width(), picture.height());
    if (text.isEmpty() || picture.isNull()) return {};
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(OsdFontPixels(osd, picture.height()));
    QPainter p(&picture);
    p.setFont(font);
    const QRect whole = picture.rect();
    // Measuring and drawing use the same flags, so the filled box lies exactly behind the text.
    const QRect box =
        p.boundingRect(whole, static_cast<int>(OsdAlignment(osd.position) | Qt::TextSingleLine), text);
    if (osd.transparentBackground == 0) p.fillRect(box, OsdColour(osd.backgroundColour));
    p.setPen(OsdColour(osd.textColour));
    p.drawText(box, static_cast<int>(OsdAlignment(osd.position) | Qt::TextSingleLine), text);
    return box;
}
