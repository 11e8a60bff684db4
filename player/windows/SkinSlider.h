// A slider painted from bitmaps: a background laid into the control, a thumb
// and an optional "active" thumb shown while the thumb is held, both with a
// transparent key colour (the colour of their pixel (0, 0)). The track runs
// 13 pixels in from each end. While the thumb is dragged a tool-tip can show
// the position as a time of day.
//
// Besides QAbstractSlider's signals it reports the end of every mouse
// gesture (a drag or page clicks) with TrackingEnded.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSlider>
#include <QString>

class SkinSlider : public QSlider {
    Q_OBJECT
public:
    // Flags of SetSkin: where the background goes, and the tool-tip.
    enum SkinFlag {
        kCentre = 0x01,
        kCentreOnThumbHeight = 0x02,
        kStretchWidth = 0x04,
        kTrackX = 0x08,
        kTip = 0x10,
        kTipFollows = 0x20,
        kCentreOnThumbWidth = 0x40,
        kStretchHeight = 0x80,
        kTrackY = 0x100,
    };

    explicit SkinSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Pictures by path (a file or a ":/skin/..." resource); an empty path
    // for no background or no active thumb. false when the thumb is missing.
    bool SetSkin(const QString& background, const QString& thumb, const QString& activeThumb, int flags);
    void SetPosRedraw(int position);
    void SetTipScale(double scale) { m_tipScale = scale; }

    // Where the thumb is drawn in a client of `w` × `h`.
    static QRect ThumbRect(QSize client, QSize thumb, int minimum, int maximum, int position, bool vertical);
    // "%H:%M:%S" of position × scale × 0.0001 seconds.
    static QString TipText(int position, double scale);
    // Where the background bitmap goes (its target rectangle).
    static QRect BackgroundRect(QSize client, QSize background, QSize thumb, int flags);

    QRect ThumbRect() const;
    bool ThumbHeld() const { return m_thumbHeld; }
    QString CurrentTipText() const { return TipText(value(), m_tipScale); }

signals:
    void TrackingEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildBackground();
    int ValueAt(QPoint point) const;
    void ShowTip();

    QImage m_backgroundPicture;
    QPixmap m_thumb, m_activeThumb, m_background;
    int m_flags = 0;
    double m_tipScale = 0;
    bool m_buttonDown = false, m_thumbHeld = false;
};
