// A push button drawn from PNG faces: a standard picture, an optional
// alternate one (two-state buttons) and an optional disabled one. While the
// mouse is over the button or it is pressed, a brighter copy is shown. Each
// face is rendered once, on the first paint, and afterwards only copied.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

// Registers the compiled-in faces (":/skin/...") once; the skinned
// controls call it themselves.
void InitPlayerSkin();

class SkinButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Face { FaceStandard, FaceStandardHot, FaceAlternate, FaceAlternateHot, FaceDisabled };

    explicit SkinButton(QWidget* parent = nullptr);

    // The pictures (a file or a ":/skin/..." resource); false when one cannot
    // be read, and the button stays without it.
    bool LoadFacePicture(const QString& path);
    bool LoadAlternatePicture(const QString& path);
    bool LoadDisabledPicture(const QString& path);

    // Only with an alternate picture: a click flips between the two.
    void EnableToggle(bool on);
    // 0 standard, 1 alternate, 2 disabled.
    void SetFaceState(int state);
    void SetTipText(const QString& text, bool activate);
    // The pressed or hovered look goes back to the plain face.
    void ResetPressed();

    bool AlternateShown() const { return m_alternateShown; }
    bool DisabledShown() const { return m_disabled; }
    // The face the next paint copies.
    Face CurrentFace() const;
    QImage FaceImage(Face face) const;

    // A colour channel of the hot face: × 1.05 + 0.05, limited to 255.
    static int HotChannel(int value);
    static QImage HotImage(const QImage& picture);
    static Face ChooseFace(bool disabled, bool hasDisabled, bool alternate, bool hasAlternate, bool hot);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildFaces();
    bool LoadPicture(const QString& path, QImage* picture);

    QImage m_standard, m_alternate, m_disabledPicture;
    QPixmap m_faces[5];
    bool m_facesBuilt = false;
    bool m_disabled = false;
    bool m_toggle = false;
    bool m_alternateShown = false;
    bool m_hover = false;
};
