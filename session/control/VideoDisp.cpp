#include "session/control/VideoDisp.h"

#include <algorithm>
#include <cstring>

#include "core/TextFormat.h"

namespace {

// Per display kind: the bit of the event display mode that shows it, how
// many entries it draws at most (0: any number of points) and how many
// object ids it keeps.
struct KindInfo {
    uint32_t modeBit;
    int most;
    int slots;
};
constexpr KindInfo kKinds[kVdKinds] = {
    {1, 1, 0}, {1, 4, 4},    {4, 4, 4},   {16, 1, 0}, {2, 3, 3}, {16, 3, 3},
    {8, 1, 2}, {16, 16, 16}, {1, 16, 16}, {4, 0, 1},  {1, 0, 2}, {32, 1, 0},
};

bool ValidService(int s) {
    return s >= 0 && s < kVdServices;
}
bool ValidDisplayChannel(int c) {
    return c >= 1 && c <= kVdChannels;
}

std::string PolygonText(const std::vector<VdRegion>& points) {
    std::string t;
    for (const VdRegion& p : points) AppendFormat(t, "(%d,%d),", p.x, p.y);
    return t;
}

}  // namespace

struct CVideoDisp::ViewEntry {
    std::shared_ptr<DrawCOM> display;  // empty: a free place
    const DrawCOM* key = nullptr;
    int childView = 0;
    int group = 0;
    uint32_t EventDisplayMode = 0;
    int width = 0, height = 0;
    uint32_t seconds = 0;
    uint16_t milliseconds = 0;
    bool statusShown = false;
    int statusType = 0;
    int owner = 0;
    int faceBoxes = 0;  // face boxes drawn
    // Their object ids: kept apart from kind 8's, so that neither removes
    // or forgets the other's rectangles.
    std::array<int32_t, kVdFaceBoxes> faceIds;
    std::array<std::array<int32_t, kVdKindSlots>, kVdKinds> ids;
    std::array<std::array<uint32_t, 4>, 2> links;  // boxes of kind 1 and kind 2
    std::string snapshotPath;

    void Reset() {
        *this = ViewEntry{};
        for (auto& k : ids) k.fill(-1);
        for (auto& l : links) l.fill(0);
        faceIds.fill(-1);
    }
};

struct CVideoDisp::Lists {
    ViewEntry entries[2][kVdViews];
    FaceList faces[2];  // the live faces, a detection simulation's faces
    Lists() {
        for (auto& list : entries)
            for (ViewEntry& e : list) e.Reset();
    }
    // Places used, from place 1 (index 0) up to the first free one.
    int Used(int list) const {
        int n = 0;
        while (n < kVdViews && entries[list][n].display) ++n;
        return n;
    }
};

namespace {

// The face list a live view shows: the channel's live faces when its mode
// asks for them and no simulation owns it; the simulation's faces on the
// view that simulation owns.
const CVideoDisp::FaceList* FacesOfView(const CVideoDisp::FaceList (&faces)[2], uint32_t mode, int owner) {
    if ((mode & kVdFaceModeBit) && owner == 0) return &faces[0];
    if (owner > 0 && owner == faces[1].owner) return &faces[1];
    return nullptr;
}

// Removes the face boxes a view has drawn (ids of -1 were never made).
void ClearFace(DrawCOM& view, const std::array<int32_t, kVdFaceBoxes>& drawn, int count) {
    for (int i = 0; i < count; ++i)
        if (drawn[static_cast<std::size_t>(i)] != -1)
            view.RemoveRectangle(drawn[static_cast<std::size_t>(i)]);
}

}  // namespace

CVideoDisp::CVideoDisp() : m_lists(static_cast<std::size_t>(kVdServices * kVdChannels)) {}
CVideoDisp::~CVideoDisp() = default;

void RescaleRgb24(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh) {
    if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (dw == sw && dh == sh) {
        std::memcpy(dst, src, static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 3);
        return;
    }
    const uint32_t stepX =
        static_cast<uint32_t>((static_cast<uint64_t>(sw) << 16) / static_cast<uint64_t>(dw));
    const uint32_t stepY =
        static_cast<uint32_t>((static_cast<uint64_t>(sh) << 16) / static_cast<uint64_t>(dh));
    uint32_t fy = 0;
    for (int y = 0; y < dh; ++y, fy += stepY) {
        const uint8_t* row = src + static_cast<std::size_t>(std::min<uint32_t>(fy >> 16, sh - 1)) * sw * 3;
        uint8_t* out = dst + static_cast<std::size_t>(y) * dw * 3;
        uint32_t fx = 0;
        for (int x = 0; x < dw; ++x, fx += stepX) {
            const uint8_t* p = row + static_cast<std::size_t>(std::min<uint32_t>(fx >> 16, sw - 1)) * 3;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out += 3;
        }
    }
}

CVideoDisp::Lists* CVideoDisp::ListsOf(int service, int channel, bool create) {
    if (!ValidService(service) || !ValidDisplayChannel(channel)) return nullptr;
    auto& slot = m_lists[static_cast<std::size_t>(service * kVdChannels + channel - 1)];
    if (!slot && create) slot = std::make_unique<Lists>();
    return slot.get();
}

CVideoDisp::ViewEntry* CVideoDisp::Find(int service, int channel, int list, const DrawCOM* key) {
    Lists* l = ListsOf(service, channel, false);
    if (!l || !key || (list != kVdLive && list != kVdPlayback)) return nullptr;
    for (int i = 0; i < kVdViews && l->entries[list][i].display; ++i)
        if (l->entries[list][i].key == key) return &l->entries[list][i];
    return nullptr;
}

bool CVideoDisp::Locate(const DrawCOM* key, int* service, int* channel, int* list, int* place) {
    if (!key) return false;
    for (int s = 0; s < kVdServices; ++s)
        for (int c = 1; c <= kVdChannels; ++c) {
            Lists* l = ListsOf(s, c, false);
            if (!l) continue;
            for (int k = 0; k < 2; ++k)
                for (int i = 0; i < kVdViews && l->entries[k][i].display; ++i)
                    if (l->entries[k][i].key == key) {
                        *service = s, *channel = c, *list = k, *place = i;
                        return true;
                    }
        }
    return false;
}

int CVideoDisp::SetDrawCOM(DrawCOM* key, int service, int channel, int group, int childView, int list) {
    if (!ValidDisplayChannel(channel) || !ValidService(service)) return -1;
    if (!key) return -2;
    // The display interface: a share of the host's object.
    std::shared_ptr<DrawCOM> display = key->weak_from_this().lock();
    if (!display) return -2;
    if (list != kVdLive && list != kVdPlayback) return -1;
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, true);
    for (int i = 0; i < kVdViews; ++i) {
        ViewEntry& e = l->entries[list][i];
        if (e.display && e.key == key) return i + 1;
        if (!e.display) {
            e.Reset();
            e.display = std::move(display);
            e.key = key;
            e.childView = childView;
            e.group = list == kVdLive ? 0 : group;
            return i + 1;
        }
    }
    return -1;
}

std::shared_ptr<DrawCOM> CVideoDisp::RemoveViewAt(Lists& l, int list, int place, bool* statusShown) {
    const int last = l.Used(list) - 1;
    ViewEntry& e = l.entries[list][place];
    std::shared_ptr<DrawCOM> display = std::move(e.display);
    *statusShown = e.statusShown;
    if (place != last) e = l.entries[list][last];
    l.entries[list][last].Reset();
    return display;
}

// What a removed view is told, after the registry lock is released.
void CVideoDisp::Retire(const std::shared_ptr<DrawCOM>& display, bool statusShown) {
    if (!display) return;
    if (statusShown) {
        display->StatusBar(1);
        display->StatusText("");
    }
    display->FrameWritten(nullptr, 0, 0, 0, 0, 0);
}

int CVideoDisp::RemoveDrawCOM(const DrawCOM* key, int* service, int* channel, int* group) {
    if (!key) return -1;
    std::shared_ptr<DrawCOM> gone;
    bool shown = false;
    {
        std::lock_guard lk(RegistryLock);
        int s, c, k, i;
        if (!Locate(key, &s, &c, &k, &i)) return 0;
        Lists* l = ListsOf(s, c, false);
        if (service) *service = s;
        if (channel) *channel = c;
        if (group) *group = l->entries[k][i].group;
        gone = RemoveViewAt(*l, k, i, &shown);
    }
    Retire(gone, shown);
    return 1;
}

int CVideoDisp::LocateDrawCOM(const DrawCOM* key, int* service, int* channel, int* group, uint32_t* mode) {
    std::lock_guard lk(RegistryLock);
    int s, c, k, i;
    if (!Locate(key, &s, &c, &k, &i)) return 0;
    const ViewEntry& e = ListsOf(s, c, false)->entries[k][i];
    if (service) *service = s;
    if (channel) *channel = c;
    if (group) *group = e.group;
    if (mode) *mode = e.EventDisplayMode;
    return 1;
}

int CVideoDisp::FindView(int service, int list, int channel, const DrawCOM* key, int* group, uint32_t* mode,
                         int* width, int* height, bool remove) {
    std::shared_ptr<DrawCOM> gone;
    bool shown = false;
    {
        std::lock_guard lk(RegistryLock);
        ViewEntry* e = Find(service, channel, list, key);
        if (!e) return -1;
        if (group) *group = e->group;
        if (mode) *mode = e->EventDisplayMode;
        if (width) *width = e->width;
        if (height) *height = e->height;
        if (remove) {
            Lists* l = ListsOf(service, channel, false);
            gone = RemoveViewAt(*l, list, static_cast<int>(e - l->entries[list]), &shown);
        }
    }
    Retire(gone, shown);
    return 1;
}

int CVideoDisp::RemovePlaybackViewByGroup(int service, int channel, int group) {
    if (group <= 0) return -1;
    std::shared_ptr<DrawCOM> gone;
    bool shown = false;
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        if (!l) return -1;
        const int n = l->Used(kVdPlayback);
        int at = -1;
        for (int i = 0; i < n && at < 0; ++i)
            if (l->entries[kVdPlayback][i].group == group) at = i;
        if (at < 0) return -1;
        gone = RemoveViewAt(*l, kVdPlayback, at, &shown);
    }
    Retire(gone, shown);
    return 1;
}

int CVideoDisp::SetSinglePlaybackGroup(int service, int channel, int view, int group) {
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, false);
    if (!ValidService(service) || !ValidDisplayChannel(channel) || view < 1 || view > kVdViews) return -1;
    if (!l) return 0;
    ViewEntry& e = l->entries[kVdPlayback][view - 1];
    if (!e.display || e.group != -2) return 0;
    e.group = group;
    return 1;
}

int CVideoDisp::SetPendingPlaybackGroup(int service, int channel, int group) {
    std::lock_guard lk(RegistryLock);
    if (!ValidService(service) || !ValidDisplayChannel(channel)) return -1;
    Lists* l = ListsOf(service, channel, false);
    if (!l) return 0;
    for (ViewEntry& e : l->entries[kVdPlayback])
        if (e.display && e.group == -1) {
            e.group = group;
            return 1;
        }
    return 0;
}

int CVideoDisp::IsGroupInUse(int service, int group) {
    std::lock_guard lk(RegistryLock);
    for (int c = 1; c <= kVdChannels; ++c) {
        Lists* l = ListsOf(service, c, false);
        if (!l) continue;
        for (int i = 0; i < kVdViews && l->entries[kVdPlayback][i].display; ++i)
            if (l->entries[kVdPlayback][i].group == group) return 1;
    }
    return 0;
}

int CVideoDisp::IsChannelShown(int service, int channel, int group) {
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, false);
    if (!l) return 0;
    if (group == 0) return l->entries[kVdLive][0].display ? 1 : 0;
    for (int i = 0; i < kVdViews && l->entries[kVdPlayback][i].display; ++i)
        if (l->entries[kVdPlayback][i].group == group) return 1;
    return 0;
}

// The entry whose frame time a group keeps: place 1 of the live list for
// group 0, else the playback entry of the group. Under the lock.
CVideoDisp::ViewEntry* CVideoDisp::TimeEntry(int service, int channel, int group) {
    Lists* l = ListsOf(service, channel, false);
    if (!l || group < 0) return nullptr;
    auto& list = l->entries[group == 0 ? kVdLive : kVdPlayback];
    for (int i = 0; i < kVdViews && list[i].display; ++i)
        if (group == 0 || list[i].group == group) return &list[i];
    return nullptr;
}

int CVideoDisp::SetFrameTime(int service, int channel, int group, uint32_t seconds, uint16_t ms) {
    std::lock_guard lk(RegistryLock);
    ViewEntry* e = TimeEntry(service, channel, group);
    if (!e) return 0;
    e->seconds = seconds;
    e->milliseconds = ms;
    return 1;
}

int CVideoDisp::GetFrameTime(int service, int channel, int group, uint32_t* seconds, uint16_t* ms) {
    std::lock_guard lk(RegistryLock);
    const ViewEntry* e = TimeEntry(service, channel, group);
    if (!e) return 0;
    if (seconds) *seconds = e->seconds;
    if (ms) *ms = e->milliseconds;
    return 1;
}

int CVideoDisp::GetPlaybackTimeOf(const DrawCOM* key, uint32_t* seconds, uint16_t* ms) {
    std::lock_guard lk(RegistryLock);
    for (int s = 0; s < kVdServices; ++s)
        for (int c = 1; c <= kVdChannels; ++c)
            if (ViewEntry* e = Find(s, c, kVdPlayback, key)) {
                if (seconds) *seconds = e->seconds;
                if (ms) *ms = e->milliseconds;
                return 1;
            }
    return 0;
}

int CVideoDisp::GetFrameSize(const DrawCOM* key, int* width, int* height) {
    std::lock_guard lk(RegistryLock);
    int s, c, k, i;
    if (!Locate(key, &s, &c, &k, &i)) return 0;
    const ViewEntry& e = ListsOf(s, c, false)->entries[k][i];
    if (width) *width = e.width;
    if (height) *height = e.height;
    return 1;
}

int CVideoDisp::SetStatusBar(int service, int channel, bool playback, const DrawCOM* key, int type, bool show,
                             const std::string& text) {
    std::shared_ptr<DrawCOM> d;
    {
        std::lock_guard lk(RegistryLock);
        ViewEntry* e = Find(service, channel, playback ? kVdPlayback : kVdLive, key);
        if (!e) return 1;
        d = e->display;
        e->statusShown = show;
        e->statusType = type;
    }
    d->StatusBar(playback && !show ? 1 : type);
    d->StatusText(show ? text : std::string());
    return 1;
}

void CVideoDisp::UpdateStatusText(int service, int channel, const std::string& text) {
    std::vector<std::pair<std::shared_ptr<DrawCOM>, int>> shown;
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        if (!l) return;
        for (int i = 0; i < kVdViews && l->entries[kVdLive][i].display; ++i)
            if (l->entries[kVdLive][i].statusShown)
                shown.emplace_back(l->entries[kVdLive][i].display, l->entries[kVdLive][i].statusType);
    }
    for (auto& [d, type] : shown) {
        d->StatusBar(type);
        d->StatusText(text);
    }
}

int CVideoDisp::SetSnapshotPath(const DrawCOM* key, const std::string& path) {
    if (path.empty()) return -1;
    std::lock_guard lk(RegistryLock);
    int s, c, k, i;
    if (!Locate(key, &s, &c, &k, &i)) return 0;
    const std::string cut = path.substr(0, 127);
    for (int list : {kVdLive, kVdPlayback})
        if (ViewEntry* e = Find(s, c, list, key)) e->snapshotPath = cut;
    return 0;
}

int CVideoDisp::ClearSnapshotPath(const DrawCOM* key) {
    std::lock_guard lk(RegistryLock);
    int s, c, k, i;
    if (!Locate(key, &s, &c, &k, &i)) return 0;
    for (int list : {kVdLive, kVdPlayback})
        if (ViewEntry* e = Find(s, c, list, key)) e->snapshotPath.clear();
    return 0;
}

int CVideoDisp::TakeSnapshotPath(int service, int channel, const DrawCOM* key, std::string* path) {
    std::lock_guard lk(RegistryLock);
    for (int list : {kVdLive, kVdPlayback}) {
        ViewEntry* e = Find(service, channel, list, key);
        if (e && !e->snapshotPath.empty()) {
            if (path) *path = e->snapshotPath;
            e->snapshotPath.clear();
            return 0;
        }
    }
    return 1;
}

int CVideoDisp::TakeGroupSnapshotPath(int service, int channel, int group, std::string* path) {
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, false);
    for (int list : {kVdLive, kVdPlayback})
        for (int i = 0; l && i < kVdViews; ++i) {
            ViewEntry& e = l->entries[list][i];
            if (e.display && e.group == group && !e.snapshotPath.empty()) {
                if (path) *path = e.snapshotPath;
                e.snapshotPath.clear();
                return 0;
            }
        }
    return 1;
}

void CVideoDisp::SetViewParams(int service, int channel, const DrawCOM* key, long a, long b, long c, long d) {
    std::shared_ptr<DrawCOM> view;
    {
        std::lock_guard lk(RegistryLock);
        if (ViewEntry* e = Find(service, channel, kVdLive, key)) view = e->display;
    }
    if (view) view->ViewParams(a, b, c, d);
}

void CVideoDisp::DrawFrame(int service, int channel, int group, const uint8_t* frame, int width, int height) {
    if (!ValidService(service) || group < 0 || !ValidDisplayChannel(channel)) return;
    std::vector<std::pair<std::shared_ptr<DrawCOM>, bool>> targets;  // view, face boxes to draw or clear
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        if (!l) return;
        auto& list = l->entries[group == 0 ? kVdLive : kVdPlayback];
        for (int i = 0; i < kVdViews && list[i].display; ++i) {
            if (group != 0 && list[i].group != group) continue;
            list[i].width = width;
            list[i].height = height;
            const FaceList* faces =
                group == 0 ? FacesOfView(l->faces, list[i].EventDisplayMode, list[i].owner) : nullptr;
            targets.emplace_back(list[i].display, (faces && faces->count > 0) || list[i].faceBoxes > 0);
            if (group != 0) break;  // a playback picture has one view
        }
    }
    for (const auto& [d, faces] : targets) {
        if (!frame || width <= 0 || height <= 0) {
            d->FrameWritten(nullptr, 0, 0, 0, 0, 0);
            continue;
        }
        if (faces) DrawFacePos(service, channel, d);
        long size = 0, dw = 0, dh = 0;
        uint8_t* buffer = d->PictureBuffer(&size);
        d->DrawingArea(&dw, &dh);
        // Scaled down to the drawing area only when it is smaller both ways.
        long tw = width, th = height;
        if (dw > 0 && dh > 0 && dw < width && dh < height) tw = dw & ~3L, th = dh;
        const long needed = tw * th * 3;
        if (!buffer || size < needed) {
            d->BufferTouched();
            d->EnlargeBuffer(needed);
            buffer = d->PictureBuffer(&size);
        }
        if (!buffer || size < needed || tw <= 0) continue;  // the object could not hold it
        if (tw == width && th == height)
            std::memcpy(buffer, frame, static_cast<std::size_t>(needed));
        else
            RescaleRgb24(buffer, static_cast<int>(tw), static_cast<int>(th), frame, width, height);
        d->BufferTouched();
        d->FrameWritten(frame, static_cast<long>(width) * height * 3, width, height, tw, th);
    }
}

// Face boxes of a live view, moved on to the channel's frame time: what it
// shows is removed, then at most 16 boxes are drawn from its face list. A
// list older than 800 ms at the frame's time is emptied. Drawn like the
// overlays: decided under the registry lock, drawn without it.
void CVideoDisp::DrawFacePos(int service, int channel, const std::shared_ptr<DrawCOM>& view) {
    struct Box {
        int32_t x, y, w, h;
    };
    std::lock_guard ol(m_overlayLock);
    std::array<int32_t, kVdFaceBoxes> drawn{};
    int drawnCount = 0;
    std::array<Box, kVdFaceBoxes> boxes{};
    int n = 0;
    auto entryOf = [&](Lists& l) -> ViewEntry* {
        for (int i = 0; i < kVdViews && l.entries[kVdLive][i].display; ++i)
            if (l.entries[kVdLive][i].display == view) return &l.entries[kVdLive][i];
        return nullptr;
    };
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        ViewEntry* e = l ? entryOf(*l) : nullptr;
        if (!e) return;
        drawnCount = std::min(e->faceBoxes, kVdFaceBoxes);
        std::copy_n(e->faceIds.begin(), drawnCount, drawn.begin());
        auto* faces = const_cast<FaceList*>(FacesOfView(l->faces, e->EventDisplayMode, e->owner));
        if (faces && faces->count > 0) {
            const ViewEntry& first = l->entries[kVdLive][0];  // keeps the channel's frame time
            const int64_t age =
                (int64_t{first.seconds} - faces->seconds) * 1000 - faces->milliseconds + first.milliseconds;
            if (age < 0 || age > 799) {
                faces->count = 0;
            } else {
                for (int i = 0; i < faces->count && n < kVdFaceBoxes; ++i) {
                    int32_t left, top, right, bottom;
                    if (FaceBox_Extrapolate(&faces->faces[i], first.seconds, first.milliseconds, &left, &top,
                                            &right, &bottom) != 0)
                        continue;
                    const int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
                    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) continue;
                    boxes[static_cast<std::size_t>(n++)] = {left, top, static_cast<int32_t>(w),
                                                            static_cast<int32_t>(h)};
                }
            }
        }
    }
    if (drawnCount == 0 && n == 0) return;
    ClearFace(*view, drawn, drawnCount);
    std::array<int32_t, kVdFaceBoxes> made{};
    for (int i = 0; i < n; ++i) {
        const Box& b = boxes[static_cast<std::size_t>(i)];
        made[static_cast<std::size_t>(i)] =
            static_cast<int32_t>(view->AddRectangle(b.x, b.y, b.w, b.h, 0, 0, 255, 0));
    }
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, false);
    if (ViewEntry* e = l ? entryOf(*l) : nullptr) {
        e->faceIds.fill(-1);
        std::copy_n(made.begin(), n, e->faceIds.begin());
        e->faceBoxes = n;
    }
}

void CVideoDisp::DrawEventOverlay(int kind, int service, int channel, int list, const DrawCOM* key, bool show,
                                  const VdOverlay* o) {
    // Copy what the view keeps of the kind, draw without the registry lock,
    // and store the new ids back when the view is still there.
    std::shared_ptr<DrawCOM> d;
    std::array<std::array<int32_t, kVdKindSlots>, kVdKinds> ids;
    std::array<std::array<uint32_t, 4>, 2> links;
    {
        std::lock_guard lk(RegistryLock);
        ViewEntry* e = Find(service, channel, list, key);
        if (!e) return;
        d = e->display;
        ids = e->ids;
        links = e->links;
    }
    if (!d) return;
    auto& mine = ids[static_cast<std::size_t>(kind)];
    const int slots = kKinds[kind].slots;
    auto FindLinkedCountBox = [&](uint32_t k) -> int32_t {  // the kind-2 box with that key
        for (int j = 0; j < 4; ++j)
            if (k && links[1][j] == k) return ids[2][j];
        return -1;
    };
    // Removal of what is drawn.
    switch (kind) {
        case 0:
            d->ZoneText("");
            break;
        case 3:
            d->BlinkOff();
            break;
        case 11:
            d->OverlayText("");
            break;
        default:
            for (int j = 0; j < slots; ++j) {
                if (mine[j] == -1) continue;
                if (kind == 1) {
                    const int32_t box = FindLinkedCountBox(links[0][j]);
                    if (box != -1) d->HighlightBox(box, 0);
                }
                if (kind == 1 || kind == 2)
                    d->RemoveBox(mine[j]);
                else if (kind == 6)
                    d->RemoveLineMark(mine[j]);
                else if (kind == 9 || kind == 10)
                    d->RemovePolygon(mine[j]);
                else
                    d->RemoveRectangle(mine[j]);
                mine[j] = -1;
            }
            if (kind == 1) links[0].fill(0);
            if (kind == 2) links[1].fill(0);
    }
    if (show && o) {
        const auto& r = o->regions;
        const int most = kKinds[kind].most;
        const int n = most ? std::min<int>(most, static_cast<int>(r.size())) : static_cast<int>(r.size());
        switch (kind) {
            case 0:
                d->ViewParams(o->numbers[1], o->numbers[0], o->numbers[2], o->numbers[3]);
                d->ZoneText(o->text);
                break;
            case 1:
            case 2:
                for (int j = 0; j < n; ++j) {
                    if (r[j].key == 0) continue;
                    links[kind - 1][j] = r[j].key;
                    mine[j] = d->AddBox(r[j].x, r[j].y, r[j].width, r[j].height);
                    d->HighlightBox(mine[j], kind == 1 ? 1 : 0);
                    if (kind == 1) {
                        const int32_t box = FindLinkedCountBox(r[j].key);
                        if (box != -1) d->HighlightBox(box, 1);
                    }
                }
                break;
            case 3:
                if (o->flag != 0) d->Blink(300);
                break;
            case 4:
            case 5:
            case 7:
            case 8:
                for (int j = 0; j < n; ++j) {
                    if (r[j].key == 0) continue;
                    if (r[j].width == 0 || r[j].height == 0) {
                        mine[j] = -1;
                        continue;
                    }
                    if (kind == 4)
                        mine[j] =
                            d->AddFilledRectangle(r[j].x, r[j].y, r[j].width, r[j].height, 0, 255, 0, 0);
                    if (kind == 5)
                        mine[j] =
                            d->AddFilledRectangle(r[j].x, r[j].y, r[j].width, r[j].height, 1, 255, 255, 0);
                    if (kind == 7)
                        mine[j] = d->AddRectangle(r[j].x, r[j].y, r[j].width, r[j].height, 1, 0, 0, 255);
                    if (kind == 8)
                        mine[j] = d->AddRectangle(r[j].x, r[j].y, r[j].width, r[j].height, 0, 0, 255, 255);
                    if (kind == 5 || kind == 7) d->ShowObject(mine[j], 1);
                }
                break;
            case 6: {
                const VdLine& l = o->line;
                if (l.flags & 1)
                    mine[0] = d->AddLineMark(l.x1, l.y1, l.x2, l.y2, 1, l.p, l.r, l.firstX, l.firstY);
                if (l.flags & 2)
                    mine[1] = d->AddLineMark(l.x1, l.y1, l.x2, l.y2, 2, l.q, l.s, l.secondX, l.secondY);
                break;
            }
            case 9:
                if (n > 0) mine[0] = d->AddPolygon(PolygonText(r), 0, 0, 255, 0, 255);
                break;
            case 10:
                if (n > 0) {
                    const std::string text = PolygonText(r);
                    if (r[0].flags & 2) {
                        mine[0] = d->AddPolygon(text, 1, 0, 255, 0, 0);
                        d->ShowPolygon(mine[0], 1);
                    }
                    if (r[0].flags & 1) {
                        mine[1] = d->AddPolygon(text, 1, 1, 0, 255, 0);
                        d->ShowPolygon(mine[1], 1);
                    }
                }
                break;
            case 11:
                d->OverlayText(o->text);
                break;
            default:
                break;
        }
    }
    std::lock_guard lk(RegistryLock);
    if (ViewEntry* e = Find(service, channel, list, key); e && e->display == d) {
        e->ids[static_cast<std::size_t>(kind)] = mine;
        e->links = links;
    }
}

int CVideoDisp::ShowEventItem(int kind, const DrawCOM* key, int service, int channel, const VdOverlay* o) {
    if (kind < 0 || kind >= kVdKinds) return 0;
    std::lock_guard ol(m_overlayLock);
    std::vector<std::pair<const DrawCOM*, bool>> views;  // key, show
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        if (!l) return 0;
        for (int i = 0; i < kVdViews; ++i) {
            const ViewEntry& e = l->entries[kVdLive][i];
            if (!e.display) continue;
            if (key ? e.key != key : e.owner != 0) continue;
            views.emplace_back(e.key, (e.EventDisplayMode & kKinds[kind].modeBit) != 0);
        }
    }
    for (auto [view, show] : views) DrawEventOverlay(kind, service, channel, kVdLive, view, show, o);
    return 0;
}

int CVideoDisp::ShowOwnerEventItem(int service, int channel, int kind, const VdOverlay* o, int owner) {
    if (kind < 0 || kind >= kVdKinds) return 0;
    std::lock_guard ol(m_overlayLock);
    const DrawCOM* view = nullptr;
    {
        std::lock_guard lk(RegistryLock);
        Lists* l = ListsOf(service, channel, false);
        if (!l) return 0;
        for (int i = 0; i < kVdViews && !view; ++i)
            if (l->entries[kVdLive][i].display && l->entries[kVdLive][i].owner == owner)
                view = l->entries[kVdLive][i].key;
    }
    if (view) DrawEventOverlay(kind, service, channel, kVdLive, view, true, o);
    return 0;
}

void CVideoDisp::SetViewOwner(int service, int channel, const DrawCOM* key, int owner) {
    std::lock_guard lk(RegistryLock);
    if (ViewEntry* e = Find(service, channel, kVdLive, key)) e->owner = owner;
}

void CVideoDisp::ClearViewOwner(int service, int channel, const DrawCOM* key) {
    SetViewOwner(service, channel, key, 0);
}

int CVideoDisp::GetViewOwner(int service, int channel, const DrawCOM* key, int* owner) {
    std::lock_guard lk(RegistryLock);
    ViewEntry* e = Find(service, channel, kVdLive, key);
    if (!e) return 0;
    if (owner) *owner = e->owner;
    return 1;
}

int CVideoDisp::SetEventMode(int service, int channel, int group, const DrawCOM* key, uint32_t mode) {
    if (!ValidService(service) || !ValidDisplayChannel(channel) || group != 0) return -1;
    std::lock_guard lk(RegistryLock);
    if (ViewEntry* e = Find(service, channel, kVdLive, key)) e->EventDisplayMode = mode;
    return 1;
}

void CVideoDisp::SetFaceList(int service, int channel, int owner, int count, const FaceBoxTrack* faces) {
    if (!ValidService(service) || !ValidDisplayChannel(channel)) return;
    const int n = faces ? std::clamp(count, 0, kVdFaces) : 0;
    std::lock_guard lk(RegistryLock);
    Lists* l = ListsOf(service, channel, false);
    if (!l) return;
    FaceList& f = l->faces[owner > 0 ? 1 : 0];
    if (n > 0) std::copy_n(faces, n, f.faces);
    f.count = n;
    f.owner = owner;
    if (n > 0) {
        f.seconds = static_cast<uint32_t>(faces[0].seconds);
        f.milliseconds = static_cast<uint16_t>(faces[0].milliseconds);
    }
}

int CVideoDisp::FaceBoxCount(int service, int channel, const DrawCOM* key) {
    std::lock_guard lk(RegistryLock);
    const ViewEntry* e = Find(service, channel, kVdLive, key);
    return e ? e->faceBoxes : -1;
}

void CVideoDisp::Clear() {
    std::vector<std::unique_ptr<Lists>> all;
    {
        std::lock_guard lk(RegistryLock);
        all.swap(m_lists);
        m_lists.resize(static_cast<std::size_t>(kVdServices * kVdChannels));
    }
}
