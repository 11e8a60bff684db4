/*
 * Holds up to three source pictures and renders them into a cache of ready faces that painting
 * copies from. The loaders only store a picture and mark the cache stale; the next paint calls
 * BuildFaces, then CurrentFace picks the cache index from the disabled, alternate, hover and
 * pressed flags. Clicks, SetFaceState and the mouse events change just those flags and request a
 * repaint. A standard picture has to be loaded before anything is painted.
 */
#include "player/windows/SkinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kSkinButtonBackground(237, 239, 241);

}  // namespace

void InitPlayerSkin() {
    // The static's initialiser runs once however many controls call this. Q_INIT_RESOURCE declares
    // an extern function, so it has to be used outside a namespace to link.
    static const bool registered = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    (void)registered;
}

SkinButton::SkinButton(QWidget* parent) : QAbstractButton(parent) {
    InitPlayerSkin();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // Connected in the constructor, so the flip runs before slots the owner connects later, and
    // those already read the new AlternateShown().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_toggle || m_disabled) return;
        m_alternateShown = !m_alternateShown;
        update();
    });
}

bool SkinButton::LoadPicture(const QString& path, QImage* picture) {
    // A failed read returns before anything is stored, so an earlier picture and its faces stay in
    // use.
    const QImage image(path);
    if (image.isNull()) return false;
    *picture = image.convertToFormat(QImage::Format_ARGB32);
    m_facesBuilt = false;
    return true;
}

bool SkinButton::LoadFacePicture(const QString& path) {
    return LoadPicture(path, &m_standard);
}

bool SkinButton::LoadAlternatePicture(const QString& path) {
    return LoadPicture(path, &m_alternate);
}

bool SkinButton::LoadDisabledPicture(const QString& path) {
    return LoadPicture(path, &m_disabledPicture);
}

void SkinButton::EnableToggle(bool on) {
    // The alternate picture has to be loaded first: without it the call changes nothing, and
    // loading one later does not turn the toggle on.
    if (m_alternate.isNull()) return;
    m_toggle = on;
    m_alternateShown = on;
    update();
}

void SkinButton::SetFaceState(int state) {
    // Both flags are rewritten on each call, so any state other than 1 or 2 returns to the
    // standard face.
    m_alternateShown = state == 1;
    m_disabled = state == 2;
    update();
}

void SkinButton::SetTipText(const QString& text, bool activate) {
    if (text.isEmpty()) return;
    // With `activate` false an existing tip is removed, whereas an empty text leaves it as it was.
    setToolTip(activate ? text : QString());
    setToolTipDuration(-1);
}

void SkinButton::ResetPressed() {
    setDown(false);
    // Hover is cleared even if the pointer is still over the button; the hot face returns with the
    // next enter event or press.
    m_hover = false;
    update();
}

int SkinButton::HotChannel(int value) {
    // 0 becomes 13 and 100 becomes 118; from 231 upwards the result is 255.
    return std::clamp(static_cast<int>(std::lround(value * 1.05 + 0.05 * 255)), 0, 255);
}

QImage SkinButton::HotImage(const QImage& picture) {
    // A 32-bit format is needed for the QRgb cast of each row below. scanLine detaches the copy,
    // so the caller's picture stays unchanged.
    QImage hot = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < hot.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(hot.scanLine(y));
        for (int x = 0; x < hot.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(HotChannel(qRed(p)), HotChannel(qGreen(p)), HotChannel(qBlue(p)), qAlpha(p));
        }
    }
    return hot;
}

SkinButton::Face SkinButton::ChooseFace(bool disabled, bool hasDisabled, bool alternate, bool hasAlternate,
                                        bool hot) {
    // The disabled face wins over hover and press.
    if (disabled && hasDisabled) return FaceDisabled;
    const bool alt = alternate && hasAlternate;
    if (hot) return alt ? FaceAlternateHot : FaceStandardHot;
    return alt ? FaceAlternate : FaceStandard;
}

SkinButton::Face SkinButton::CurrentFace() const {
    return ChooseFace(m_disabled, !m_disabledPicture.isNull(), m_alternateShown, !m_alternate.isNull(),
                      m_hover || isDown());
}

QImage SkinButton::FaceImage(Face face) const {
    return m_faces[face].toImage();
}

void SkinButton::BuildFaces() {
    // A face is never smaller than the standard picture, even when the widget is.
    const QSize size = this->size().expandedTo(m_standard.size());
    auto render = [&](const QImage& picture) {
        QPixmap face(size);
        face.fill(kSkinButtonBackground);
        QPainter p(&face);
        p.drawImage(0, 0, picture);
        return face;
    };
    m_faces[FaceStandard] = render(m_standard);
    m_faces[FaceStandardHot] = render(HotImage(m_standard));
    // Faces without a picture stay null pixmaps; CurrentFace passes the same isNull tests to
    // ChooseFace, which then never picks them.
    if (!m_alternate.isNull()) {
        m_faces[FaceAlternate] = render(m_alternate);
        m_faces[FaceAlternateHot] = render(HotImage(m_alternate));
    }
    if (!m_disabledPicture.isNull()) m_faces[FaceDisabled] = render(m_disabledPicture);
    m_facesBuilt = true;
}

QSize SkinButton::sizeHint() const {
    return m_standard.isNull() ? QSize(36, 36) : m_standard.size();
}

void SkinButton::paintEvent(QPaintEvent*) {
    // Without a standard picture the button draws nothing of its own.
    if (m_standard.isNull()) return;
    if (!m_facesBuilt) BuildFaces();
    QPainter p(this);
    p.drawPixmap(0, 0, m_faces[CurrentFace()]);
}

void SkinButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    update();
}

void SkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press.
    mousePressEvent(event);
}
