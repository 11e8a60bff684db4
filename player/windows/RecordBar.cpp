#include "player/windows/RecordBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "core/MCT.h"

namespace {

const QColor kRecordBarGrey(125, 125, 125);
const QColor kRecordBarCursor(0, 255, 0);

}  // namespace

RecordBar::RecordBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
}

void RecordBar::SetDatabase(uint16_t manager, uint16_t replyModule, uint16_t channel, uint32_t first,
                            uint32_t last) {
    m_manager = manager;
    m_replyModule = replyModule;
    m_channel = channel;
    m_first = first;
    m_last = last;
}

bool RecordBar::RequestDataMap(uint32_t startMs, uint32_t startSec, uint32_t endMs, uint32_t endSec) {
    MdbCheckDataRequest r;
    r.map = m_incoming.data();
    r.start = {startMs, startSec};
    r.end = {endMs, endSec};
    r.mediaType = MDB_MEDIA_VIDEO;
    r.channelId = m_channel;
    r.segments = static_cast<uint16_t>(RecordBarSegments({startSec, endSec}));
    if (MCT_SendMessage(m_replyModule, MDB_Req_CheckData, 0, m_manager, 0, 0, &r, sizeof r) != MCT_OK)
        return false;
    m_pending = true;
    setCursor(Qt::BusyCursor);
    return true;
}

void RecordBar::OnDataMap(const MdbCheckDataRequest& reply) {
    m_view = {reply.start.sec, reply.end.sec};
    m_segments = RecordBarSegments(m_view);
    m_map = m_incoming;
    m_pending = false;
    unsetCursor();
    update();
}

void RecordBar::FollowPlayTime() {
    if (!m_playing) return;
    if (!m_pending && m_now && m_view.end > m_view.start)
        Request(RecordBarFollow(m_view, m_now(), m_first, m_last));
    update();
}

bool RecordBar::EnsureBackBuffer(int width, int height) {
    if (!m_back.isNull() && width <= m_back.width() && height <= m_back.height()) return false;
    QPixmap grown(std::max(width, m_back.width()), std::max(height, m_back.height()));
    if (grown.isNull()) {
        m_back = QPixmap();
        return false;
    }
    m_back = grown;
    return true;
}

void RecordBar::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    EnsureBackBuffer(w, h);
    if (m_back.isNull()) return;
    {
        QPainter p(&m_back);
        p.fillRect(0, 0, w, h, Qt::white);
        for (const RecordBarRun& run : RecordBarRuns(m_map.data(), m_segments, w))
            p.fillRect(run.x, 0, run.width, h, kRecordBarGrey);
        if (!m_draggingCursor && m_now && m_view.end > m_view.start)
            m_cursorX = RecordBarCursorX(m_now(), m_view, w);
        p.fillRect(m_cursorX, 0, RECORD_BAR_CURSOR_WIDTH, h, kRecordBarCursor);
        if (m_selecting && m_selectionMoved) {
            QStyleOptionFrame frame;
            frame.rect = QRect(QPoint(std::min(m_anchor.x(), m_current.x()), 1),
                               QPoint(std::max(m_anchor.x(), m_current.x()), h - 1));
            frame.state = QStyle::State_Sunken;
            frame.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
        }
    }
    QPainter out(this);
    out.drawPixmap(0, 0, m_back, 0, 0, w, h);
}

void RecordBar::SeekTo(int x) {
    const uint32_t t = RecordBarTimeAt(x, m_view, width());
    if (m_seek) m_seek(t);
}

void RecordBar::Request(RecordBarZoom zoom) {
    if (zoom.request) RequestDataMap(0, zoom.start, 0, zoom.end);
}

void RecordBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_playing || event->button() != Qt::LeftButton) return;
    SeekTo(event->position().toPoint().x());
}

void RecordBar::mousePressEvent(QMouseEvent* event) {
    if (!m_playing) return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        Request(RecordBarZoomOut(m_view, m_first, m_last));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (at.x() < m_cursorX || at.x() > m_cursorX + RECORD_BAR_CURSOR_WIDTH) {
        m_selecting = true;
        m_selectionMoved = false;
        m_anchor = m_current = at;
    } else {
        m_draggingCursor = true;
        m_anchor = at;
    }
    grabMouse();
}

void RecordBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_playing) return;
    const QPoint at = event->position().toPoint();
    if (m_draggingCursor) {
        if (at.x() >= 0 && at.x() <= width())
            m_cursorX = at.x() == width() ? at.x() - RECORD_BAR_CURSOR_WIDTH : at.x();
        update();
    } else if (m_selecting) {
        m_selectionMoved = true;
        m_current = QPoint(std::clamp(at.x(), 0, width()), std::clamp(at.y(), 0, height()));
        update();
    }
}

void RecordBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width());
    if (m_playing && m_draggingCursor) {
        if (x != m_anchor.x()) SeekTo(x);  // a click on the cursor is no seek
    } else if (m_playing && m_selecting && m_selectionMoved) {
        Request(RecordBarZoomIn(m_anchor.x(), m_current.x(), m_view, width(), m_first, m_last));
    }
    m_draggingCursor = m_selecting = m_selectionMoved = false;
    releaseMouse();
    update();
}
