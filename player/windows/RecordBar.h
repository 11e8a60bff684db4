// The recorded-time bar under the picture during database playback: grey
// where the played channel has recordings within the view, a green cursor at
// the play time. A double click or a cursor drag seeks; a dragged selection
// zooms in, the right button zooms out. The presence map is asked from the
// media database manager (MDB_Req_CheckData) and comes back through the
// window's reply poll (OnDataMap). UI thread.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "player/engine/MDBM.h"
#include "player/windows/RecordBarMap.h"

class RecordBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordBar(QWidget* parent = nullptr);

    // The database being played: its manager, the module replies go to, the
    // channel and its recorded range; the play time is read through `now`;
    // a seek goes to `seek`.
    void SetDatabase(uint16_t manager, uint16_t replyModule, uint16_t channel, uint32_t first, uint32_t last);
    void SetPlaying(bool playing) { m_playing = playing; }
    void SetPlayTime(std::function<uint32_t()> now) { m_now = std::move(now); }
    void SetSeek(std::function<void(uint32_t)> seek) { m_seek = std::move(seek); }

    // Asks for the presence map of [start, end] → true when sent.
    bool RequestDataMap(uint32_t startMs, uint32_t startSec, uint32_t endMs, uint32_t endSec);
    // The manager's answer to the last request: the view becomes its range.
    void OnDataMap(const MdbCheckDataRequest& reply);
    // The refresh's turn: while playing with no request out, a play time
    // outside the view moves the view to it; the cursor is repainted.
    void FollowPlayTime();
    bool Playing() const { return m_playing; }
    // Makes the back buffer at least this big → true when a new one was made.
    bool EnsureBackBuffer(int width, int height);

    RecordBarView View() const { return m_view; }
    bool RequestPending() const { return m_pending; }
    int CursorX() const { return m_cursorX; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SeekTo(int x);
    void Request(RecordBarZoom zoom);

    std::array<uint8_t, RECORD_BAR_MAX_SEGMENTS> m_map{};
    // The map requested is filled by the manager's thread into this one and
    // copied once the reply came, so a paint never reads a half-filled map.
    std::array<uint8_t, RECORD_BAR_MAX_SEGMENTS> m_incoming{};
    RecordBarView m_view;
    uint32_t m_segments = 0;
    int m_cursorX = 0;
    bool m_draggingCursor = false, m_selecting = false, m_selectionMoved = false;
    QPoint m_anchor, m_current;
    bool m_pending = false;
    QPixmap m_back;
    bool m_playing = false;
    uint16_t m_manager = 0, m_replyModule = 0, m_channel = 0;
    uint32_t m_first = 0, m_last = 0;
    std::function<uint32_t()> m_now;
    std::function<void(uint32_t)> m_seek;
};

// Sets the text of a label or an edit only when it differs → true when set.
template <class Widget, class Text>
bool SetTextIfChanged(Widget* widget, const Text& text) {
    if (widget == nullptr || widget->text() == text) return false;
    widget->setText(text);
    return true;
}
