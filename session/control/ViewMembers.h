// The control's members that act on a display object beside live and
// playback binding: detection simulations shown on a view (four slots, the
// simulation views of a service), previews of a recorder service (two
// slots), snapshots of a view saved as bitmap files, and the face-count
// prefixes.
//
// Threads: the members run on the host's thread; the simulation and preview
// replies (tags 1280 and 769) and notification 4101 on the control's main
// thread with the service-table lock held; snapshot pictures on the media
// player's thread. One lock guards the slots; it is taken after the
// service-table lock and never held while the port or the registry is
// called.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "session/control/MemberPort.h"
#include "session/control/ServiceInfo.h"

class CVideoDisp;
class DrawCOM;

inline constexpr uint16_t kRecSimulationStatus = 13119;
inline constexpr uint16_t kRecSnapshotFile = 13120;
inline constexpr uint32_t kTagPreview = 769;
inline constexpr uint32_t kTagPreviewStop = 770;
inline constexpr uint32_t kTagSimulation = 1280;
inline constexpr int kSimulationSlots = 4;
inline constexpr int kPreviewSlots = 2;
inline constexpr uint32_t kSnapshotChannel = 0xFFF9;

// Writes a 24-bit picture (top-down rows of width × 3 bytes) as an
// uncompressed BMP file. → 0, or -1 when the file cannot be written whole.
int WriteBitmapFile(int width, int height, const std::string& path, const uint8_t* pixels);

// What these members need of the control besides the port.
struct ViewMemberLinks {
    CVideoDisp* registry = nullptr;
    // Control-core stream links (→ 0 taken).
    std::function<int(int service, uint32_t channel, int32_t group)> link, unlink;
    // A local service's tunnel for a channel.
    std::function<int(int service, int channel)> localTunnel, releaseLocalTunnel;
    // → 0 when the media player takes it.
    std::function<int(int service, int channel, int group)> pcc_RequestSnapshotFrame;
    // Runs f on the service's record under the service-table lock; false
    // when the service has none.
    std::function<bool(int service, const std::function<void(ServiceInfo&)>& f)> editInfo;
};

class ViewMembers {
public:
    ViewMembers(MemberPort& port, ViewMemberLinks links) : m_port(port), m_links(std::move(links)) {}

    long StartITLSimulation(const std::string& content, DrawCOM* view);
    long StopITLSimulation(long id);
    long GetSnapshot(const std::string& path, DrawCOM* view);
    long SetFaceCountPrefix(const std::string& current, const std::string& average);
    long StartPreview(long service, const std::string& content, DrawCOM* view);
    long StopPreview(DrawCOM* view);

    // Main thread: replies with tags 769 and 1280, notification 4101.
    void OnReply(int service, uint32_t tag, const char* text, std::size_t length);
    void OnSimulationNotification(int service, const char* text, std::size_t length);
    // The service's link was lost or it was closed: its previews stop
    // (closing only), every simulation is released with status 0.
    void OnLinkLoss(int service);
    void OnServiceClosed(int service);
    // The control's end.
    void StopAllPreviews();
    // A snapshot picture of a view (media player's thread).
    void OnSnapshotFrame(int service, int channel, int group, const uint8_t* rgb, int width, int height);

    // The simulation views of a service (1..4): a live view that shows a
    // simulation has the simulation as its owner.
    int AttachSimulationView(DrawCOM* view);
    int SetSimulationNumber(DrawCOM* view, int number);
    int ShowSimulationResult(DrawCOM* view, int type, const std::string& text);
    int RemoveSimulator(DrawCOM* view);
    // A display kind of a simulation's detection events (or their expiry),
    // drawn on the view that shows simulation 1..4 of the service.
    void ShowSimulationEvent(int service, int kind, int simulation, const DetectionRecord& record);

    std::string CurrentPrefix() const;
    std::string AveragePrefix() const;
    // The face count's text: "%s%d\n%s%d" with the two prefixes.
    std::string FaceCountText(int current, int average) const;

private:
    struct SimulationSlot {
        int16_t simulatorId = 0;
        int16_t state = 0;  // 0 free, 1 start sent, 2 running, 3 running and reported
        int type = 0;
        int service = -1;
        DrawCOM* view = nullptr;
    };
    struct PreviewSlot {
        DrawCOM* view = nullptr;
        int service = -1;
        int id = 0;
    };
    struct SimulationView {
        int channel = 0;  // 0: free
        int number = 0;
    };
    void PostSimulationStatus(int slot, int status);
    void StopPreviewSlot(int slot);
    void DrawSimulation(int service, int channel, int owner, int type);
    bool Locate(DrawCOM* view, int* service, int* channel, int* group);

    MemberPort& m_port;
    ViewMemberLinks m_links;
    mutable std::mutex m_lock;
    std::condition_variable_any m_previewAnswered;
    std::array<SimulationSlot, kSimulationSlots> m_simulations{};
    std::array<PreviewSlot, kPreviewSlots> m_previews{};
    std::array<std::array<SimulationView, kSimulationSlots>, 128> m_simViews{};
    int m_previewWaiting = -1;  // the service whose preview reply is awaited
    bool m_previewReplied = false;
    int m_previewId = 0;
    std::string m_currentPrefix = "CNT", m_averagePrefix = "AVG";
};
