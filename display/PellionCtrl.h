// One video tile. The streaming control hands it pictures (DrawImage) and
// status (NotifyEvent); hosts set its on-screen text, border, overlays and
// modes; it fires events as signals, synchronously, on its own thread.
//
// Intake holds the full picture where the tile is at least as large as it
// (or zoom is on): a copy of the caller's buffer, which is only read during
// the call, or a lent picture itself (no copy: its bytes are read until the
// next picture replaces it). A smaller tile holds only the picture scaled
// to its size. Painting composes straight onto the window's backing store
// (OnDraw draws onto any painter): black margins, the picture scaled onto
// it, the border, the on-screen text, the active region editor, the
// highlight areas and the pointer marks. Repaints coalesce, so many tiles
// share one flush.
//
// All tiles of a process share a bound of 300 MiB on the full-size pictures
// they hold, copied or lent; reaching it releases every tile's buffers and
// sets a flag that hosts poll with GetBufferInsurfficientOccured.
//
// Everything runs on the thread that made the tile (the UI thread).
#pragma once

#include "display/AlphaBlendTool.h"
#include "display/DigiZoom.h"
#include "display/LentPicture.h"
#include "display/MemDrawUtil_ObjLoss.h"
#include "display/MemDrawUtil_Tripwire.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace pellion {

// The five values of a producer notification record.
struct NotifyRecord {
    int32_t v[5] = {0, 0, 0, 0, 0};
};

// Motion cells to outline over the picture: a grid of square cells of
// `side` source pixels on a `sourceWidth` × `sourceHeight` source, and the
// active ones (bit c of word r: row r, column c). No side: nothing drawn.
struct MotionCellOverlay {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int side = 0;
    int columns = 0;
    int rows = 0;
    std::array<uint32_t, 25> active{};
    bool operator==(const MotionCellOverlay&) const = default;
};

// The picture's size and place in a tile.
struct FitResult {
    int width = 0;
    int height = 0;
    Rect rect;
};

// Where a srcWidth x srcHeight picture is shown in a dstWidth x dstHeight
// tile; none while a size is 0. Keeping the ratio never enlarges.
std::optional<FitResult> FitPictureRect(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                        bool keepRatio);

// The direction cursor index (0 to 23, 15 degrees each, clockwise from the
// right) pointing from the centre by (dx, dy); -1 at the centre.
int DirectionIndex(int dx, int dy);

class CPellionCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kVersion = "1.0.0.36";
    static constexpr int kMaxSide = 8192;
    static constexpr uint64_t kMemoryBound = uint64_t(300) * 1024 * 1024;
    static constexpr int kPtzRedrawMs = 500;

    explicit CPellionCtrl(QWidget* parent = nullptr);
    ~CPellionCtrl() override;

    // ---- properties and methods
    QString Version() const;
    int lCurrentChannel() const { return m_lCurrentChannel; }
    void SetlCurrentChannel(int v) { m_lCurrentChannel = v; }
    void CleanVideo();
    bool bPtzMode() const { return m_bPtzMode; }
    void SetbPtzMode(bool b);
    int MediaChStatus() const;
    void SetMediaChStatus(int v);
    QString sOsdString() const { return m_strOsd; }
    void SetsOsdString(const QString& s);
    int lOsdPosition() const { return m_lOsdPosition; }
    void SetlOsdPosition(int v);
    int lOsdSize() const { return m_nOsdPointSize / 10; }
    void SetlOsdSize(int points);
    bool bOsdBkTrans() const { return m_bOsdBkTrans; }
    void SetbOsdBkTrans(bool b);
    void SetOsdColor(long lTextR, long lTextG, long lTextB, long lBkR, long lBkG, long lBkB);
    void DrawVideoBorder(long lBorderR, long lBorderG, long lBorderB);
    int LoadBgBmp(const QString& sFullFilePath);
    void RotateVideo(int lRotateMode);
    int lRotateMode() const { return m_lRotateMode; }
    bool IsRotating() const { return m_bRotate; }

    // One picture of 3-byte (BGR24) or 4-byte (BGRA, the fourth byte 255)
    // pixels, rows `stride` bytes apart (pixelSize x width when 0). Ignored
    // when data is missing, a side is below 1 or above 8192, the stride is
    // too short or the pixel size is neither.
    void DrawImage(const uint8_t* pBuf, int nWidth, int nHeight, int stride = 0, int pixelSize = 3);
    // The same for a lent picture, which the tile keeps (and reads when it
    // paints) instead of copying it, until another picture or a release
    // lets it go; ignored when empty.
    void DrawImage(std::shared_ptr<const LentPicture> picture);
    // Notifications 2 (video lost), 9 (video back) with 0, and 3 (status).
    void NotifyEvent(int lEventID, int lEventParam);
    // Notifications 0, 1 and 4 to 7, which carry a record.
    void NotifyEvent(int lEventID, const NotifyRecord& record);

    bool bDigiPTZ_On() const { return m_bDigiPtz; }
    void SetbDigiPTZ_On(bool b);
    QString GetIM_ROI_String(int lType) const;
    void SetIM_ROI_String(int lType, const QString& sROI);
    int lIMSettingType() const { return m_lIMSettingType; }
    void SetlIMSettingType(int v);
    bool bImageEnhanceOn() const { return m_bImageEnhance; }
    void SetbImageEnhanceOn(bool b) { m_bImageEnhance = b; }
    int GetIM_ROI_Count(int lType) const;
    // Type 11 covers the whole picture; other types take the area in
    // picture pixels. The index, or -1 when all ten are taken.
    int AddHighLightArea(int nEventType, const Rect& vpEventParam = {});
    int RemoveHighLightArea(int nEventType, int lAreaIdx);
    int ClearHighLightArea();
    bool bImageKeepRatio() const { return m_bKeepRatio; }
    void SetbImageKeepRatio(bool b);
    // 1 once after the buffers of all tiles were released for lack of memory.
    static int GetBufferInsurfficientOccured();

    // ---- for the streaming control and tests
    // The moving cells of the picture just given, outlined when the tile
    // paints (the picture itself is shared with other tiles and stays
    // untouched); an empty overlay clears them.
    void SetMotionCells(const MotionCellOverlay& cells);
    const MotionCellOverlay& MotionCells() const { return m_motionCells; }
    // Where a picture of this size is shown now; none while the tile is empty.
    std::optional<FitResult> PictureRect(int width, int height) const;
    // Draws the tile as the window shows it onto any painter.
    void OnDraw(QPainter& painter, const QRect& bounds);
    // Bytes of full-size pictures held by all tiles.
    static uint64_t TotalFrameBytes();
    uint64_t FrameBytes() const { return m_nFrameBytes; }
    bool HasPicture() const { return m_bHasPicture; }
    // The lent picture the tile holds, nullptr none.
    const LentPicture* HeldLent() const { return m_lent.get(); }
    // The size the picture is shown at in the tile.
    QSize ScaledSize() const;
    QSize FrameSize() const { return {m_nFrameWidth, m_nFrameHeight}; }
    const CDigiZoom& Zoom() const { return m_zoom; }
    bool IsZoomed() const { return m_bZoomed; }
    const CMemDrawUtil_HighLight& HighLight() const { return m_highLight; }
    // The direction cursor last set, -1 none.
    int CursorIndex() const { return m_cursorIndex; }
    // Repaints asked for by pointer moves in PTZ mode (all tiles).
    static int PtzRedrawCount();
    // Pictures taken, and of those how many reached the window (a picture
    // replaced before a repaint is never shown).
    long PicturesTaken() const { return m_nTaken; }
    long PicturesShown() const { return m_nShown; }
    // Paints that scaled the held picture straight onto the surface.
    long PaintedStraight() const { return m_nPaintedStraight; }
    // Whether the tile keeps a picture of its own at its size.
    bool HoldsTilePicture() const { return !m_pScaled.isNull(); }

signals:
    void MouseDown(short Button, short Shift, int x, int y);
    void MouseMove(short Button, short Shift, int x, int y);
    void MouseUp(short Button, short Shift, int x, int y);
    void OnFrameRate(int lChannelIndex, int lFrameRate);
    void OnBitRate(int lChannelIndex, int lBitRate);
    void OnVideoLoss(int lChannelIndex);
    void OnConnectionStatus(int lChannelIndex, int lStatus);
    void OnIMDetect(int lChannelIndex, int lMode, int lAlarmPeakValue, int lAlarmPeakTimeInSec,
                    int lAlarmCntInInterval, int lIntervalStartTime);
    void OnVideoInfo(int lChannelIndex, int lType, int lParam1, int lParam2);
    void OnIMDetectStart(int lChannelIndex, int lMode, int lTimeInSec);
    void OnMouseWheelEvent(int lChannelIndex, int nFlags, short zDelta, int lPosX, int lPosY);
    void OnVideoReturn(int lChannelIndex);
    void DblClick(short sButton, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend struct TileRegistry;

    void ReleaseVideoBuffer();
    // DrawImage's intake; `lent` is the picture `src` belongs to, if any.
    void Take(const uint8_t* src, int width, int height, int stride, int pixelSize,
              std::shared_ptr<const LentPicture> lent);
    // The full picture held (copied or lent), nullptr none; its rows' distance.
    const uint8_t* HeldPixels() const;
    int HeldStride() const;
    // Scales `src` (BGR24) into the held tile picture at the fitted size.
    void ScaleFrame(const uint8_t* src, int width, int height, int stride, int pixelSize);
    void ApplyFrameSize(int width, int height);
    void UpdateHighLightPictureArea();
    void DrawMotionCells(QPainter& painter);
    void DrawVideoFrame(QPainter& painter, int w, int h);
    void PaintMargins(QPainter& painter, const Rect& r, int w, int h);
    bool PaintHeldPicture(QPainter& painter, const Rect& r);
    void ComposeZoom(QPainter& painter, int w, int h);
    void DrawOsd(QPainter& painter, int w, int h);
    void DrawBorderRect(QPainter& painter, int w, int h);
    void DrawMarks(QPainter& painter, int w, int h);
    void SetDirectionCursor(int index);
    Rect ClientRect() const { return {0, 0, width(), height()}; }

    // Properties and status.
    int m_lCurrentChannel = -1;
    bool m_bPtzMode = false;
    int m_lMediaChStatus = -1;
    bool m_bDetectStarted = false;
    bool m_bVideoLost = false;
    QString m_strOsd;
    int m_lOsdPosition = 0;
    Qt::Alignment m_nOsdFormat = Qt::AlignLeft | Qt::AlignTop;
    int m_nOsdPointSize = 120;
    QFont m_fontOsd;
    bool m_bOsdBkTrans = false;
    QColor m_crOsdText = Qt::white;
    QColor m_crOsdBack = Qt::black;
    QColor m_crBorder = Qt::black;
    int m_nBorderWidth = 0;
    int m_nBorderInset = 0;
    QPen m_penBorder{Qt::black, 0};  // m_crBorder, m_nBorderWidth wide
    // Cross-hair, drag line, zoom rectangles and navigator.
    const QPen m_penMarker{QColor(255, 50, 50), 2};
    int m_lRotateMode = 0;
    bool m_bRotate = false;
    bool m_bImageEnhance = false;
    bool m_bKeepRatio = false;

    // Pictures.
    bool m_bHasPicture = false;
    std::unique_ptr<uint8_t[]> m_pFrame;        // full-size copy, counted against the bound
    std::shared_ptr<const LentPicture> m_lent;  // or the lent picture held in its place
    uint64_t m_nFrameBytes = 0;  // counted: the copy's size (the largest picture since the last
                                 // release), or the lent picture's
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    bool m_bFrameHeld = false;     // m_pFrame or m_lent holds the last picture
    int m_nFramePixel = 3;         // its bytes a pixel (3 or 4)
    bool m_bScalePending = false;  // the held picture is newer than m_pScaled
    QImage m_pScaled;              // RGB32, the picture at its size in the tile
    int m_nScaledWidth = 0;        // the size last scaled to; kept when released
    int m_nScaledHeight = 0;
    Rect m_scaledRect;    // where m_pScaled is shown
    QImage m_zoomDC;      // RGB32, the zoomed part of the full picture
    QImage m_background;  // a background bitmap, until a picture comes

    // Overlays.
    CAlphaBlendTool m_alphaBlend;
    CMemDrawUtil_ObjLoss m_editorObjLoss{&m_alphaBlend};
    CMemDrawUtil_Tripwire m_editorTripwire{&m_alphaBlend};
    CMemDrawUtil_HighLight m_highLight{&m_alphaBlend};
    // The editor chosen by lIMSettingType: drawn, and its mouse side takes
    // the pointer.
    CRegionEditor* m_pActiveEditor = nullptr;
    CMemDrawUtil_MouseOp* m_pActiveMouseOp = nullptr;
    int m_lIMSettingType = 0;
    QString m_strRoiObjLoss;
    QString m_strRoiTripwire;
    bool m_bRoiPending = false;
    int m_nFullFrameArea = -1;
    MotionCellOverlay m_motionCells;

    // Pointer and zoom.
    CDigiZoom m_zoom;
    bool m_bDigiPtz = false;
    bool m_bZoomed = false;
    bool m_bZoomPanning = false;
    bool m_bZoomSelecting = false;
    QPoint m_ptDown;
    QPoint m_ptMouse;
    QPoint m_ptCentre;
    bool m_bPtzDrag = false;
    bool m_bCursorSet = false;
    bool m_bMouseTracked = false;
    int m_cursorIndex = -1;

    long m_nTaken = 0;
    long m_nShown = 0;
    long m_nLastShown = 0;  // m_nTaken at the last repaint
    long m_nPaintedStraight = 0;
};

}  // namespace pellion
