/*
 * Runs the work that ties a view to a recorder's answer: a simulation or preview claims a slot
 * under m_lock, sends its command outside the lock, and is completed or undone when the answer
 * comes. StartITLSimulation returns at once and OnReply later moves its slot on or frees it, while
 * StartPreview blocks until OnReply wakes it. A view is tied to its simulation by an owner number
 * in the registry, which also selects the detection record and the overlays drawn. A snapshot
 * leaves its path in the registry until the picture arrives on another thread. Results reach the
 * host as records posted through the port.
 */
#include "session/control/ViewMembers.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/TextFormat.h"
#include "core/XMLU.h"
#include "platform/rt/PrivateFiles.h"
#include "session/control/ClockWait.h"
#include "session/control/Detection.h"
#include "session/control/ServiceRecord.h"
#include "session/control/VideoDisp.h"
#include "session/control/ViewControl.h"
#include "session/control/XmlRead.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kMaxCommand = 384000;
constexpr std::size_t kMaxSnapshotPath = 127;
constexpr std::size_t kMaxPrefix = 127;
constexpr auto kPreviewWait = 3s;
constexpr int kSimulationStart = 32822, ITLSIM_STOP = 32823, PREVIEW_STOP = 22547;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first, as BMP fields need on any machine: 54 becomes 36 00 00 00 in hex.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int WriteBitmapFile(int width, int height, const std::string& path, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels || path.empty()) return -1;
    // The sum is done in 64 bits because the header's size fields hold 32. A 640 by 480 picture
    // gives 921600 image bytes and a file size of 921654; 40000 by 40000 would need 4800000054 and
    // is refused.
    const uint64_t image = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
    if (image + 54 > UINT32_MAX) return -1;
    uint8_t h[54] = {'B', 'M'};
    Put32(h + 2, static_cast<uint32_t>(54 + image));
    Put32(h + 10, 54);
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<uint32_t>(width));
    Put32(h + 22, static_cast<uint32_t>(-height));  // top-down rows
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, static_cast<uint32_t>(image));
    FILE* f = rt::CreateFile(path, "wb");
    if (!f) return -1;
    const bool whole =
        std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fwrite(pixels, 1, image, f) == image;
    // fclose flushes what stdio still holds, so a full disk may show only here; its result counts
    // as much as the writes.
    const bool closed = std::fclose(f) == 0;
    if (whole && closed) return 0;
    std::remove(path.c_str());  // no half-written picture stays behind
    return -1;
}

bool ViewMembers::Locate(DrawCOM* view, int* service, int* channel, int* group) {
    return view && m_links.registry &&
           m_links.registry->LocateDrawCOM(view, service, channel, group, nullptr);
}

void ViewMembers::PostSimulationStatus(int slot, int status) {
    const int32_t record[3] = {0, slot, status};
    m_port.Post(kRecSimulationStatus, record, sizeof record);
}

// ------------------------------------------------------------ simulations

long ViewMembers::StartITLSimulation(const std::string& content, DrawCOM* view) {
    int service, channel, group;
    if (!Locate(view, &service, &channel, &group)) return -1;
    int slot = -1;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kSimulationSlots && slot < 0; ++i)
            if (m_simulations[i].state == 0) slot = i;
        if (slot < 0) return -2;
        // The free slot is found and marked as state 1 in one locked step, so no second start can
        // pick it while the text is still being prepared.
        m_simulations[slot] = SimulationSlot{0, 1, 0, service, view};
    }
    auto release = [&](long result) {
        std::lock_guard lk(m_lock);
        m_simulations[slot] = SimulationSlot{};
        return result;
    };
    pugi::xml_document doc;
    int type = 0;
    if (content.size() + 1 <= kMaxCommand && doc.load_buffer(content.data(), content.size()) &&
        doc.document_element())
        type = ElemInt(doc.document_element().child("Param"), "Type", 0);
    if (type < 1) return release(-31);
    // The slot index travels in the command, and OnReply reads UserData from the answer to find
    // the slot again; slot 2 goes out as UserData 2.
    doc.document_element().append_child("UserData").text().set(slot);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    const std::string text = out.str() + "\n";
    {
        std::lock_guard lk(m_lock);
        m_simulations[slot].type = type;
    }
    // The result is not needed here: ShowSimulationResult reads the owner that the attach sets and
    // refuses a view whose owner is not 1..4.
    AttachSimulationView(view);
    if (ShowSimulationResult(view, type, text) == 1 && m_port.Send(service, text, kTagSimulation) == 1)
        return slot;
    release(0);
    RemoveSimulator(view);
    return -5;
}

long ViewMembers::StopITLSimulation(long id) {
    if (id < 0 || id >= kSimulationSlots) return -1;
    SimulationSlot s;
    {
        std::lock_guard lk(m_lock);
        // Copied and cleared in one locked step: a second stop finds state 0 and returns 1 without
        // sending, and a start reply still on its way no longer matches the slot.
        s = m_simulations[id];
        if (s.state == 0) return 1;
        m_simulations[id] = SimulationSlot{};
    }
    RemoveSimulator(s.view);
    m_port.Send(s.service,
                "<CMD ID=\"" + std::to_string(ITLSIM_STOP) + "\"><Param><SimulatorID>" +
                    std::to_string(s.simulatorId) + "</SimulatorID></Param></CMD>",
                kTagSimulation);
    return 1;
}

void ViewMembers::OnSimulationNotification(int service, const char* text, std::size_t length) {
    ParsedXml xml(text, length);
    if (!xml.ok()) return;
    const int id = AttrInt(xml.root(), "SimulatorID", 0);
    int slot = -1;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kSimulationSlots && slot < 0; ++i) {
            SimulationSlot& s = m_simulations[i];
            // Only state 2 matches, so a repeated notification for the same run posts status 3
            // once.
            if (s.state == 2 && s.simulatorId == id && s.service == service) {
                s.state = 3;
                slot = i;
            }
        }
    }
    if (slot >= 0) PostSimulationStatus(slot, 3);
}

void ViewMembers::OnLinkLoss(int service) {
    for (int i = 0; i < kSimulationSlots; ++i) {
        SimulationSlot s;
        {
            std::lock_guard lk(m_lock);
            s = m_simulations[i];
            if (s.state == 0) continue;
            m_simulations[i] = SimulationSlot{};
        }
        // Every simulation goes, whatever its service: the recorder that
        // ran it may no longer know it.
        if (s.state > 1) RemoveSimulator(s.view);
        PostSimulationStatus(i, 0);
    }
    (void)service;
}

// ------------------------------------------------------------ simulation views

int ViewMembers::AttachSimulationView(DrawCOM* view) {
    int service, channel, group;
    if (!Locate(view, &service, &channel, &group) || group != 0) return -1;
    ServiceFacts facts;
    if (!m_port.Service(service, &facts)) return -5;
    int entry = -1;
    {
        std::lock_guard lk(m_lock);
        auto& views = m_simViews[static_cast<std::size_t>(service)];
        for (int i = 0; i < kSimulationSlots && entry < 0; ++i)
            if (views[i].channel == 0) entry = i;
        if (entry < 0) return -2;
        views[entry] = SimulationView{channel, 0};
    }
    // The entry index plus one is a provisional owner, so entry 0 gives owner 1, until
    // SetSimulationNumber replaces it with the recorder's number. The registry is called after
    // m_lock is released.
    m_links.registry->SetViewOwner(service, channel, view, entry + 1);
    return 1;
}

int ViewMembers::SetSimulationNumber(DrawCOM* view, int number) {
    int service, channel, group, owner = 0;
    if (!Locate(view, &service, &channel, &group)) return -1;
    ServiceFacts facts;
    if (!m_port.Service(service, &facts)) return -5;
    if (!m_links.registry->GetViewOwner(service, channel, view, &owner)) return -1;
    // Both values become array indexes after 1 is taken off, so either one out of range must stop
    // here.
    if (owner < 1 || owner > kSimulationSlots || number < 1 || number > kSimulationSlots) return -1;
    {
        std::lock_guard lk(m_lock);
        SimulationView& v = m_simViews[static_cast<std::size_t>(service)][owner - 1];
        v.number = number;
    }
    // The simulation's record follows it to its number, where the
    // recorder's events for that simulator find it.
    m_links.editInfo(service, [&](ServiceInfo& info) {
        // With owner 1 and number 3 the record moves from index 0 to index 2 and index 0 is
        // emptied. When both are equal the move is skipped, as it would clear the record just
        // kept.
        if (owner != number) {
            info.simulations[number - 1] = info.simulations[owner - 1];
            info.simulations[owner - 1] = DetectionRecord{};
        }
        info.simulatorIds[number - 1] = number;
    });
    m_links.registry->SetViewOwner(service, channel, view, number);
    return 1;
}

void ViewMembers::DrawSimulation(int service, int channel, int owner, int type) {
    DetectionRecord r;
    // The record is copied out under the service-table lock, and drawing follows after that lock
    // is released. owner must already be 1..4, which the caller checks.
    if (!m_links.editInfo(service, [&](ServiceInfo& info) { r = info.simulations[owner - 1]; })) return;
    auto draw = [&](int kind, const VdOverlay& o) {
        m_links.registry->ShowOwnerEventItem(service, channel, kind, &o, owner);
    };
    switch (type) {
        case kSimObjects:
            draw(4, OverlayOf(4, r));
            break;
        case kSimDirections:
            // A polygon (no rectangles in the list) is drawn as one.
            if (r.polygonPoints > 0)
                draw(9, OverlayOf(9, r));
            else
                draw(2, OverlayOf(2, r));
            break;
        case kSimLine:
            draw(6, OverlayOf(6, r));
            break;
        case 128: {
            VdOverlay o;
            o.text = FaceCountText(r.counting[1].curIn, r.counting[1].avgIn);
            draw(11, o);
            break;
        }
        default:
            break;
    }
}

int ViewMembers::ShowSimulationResult(DrawCOM* view, int type, const std::string& text) {
    int service, channel, group, owner = 0;
    if (!Locate(view, &service, &channel, &group)) return -1;
    ServiceFacts facts;
    if (!m_port.Service(service, &facts)) return -5;
    if (!m_links.registry->GetViewOwner(service, channel, view, &owner) || owner < 1 ||
        owner > kSimulationSlots)
        return -1;
    m_links.editInfo(service, [&](ServiceInfo& info) {
        XmluParser parser;
        if (XMLU_StartParser(&parser, text.size(), text.c_str()) == 1)
            pcc_ParseROIList(info, parser, type, owner);
        // Runs also when the parser did not start, so the pool is released on both paths.
        XMLU_ReleaseDoc(&parser.pool);
    });
    DrawSimulation(service, channel, owner, type);
    return 1;
}

int ViewMembers::RemoveSimulator(DrawCOM* view) {
    int service, channel, group, owner = 0;
    if (!Locate(view, &service, &channel, &group)) return -1;
    if (!m_links.registry->GetViewOwner(service, channel, view, &owner)) return -1;
    ServiceFacts facts;
    if (!m_port.Service(service, &facts)) return -5;
    if (owner < 1 || owner > kSimulationSlots) return -1;
    m_links.editInfo(service, [&](ServiceInfo& info) { info.simulations[owner - 1] = DetectionRecord{}; });
    // A null item takes each kind 0..11 off the view. The owner is cleared only afterwards,
    // because these calls address the view by it.
    for (int kind : {2, 1, 4, 5, 6, 0, 3, 7, 8, 10, 9, 11})
        m_links.registry->ShowOwnerEventItem(service, channel, kind, nullptr, owner);
    m_links.registry->ClearViewOwner(service, channel, view);
    std::lock_guard lk(m_lock);
    // An entry is matched by its position until it is numbered, then by its number as well: entry
    // 0 numbered 3 is found for owner 3.
    for (SimulationView& v : m_simViews[static_cast<std::size_t>(service)])
        if (v.channel == channel && (&v - m_simViews[service].data() + 1 == owner || v.number == owner)) {
            v = SimulationView{};
            break;
        }
    return 1;
}

void ViewMembers::ShowSimulationEvent(int service, int kind, int simulation, const DetectionRecord& record) {
    if (service < 0 || service >= 128 || simulation < 1 || simulation > kSimulationSlots) return;
    int channel = 0;
    {
        std::lock_guard lk(m_lock);
        const auto& views = m_simViews[static_cast<std::size_t>(service)];
        // Entry 1 without a number answers to simulation 2; once it is numbered 4 it answers to 4
        // alone.
        for (int i = 0; i < kSimulationSlots && channel == 0; ++i) {
            const SimulationView& v = views[i];
            if (v.channel != 0 && (v.number == simulation || (v.number == 0 && i + 1 == simulation)))
                channel = v.channel;
        }
    }
    if (channel == 0) return;
    VdOverlay o = OverlayOf(kind, record);
    if (kind == 11) o.text = FaceCountText(record.counting[1].curIn, record.counting[1].avgIn);
    m_links.registry->ShowOwnerEventItem(service, channel, kind, &o, simulation);
}

// ------------------------------------------------------------ replies

void ViewMembers::OnReply(int service, uint32_t tag, const char* text, std::size_t length) {
    ParsedXml xml(text, length);
    if (!xml.ok()) return;
    const pugi::xml_node root = xml.root();
    if (tag == kTagPreview) {
        std::lock_guard lk(m_lock);
        if (m_previewWaiting != service) return;  // nobody waits for it
        // A reply without an ID stores -1, which StartPreview turns into -6. The flag lets the
        // waiter tell a real answer from a spurious wake-up.
        m_previewId = ElemInt(root, "ID", -1);
        m_previewReplied = true;
        m_previewAnswered.notify_all();
        return;
    }
    if (tag != kTagSimulation || AttrInt(root, "ID", 0) != kSimulationStart) return;
    const int ret = AttrInt(root, "RET", -1);
    const int simulator = ElemInt(root, "SimulatorID", 0);
    // A missing UserData reads as slot 0, so the checks of state and service below decide whether
    // the answer belongs to the slot. They also drop an answer that comes after a stop.
    const int slot = ElemInt(root, "UserData", 0);
    if (slot < 0 || slot >= kSimulationSlots) return;
    DrawCOM* view;
    int state;
    {
        std::lock_guard lk(m_lock);
        SimulationSlot& s = m_simulations[slot];
        if (s.state != 1 || s.service != service) return;
        view = s.view;
        if (ret == 0) {
            s.simulatorId = static_cast<int16_t>(simulator);
            s.state = state = 2;
        } else {
            s = SimulationSlot{};
            state = -1;
        }
    }
    // Both calls take m_lock themselves, and it is not re-entrant, so the slot's values were
    // copied and the lock released first. A missing RET was read as -1 and counts as a refusal.
    if (ret == 0)
        SetSimulationNumber(view, simulator);
    else
        RemoveSimulator(view);
    PostSimulationStatus(slot, state);
}

// ------------------------------------------------------------ snapshots

long ViewMembers::GetSnapshot(const std::string& path, DrawCOM* view) {
    int service, channel, group;
    if (!Locate(view, &service, &channel, &group)) return -1;
    if (path.empty()) return -1;
    // The path is stored before the request because the picture comes on another thread and may
    // arrive at once. A refused request takes the path back; 1 means only that the picture was
    // asked for.
    m_links.registry->SetSnapshotPath(view, Cut(path, kMaxSnapshotPath));
    if (m_links.pcc_RequestSnapshotFrame && m_links.pcc_RequestSnapshotFrame(service, channel, group) == 0)
        return 1;
    m_links.registry->ClearSnapshotPath(view);
    return -1;
}

void ViewMembers::OnSnapshotFrame(int service, int channel, int group, const uint8_t* rgb, int width,
                                  int height) {
    std::string path;
    if (!m_links.registry || m_links.registry->TakeGroupSnapshotPath(service, channel, group, &path) != 0)
        return;
    // A picture that could not be written is reported as a failure.
    const int32_t status = WriteBitmapFile(width, height, path, rgb) == 0 ? 1 : -1;
    uint8_t record[260] = {};
    std::memcpy(record, &status, 4);
    // Four status bytes, then up to 255 path bytes in a zeroed field of 256, so the path always
    // ends with a zero.
    std::memcpy(record + 4, path.data(), std::min<std::size_t>(path.size(), 255));
    m_port.Post(kRecSnapshotFile, record, sizeof record);
}

long ViewMembers::SetFaceCountPrefix(const std::string& current, const std::string& average) {
    std::lock_guard lk(m_lock);
    m_currentPrefix = Cut(current, kMaxPrefix);
    m_averagePrefix = Cut(average, kMaxPrefix);
    return 1;
}
std::string ViewMembers::FaceCountText(int current, int average) const {
    // With the prefixes CNT and AVG, 3 and 2 give CNT3 on the first line and AVG2 on the second.
    // Each prefix getter takes m_lock, so the caller must not hold it.
    return FormatText("%s%d\n%s%d", CurrentPrefix().c_str(), current, AveragePrefix().c_str(), average);
}

std::string ViewMembers::CurrentPrefix() const {
    std::lock_guard lk(m_lock);
    return m_currentPrefix;
}
std::string ViewMembers::AveragePrefix() const {
    std::lock_guard lk(m_lock);
    return m_averagePrefix;
}

// ------------------------------------------------------------ previews

long ViewMembers::StartPreview(long service, const std::string& content, DrawCOM* view) {
    ServiceFacts facts;
    if (service < 0 || service >= 128 || !m_port.Service(static_cast<int>(service), &facts)) return -1;
    if (facts.state != 9) return -23;
    if (facts.type != 0) return -4;
    const int id = static_cast<int>(service);
    int slot = -1;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kPreviewSlots && slot < 0; ++i)
            if (!m_previews[i].view) slot = i;
        if (slot < 0 || !view) return -2;
        m_previews[slot] = PreviewSlot{view, id, 0};  // held while the reply is awaited
        // The wait is announced before the command goes out; otherwise a fast reply would find
        // nobody waiting and be dropped. There is one set of reply fields, so one preview start
        // can wait at a time.
        m_previewWaiting = id;
        m_previewReplied = false;
        m_previewId = 0;
    }
    auto release = [&](long result) {
        std::lock_guard lk(m_lock);
        m_previews[slot] = PreviewSlot{};
        m_previewWaiting = -1;
        return result;
    };
    if (content.size() + 1 > kMaxCommand || m_port.Send(id, content, kTagPreview) != 1) return release(-5);
    int previewId;
    {
        std::unique_lock lk(m_lock);
        if (!WaitOnClock(m_previewAnswered, lk, kPreviewWait, [&] { return m_previewReplied; })) {
            // release takes the same lock, which must be free first.
            lk.unlock();
            return release(-3);
        }
        previewId = m_previewId;
    }
    if (previewId < 1) return release(-6);
    m_links.link(id, static_cast<uint32_t>(previewId), 0);
    m_links.localTunnel(id, previewId);
    // A preview the registry cannot hold (its id is beyond the channels it
    // keeps) is stopped again rather than left running unseen.
    if (m_links.registry->SetDrawCOM(view, id, previewId, 0, 0, kVdLive) < 1) {
        {
            std::lock_guard lk(m_lock);
            // StopPreviewSlot names the preview by the slot's id, so the id has to be in place
            // before the stop.
            m_previews[slot].id = previewId;
        }
        StopPreviewSlot(slot);
        std::lock_guard lk(m_lock);
        m_previewWaiting = -1;
        return -6;
    }
    std::lock_guard lk(m_lock);
    // An id above 0 marks a running preview; StopPreview and OnServiceClosed pass over a slot
    // whose id is still 0.
    m_previews[slot].id = previewId;
    m_previewWaiting = -1;
    return 1;
}

void ViewMembers::StopPreviewSlot(int slot) {
    PreviewSlot p;
    {
        std::lock_guard lk(m_lock);
        // Emptying the slot first makes a second stop end at the view test below, so the stop
        // command and the releases happen once for each preview.
        p = m_previews[slot];
        m_previews[slot] = PreviewSlot{};
    }
    if (!p.view) return;
    m_port.Send(p.service,
                "<CMD ID=\"" + std::to_string(PREVIEW_STOP) + "\"><Param><ID>" + std::to_string(p.id) +
                    "</ID></Param></CMD>",
                kTagPreviewStop);
    m_links.registry->RemoveDrawCOM(p.view, nullptr, nullptr, nullptr);
    m_links.unlink(p.service, static_cast<uint32_t>(p.id), 0);
    m_links.releaseLocalTunnel(p.service, p.id);
}

long ViewMembers::StopPreview(DrawCOM* view) {
    int slot = -1;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kPreviewSlots && slot < 0; ++i)
            if (view && m_previews[i].view == view && m_previews[i].id > 0) slot = i;
    }
    if (slot < 0) return -1;
    StopPreviewSlot(slot);
    return 1;
}

void ViewMembers::OnServiceClosed(int service) {
    for (int i = 0; i < kPreviewSlots; ++i) {
        bool mine;
        {
            std::lock_guard lk(m_lock);
            // The test has its own short lock, as StopPreviewSlot locks again.
            mine = m_previews[i].view && m_previews[i].service == service && m_previews[i].id > 0;
        }
        if (mine) StopPreviewSlot(i);
    }
}

void ViewMembers::StopAllPreviews() {
    for (int i = 0; i < kPreviewSlots; ++i) StopPreviewSlot(i);
}
