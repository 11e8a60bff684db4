#include "streaming/FramePump.h"

#include "display/PellionCtrl.h"

#include <QMetaObject>

#include <algorithm>
#include <deque>
#include <memory>

namespace dravik {
namespace {

struct Pool {
    std::mutex lock;
    std::deque<std::unique_ptr<Mailbox>> all;
    std::vector<Mailbox*> free;
};

Pool& P() {
    static Pool* p = new Pool;  // never destroyed: decoders may ring late
    return *p;
}

void Ring(void* argument) {
    auto* box = static_cast<Mailbox*>(argument);
    std::lock_guard g(box->lock);
    if (!box->receiver || box->pending.exchange(true)) return;
    QMetaObject::invokeMethod(
        box->receiver,
        [box] {
            std::function<void()> deliver;
            {
                std::lock_guard g2(box->lock);
                box->pending = false;
                deliver = box->deliver;
            }
            if (deliver) deliver();
        },
        Qt::QueuedConnection);
}

}  // namespace

Mailbox* AttachMailbox(BfcCache* cache, QObject* receiver, std::function<void()> deliver) {
    Pool& p = P();
    Mailbox* box = nullptr;
    {
        std::lock_guard g(p.lock);
        if (p.free.empty()) {
            p.all.push_back(std::make_unique<Mailbox>());
            box = p.all.back().get();
        } else {
            box = p.free.back();
            p.free.pop_back();
        }
    }
    {
        std::lock_guard g(box->lock);
        box->hook = BfcCommitHook{Ring, box};
        box->receiver = receiver;
        box->deliver = std::move(deliver);
        box->pending = false;
    }
    BFC_SetCommitHook(cache, &box->hook);
    return box;
}

void DetachMailbox(Mailbox* box, BfcCache* cache) {
    if (!box) return;
    BFC_SetCommitHook(cache, nullptr);
    {
        std::lock_guard g(box->lock);
        box->receiver = nullptr;
        box->deliver = nullptr;
    }
    Pool& p = P();
    std::lock_guard g(p.lock);
    p.free.push_back(box);
}

PictureSize TileTarget(const pellion::CPellionCtrl& tile, int sw, int sh) {
    if (sw <= 0 || sh <= 0 || tile.lIMSettingType() != 0 || tile.bDigiPTZ_On()) return {};
    const auto fit = tile.PictureRect(sw, sh);
    if (!fit || fit->width >= sw || fit->height >= sh) return {};
    const int w = fit->width & ~3;
    if (w < 4 || fit->height < 1) return {};
    return {w, fit->height};
}

PictureSize Widest(PictureSize a, PictureSize b) {
    if (a.Source() || b.Source()) return {};
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

}  // namespace dravik
