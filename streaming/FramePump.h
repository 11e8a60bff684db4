// Pictures from a stream's decoder to the UI thread, and the size each tile
// wants them at.
//
// The decoder commits each picture into the stream's buffer cache and
// rings the stream's mailbox; the mailbox queues at most one delivery to
// the UI thread until that delivery ran, so a slow UI thread takes the
// newest picture and skips the rest (a stream only one picture behind shows
// both, a delivery turn apart). While pictures flow, a delivery clock
// gathers the mailboxes that rang into one turn, so the UI thread wakes once
// for many streams rather than once a picture. The UI thread hands the
// cache's block itself to the tiles: the picture crosses threads once and is
// not copied on the way.
#pragma once

#include "session/media/BFC.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pellion {
class CPellionCtrl;
}

namespace dravik {

class DeliveryClock;

// A mailbox is attached to one stream's cache at a time. Mailboxes are
// pooled and never freed, so a decoder that rings one while it is being
// detached touches valid memory.
struct Mailbox {
    BfcCommitHook hook{};
    std::mutex lock;
    QObject* receiver = nullptr;  // the UI thread's object; nullptr while detached
    std::function<void()> deliver;
    DeliveryClock* clock = nullptr;
    std::atomic<bool> pending{false};
};

// A mailbox that runs `deliver` on `receiver`'s thread after commits; with a
// clock, commits while the clock runs wait for its next turn instead.
Mailbox* AttachMailbox(BfcCache* cache, QObject* receiver, std::function<void()> deliver,
                       DeliveryClock* clock = nullptr);
// Detaches it from the cache; no delivery is queued through it afterwards.
void DetachMailbox(Mailbox* box, BfcCache* cache);

// Reads into `reader` (a session opened for it) the picture a stream's tiles
// are to show after the one numbered `lastShown` (BFC_EMPTY: none yet). A
// stream one picture behind (two committed within one delivery turn: a
// frame came late and the next on time) gets the older now and `oneMore`
// set, so the newer is shown at the next turn; further behind, or with the
// cache started anew (it numbers its pictures from the start again), it gets
// the newest. `lastShown` becomes the picture's number. False, with nothing
// held, when no picture after `lastShown` was committed: a picture is never
// given twice.
bool TakeNextPicture(BfcSession* reader, uint64_t& lastShown, bool& oneMore, uint8_t** data, uint32_t* size);

// Hands the pictures of many streams to the UI thread together while they
// flow. A commit while the clock is stopped queues its delivery at once and
// starts the clock; while it runs, commits only mark their mailbox, and each
// turn (every `period`) delivers every marked one; a turn with nothing to
// deliver stops it. So the UI thread wakes about once a turn for all its
// tiles rather than once a picture, and a picture waits at most one turn.
// Lives on the UI thread, with its mailboxes' receiver.
class DeliveryClock {
public:
    explicit DeliveryClock(std::chrono::milliseconds period);
    ~DeliveryClock();
    DeliveryClock(const DeliveryClock&) = delete;
    DeliveryClock& operator=(const DeliveryClock&) = delete;

    // Set while the clock runs; read by decoders ringing a mailbox.
    bool Running() const { return m_running.load(); }
    // On the UI thread: after a delivery queued at a commit.
    void Start();
    // Turns taken (for tests).
    uint64_t Turns() const { return m_turns; }

private:
    friend Mailbox* AttachMailbox(BfcCache*, QObject*, std::function<void()>, DeliveryClock*);
    friend void DetachMailbox(Mailbox*, BfcCache*);
    void Turn();
    bool DeliverMarked();

    std::atomic<bool> m_running{false};
    std::unique_ptr<QTimer> m_timer;
    std::vector<Mailbox*> m_boxes;
    uint64_t m_turns = 0;
};

// A picture size; 0 × 0 stands for the source size.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool Source() const { return width == 0 || height == 0; }
};

// The size to decode for one tile: where a source picture is shown in it,
// an odd width one less. The source size when the tile
// edits regions (lIMSettingType not 0), has digital zoom on, is empty, or
// shows the picture at least as large as the source. The decoder never
// enlarges: the library's scaled conversion to 24-bit pixels costs several
// times its same-size conversion plus the tile's own enlarging at intake.
PictureSize TileTarget(const pellion::CPellionCtrl& tile, int sourceWidth, int sourceHeight);
// Folds one tile's size into a stream's: the larger of each side, the
// source size when either is.
PictureSize Widest(PictureSize a, PictureSize b);

}  // namespace dravik
