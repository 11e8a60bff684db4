// What the incoming side hands the display side: the talk-back output format
// as a recorder names it, the playback tunnel of a service, the detection
// overlays of a channel and blank pictures.
#include <algorithm>
#include <cctype>

#include "session/control/ViewControl_Internal.h"

namespace {

// The recorders' names of their talk-back output codecs.
bool CodecOfName(const std::string& name, uint32_t* codec) {
    std::string n;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == "G711U" || n == "PCMU" || n == "ULAW" || n == "G711MULAW") return *codec = kAudioCodecPcmu, true;
    if (n == "G711A" || n == "PCMA" || n == "ALAW" || n == "G711ALAW") return *codec = kAudioCodecPcma, true;
    return false;
}

VdRegion RegionOf(const DetectionRegion& r) {
    return {r.left,
            r.top,
            static_cast<int16_t>(r.right - r.left),
            static_cast<int16_t>(r.bottom - r.top),
            static_cast<uint16_t>(r.id),
            r.direction};
}

template <std::size_t N>
std::vector<VdRegion> RegionsOf(const DetectionRegion (&list)[N], std::size_t count = N) {
    std::vector<VdRegion> out;
    for (std::size_t i = 0; i < std::min(count, N); ++i) out.push_back(RegionOf(list[i]));
    return out;
}

}  // namespace

void ViewControl::SetTalkbackFormat(int service, int channel, const ChannelInfo& info) {
    AudioFormat f{};
    if (!CodecOfName(info.audioOutFormat, &f.codec)) return;  // unknown: asked when talk-back starts
    f.sampleRate = static_cast<uint32_t>(std::max(0, info.audioOutSampleRate));
    f.channels = static_cast<uint32_t>(std::max(0, info.audioOutChannels));
    f.blockSize = static_cast<uint32_t>(std::max(0, info.audioOutLength));
    SetTalkbackFormat(service, channel, f);
}

int ViewControl::PlaybackTunnel(int service) {
    ViewService v;
    if (service < 0 || service >= kViewServices || !m_host.Service(service, &v)) return 0;
    ServiceState& st = State(service, v.generation);
    std::lock_guard lk(m_lock);
    return st.tunnelFlag ? st.tunnelId : 0;
}

void ViewControl::BlankLiveViews(int service, int channel) {
    m_disp.DrawFrame(service, channel, 0, nullptr, 0, 0);
}

void ViewControl::ShowEventItem(int service, int channel, int kind, int simulation,
                                const DetectionRecord& r) {
    if (simulation == 0) {
        DrawKind(service, channel, kind, r, nullptr);
        return;
    }
    std::function<void(int, int, int, const DetectionRecord&)> draw;
    {
        std::lock_guard lk(m_lock);
        draw = m_simulationEvents;
    }
    if (draw) draw(service, kind, simulation, r);
}

void ViewControl::DrawKind(int service, int channel, int kind, const DetectionRecord& r, const DrawCOM* key) {
    if (kind < 0 || kind >= kVdKinds) return;
    VdOverlay o = OverlayOf(kind, r);
    if (kind == 11) {
        std::function<std::string(int, int)> text;
        {
            std::lock_guard lk(m_lock);
            text = m_faceCountText;
        }
        if (text) o.text = text(r.counting[1].curIn, r.counting[1].avgIn);
    }
    m_disp.ShowEventItem(kind, key, service, channel, &o);
}

VdOverlay OverlayOf(int kind, const DetectionRecord& r) {
    VdOverlay o;
    switch (kind) {
        case 0:
            o.numbers[0] = r.blockRow, o.numbers[1] = r.blockColumn;
            o.numbers[2] = r.blockExtX, o.numbers[3] = r.blockExtY;
            o.text = r.eventBlock;
            break;
        case 1:
            o.regions = RegionsOf(r.directionEvents);
            break;
        case 2:
            o.regions = RegionsOf(r.directions);
            break;
        case 3:
            o.flag = r.singleFlag;
            break;
        case 4:
            o.regions = RegionsOf(r.objects);
            break;
        case 5:
            o.regions = RegionsOf(r.objectEvents);
            break;
        case 6:
            o.line = {r.lineIn.x,          r.lineIn.y,          r.lineOut.x,          r.lineOut.y,
                      r.line.left,         r.line.top,          r.line.right,         r.line.bottom,
                      r.line.direction,    r.counting[0].curIn, r.counting[0].curOut, r.counting[0].avgIn,
                      r.counting[0].avgOut};
            break;
        case 7:
        case 8:
            o.regions = RegionsOf(r.regionEvents, static_cast<std::size_t>(std::max(0, r.regionEventCount)));
            break;
        case 9:
        case 10:
            for (int i = 0; i < std::min(r.polygonPoints, kPolygonPoints); ++i)
                o.regions.push_back({r.polygon[i].x, r.polygon[i].y, 0, 0, 1, 0});
            // The hit mark of the polygon: the first polygon of kind 10.
            if (kind == 10) {
                if (r.polygonState != 3) o.regions.clear();
                if (!o.regions.empty()) o.regions[0].flags = 2;
            }
            break;
        case 11:
            o.text = std::to_string(r.counting[1].curIn) + "\n" + std::to_string(r.counting[1].avgIn);
            break;
        default:
            break;
    }
    return o;
}

void ViewControl::Redraw(int service, int channel, int which, const DrawCOM* key) {
    DetectionRecord r;
    std::array<int, kPollSlots> poll{};
    if (!m_host.Detection(service, channel, &r, &poll)) return;
    if ((which & 1) && r.direction) {
        if (r.directionType == 2) {
            DrawKind(service, channel, 9, r, key);
            if (r.polygonState == 3) DrawKind(service, channel, 10, r, key);
        } else {
            DrawKind(service, channel, 2, r, key);
            DrawKind(service, channel, 1, r, key);
        }
    }
    if ((which & 2) && r.objectLoss) {
        DrawKind(service, channel, 4, r, key);
        DrawKind(service, channel, 5, r, key);
    }
    if ((which & 4) && r.objectCounting) DrawKind(service, channel, 6, r, key);
    if ((which & 8) && r.faceCounting) DrawKind(service, channel, 11, r, key);
    // A view's own redraw also brings back the channel's current event areas.
    if (which & 16)
        for (int kind : {0, 3, 7, 8}) DrawKind(service, channel, kind, r, key);
}

void ViewControl::RedrawDirectionRegions(int service, int channel) {
    Redraw(service, channel, 1, nullptr);
}
void ViewControl::RedrawObjectRegions(int service, int channel) {
    Redraw(service, channel, 2, nullptr);
}
void ViewControl::RedrawFaceCountText(int service, int channel) {
    Redraw(service, channel, 8, nullptr);
}

void ViewControl::SetFaceList(int service, int channel, int simulator, const FaceItem* items, int count) {
    std::array<FaceBoxTrack, kVdFaces> faces{};
    const int n = items ? std::clamp(count, 0, kVdFaces) : 0;
    for (int i = 0; i < n; ++i) {
        const int32_t* v = items[i].v;
        faces[static_cast<std::size_t>(i)] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    }
    m_disp.SetFaceList(service, channel, simulator, n, faces.data());
}
