/*
 * Maps a slider value to a thumb position and back, and replaces QSlider's painting and mouse
 * handling with its own. SetSkin loads the pictures and composes the background into one pixmap,
 * which is composed again when the size changes; painting copies it and lays the thumb on top.
 * ThumbRect turns the value into pixels and ValueAt turns pixels into a value, so their track
 * arithmetic has to stay in step. A press either takes hold of the thumb or pages, moves matter
 * only while it is held, and the release ends the gesture with TrackingEnded.
 */
#include "player/windows/SkinSlider.h"

#include "player/windows/SkinButton.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <ctime>

namespace {

const QColor kSkinSliderBackground(237, 239, 241);
constexpr int kTrackInset = 13;

QPixmap KeyedPixmap(const QString& path) {
    const QImage image(path);
    // Tested before pixel(0, 0) is read, which needs a valid image. The null pixmap returned here
    // is what SetSkin reports as a missing thumb.
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Only exact matches of the key colour become transparent; a slightly different shade stays
    // visible.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    return pixmap;
}

}  // namespace

SkinSlider::SkinSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    InitPlayerSkin();
    setMouseTracking(false);
}

bool SkinSlider::SetSkin(const QString& background, const QString& thumb, const QString& activeThumb,
                         int flags) {
    m_flags = flags;
    m_activeThumb = activeThumb.isEmpty() ? QPixmap() : KeyedPixmap(activeThumb);
    m_thumb = KeyedPixmap(thumb);
    m_backgroundPicture = background.isEmpty() ? QImage() : QImage(background);
    // Must follow the loading of the thumb, because BackgroundRect places the background by the
    // thumb's size.
    BuildBackground();
    update();
    return !m_thumb.isNull();
}

void SkinSlider::SetPosRedraw(int position) {
    // Taken before setValue, so that the repaint covers both the place the thumb leaves and the
    // one it reaches.
    const QRect old = ThumbRect();
    setValue(position);
    update(old.united(ThumbRect()));
}

QRect SkinSlider::ThumbRect(QSize client, QSize thumb, int minimum, int maximum, int position,
                            bool vertical) {
    // An empty range puts the thumb at the start instead of dividing by zero. Example: client
    // width 127, thumb width 10, range 0 to 100, position 50 gives r = 0.5 and left = 13 + 50 - 5
    // = 58.
    const double r = maximum > minimum ? static_cast<double>(position - minimum) / (maximum - minimum) : 0.0;
    if (vertical) {
        const int top = kTrackInset + static_cast<int>((client.height() - 27) * r) - thumb.height() / 2;
        return {0, top, thumb.width(), thumb.height()};
    }
    const int left = kTrackInset + static_cast<int>((client.width() - 27) * r) - thumb.width() / 2;
    return {left, 0, thumb.width(), thumb.height()};
}

QRect SkinSlider::ThumbRect() const {
    return ThumbRect(size(), m_thumb.size(), minimum(), maximum(), value(), orientation() == Qt::Vertical);
}

QString SkinSlider::TipText(int position, double scale) {
    // The fraction of a second is cut off: position 36615000 at scale 1 is 3661.5 s and reads
    // 01:01:01. The text is UTC and wraps after 24 hours.
    const std::time_t seconds = static_cast<std::time_t>(position * scale * 0.0001);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return QString::fromLatin1(text);
}

QRect SkinSlider::BackgroundRect(QSize client, QSize background, QSize thumb, int flags) {
    int x = 0, y = 0;
    // The first centring flag that matches wins; the track flags afterwards replace x or y
    // whatever the centring gave.
    if (flags & kCentre) {
        x = (client.width() - background.width()) / 2;
        y = (client.height() - background.height()) / 2;
    } else if (flags & kCentreOnThumbHeight) {
        x = (client.width() - background.width()) / 2;
        y = (thumb.height() - background.height()) / 2;
    } else if (flags & kCentreOnThumbWidth) {
        x = (thumb.width() - background.width()) / 2;
        y = (client.height() - background.height()) / 2;
    }
    if (flags & kTrackX) x = kTrackInset - thumb.width() / 2;
    if (flags & kTrackY) y = kTrackInset - thumb.height() / 2;
    int w = background.width(), h = background.height();
    // With kTrackX the same margin is left on both sides: client width 200 and thumb width 10 give
    // x = 8 and w = 184. If both stretch flags are set, only the width stretches.
    if (flags & kStretchWidth)
        w = client.width() - ((flags & kTrackX) ? 2 * x : 0);
    else if (flags & kStretchHeight)
        h = client.height() - ((flags & kTrackY) ? 2 * y : 0);
    return {x, y, w, h};
}

void SkinSlider::BuildBackground() {
    if (size().isEmpty()) return;
    m_background = QPixmap(size());
    m_background.fill(kSkinSliderBackground);
    if (m_backgroundPicture.isNull()) return;
    QPainter p(&m_background);
    p.drawImage(BackgroundRect(size(), m_backgroundPicture.size(), m_thumb.size(), m_flags),
                m_backgroundPicture);
}

void SkinSlider::resizeEvent(QResizeEvent* event) {
    QSlider::resizeEvent(event);
    BuildBackground();
}

void SkinSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Also covers a first paint before any background has been composed.
    if (m_background.size() != size()) BuildBackground();
    p.drawPixmap(0, 0, m_background);
    // Without an active thumb the normal one is drawn while dragging.
    const QPixmap& thumb = m_thumbHeld && !m_activeThumb.isNull() ? m_activeThumb : m_thumb;
    // A disabled slider shows its background alone.
    if (!thumb.isNull() && isEnabled()) p.drawPixmap(ThumbRect().topLeft(), thumb);
}

int SkinSlider::ValueAt(QPoint point) const {
    const bool vertical = orientation() == Qt::Vertical;
    const int along = vertical ? point.y() : point.x();
    const int length = (vertical ? height() : width()) - 27;
    // A control too short for a track would otherwise divide by zero or a negative length.
    if (length <= 0) return minimum();
    const double r = std::clamp(static_cast<double>(along - kTrackInset) / length, 0.0, 1.0);
    // Adding 0.5 rounds to the nearest step: width 127, range 0 to 10 and x = 70 give 0.57 × 10 +
    // 0.5 = 6.2, so 6.
    return minimum() + static_cast<int>(r * (maximum() - minimum()) + 0.5);
}

void SkinSlider::ShowTip() {
    if (!(m_flags & (kTip | kTipFollows))) return;
    const QRect thumb = ThumbRect();
    const QPoint at = (m_flags & kTipFollows) ? thumb.bottomLeft() : QPoint(0, height());
    QToolTip::showText(mapToGlobal(at), CurrentTipText(), this);
}

void SkinSlider::mousePressEvent(QMouseEvent* event) {
    // The base handler is not called, so QSlider's own hit testing and dragging stay out of the
    // way.
    if (event->button() != Qt::LeftButton) return;
    m_buttonDown = true;
    const QRect old = ThumbRect();
    if (old.contains(event->position().toPoint())) {
        m_thumbHeld = true;
        setSliderDown(true);
        ShowTip();
    } else {
        // A click beside the thumb pages towards it.
        const bool after = ValueAt(event->position().toPoint()) > value();
        triggerAction(after ? SliderPageStepAdd : SliderPageStepSub);
    }
    update(old.united(ThumbRect()));
}

void SkinSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_thumbHeld) return;
    const QRect old = ThumbRect();
    // With Qt's default tracking this changes value() at once, which the tip and ThumbRect below
    // read.
    setSliderPosition(ValueAt(event->position().toPoint()));
    ShowTip();
    update(old.united(ThumbRect()));
}

void SkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_buttonDown) return;
    if (m_thumbHeld) {
        setSliderDown(false);
        QToolTip::hideText();
    }
    // Cleared before the signal, so a slot of TrackingEnded sees ThumbHeld() false;
    // sliderReleased, sent by setSliderDown above, still sees it true.
    m_buttonDown = m_thumbHeld = false;
    update();
    emit TrackingEnded();
}

void SkinSlider::keyPressEvent(QKeyEvent* event) {
    QSlider::keyPressEvent(event);
    update();
}
