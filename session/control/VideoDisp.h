// The display registry of a session control: every registered display
// object, per service (0..127) and channel (1..66), in a live list and a
// playback list of 16 places each. It is the only code that calls display
// objects: it delivers decoded pictures into their buffers, blanks them,
// shows their status bar and draws the event overlays.
//
// The used places of a list are contiguous from place 1; a place's number
// is the view number of its entry. The lists of a channel are allocated the
// first time something is registered on it and kept for the control's life.
//
// Locking: the registry lock guards the lists; display objects are never
// called while it is held (a media thread delivering a picture holds only
// its own share of the object). The registry keeps one share of every
// registered object, so an entry never outlives its object. Overlay drawing
// is serialised by a lock of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/VornControlCOM.h"
#include "session/media/FaceBox.h"

inline constexpr int kVdServices = 128;
inline constexpr int kVdChannels = 66;
inline constexpr int kVdViews = 16;
inline constexpr int kVdLive = 0;
inline constexpr int kVdPlayback = 1;
inline constexpr int kVdKinds = 12;
inline constexpr int kVdKindSlots = 16;
inline constexpr int kVdFaces = 64;      // faces a list keeps
inline constexpr int kVdFaceBoxes = 16;  // boxes a view shows
inline constexpr uint32_t kVdFaceModeBit = 0x20;

// Scales a 24-bit picture by nearest-pixel sampling with 16.16 fixed-point
// steps; equal sizes are copied. Rows are packed (width × 3 bytes). Nothing
// happens for an empty buffer or a size of 0 or less.
void RescaleRgb24(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth, int srcHeight);

// A region entry of an overlay (12 bytes).
struct VdRegion {
    int16_t x, y, width, height;
    uint16_t key;  // 0: empty entry
    uint16_t flags;
};
static_assert(sizeof(VdRegion) == 12);

// A line entry of the counting overlay.
struct VdLine {
    int16_t firstX, firstY, secondX, secondY;
    int16_t x1, y1, x2, y2;
    uint8_t flags;  // bit 0 first direction, bit 1 second direction
    int32_t p, q, r, s;
};

// The entries handed to an overlay kind: regions (kinds 1, 2, 4, 5, 7, 8, 9,
// 10), one line (kind 6), a flag (kind 3) or a text with four numbers (kind 0;
// kind 11 uses the text only).
struct VdOverlay {
    std::vector<VdRegion> regions;
    VdLine line{};
    int32_t flag = 0;
    int32_t numbers[4] = {};
    std::string text;
};

class CVideoDisp {
public:
    CVideoDisp();
    ~CVideoDisp();
    CVideoDisp(const CVideoDisp&) = delete;
    CVideoDisp& operator=(const CVideoDisp&) = delete;

    // → view number 1..16; -1 bad channel or list, or list full; -2 the
    // object gives no display interface. A key already in the list keeps
    // its place.
    int SetDrawCOM(DrawCOM* key, int service, int channel, int group, int childView, int list);
    // → 1 removed (first found, live before playback), 0 not registered, -1 no key.
    int RemoveDrawCOM(const DrawCOM* key, int* service, int* channel, int* group);
    // → 1 found, 0 not (same search order).
    int LocateDrawCOM(const DrawCOM* key, int* service, int* channel, int* group, uint32_t* mode);
    // One list: → 1 found (removed when asked), -1 not.
    int FindView(int service, int list, int channel, const DrawCOM* key, int* group, uint32_t* mode,
                 int* width, int* height, bool remove);
    int RemovePlaybackViewByGroup(int service, int channel, int group);
    int SetSinglePlaybackGroup(int service, int channel, int view, int group);
    int SetPendingPlaybackGroup(int service, int channel, int group);
    int IsGroupInUse(int service, int group);
    int IsChannelShown(int service, int channel, int group);
    int SetFrameTime(int service, int channel, int group, uint32_t seconds, uint16_t milliseconds);
    int GetFrameTime(int service, int channel, int group, uint32_t* seconds, uint16_t* milliseconds);
    int GetPlaybackTimeOf(const DrawCOM* key, uint32_t* seconds, uint16_t* milliseconds);
    int GetFrameSize(const DrawCOM* key, int* width, int* height);
    int SetStatusBar(int service, int channel, bool playback, const DrawCOM* key, int type, bool show,
                     const std::string& text);
    void UpdateStatusText(int service, int channel, const std::string& text);
    int SetSnapshotPath(const DrawCOM* key, const std::string& path);
    int ClearSnapshotPath(const DrawCOM* key);
    int TakeSnapshotPath(int service, int channel, const DrawCOM* key, std::string* path);
    // The same for the first view of the channel and group that waits for
    // a snapshot (the media player names the view by its group).
    int TakeGroupSnapshotPath(int service, int channel, int group, std::string* path);
    void SetViewParams(int service, int channel, const DrawCOM* key, long a, long b, long c, long d);
    // Delivers a picture (24-bit BGR, width × height × 3 bytes) to the live
    // views of the channel (group 0) or to the playback view of the group;
    // no frame blanks them.
    void DrawFrame(int service, int channel, int group, const uint8_t* frame, int width, int height);
    // Redraws one display kind; `overlay` null clears it.
    int ShowEventItem(int kind, const DrawCOM* key, int service, int channel, const VdOverlay* overlay);
    int ShowOwnerEventItem(int service, int channel, int kind, const VdOverlay* overlay, int owner);
    void SetViewOwner(int service, int channel, const DrawCOM* key, int owner);
    void ClearViewOwner(int service, int channel, const DrawCOM* key);
    int GetViewOwner(int service, int channel, const DrawCOM* key, int* owner);
    int SetEventMode(int service, int channel, int group, const DrawCOM* key, uint32_t mode);
    // The latest faces of a channel: the live list (owner 0 or below) or the
    // detection simulation's (owner above 0). At most 64 are kept; the list
    // takes the time of its first face. Kept only for a channel that has had
    // views (nobody would see the boxes otherwise).
    void SetFaceList(int service, int channel, int owner, int count, const FaceBoxTrack* faces);
    // Face boxes a view shows now; -1 when the view is not registered live.
    int FaceBoxCount(int service, int channel, const DrawCOM* key);
    // Removes every entry (the control's end).
    void Clear();

    struct ViewEntry;
    struct Lists;
    struct FaceList {
        FaceBoxTrack faces[kVdFaces];
        int count = 0;
        int owner = 0;
        uint32_t seconds = 0;
        uint16_t milliseconds = 0;
    };

private:
    Lists* ListsOf(int service, int channel, bool create);
    ViewEntry* Find(int service, int channel, int list, const DrawCOM* key);
    ViewEntry* TimeEntry(int service, int channel, int group);
    bool Locate(const DrawCOM* key, int* service, int* channel, int* list, int* place);
    std::shared_ptr<DrawCOM> RemoveViewAt(Lists& lists, int list, int place, bool* statusShown);
    void Retire(const std::shared_ptr<DrawCOM>& display, bool statusShown);
    void DrawEventOverlay(int kind, int service, int channel, int list, const DrawCOM* key, bool show,
                          const VdOverlay* o);
    void DrawFacePos(int service, int channel, const std::shared_ptr<DrawCOM>& view);

    std::recursive_mutex RegistryLock;  // the registry lock
    std::mutex m_overlayLock;           // serialises overlay drawing
    std::vector<std::unique_ptr<Lists>> m_lists;
};
