// The on-screen text the player writes into a picture: its time in the
// chosen zone and its size, placed at one of six spots. Any thread (the
// render thread composes with it).
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

#include "player/app/OsdSettings.h"

class QImage;

// Zone and summer flag (1-based zone, 0 = UTC) of every time shown.
struct OsdZone {
    int zone = 0;
    int summer = 0;
};

// "%Y/%m/%d %H:%M:%S" of `seconds` in the zone, then " %d x %d".
QString OsdText(const OsdSettings& osd, OsdZone zone, uint32_t seconds, int width, int height);
// The font's pixel height: the text size, or the picture height / 13.
int OsdFontPixels(const OsdSettings& osd, int pictureHeight);
// Draws the text into `picture` → the rectangle it took (empty when there
// is no text).
QRect ComposeOsd(QImage& picture, const OsdSettings& osd, OsdZone zone, uint32_t seconds);
