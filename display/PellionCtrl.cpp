/*
 * Implements a video tile as a Qt widget that takes pictures in, keeps or scales them, and paints
 * them with text, regions, highlights and pointer marks. Take stores a copied or lent picture and,
 * where it can, leaves the scaling to the paint, which goes straight into the window, through a
 * tile-size image or through the zoom view. The tiles share one registry that adds up the bytes of
 * held pictures and empties every tile when the bound is reached; its lock guards the sum, the
 * tile list and the cursors. Mouse events feed the active region editor, the zoom and the
 * direction cursor.
 */
#include "display/PellionCtrl.h"

#include "display/PictureOps.h"
#include "platform/rt/Clock.h"

#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace pellion {

// What all tiles of the process share: the tile's globals, made on first
// use (the cursors need the application object).
struct TileRegistry {
    // Recursive because ReleaseAll holds it while each tile's ReleaseVideoBuffer calls Count,
    // which locks it again; a plain mutex would deadlock there.
    std::recursive_mutex g_lockControls;
    std::vector<CPellionCtrl*> g_lstControls;  // in creation order; its size is the instance count
    // The sum of m_nFrameBytes over the listed tiles. Whoever changes one must change the other,
    // or the memory bound is tested against a wrong figure.
    uint64_t g_nTotalFrameBytes = 0;
    bool g_bBufferInsufficient = false;
    std::array<QCursor, 24> g_hDirCursors;
    bool cursorsMade = false;
    // Stays false until the first PTZ redraw, so that one is not measured against the zero start
    // time.
    bool ptzRedrawn = false;
    std::chrono::microseconds g_dwLastPtzRedraw{0};
    int ptzRedrawCount = 0;

    static TileRegistry& Get() {
        static TileRegistry r;
        return r;
    }

    // Releases the buffers of every tile (the memory bound was reached).
    void ReleaseAll() {
        std::lock_guard g(g_lockControls);
        // Each tile subtracts its own bytes through Count, so the total falls with every step.
        for (CPellionCtrl* t : g_lstControls) t->ReleaseVideoBuffer();
        g_bBufferInsufficient = true;
    }

    void Count(int64_t delta) {
        std::lock_guard g(g_lockControls);
        // The signed detour lets a negative delta subtract. The sum stays at or above zero as long
        // as a tile takes back only what it has added.
        g_nTotalFrameBytes = uint64_t(int64_t(g_nTotalFrameBytes) + delta);
    }

    void MakeCursors();
};

namespace {

const QColor kHighLightColour(255, 0, 0);
const QColor kMotionCellColour(0, 255, 0);

// Hot spots of the 24 direction cursors, 15 degrees apart clockwise from
// the right; each lies on the edge the arrow points to.
constexpr int kHotSpots[24][2] = {{31, 16}, {31, 21}, {31, 24}, {31, 31}, {24, 31}, {21, 31},
                                  {16, 30}, {10, 31}, {7, 31},  {0, 31},  {0, 24},  {0, 21},
                                  {0, 16},  {0, 10},  {0, 7},   {0, 0},   {7, 0},   {10, 0},
                                  {16, 0},  {21, 0},  {24, 0},  {31, 0},  {31, 7},  {31, 10}};

// Key flags of a mouse message: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle.
int KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (mods & Qt::ShiftModifier ? 4 : 0) | (mods & Qt::ControlModifier ? 8 : 0) |
           (buttons & Qt::MiddleButton ? 16 : 0);
}

// The stock events' button (1 left, 2 right, 4 middle) and shift (1 Shift, 2 Ctrl, 4 Alt).
short StockButton(Qt::MouseButtons b) {
    return short((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                 (b & Qt::MiddleButton ? 4 : 0));
}
short StockShift(Qt::KeyboardModifiers m) {
    return short((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                 (m & Qt::AltModifier ? 4 : 0));
}

}  // namespace

// Call with g_lockControls held. Does nothing while the cursors exist; the last tile's destructor
// drops them and clears the flag.
void TileRegistry::MakeCursors() {
    if (cursorsMade) return;
    // Set before the loop, so a cursor whose picture could not be made keeps the default shape and
    // is not tried again on each move.
    cursorsMade = true;
    for (int k = 0; k < 24; ++k) {
        // An arrow pointing right, turned by 15 k degrees, red on white
        // (white is transparent).
        QPixmap pixmap(32, 32);
        if (pixmap.isNull()) {
            qWarning("%d (%d): failed with error %d: %s", 4, int(g_lstControls.size()), 0,
                     "no picture for a direction cursor");
            continue;
        }
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The arrow is laid out around the origin, so the centre is moved before the turn. With y
        // growing downward a positive angle turns clockwise: k = 6 points down, and its hot spot
        // is (16,30).
        p.translate(16, 16);
        p.rotate(15.0 * k);
        const QPointF arrow[] = {{15, 0}, {3, -9}, {3, -4}, {-12, -4}, {-12, 4}, {3, 4}, {3, 9}};
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 50, 50));
        p.drawPolygon(arrow, 7);
        // The painter must let go of the pixmap before the cursor is made from it.
        p.end();
        g_hDirCursors[k] = QCursor(pixmap, kHotSpots[k][0], kHotSpots[k][1]);
    }
}

// Returns nothing when a side is zero or negative. A picture that fits is centred at its own size
// and never enlarged; without keepRatio it fills the tile. For a 300 x 300 tile, 100 x 50 gives
// {100,125,200,175} and 800 x 400 shrinks to 300 x 150 at {0,75,300,225}.
std::optional<FitResult> FitPictureRect(int sw, int sh, int dw, int dh, bool keepRatio) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return std::nullopt;
    if (!keepRatio || (sw == dw && sh == dh)) return FitResult{dw, dh, {0, 0, dw, dh}};
    int w = sw, h = sh;
    if (!(sw <= dw && sh <= dh)) {
        const double r = double(sw) / sh;
        // A tile relatively wider than the picture is limited by its height, any other by its
        // width: 800 x 400 in 400 x 100 becomes 200 x 100 with 100 pixels free on each side.
        if (double(dw) / dh > r) {
            h = dh;
            w = Trunc(r * dh);
        } else {
            w = dw;
            h = Trunc(dw / r);
        }
    }
    const int left = (dw - w) / 2, top = (dh - h) / 2;
    return FitResult{w, h, {left, top, left + w, top + h}};
}

// Gives the 15-degree sector of an offset from the centre, clockwise from the right, or -1 for no
// direction. The bounds are the tangents of 7.5, 22.5 and so on up to 82.5 degrees, so each sector
// is centred on its cursor's angle.
int DirectionIndex(int dx, int dy) {
    static constexpr float kBounds[] = {0.1317f, 0.4142f, 0.7673f, 1.3032f, 2.4142f, 7.5958f};
    int base, a, b;
    // Each quadrant picks a along its first axis and b along its second, so |b / a| is always the
    // tangent of the angle past the first axis. An offset of (-10,10) starts at 6, has ratio 1 and
    // ends in sector 9.
    if (dx >= 0 && dy >= 0)
        base = 0, a = dx, b = dy;
    else if (dx < 0 && dy >= 0)
        base = 6, a = dy, b = dx;
    else if (dx < 0 && dy < 0)
        base = 12, a = dx, b = dy;
    else
        base = 18, a = dy, b = dx;
    // Beyond 82.5 degrees the offset belongs to the next quadrant's first sector, and the
    // remainder wraps 24 to 0. This also catches a == 0 with b non-zero, so straight down gives 6
    // and only the centre is left for the next test.
    if (std::fabs(float(b)) > 7.5958f * std::fabs(float(a))) return (base + 6) % 24;
    if (a == 0) return -1;  // the centre itself
    const float v = std::fabs(float(b) / float(a));
    float lower = 0;
    for (int s = 0; s < 6; ++s) {
        if (lower <= v && v < kBounds[s]) return base + s;
        lower = kBounds[s];
    }
    return -1;
}

CPellionCtrl::CPellionCtrl(QWidget* parent) : QWidget(parent) {
    // Qt does not fill the background for such a widget, so OnDraw has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this, moves arrive only with a button pressed, and neither the editors' hover marks
    // nor the direction cursor would follow the pointer.
    setMouseTracking(true);
    m_alphaBlend.Init();
    m_fontOsd.setFamily("Arial");
    // m_nOsdPointSize counts tenths of a point.
    m_fontOsd.setPointSizeF(m_nOsdPointSize / 10.0);
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    r.g_lstControls.push_back(this);
}

CPellionCtrl::~CPellionCtrl() {
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    const auto it = std::find(r.g_lstControls.begin(), r.g_lstControls.end(), this);
    if (it != r.g_lstControls.end()) {
        // Subtracted under the same lock as the erase; otherwise ReleaseAll could run in between
        // and take these bytes off a second time.
        r.g_nTotalFrameBytes -= m_nFrameBytes;
        r.g_lstControls.erase(it);
    }
    if (r.g_lstControls.empty() && r.cursorsMade) {
        // The registry is a static and outlives the application object, which cursors must not, so
        // they go with the last tile.
        r.g_hDirCursors = {};
        r.cursorsMade = false;
    }
}

QString CPellionCtrl::Version() const {
    // Empty until Qt has created the widget's window.
    return testAttribute(Qt::WA_WState_Created) ? QString(kVersion) : QString();
}

// ---------------------------------------------------------------- intake

void CPellionCtrl::DrawImage(const uint8_t* pBuf, int w, int h, int stride, int px) {
    Take(pBuf, w, h, stride, px, nullptr);
}

void CPellionCtrl::DrawImage(std::shared_ptr<const LentPicture> picture) {
    if (!picture) return;
    // The reference is needed because arguments are evaluated in no fixed order: picture may
    // already be moved from when p.Data() is called. The object itself lives on in the moved
    // pointer.
    const LentPicture& p = *picture;
    Take(p.Data(), p.Width(), p.Height(), p.Stride(), p.PixelSize(), std::move(picture));
}

void CPellionCtrl::Take(const uint8_t* pBuf, int w, int h, int stride, int px,
                        std::shared_ptr<const LentPicture> lent) {
    // A picture with a missing buffer, a side out of range or an odd pixel size is dropped without
    // a trace; the one shown before stays.
    if (!pBuf || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || (px != 3 && px != 4)) return;
    // Zero stands for rows without padding. A stride shorter than a row, and so any negative one,
    // is refused.
    if (stride == 0) stride = w * px;
    if (stride < w * px) return;
    // Counted without row padding and in 64 bits, also for a lent picture whose rows are padded.
    const uint64_t size = uint64_t(w) * uint64_t(h) * uint64_t(px);
    m_bHasPicture = true;
    m_background = QImage();
    TileRegistry& reg = TileRegistry::Get();
    // The full picture is held unless the tile is smaller than it (then
    // only the tile-size picture is): a lent picture as it came, any other
    // copied.
    const bool keep = m_bDigiPtz || uint64_t(width()) * uint64_t(height()) * uint64_t(px) >= size;
    // The bytes are given back before m_nFrameBytes is zeroed. The picture is then scaled further
    // down, while the pixels passed in are still valid.
    if (!keep) {
        m_pFrame.reset();
        reg.Count(-int64_t(m_nFrameBytes));
        m_nFrameBytes = 0;
        m_lent.reset();
        m_bFrameHeld = false;
    } else if (lent) {
        // Counted against the bound as a copy would be; a copy of our own
        // is not kept beside it.
        m_pFrame.reset();
        m_lent = std::move(lent);
        m_bFrameHeld = true;
        if (size != m_nFrameBytes) {
            const bool grew = size > m_nFrameBytes;
            // The sum and m_nFrameBytes change together before the bound is tested, because
            // ReleaseAll makes this tile subtract m_nFrameBytes as well. Only growth can reach the
            // bound, so a smaller picture skips the test.
            reg.Count(int64_t(size) - int64_t(m_nFrameBytes));
            m_nFrameBytes = size;
            if (grew && TotalFrameBytes() >= kMemoryBound) {
                qDebug("Memory bound reached, release all video buffer");
                reg.ReleaseAll();
                return;
            }
        }
    } else {
        m_lent.reset();
        // A smaller picture reuses the buffer, and m_nFrameBytes keeps the buffer's size: after
        // 640 x 480 x 3 a picture of 320 x 240 x 3 still counts 921600 bytes. The null test covers
        // a tile that last held a lent picture, whose bytes are counted although there is no
        // buffer.
        if (!m_pFrame || size > m_nFrameBytes) {
            reg.Count(-int64_t(m_nFrameBytes));
            // The old buffer is freed before the new one is requested, so the two never exist side
            // by side.
            m_pFrame.reset();
            m_nFrameBytes = 0;
            m_bFrameHeld = false;
            // The nothrow form reports failure as null. Every tile then gives up its buffers and
            // this picture is lost.
            m_pFrame.reset(new (std::nothrow) uint8_t[size]);
            if (!m_pFrame) {
                qDebug("Catch memory allocation fail");
                reg.ReleaseAll();
                return;
            }
            m_nFrameBytes = size;
            reg.Count(int64_t(size));
            if (TotalFrameBytes() >= kMemoryBound) {
                qDebug("Memory bound reached, release all video buffer");
                reg.ReleaseAll();
                return;
            }
        }
    }
    // Before the pixels are stored, because the regions and highlights have to be converted to the
    // new picture size.
    if (w != m_nFrameWidth || h != m_nFrameHeight) ApplyFrameSize(w, h);
    // A text set by SetIM_ROI_String waits for a picture, since converting it to window
    // coordinates needs the picture's size.
    if (m_bRoiPending) {
        m_editorObjLoss.SetPictureSize(m_nFrameWidth, m_nFrameHeight);
        m_editorObjLoss.SetRegionText(m_strRoiObjLoss);
        m_editorTripwire.SetPictureSize(m_nFrameWidth, m_nFrameHeight);
        m_editorTripwire.SetRegionText(m_strRoiTripwire);
        m_bRoiPending = false;
    }
    if (keep) {
        // Copied row by row to drop the padding, because HeldStride takes our own copy to be
        // packed.
        if (!m_lent)
            for (int y = 0; y < h; ++y)
                std::memcpy(m_pFrame.get() + size_t(y) * w * px, pBuf + size_t(y) * stride, size_t(w) * px);
        // Set only once the pixels are in place; until then HeldPixels must not offer the buffer.
        m_bFrameHeld = true;
        m_nFramePixel = px;
    }
    // With zoom on, the view is scaled from the full picture when painted.
    // A held picture is scaled when painted too, straight onto the window
    // where it can be (PaintHeldPicture); the tile picture is made here
    // only when nothing else keeps the picture, or for image enhancement.
    if (!m_bDigiPtz) {
        m_bScalePending = keep && !m_bImageEnhance;
        if (!m_bScalePending) ScaleFrame(pBuf, w, h, stride, px);
    }
    // paintEvent compares this count with the last one it saw, so several pictures taken between
    // two paints count as one shown.
    ++m_nTaken;
    update();
}

// Null when no full picture is held. A lent picture and a copy of our own are never kept together,
// so whichever is there is the current one.
const uint8_t* CPellionCtrl::HeldPixels() const {
    if (!m_bFrameHeld) return nullptr;
    return m_lent ? m_lent->Data() : m_pFrame.get();
}

int CPellionCtrl::HeldStride() const {
    return m_lent ? m_lent->Stride() : m_nFrameWidth * m_nFramePixel;
}

void CPellionCtrl::ScaleFrame(const uint8_t* src, int w, int h, int stride, int pixelSize) {
    const auto fit = FitPictureRect(w, h, width(), height(), m_bKeepRatio);
    // No fit means the tile has no area yet; the earlier tile picture is left alone.
    if (!fit) return;
    m_nScaledWidth = fit->width;
    m_nScaledHeight = fit->height;
    // The image is made anew only when its size changes, so a steady stream writes into the same
    // memory.
    if (m_pScaled.width() != m_nScaledWidth || m_pScaled.height() != m_nScaledHeight) {
        m_pScaled = QImage(m_nScaledWidth, m_nScaledHeight, QImage::Format_RGB32);
        if (m_pScaled.isNull()) return;
    }
    uint8_t* bits = m_pScaled.bits();
    const int bpl = int(m_pScaled.bytesPerLine());
    ResizePicture(bits, fit->width, fit->height, 4, bpl, src, w, h, pixelSize, stride);
    // Done after scaling, so the histogram is that of the tile picture and the held pixels stay
    // unchanged.
    if (m_bImageEnhance) EqualizeHistogram(bits, fit->width, fit->height, bpl, 4, nullptr, 0);
    m_scaledRect = fit->rect;
}

void CPellionCtrl::ApplyFrameSize(int w, int h) {
    // The size goes in before the text, because SetRegionText converts with the picture size set
    // last.
    m_editorObjLoss.SetPictureSize(w, h);
    m_editorObjLoss.SetRegionText(m_strRoiObjLoss);
    m_editorTripwire.SetPictureSize(w, h);
    m_editorTripwire.SetRegionText(m_strRoiTripwire);
    m_highLight.SetPictureSize(w, h);
    // The highlight for the whole picture follows its new size; a negative index means there is
    // none.
    if (m_nFullFrameArea >= 0) m_highLight.SetArea(m_nFullFrameArea, {0, 0, w, h}, 1, kHighLightColour);
    m_nFrameWidth = w;
    m_nFrameHeight = h;
    // Has to come after the two assignments above, which it reads.
    UpdateHighLightPictureArea();
}

// Keeps m_bHasPicture, so the next paint still takes the picture branch and shows black, or the
// loaded background, until a new picture arrives. The bytes are given back before the count is
// zeroed.
void CPellionCtrl::ReleaseVideoBuffer() {
    TileRegistry::Get().Count(-int64_t(m_nFrameBytes));
    m_pFrame.reset();
    m_lent.reset();
    m_nFrameBytes = 0;
    m_bFrameHeld = false;
    m_bScalePending = false;
    m_pScaled = QImage();
    m_zoomDC = QImage();
}

QSize CPellionCtrl::ScaledSize() const {
    // While scaling waits for the paint, the answer is the size it will have, since m_pScaled may
    // be missing or older.
    if (m_bScalePending && HeldPixels()) {
        const auto fit = FitPictureRect(m_nFrameWidth, m_nFrameHeight, width(), height(), m_bKeepRatio);
        return fit ? QSize(fit->width, fit->height) : QSize();
    }
    return m_pScaled.isNull() ? QSize() : QSize(m_nScaledWidth, m_nScaledHeight);
}

uint64_t CPellionCtrl::TotalFrameBytes() {
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    return r.g_nTotalFrameBytes;
}

int CPellionCtrl::GetBufferInsurfficientOccured() {
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    const bool was = r.g_bBufferInsufficient;
    // Reading clears the flag, so one release of the buffers is reported to one caller only.
    r.g_bBufferInsufficient = false;
    return was ? 1 : 0;
}

void CPellionCtrl::NotifyEvent(int id, int value) {
    const int ch = m_lCurrentChannel;
    if (value == 0) {
        if (id == 2) {
            // Set before the loss signal but cleared after the return signal: a directly connected
            // slot that asks MediaChStatus gets 4 in both cases, unless detection is running.
            m_bVideoLost = true;
            emit OnVideoLoss(ch);
        } else if (id == 9) {
            emit OnVideoReturn(ch);
            m_bVideoLost = false;
        }
        return;
    }
    if (id == 3) {
        // The value 257 is passed on as -1, others unchanged.
        m_lMediaChStatus = value == 257 ? -1 : value;
        emit OnConnectionStatus(ch, m_lMediaChStatus);
    }
}

void CPellionCtrl::NotifyEvent(int id, const NotifyRecord& r) {
    const int ch = m_lCurrentChannel;
    switch (id) {
        case 0:
            emit OnFrameRate(ch, r.v[0]);
            break;
        case 1:
            emit OnBitRate(ch, r.v[0]);
            break;
        case 4:
            // The fields go out in the order 1, 3, 2, 4, not as they lie in the record.
            emit OnIMDetect(ch, 1, r.v[1], r.v[3], r.v[2], r.v[4]);
            m_bDetectStarted = false;
            break;
        case 5:
            emit OnIMDetectStart(ch, 1, r.v[4]);
            m_bDetectStarted = true;
            break;
        case 6:
            emit OnVideoInfo(ch, 6, r.v[1], r.v[2]);
            break;
        case 7:
            emit OnVideoInfo(ch, 7, r.v[3], 0);
            break;
        default:
            break;
    }
}

int CPellionCtrl::MediaChStatus() const {
    // A running detection hides a video loss, and either hides the connection status.
    if (m_bDetectStarted) return 2;
    if (m_bVideoLost) return 4;
    return m_lMediaChStatus;
}

void CPellionCtrl::SetMediaChStatus(int v) {
    m_lMediaChStatus = v;
    // With -1 both flags must fall, or MediaChStatus would go on answering 2 or 4.
    if (v == -1) m_bDetectStarted = m_bVideoLost = false;
}

// ---------------------------------------------------------------- properties

void CPellionCtrl::CleanVideo() {
    ReleaseVideoBuffer();
    // This sends OnDraw down its other branch: a black tile with text and regions but no
    // highlights.
    m_bHasPicture = false;
    m_background = QImage();
    update();
}

void CPellionCtrl::SetbPtzMode(bool b) {
    m_bPtzMode = b;
    if (b) {
        TileRegistry& r = TileRegistry::Get();
        std::lock_guard g(r.g_lockControls);
        r.MakeCursors();
    } else {
        setCursor(Qt::ArrowCursor);
        m_cursorIndex = -1;
        // Lets SetDirectionCursor set a cursor again when the mode is next switched on.
        m_bCursorSet = false;
    }
    update();
}

void CPellionCtrl::SetsOsdString(const QString& s) {
    m_strOsd = s;
    update();
}

void CPellionCtrl::SetlOsdPosition(int v) {
    m_lOsdPosition = v;
    static constexpr Qt::Alignment kH[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment kV[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Columns first: 5 gives 5 / 3 = 1, centred, and 5 % 3 = 2, at the bottom. A position outside
    // 0 to 8 leaves the alignment as it was.
    if (v >= 0 && v <= 8) m_nOsdFormat = kH[v / 3] | kV[v % 3];
    update();
}

void CPellionCtrl::SetlOsdSize(int points) {
    m_nOsdPointSize = points * 10;
    // Qt refuses point sizes of zero or less, hence the lower limit.
    m_fontOsd.setPointSizeF(std::clamp(points, 1, 500));
    update();
}

void CPellionCtrl::SetbOsdBkTrans(bool b) {
    m_bOsdBkTrans = b;
    update();
}

void CPellionCtrl::SetOsdColor(long tr, long tg, long tb, long br, long bg, long bb) {
    // Wraps any number into 0 to 255. The remainder in C++ keeps the sign, so 256 is added first:
    // -1 becomes 255, and 300 becomes 44.
    const auto c = [](long v) { return int(((v % 256) + 256) % 256); };
    m_crOsdText = QColor(c(tr), c(tg), c(tb));
    m_crOsdBack = QColor(c(br), c(bg), c(bb));
    update();
}

void CPellionCtrl::DrawVideoBorder(long r, long g, long b) {
    const auto c = [](long v) { return int(((v % 256) + 256) % 256); };
    // Here -1 in any component switches the border off instead of wrapping to 255.
    if (r == -1 || g == -1 || b == -1) {
        m_nBorderWidth = m_nBorderInset = 0;
        m_crBorder = Qt::black;
    } else {
        m_nBorderWidth = 2;
        // Twice the width: the picture gives way on both sides.
        m_nBorderInset = 4;
        m_crBorder = QColor(c(r), c(g), c(b));
    }
    m_penBorder = QPen(m_crBorder, m_nBorderWidth);
    update();
}

int CPellionCtrl::LoadBgBmp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    // The two headers: 14 bytes of file header, 40 of picture header.
    if (bytes.size() < 54) return -1;
    uint8_t header[54];
    std::memcpy(header, bytes.constData(), sizeof header);
    const auto u32 = [&](int at) { return qFromLittleEndian<uint32_t>(header + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<uint16_t>(header + at); };
    // Only uncompressed 24- and 32-bit pictures without a colour table.
    if (header[0] != 'B' || header[1] != 'M' || u32(14) < 40) return -1;
    // Widened to 64 bits so that negating the most negative 32-bit height cannot overflow. A
    // negative height marks rows stored from the top down.
    const int64_t w = int32_t(u32(18)), hRaw = int32_t(u32(22));
    const int bpp = u16(28);
    const uint32_t compression = u32(30), offset = u32(10), colours = u32(46);
    const int64_t h = hRaw < 0 ? -hRaw : hRaw;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || (bpp != 24 && bpp != 32) || compression != 0 ||
        colours != 0 || offset < 54)
        return -1;
    const int px = bpp / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 16 instead of 15.
    const int64_t stride = (w * px + 3) & ~3;
    // Keeps every later row read inside the file. The last row may lack its padding, so a 5 x 2
    // picture with 3-byte pixels at offset 54 needs 54 + 16 + 15 = 85 bytes.
    if (int64_t(offset) + stride * (h - 1) + w * px > bytes.size()) return -1;
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull()) return -1;
    for (int64_t y = 0; y < h; ++y) {
        // A positive height stores the rows from the bottom up.
        const int64_t row = hRaw > 0 ? h - 1 - y : y;
        // One row scaled to its own width: this only turns 3- or 4-byte pixels into the image's
        // 4-byte ones.
        ResizePicture(image.scanLine(int(y)), int(w), 1, 4, int(image.bytesPerLine()),
                      reinterpret_cast<const uint8_t*>(bytes.constData()) + offset + row * stride, int(w), 1,
                      px, int(stride));
    }
    m_background = image;
    // Needed for the background to show at all, since OnDraw paints plain black without it.
    m_bHasPicture = true;
    update();
    return 1;
}

void CPellionCtrl::RotateVideo(int mode) {
    m_lRotateMode = mode;
    // Other modes are stored too but leave rotation off.
    m_bRotate = mode >= 1 && mode <= 3;
}

void CPellionCtrl::SetbDigiPTZ_On(bool b) {
    if (m_bDigiPtz) {
        m_zoom.Reset();
        m_bZoomPanning = m_bZoomed = false;
    }
    // A tile that did not hold its full picture has nothing to zoom into until Take gets the next
    // one and, with this flag set, holds it.
    m_bDigiPtz = b;
}

QString CPellionCtrl::GetIM_ROI_String(int type) const {
    QString s;
    if (type == 8) m_editorObjLoss.GetRegionText(s);
    if (type == 16) m_editorTripwire.GetRegionText(s);
    return s;
}

void CPellionCtrl::SetIM_ROI_String(int type, const QString& roi) {
    if (type == 8) {
        // The old regions vanish at once; the new text is only stored here and reaches the editor
        // with the next picture.
        m_editorObjLoss.SetRegionText(QString());
        m_strRoiObjLoss = roi;
    } else if (type == 16) {
        m_editorTripwire.SetRegionText(QString());
        m_strRoiTripwire = roi;
    }
    m_bRoiPending = true;
}

void CPellionCtrl::SetlIMSettingType(int v) {
    const Rect client = ClientRect();
    if (v == 8 || v == 16) {
        m_lIMSettingType = v;
        CRegionEditor* on = v == 8 ? static_cast<CRegionEditor*>(&m_editorObjLoss) : &m_editorTripwire;
        CRegionEditor* off = v == 8 ? static_cast<CRegionEditor*>(&m_editorTripwire) : &m_editorObjLoss;
        // Both editors get the tile's rectangles before one is enabled. Disabling the other first
        // lets it undo a drag that was still going on.
        on->SetClientRect(client, m_nBorderWidth);
        on->SetDisplayRect(client);
        off->SetClientRect(client, m_nBorderWidth);
        off->SetDisplayRect(client);
        off->SetEnable(false);
        on->SetEnable(true);
        m_pActiveEditor = on;
        m_pActiveMouseOp = on;
        return;
    }
    // Any other type means no region editing: both editors go off, and the pointers must be
    // cleared because painting and mouse handling test only those.
    m_lIMSettingType = 0;
    m_editorObjLoss.SetEnable(false);
    m_editorTripwire.SetEnable(false);
    m_pActiveEditor = nullptr;
    m_pActiveMouseOp = nullptr;
}

int CPellionCtrl::GetIM_ROI_Count(int type) const {
    if (type == 8) return m_editorObjLoss.GetCount();
    if (type == 16) return m_editorTripwire.GetCount();
    return -1;
}

int CPellionCtrl::AddHighLightArea(int type, const Rect& vpEventParam) {
    // Type 11 ignores the rectangle passed in and covers the whole picture. Its slot is remembered
    // so that ApplyFrameSize can adjust it.
    const Rect r = type == 11 ? Rect{0, 0, m_nFrameWidth, m_nFrameHeight} : vpEventParam;
    m_highLight.SetShow(true);
    const int index = m_highLight.AddArea(r, 1, kHighLightColour);
    if (type == 11) m_nFullFrameArea = index;
    update();
    return index;
}

int CPellionCtrl::RemoveHighLightArea(int type, int index) {
    m_highLight.RemoveArea(index);
    // Otherwise the next change of picture size would write into a slot that may by then hold
    // another area.
    if (type == 11) m_nFullFrameArea = -1;
    update();
    return 1;
}

int CPellionCtrl::ClearHighLightArea() {
    for (int i = 0; i < CMemDrawUtil_HighLight::kSlots; ++i) m_highLight.RemoveArea(i);
    m_nFullFrameArea = -1;
    update();
    return 1;
}

void CPellionCtrl::SetbImageKeepRatio(bool b) {
    m_bKeepRatio = b;
    UpdateHighLightPictureArea();
    // The pictures at hand were fitted by the old rule, so the tile goes black until the next one
    // arrives.
    CleanVideo();
}

void CPellionCtrl::UpdateHighLightPictureArea() {
    // Before the first picture there is no fit, and the whole tile is used, as it is without
    // keepRatio.
    const auto fit = FitPictureRect(m_nFrameWidth, m_nFrameHeight, width(), height(), true);
    m_highLight.SetDisplayRect(m_bKeepRatio && fit ? fit->rect : ClientRect());
}

std::optional<FitResult> CPellionCtrl::PictureRect(int w, int h) const {
    return FitPictureRect(w, h, width(), height(), m_bKeepRatio);
}

int CPellionCtrl::PtzRedrawCount() {
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    return r.ptzRedrawCount;
}

// ---------------------------------------------------------------- drawing

void CPellionCtrl::paintEvent(QPaintEvent*) {
    if (m_nTaken != m_nLastShown) {
        ++m_nShown;
        m_nLastShown = m_nTaken;
    }
    QPainter painter(this);
    OnDraw(painter, rect());
}

void CPellionCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
    const int w = bounds.width(), h = bounds.height();
    painter.save();
    painter.translate(bounds.topLeft());
    if (!m_bHasPicture) {
        painter.fillRect(0, 0, w, h, Qt::black);
        DrawOsd(painter, w, h);
        if (m_pActiveEditor) m_pActiveEditor->Draw(painter);
    } else {
        // Composed as if on a tile-size surface, shown shifted by the border
        // width and cut by the border inset, so the border stays visible.
        painter.save();
        // With a border of 2 and an inset of 4, a tile 200 wide shows columns 0 to 195 of the
        // composed surface at 2 to 197.
        painter.translate(m_nBorderWidth, m_nBorderWidth);
        painter.setClipRect(0, 0, w - m_nBorderInset, h - m_nBorderInset);
        // In zoom mode only the zoomed picture and the navigator are composed: no text, regions,
        // highlights or motion cells.
        if (m_bDigiPtz) {
            ComposeZoom(painter, w, h);
        } else {
            DrawVideoFrame(painter, w, h);
            DrawMotionCells(painter);
            DrawOsd(painter, w, h);
            if (m_pActiveEditor) m_pActiveEditor->Draw(painter);
            m_highLight.Draw(painter);
        }
        painter.restore();
    }
    // Drawn after the restore, since the clip above would cut both the border and the marks.
    if (m_nBorderWidth) DrawBorderRect(painter, w, h);
    DrawMarks(painter, w, h);
    painter.restore();
}

void CPellionCtrl::SetMotionCells(const MotionCellOverlay& cells) {
    // An unchanged overlay causes no repaint, so it may be set with every picture.
    if (cells == m_motionCells) return;
    m_motionCells = cells;
    update();
}

void CPellionCtrl::DrawMotionCells(QPainter& painter) {
    const MotionCellOverlay& m = m_motionCells;
    if (m.side <= 0 || m.sourceWidth <= 0 || m.sourceHeight <= 0) return;
    const auto fit = FitPictureRect(m_nFrameWidth, m_nFrameHeight, width(), height(), m_bKeepRatio);
    if (!fit) return;
    const Rect& r = fit->rect;
    // Maps a source coordinate into the fitted picture. With a source 352 wide shown at 176 from
    // 0, column 3 of 16-pixel cells runs from 24 to 32. Cells reaching past the source are cut at
    // its edge, and the 64-bit product avoids overflow.
    auto mapX = [&](int sx) {
        return r.left + int(int64_t(std::min(sx, m.sourceWidth)) * r.Width() / m.sourceWidth);
    };
    auto mapY = [&](int sy) {
        return r.top + int(int64_t(std::min(sy, m.sourceHeight)) * r.Height() / m.sourceHeight);
    };
    painter.save();
    painter.setPen(QPen(kMotionCellColour, 1));
    painter.setBrush(Qt::NoBrush);
    // Rows stop at whichever is smaller, the stated count or the masks present. Each mask holds
    // one bit per column, bit 0 leftmost, so at most 32 columns are drawn.
    for (int row = 0; row < std::min(m.rows, int(m.active.size())); ++row)
        for (int col = 0; col < std::min(m.columns, 32); ++col) {
            if (!(m.active[size_t(row)] >> col & 1u)) continue;
            const int x0 = mapX(col * m.side), x1 = mapX((col + 1) * m.side);
            const int y0 = mapY(row * m.side), y1 = mapY((row + 1) * m.side);
            // Skips cells too small for an outline, among them those cut to nothing at the
            // source's edge.
            if (x1 - x0 < 2 || y1 - y0 < 2) continue;
            // A one-pixel pen covers one pixel more than the given width, so 1 is taken off and
            // neighbouring cells do not overlap.
            painter.drawRect(x0, y0, x1 - x0 - 1, y1 - y0 - 1);
        }
    painter.restore();
}

void CPellionCtrl::DrawVideoFrame(QPainter& painter, int w, int h) {
    if (m_bScalePending && HeldPixels()) {
        const auto fit = FitPictureRect(m_nFrameWidth, m_nFrameHeight, width(), height(), m_bKeepRatio);
        if (fit && !m_bImageEnhance && PaintHeldPicture(painter, fit->rect)) {
            PaintMargins(painter, fit->rect, w, h);
            // A tile picture made earlier (a stream's first pictures come
            // larger than the tile, before it has said its size) is older
            // than the held one and is made again should a paint not go
            // straight: its memory goes back meanwhile.
            if (!m_pScaled.isNull()) m_pScaled = QImage();
            return;
        }
        // Not straight onto this surface: through the tile picture.
        ScaleFrame(HeldPixels(), m_nFrameWidth, m_nFrameHeight, HeldStride(), m_nFramePixel);
        m_bScalePending = false;
    }
    // Reached after a release of the buffers or with only a background loaded, which is drawn
    // unscaled at the top left.
    if (m_pScaled.isNull()) {
        painter.fillRect(0, 0, w, h, Qt::black);
        if (!m_background.isNull()) painter.drawImage(0, 0, m_background);
        return;
    }
    // Black margins around the picture, the picture 1:1.
    PaintMargins(painter, m_scaledRect, w, h);
    painter.drawImage(m_scaledRect.left, m_scaledRect.top, m_pScaled);
}

void CPellionCtrl::PaintMargins(QPainter& painter, const Rect& r, int w, int h) {
    // The side strips span only the picture's own rows, so no strip overlaps another. A picture at
    // {0,75,300,225} in a 300 x 300 tile gets 75 rows above and below and nothing beside it.
    if (r.top > 0) painter.fillRect(0, 0, w, r.top, Qt::black);
    if (r.bottom < h) painter.fillRect(0, r.bottom, w, h - r.bottom, Qt::black);
    if (r.left > 0) painter.fillRect(0, r.top, r.left, r.Height(), Qt::black);
    if (r.right < w) painter.fillRect(r.right, r.top, w - r.right, r.Height(), Qt::black);
}

// Scales the held picture straight into the surface being painted (a
// window's backing store, or any image) at `r`: no tile picture in between
// and no copy of it onto the surface. Only where that is exactly what
// drawing the tile picture would give: a raster surface of 32-bit pixels
// not shared with another image, moved but not scaled, painted as a plain
// copy, with `r` wholly inside the surface and every clip. Otherwise false
// and nothing is drawn.
bool CPellionCtrl::PaintHeldPicture(QPainter& painter, const Rect& r) {
    QPaintEngine* engine = painter.paintEngine();
    // A picture much flatter than the tile can be fitted to a height of zero, which is turned away
    // here too.
    if (!engine || engine->type() != QPaintEngine::Raster || r.Width() <= 0 || r.Height() <= 0) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* surface = static_cast<QImage*>(device);
    if ((surface->format() != QImage::Format_RGB32 &&
         surface->format() != QImage::Format_ARGB32_Premultiplied) ||
        !surface->isDetached())
        return false;
    // The device transform includes the widget's place in its window's backing store. A scaled
    // display or a fractional shift fails the test, because pixels would then not fall one to one.
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const int dx = int(t.dx()), dy = int(t.dy());
    const QRect target(r.left + dx, r.top + dy, r.Width(), r.Height());
    // The pixels are written by address, past the painter's own clipping, so the surface and all
    // clips have to be checked by hand.
    if (!surface->rect().contains(target)) return false;
    // A repaint's system clip is mostly one rectangle: checked as one,
    // without the regions' allocations, every tile every picture.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty() && !(system.rectCount() == 1 && system.boundingRect().contains(target))) {
        const QRegion whole(target);
        if (system.intersected(whole) != whole) return false;
    }
    if (painter.hasClipping()) {
        const QRegion whole(target);
        // The painter reports its clip in its own coordinates; the shift brings it to the
        // surface's, where the target lies.
        if (painter.clipRegion().translated(dx, dy).intersected(whole) != whole) return false;
    }
    // The memory the paint engine draws into: bits() could make the image
    // take a copy of it first, which the engine would never see.
    const int bpl = int(surface->bytesPerLine());
    uint8_t* const pixels = const_cast<uint8_t*>(surface->constBits());
    uint8_t* const at = pixels + size_t(target.y()) * bpl + size_t(target.x()) * 4;
    // An unscaled picture with 4-byte pixels needs only its rows copied, and one that is a single
    // pixel narrower than the target has a copy of its own. Everything else, 3-byte pixels
    // included, is resampled.
    if (m_nFramePixel == 4 && target.width() == m_nFrameWidth && target.height() == m_nFrameHeight)
        CopyRowsToSurface(at, bpl, HeldPixels(), HeldStride(), size_t(m_nFrameWidth) * 4, m_nFrameHeight);
    else if (m_nFramePixel == 4 && target.width() == m_nFrameWidth + 1 && target.height() == m_nFrameHeight)
        CopyRowsWidenedToSurface(at, bpl, HeldPixels(), HeldStride(), m_nFrameWidth, m_nFrameHeight);
    else
        ResizePicture(at, target.width(), target.height(), 4, bpl, HeldPixels(), m_nFrameWidth,
                      m_nFrameHeight, m_nFramePixel, HeldStride());
    ++m_nPaintedStraight;
    return true;
}

void CPellionCtrl::ComposeZoom(QPainter& painter, int w, int h) {
    const int vw = w - m_nBorderInset, vh = h - m_nBorderInset;
    painter.fillRect(0, 0, vw, vh, Qt::black);
    const auto fit = FitPictureRect(m_nFrameWidth, m_nFrameHeight, w, h, m_bKeepRatio);
    // The zoom rectangle is in tile pixels, as is the fitted picture, so the two can be
    // intersected directly.
    const Rect z = m_zoom.Zoom();
    const uint8_t* held = HeldPixels();
    if (held && fit && z.Width() > 0 && z.Height() > 0 && vw > 0 && vh > 0) {
        // The shown part of the tile (z) that the picture covers, in tile,
        // view and picture pixels.
        const Rect& f = fit->rect;
        const Rect s{std::max(z.left, f.left), std::max(z.top, f.top), std::min(z.right, f.right),
                     std::min(z.bottom, f.bottom)};
        if (s.Width() > 0 && s.Height() > 0) {
            // Two scales are at work: kx, ky from tile to view and px, py from tile to picture. An
            // 800 x 400 picture in a 400 x 200 tile without border, zoomed to {100,50,300,150},
            // has all four at 2: the view is 400 x 200 and the source starts at (200,100) with 400
            // x 200 pixels.
            const double kx = double(vw) / z.Width(), ky = double(vh) / z.Height();
            const QRect view(Trunc((s.left - z.left) * kx), Trunc((s.top - z.top) * ky),
                             std::max(1, Trunc(s.Width() * kx)), std::max(1, Trunc(s.Height() * ky)));
            const double px = double(m_nFrameWidth) / f.Width(), py = double(m_nFrameHeight) / f.Height();
            const int x0 = std::clamp(Trunc((s.left - f.left) * px), 0, m_nFrameWidth - 1);
            const int y0 = std::clamp(Trunc((s.top - f.top) * py), 0, m_nFrameHeight - 1);
            // Since x0 is at most the width less 1, the upper limit is at least 1 and x0 + pw
            // stays inside the picture; the same holds for the rows. Without this, rounding could
            // read past its edge.
            const int pw = std::clamp(Trunc(s.Width() * px), 1, m_nFrameWidth - x0);
            const int ph = std::clamp(Trunc(s.Height() * py), 1, m_nFrameHeight - y0);
            // Kept between paints and remade only when the view's size changes.
            if (m_zoomDC.size() != view.size()) m_zoomDC = QImage(view.size(), QImage::Format_RGB32);
            if (!m_zoomDC.isNull()) {
                ResizePicture(m_zoomDC.bits(), view.width(), view.height(), 4, int(m_zoomDC.bytesPerLine()),
                              held + size_t(y0) * HeldStride() + size_t(x0) * m_nFramePixel, pw, ph,
                              m_nFramePixel, HeldStride());
                if (m_bImageEnhance)
                    EqualizeHistogram(m_zoomDC.bits(), view.width(), view.height(),
                                      int(m_zoomDC.bytesPerLine()), 4, nullptr, 0);
                painter.drawImage(view.topLeft(), m_zoomDC);
            }
        }
    }
    // The navigator: the whole area and the shown part, a tenth of their size.
    const Rect a = m_zoom.Area();
    // A rectangle made from two points includes both, hence the 1 taken off below. For a 400 x 200
    // area in a tile of that size the frame starts at (350,170) and measures 40 x 20.
    const QRect outer(QPoint(w - a.Width() / 10 - 10, h - a.Height() / 10 - 10), QPoint(w - 10, h - 10));
    painter.setPen(m_penMarker);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer.left(), outer.top(), outer.width() - 1, outer.height() - 1);
    painter.drawRect(outer.left() + z.left / 10, outer.top() + z.top / 10, z.Width() / 10, z.Height() / 10);
}

// The border pen's width inside the bounds, in its colour.
void CPellionCtrl::DrawBorderRect(QPainter& painter, int w, int h) {
    // Filled without a pen so that the strips have their exact size; the upright ones leave out
    // the corners already covered.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_penBorder.brush());
    const int b = m_penBorder.width();
    painter.drawRect(0, 0, w, b);
    painter.drawRect(0, h - b, w, b);
    painter.drawRect(0, b, b, h - 2 * b);
    painter.drawRect(w - b, b, b, h - 2 * b);
}

void CPellionCtrl::DrawOsd(QPainter& painter, int w, int h) {
    if (m_strOsd.isEmpty()) return;
    painter.save();
    painter.setFont(m_fontOsd);
    painter.setPen(m_crOsdText);
    painter.setBackground(m_crOsdBack);
    // The opaque mode is what puts m_crOsdBack behind the letters.
    painter.setBackgroundMode(m_bOsdBkTrans ? Qt::TransparentMode : Qt::OpaqueMode);
    painter.drawText(QRect(0, 0, w, h), int(m_nOsdFormat) | Qt::TextSingleLine, m_strOsd);
    painter.restore();
}

void CPellionCtrl::DrawMarks(QPainter& painter, int w, int h) {
    if (m_bPtzMode) {
        // Taken from the painted bounds; mouseMoveEvent measures the pointer's direction from this
        // point.
        m_ptCentre = QPoint(w / 2, h / 2);
        painter.setPen(m_penMarker);
        const QPoint c = m_ptCentre;
        painter.drawLine(c.x() - 10, c.y(), c.x() + 10, c.y());
        painter.drawLine(c.x(), c.y() - 8, c.x(), c.y() + 8);
        if (m_bPtzDrag) painter.drawLine(c, m_ptMouse);
    } else if (m_bZoomSelecting && m_bMouseTracked) {
        painter.setPen(m_penMarker);
        painter.setBrush(Qt::NoBrush);
        // Normalised because the user may drag up or to the left.
        painter.drawRect(QRect(m_ptDown, m_ptMouse).normalized());
    }
}

void CPellionCtrl::resizeEvent(QResizeEvent*) {
    const int cx = width(), cy = height();
    m_ptCentre = QPoint(cx / 2, cy / 2);
    m_background = QImage();
    m_zoom.SetSize(cx, cy, cx, cy);
    // The zoom rectangle is in tile pixels, so it starts over with the whole tile at the new size.
    m_zoom.SetZoomRect(0, 0, cx, cy);
    // Both editors, so that the one not chosen converts its text against
    // the tile too.
    for (CRegionEditor* e :
         {static_cast<CRegionEditor*>(&m_editorObjLoss), static_cast<CRegionEditor*>(&m_editorTripwire)}) {
        e->SetClientRect(ClientRect(), m_nBorderWidth);
        e->SetDisplayRect(ClientRect());
    }
    UpdateHighLightPictureArea();
    // The held picture again at the new size: from the full picture when
    // held, else from the tile picture itself.
    if (HeldPixels() && !m_bImageEnhance) {
        m_bScalePending = true;  // scaled when painted
    } else if (HeldPixels()) {
        ScaleFrame(HeldPixels(), m_nFrameWidth, m_nFrameHeight, HeldStride(), m_nFramePixel);
    } else if (!m_pScaled.isNull()) {
        // The copy keeps the old pixels alive while ScaleFrame makes a new image from them. Lost
        // detail cannot come back this way; the next picture brings it.
        const QImage old = m_pScaled;
        m_pScaled = QImage();
        ScaleFrame(old.constBits(), old.width(), old.height(), int(old.bytesPerLine()), 4);
    }
}

// ---------------------------------------------------------------- pointer

void CPellionCtrl::SetDirectionCursor(int index) {
    // Leaves the cursor alone while one is marked as set, so a caller that wants a new direction
    // clears m_bCursorSet first.
    if (m_bCursorSet || index < 0 || index > 23) return;
    TileRegistry& r = TileRegistry::Get();
    std::lock_guard g(r.g_lockControls);
    r.MakeCursors();
    setCursor(r.g_hDirCursors[index]);
    m_cursorIndex = index;
    m_bCursorSet = true;
}

void CPellionCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    // Before the test for an unchanged position, so the editor gets such moves as well.
    if (m_pActiveMouseOp) {
        m_pActiveMouseOp->OnMouseMove(flags, pt);
        update();
    }
    m_bMouseTracked = true;
    // A move event without a new position ends here and sends no signal.
    if (pt == m_ptMouse) return;
    m_ptMouse = pt;
    if (m_bPtzMode) {
        const int index = DirectionIndex(pt.x() - m_ptCentre.x(), pt.y() - m_ptCentre.y());
        // At the centre itself the last direction cursor stays.
        if (index >= 0) {
            m_bCursorSet = false;
            SetDirectionCursor(index);
        }
        TileRegistry& r = TileRegistry::Get();
        std::lock_guard g(r.g_lockControls);
        const auto now = rt::GetClock().Monotonic();
        // The time is kept in the registry, so the limit applies to all tiles together: a redraw
        // in one delays the next in another. The cursor itself is not held back.
        if (!r.ptzRedrawn || now - r.g_dwLastPtzRedraw >= std::chrono::milliseconds(kPtzRedrawMs)) {
            r.ptzRedrawn = true;
            r.g_dwLastPtzRedraw = now;
            ++r.ptzRedrawCount;
            update();
        }
    }
    if (m_bDigiPtz) {
        if (m_bZoomPanning && m_bZoomed) {
            m_zoom.MoveZoom(pt.x() - m_ptDown.x(), pt.y() - m_ptDown.y(), 0);
            // The start point moves along so that each step pans only by the distance since the
            // last one.
            m_ptDown = pt;
        }
        update();
    }
    emit MouseMove(StockButton(e->buttons()), StockShift(e->modifiers()), pt.x(), pt.y());
}

void CPellionCtrl::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) {
        m_ptDown = pt;
        // A zoomed view is panned by the drag; otherwise the drag selects the part to zoom into.
        if (m_bDigiPtz) (m_bZoomed ? m_bZoomPanning : m_bZoomSelecting) = true;
        if (m_pActiveMouseOp) m_pActiveMouseOp->OnLButtonDown(flags, pt);
        if (m_bPtzMode) {
            m_bPtzDrag = true;
            update();
        }
    } else if (e->button() == Qt::RightButton) {
        if (m_pActiveMouseOp) m_pActiveMouseOp->OnRButtonDown(flags, pt);
    }
    // Presses and releases report the one button that changed, while moves report all buttons
    // held.
    emit MouseDown(StockButton(e->button()), StockShift(e->modifiers()), pt.x(), pt.y());
}

void CPellionCtrl::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) {
        if (m_pActiveMouseOp) m_pActiveMouseOp->OnLButtonUp(flags, pt);
        if (m_bDigiPtz) {
            // Both coordinates must differ, so a click or a perfectly level or upright drag does
            // not zoom into an empty rectangle.
            if (!m_bZoomed && pt.x() != m_ptDown.x() && pt.y() != m_ptDown.y()) {
                m_bZoomed = true;
                m_zoom.SetZoomRect(m_ptDown.x(), m_ptDown.y(), pt.x(), pt.y());
            } else if (m_bZoomed) {
                m_bZoomPanning = false;
            }
            m_bZoomSelecting = false;
        }
        if (m_bPtzMode) m_bPtzDrag = false;
    } else if (e->button() == Qt::RightButton) {
        if (m_pActiveMouseOp) m_pActiveMouseOp->OnRButtonUp(flags, pt);
        if (m_bDigiPtz) {
            // A right click ends the zoom and shows the whole tile again.
            m_zoom.Reset();
            m_bZoomPanning = m_bZoomed = false;
        }
    }
    update();
    emit MouseUp(StockButton(e->button()), StockShift(e->modifiers()), pt.x(), pt.y());
}

void CPellionCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // Sends the key flags of KeyFlags, not the stock button codes; the button that caused the
    // event is added in case the held set lacks it.
    emit DblClick(short(KeyFlags(e->buttons() | e->button(), e->modifiers())), pt.x(), pt.y());
}

void CPellionCtrl::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (m_bDigiPtz) {
        m_bZoomed = true;
        // A usual wheel notch of 120 passes 12. The answer -1 ends the zoom, so the next left drag
        // selects again instead of panning.
        if (m_zoom.MoveZoom(0, 0, delta / 10) == -1) {
            m_bZoomed = false;
            m_zoom.Reset();
        }
        update();
    } else {
        const QPoint global = e->globalPosition().toPoint();
        emit OnMouseWheelEvent(m_lCurrentChannel, KeyFlags(e->buttons(), e->modifiers()), short(delta),
                               global.x(), global.y());
    }
    // Left unaccepted in both cases, so Qt passes the wheel on to the parent widget.
    e->ignore();
}

void CPellionCtrl::leaveEvent(QEvent*) {
    if (!m_bMouseTracked) return;
    // Hides a zoom selection in progress until the pointer moves in the tile again.
    m_bMouseTracked = false;
    update();
}

}  // namespace pellion
