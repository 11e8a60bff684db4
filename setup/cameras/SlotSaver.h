// The camera settings window's Save: whether the slot may be stored as the
// boxes stand, and the store itself, which puts the window's working records
// into the setup program's working lists and keeps what hangs on a channel
// in step (e-map icons and groups, regions, detection settings). Nothing
// here asks or waits: CameraSettingLogic shows the notices and the removal
// question, and runs the follow-ups.
//
//   SlotSaver saver(SlotSaver::Lists::Setup());
//   const SlotSaver::Verdict v = saver.Check(boxes, slotText, openedSlot);
//   if (v.outcome == SlotSaver::Outcome::Store) saver.Store(v.slot, boxes);
//
// Every comparison takes the boxes and the stored texts without their
// leading and trailing blanks; the name is stored so too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"

class SlotSaver {
public:
    using Boxes = std::array<std::string, 5>;  // TextZelm(0..4) as typed

    static constexpr int16_t kFreeIconPosition = 4;
    static constexpr int16_t kAttackSensitivity = 50, kLossSensitivity = 50, kWireSensitivity = 80;

    // The records Save reads and writes; all outlive the saver.
    struct Lists {
        ZelmInfo* zelm = nullptr;  // the window's working records
        VornInfo* vorn = nullptr;
        ZelmInfoArray* edited = nullptr;  // the setup program's working lists
        VornInfoArray* editedVorn = nullptr;
        std::array<EMapIconInfo, Module_DB_Access::kMaxZelm>* icons = nullptr;
        std::vector<EMapGroupInfo>* groups = nullptr;
        std::vector<MDROIInfo>* md = nullptr;
        std::vector<ObjectLossROIInfo>* loss = nullptr;
        std::vector<TripwireLineInfo>* wire = nullptr;
        std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm>* detect = nullptr;
        // g_ZelmInfoTmp, g_VornInfoTmp and the setup program's working lists.
        static Lists Setup();
    };

    enum class Outcome : uint8_t {
        Refused,    // `text` (0: none, logged) and the box to focus
        AskRemove,  // no channel has a camera: text 721, caption "Delete"
        Store,
    };
    struct Verdict {
        Outcome outcome = Outcome::Refused;
        int32_t text = 0;
        int16_t focusBox = -1;
        int16_t slot = -1;  // 0..15
    };

    explicit SlotSaver(Lists lists) : m_lists(lists) {}

    // The checks before a store, in order: the name, address and port boxes
    // not empty (553, 593, 594); the address, port and account as the last
    // detection (or the opened slot) left them (703, the address box); the
    // slot list naming the slot the window opened, 1..16 (refused, logged);
    // a channel below the channel count with a camera (else AskRemove).
    Verdict Check(const Boxes& boxes, const std::string& slotText, int16_t openedSlot) const;

    // The store of a slot that passed: the channel pass (a channel with a
    // camera keeps its icon and regions unless the recorder's address or
    // the camera changed; one without a camera is emptied; one past the
    // count is reset), the name onto the icons of the channels with a
    // camera, the recorder's e-map groups renamed and marked, then the
    // working records into the slot of the working lists.
    void Store(int16_t slot, const Boxes& boxes);

    // Drops the region entries marked as blank (recorder and channel -1)
    // and marks the rest; a list left without regions keeps one blank
    // entry, marked.
    template <typename Entry>
    static void RedimROI(std::vector<Entry>& list);

    // A channel without a camera: every field of its camera and streams
    // empty.
    static void EmptyChannel(ZelmInfo& zelm, VornInfo& vorn, std::size_t c);

private:
    // The icon, regions, flags and detection settings of channel c back to
    // those of a new channel; the icon under `parent`.
    void ResetDependents(int16_t slot, std::size_t c, const std::string& parent, bool emptied);
    template <typename Entry>
    bool MarkRegions(std::vector<Entry>* list, int16_t slot, std::size_t c);

    Lists m_lists;
};

template <typename Entry>
void SlotSaver::RedimROI(std::vector<Entry>& list) {
    std::vector<Entry> kept;
    for (const Entry& e : list)
        if (e.iZelm != -1 || e.iCH != -1) kept.push_back(e);
    if (kept.empty()) {
        if (list.empty()) list.resize(1);
        list[0].iZelm = -1;
        list[0].iCH = -1;
        list[0].bChanged = -1;
        return;
    }
    for (Entry& e : kept) e.bChanged = -1;
    list = std::move(kept);
}
