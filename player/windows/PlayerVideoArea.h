// The player's video area: the frame sink of the playback engine. The
// engine's render thread composes each picture into the drawing surface
// (ComposePicture) and asks for a paint; the UI thread paints the surface
// letterboxed into the widget (or into the full-screen pane), magnified
// with its overview box while zoomed. The zoom state belongs to the UI
// thread, which alone paints: the render thread never reads it.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "player/engine/PlayerEngine.h"
#include "player/windows/OsdCompose.h"

class PlayerZoom;
class QPainter;

class PlayerVideoArea : public QWidget, public FrameSink {
    Q_OBJECT
public:
    explicit PlayerVideoArea(QWidget* parent = nullptr);

    // FrameSink (render thread, or the caller of an image's opening).
    void ComposePicture(const PlayerPicture& picture) override;
    void PaintPicture() override;
    void PictureSizeChanged(int width, int height) override;

    // The zoom state and transport of the window (UI thread); painting
    // without them draws the whole picture.
    void SetZoom(PlayerZoom* zoom, const PlayerState* state);
    // While the pane shows the picture this area stays black.
    void SetPaintedElsewhere(bool elsewhere);

    // The composed picture, its frame index and how many were composed.
    QImage Surface() const;
    int64_t SurfaceFrame() const;
    QSize SurfaceSize() const;
    uint64_t PicturesComposed() const { return m_composed.load(); }
    // The area within the widget the picture is painted into.
    QRect PictureRect() const;
    void Clear();
    // The on-screen text written into the pictures composed from now on.
    void SetOsd(bool on, const OsdSettings& osd, OsdZone zone);

    // Paints the picture into `area` of a painter (this widget or the pane).
    void PaintVideo(QPainter& p, const QRect& area) const;

signals:
    void PictureSizeReported(int width, int height);
    // A picture was composed (queued to the UI thread: repaint the pane too).
    void PicturePainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The overview box over a magnified picture drawn into `target` (the
    // surface lock held).
    void DrawZoomView(QPainter& p, const QRect& target) const;

    mutable std::mutex m_surfaceLock;
    QImage m_surface;
    int64_t m_surfaceFrame = -1;
    bool m_osdOn = false;  // the OSD fields are under m_surfaceLock
    OsdSettings m_osd;
    OsdZone m_osdZone;
    std::atomic<uint64_t> m_composed{0};
    PlayerZoom* m_zoom = nullptr;
    const PlayerState* m_state = nullptr;
    bool m_elsewhere = false;
};
