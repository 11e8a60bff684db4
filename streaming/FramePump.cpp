#include "streaming/FramePump.h"

#include "display/PellionCtrl.h"

#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <utility>

namespace dravik {
namespace {

BfcRecordPool<Mailbox>& Mailboxes() {
    static auto* p = new BfcRecordPool<Mailbox>;  // never destroyed: decoders may ring late
    return *p;
}

void Ring(void* argument) {
    auto* box = static_cast<Mailbox*>(argument);
    std::lock_guard g(box->lock);
    if (!box->receiver || box->pending.exchange(true)) return;
    // The clock's stop clears its flag before its last look at the marks,
    // and the mark is set before this look: one of the two sees the other.
    if (box->clock && box->clock->Running()) return;
    QMetaObject::invokeMethod(
        box->receiver,
        [box] {
            std::function<void()> deliver;
            DeliveryClock* clock = nullptr;
            {
                std::lock_guard g2(box->lock);
                deliver = box->deliver;
                clock = box->clock;
            }
            // The clock may have delivered it meanwhile.
            if (box->pending.exchange(false) && deliver) deliver();
            if (clock) clock->Start();
        },
        Qt::QueuedConnection);
}

}  // namespace

Mailbox* AttachMailbox(BfcCache* cache, QObject* receiver, std::function<void()> deliver,
                       DeliveryClock* clock) {
    Mailbox* box = Mailboxes().Take();
    {
        std::lock_guard g(box->lock);
        box->hook = BfcCommitHook{Ring, box};
        box->receiver = receiver;
        box->deliver = std::move(deliver);
        box->clock = clock;
        box->pending = false;
    }
    if (clock) clock->m_boxes.push_back(box);
    BFC_SetCommitHook(cache, &box->hook);
    return box;
}

void DetachMailbox(Mailbox* box, BfcCache* cache) {
    if (!box) return;
    BFC_SetCommitHook(cache, nullptr);
    DeliveryClock* clock = nullptr;
    {
        std::lock_guard g(box->lock);
        box->receiver = nullptr;
        box->deliver = nullptr;
        clock = std::exchange(box->clock, nullptr);
    }
    if (clock) std::erase(clock->m_boxes, box);
    Mailboxes().GiveBack(box);
}

bool TakeNextPicture(BfcSession* reader, uint64_t& lastShown, bool& oneMore, uint8_t** data, uint32_t* size) {
    oneMore = false;
    if (lastShown != BFC_EMPTY) {
        reader->position = lastShown;
        if (BFC_GetBuffer(reader, 0, BFC_READ_NEXT, data, size) == 0) {
            const uint64_t held = BFC_HeldSequence(reader), newest = BFC_NewestSequence(reader->cache);
            if (held != BFC_EMPTY && newest != BFC_EMPTY && held + 1 >= newest) {
                oneMore = held + 1 == newest;
                lastShown = held;
                return true;
            }
            BFC_ReleaseBuffer(reader, BFC_DISCARD);
        } else if (BFC_NewestSequence(reader->cache) == lastShown) {
            return false;
        }
    }
    if (BFC_GetBuffer(reader, 0, BFC_READ_NEWEST, data, size) != 0) return false;
    lastShown = BFC_HeldSequence(reader);
    return true;
}

DeliveryClock::DeliveryClock(std::chrono::milliseconds period) : m_timer(std::make_unique<QTimer>()) {
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(period);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Turn(); });
}

DeliveryClock::~DeliveryClock() = default;

void DeliveryClock::Start() {
    if (m_running.exchange(true)) return;
    m_timer->start();
}

bool DeliveryClock::DeliverMarked() {
    bool any = false;
    // A delivery runs tile code; the list is walked from a copy.
    const std::vector<Mailbox*> boxes = m_boxes;
    for (Mailbox* box : boxes) {
        if (!box->pending.exchange(false)) continue;
        std::function<void()> deliver;
        {
            std::lock_guard g(box->lock);
            if (box->clock != this) continue;
            deliver = box->deliver;
        }
        if (deliver) deliver();
        any = true;
    }
    return any;
}

void DeliveryClock::Turn() {
    ++m_turns;
    if (DeliverMarked()) return;
    m_running = false;
    m_timer->stop();
    // Commits between the walk and the stop found the clock running.
    if (DeliverMarked()) Start();
}

PictureSize TileTarget(const pellion::CPellionCtrl& tile, int sw, int sh) {
    if (sw <= 0 || sh <= 0 || tile.lIMSettingType() != 0 || tile.bDigiPTZ_On()) return {};
    const auto fit = tile.PictureRect(sw, sh);
    if (!fit || fit->width >= sw || fit->height >= sh) return {};
    // The drawn size, so that the tile copies each row of the picture as it
    // is instead of widening it by a few columns; an odd width one less:
    // the codec glue converts an odd width with the library's exact code,
    // several times as slow as its fast code (the tile then widens it by one
    // column).
    const int w = fit->width & ~1;
    if (w < 4 || fit->height < 1) return {};
    return {w, fit->height};
}

PictureSize Widest(PictureSize a, PictureSize b) {
    if (a.Source() || b.Source()) return {};
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

}  // namespace dravik
