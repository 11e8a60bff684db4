// Pictures from a stream's decoder to the UI thread, and the size each tile
// wants them at.
//
// The decoder commits each picture into the stream's buffer cache and
// rings the stream's mailbox; the mailbox queues at most one delivery to
// the UI thread until that delivery ran, so a slow UI thread takes the
// newest picture and skips the rest. The UI thread hands the cache's block
// itself to the tiles: the picture crosses threads once and is not copied
// on the way.
#pragma once

#include "session/media/BFC.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

namespace pellion {
class CPellionCtrl;
}

namespace dravik {

// A mailbox is attached to one stream's cache at a time. Mailboxes are
// pooled and never freed, so a decoder that rings one while it is being
// detached touches valid memory.
struct Mailbox {
    BfcCommitHook hook{};
    std::mutex lock;
    QObject* receiver = nullptr;  // the UI thread's object; nullptr while detached
    std::function<void()> deliver;
    std::atomic<bool> pending{false};
};

// A mailbox that runs `deliver` on `receiver`'s thread after commits.
Mailbox* AttachMailbox(BfcCache* cache, QObject* receiver, std::function<void()> deliver);
// Detaches it from the cache; no delivery is queued through it afterwards.
void DetachMailbox(Mailbox* box, BfcCache* cache);

// A picture size; 0 × 0 stands for the source size.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool Source() const { return width == 0 || height == 0; }
};

// The size to decode for one tile: where a source picture is shown in it,
// the width rounded down to a multiple of 4. The source size when the tile
// edits regions (lIMSettingType not 0), has digital zoom on, is empty, or
// shows the picture at least as large as the source (the decoder never
// enlarges).
PictureSize TileTarget(const pellion::CPellionCtrl& tile, int sourceWidth, int sourceHeight);
// Folds one tile's size into a stream's: the larger of each side, the
// source size when either is.
PictureSize Widest(PictureSize a, PictureSize b);

}  // namespace dravik
