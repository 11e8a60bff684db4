#include "client/events/EventSnapshots.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "client/events/EventIntake.h"
#include "client/events/SyncText.h"
#include "common/command/AliveCheck.h"
#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/modTimeZone.h"

namespace {

constexpr const char* kSnapshotSource = "Form_Service - timer_NVRSync";
constexpr int kSnapshotChannels = 64;

bool SnapshotFileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void RemoveSnapshotFile(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

}  // namespace

EventSnapshots::EventSnapshots(EventSnapshotCalls& calls, EventIntake& intake, int32_t& lEventPicStep,
                               LogFn log)
    : calls_(calls), intake_(intake), lEventPicStep_(lEventPicStep), log_(std::move(log)) {}

void EventSnapshots::Form_Load() {
    Release();
    lSnapSendTime[0] = lSnapSendTime[1] = 0;
    lSnapWaitTime[0] = lSnapWaitTime[1] = 0;
    lSnapRequestID = 0;
    tries_.clear();
}

int32_t EventSnapshots::Now() const {
    return static_cast<int32_t>(modTimeZone::LocalNow().Seconds);
}

void EventSnapshots::Log(const std::string& message) const {
    SyncText::WriteLog(log_, kSnapshotSource, message);
}

std::string EventSnapshots::JpegPath() const {
    const EventSnapshotItem& job = g_EventSnapshotItem[0];
    return (std::filesystem::path(job.sFolder) / (job.sFileName + ".jpg")).string();
}

std::string EventSnapshots::BitmapPath() const {
    const EventSnapshotItem& job = g_EventSnapshotItem[0];
    return (std::filesystem::path(job.sFolder) / (job.sFileName + ".bmp")).string();
}

std::string EventSnapshots::CaptureBitmapPath() const {
    return (std::filesystem::path(g_EventSnapshotItem[0].sFolder) / "CaptureBMP.bmp").string();
}

bool EventSnapshots::timer_NVRSync1() {
    if (g_bClosing == kFlagTrue) return false;
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    if (calls_.StoragePath().empty() || g_bSnapshotStorageFull == kFlagTrue) {
        // A picture in hand has nowhere to go: the row waits for space,
        // without counting as a try.
        if (job.iZelm >= 0) Fail("the event-snapshot storage is full", false);
        return true;
    }
    if (job.iZelm >= 0) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(job.iZelm)];
        if (DeviceFamilyOf(z.sZelm_DeviceType) == Family::Plain)
            prcZelmEventSnapshot();
        else
            prcVornEventSnapshot();
        return true;
    }
    // A result that arrived while nothing was asked answers nothing here.
    if (lEventPicStep_ == 2) lEventPicStep_ = -1;
    Module_DB_Access::GetLatestEventWithoutSnapshot(lEventPicStep_, 0);
    if (job.iZelm < 0) return true;
    pickedAt_ = Now();
    requested_ = false;
    if (job.iZelm >= static_cast<int16_t>(g_ZelmInfo.size()) || job.iCH < 0 || job.iCH >= kSnapshotChannels ||
        job.sFolder.empty()) {
        Fail("the event's recorder, channel or folder is unknown");
        return true;
    }
    // The landed pick knows the two main device types; the other models of
    // each family go the same way.
    switch (DeviceFamilyOf(g_ZelmInfo[static_cast<std::size_t>(job.iZelm)].sZelm_DeviceType)) {
        case Family::Plain:
            lEventPicStep_ = -2;
            job.iStatus = 0;
            break;
        case Family::Vorn:
            job.iStatus = 6;
            break;
        case Family::None:
            Fail("the recorder's device type takes no event pictures");
            break;
    }
    return true;
}

void EventSnapshots::prcZelmEventSnapshot() {
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    if (job.iZelm < 0) return;
    const int32_t now = Now();
    const int32_t gc = job.iZelm * kSnapshotChannels + job.iCH;
    if (lEventPicStep_ == 2) {
        // Only the answer of our own request (channel and time echoed).
        if (!requested_ || intake_.lEventPicID != gc || intake_.lEventPicTime != job.lTimeStamp) {
            lEventPicStep_ = requested_ ? 1 : -2;
            return;
        }
        lSnapWaitTime[1] = now - lSnapSendTime[1];
        const std::string path = intake_.sEventPicPath;
        if (intake_.lEventPicResult != 1 || !SnapshotFileExists(path)) {
            Fail("the recorder gave no picture");
            return;
        }
        if (path.find("bmp") == std::string::npos || path.size() < 4) {
            Fail("the picture is no bitmap: " + path);
            return;
        }
        const std::string jpeg = path.substr(0, path.size() - 4) + ".jpg";
        const bool converted = calls_.ConvertBMPToJPG(path, jpeg);
        RemoveSnapshotFile(path);
        if (!converted) {
            Fail("the picture is no bitmap: " + path);
            return;
        }
        Module_DB_Access::UpdateEventPath(gc, job.lTimeStamp, jpeg, 0, 0);
        Succeed();
        return;
    }
    if (lEventPicStep_ == 1) {
        if (now - requestedAt_ >= kPlainBoundSec) Fail("no picture came within the bound", true, true);
        return;
    }
    if (lEventPicStep_ != -2) return;
    lSnapWaitTime[1] = std::clamp(lSnapWaitTime[1], kMinWaitSec, kMaxWaitSec);
    if (now - lSnapSendTime[1] <= 2 * lSnapWaitTime[1]) return;
    lSnapSendTime[1] = now;
    requestedAt_ = now;
    requested_ = true;
    lEventPicStep_ = 1;
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(job.iZelm)];
    RemoveSnapshotFile(BitmapPath());
    calls_.GetEventSnapshot(gc, z, z.iSub_ChannelID[static_cast<std::size_t>(job.iCH)], job.lTimeStamp,
                            job.sFolder, job.sFileName);
}

void EventSnapshots::prcVornEventSnapshot() {
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    if (job.iZelm < 0) return;
    const int32_t now = Now();
    switch (job.iStatus) {
        case 6: {
            // A session logging in is waited for within the bound; any other
            // that is not ready fails at once, its recorder held.
            const int32_t status = calls_.VornSessionStatus(job.iZelm);
            if (status != 9) {
                if (status != kSessionLoggingIn || now - pickedAt_ >= kSessionBoundSec)
                    Fail("the recorder's session is not ready", true, true);
                return;
            }
            lSnapWaitTime[0] = std::clamp(lSnapWaitTime[0], kMinWaitSec, kMaxWaitSec);
            if (lSnapSendTime[0] != 0 && now - lSnapSendTime[0] <= 2 * lSnapWaitTime[0]) return;
            lSnapSendTime[0] = now;
            SendSnapshotCommandForVorn();
            return;
        }
        case 1:
            if (now - requestedAt_ >= kVornBoundSec) Fail("no picture came within the bound", true, true);
            return;
        case -1:
            lSnapWaitTime[0] = now - lSnapSendTime[0];
            if (refusedAtOnce_)
                Fail("the session refused the picture request", true, true);
            else
                Fail("the recorder refused the picture");
            return;
        case 2:
            lSnapWaitTime[0] = std::max(now - lSnapSendTime[0], kMinWaitSec);
            if (!JorvelFile(CaptureBitmapPath())) {
                Fail("the picture is no bitmap");
                return;
            }
            job.iStatus = 3;
            return;
        case 3:
            Module_DB_Access::UpdateEventPath(job.iCH + 1, job.lTimeStamp, JpegPath(), 1,
                                              static_cast<int16_t>(job.iZelm + 1));
            job.iStatus = 5;
            return;
        case 5:
            Succeed();
            return;
        default:
            return;
    }
}

void EventSnapshots::SendSnapshotCommandForVorn() {
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    lSnapRequestID = lSnapRequestID > 100 ? 1 : lSnapRequestID + 1;
    const std::string bitmap = CaptureBitmapPath();
    RemoveSnapshotFile(bitmap);
    requestedAt_ = Now();
    const int32_t result =
        calls_.RequestSnapshot(job.iZelm, job.iCH + 1, job.lTimeStamp, lSnapRequestID, bitmap);
    job.iStatus = result > 0 ? 1 : -1;
    // Refused at once: the session takes no picture request now, whatever
    // the event.
    refusedAtOnce_ = result <= 0;
}

void EventSnapshots::OnRequestSnapshot(int32_t lID, int32_t lStatus) {
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    // A late answer, or one to another request, is not this item's.
    if (job.iZelm < 0 || job.iStatus != 1 || lID != lSnapRequestID) return;
    job.iStatus = lStatus < 0 ? -1 : 2;
}

bool EventSnapshots::JorvelFile(const std::string& bitmap) {
    if (!SnapshotFileExists(bitmap)) return false;
    const bool converted = calls_.ConvertBMPToJPG(bitmap, JpegPath());
    RemoveSnapshotFile(bitmap);
    return converted;
}

void EventSnapshots::Succeed() {
    const EventSnapshotItem& job = g_EventSnapshotItem[0];
    tries_.erase({job.iZelm + 1, job.iCH + 1, job.lTimeStamp});
    Release();
}

void EventSnapshots::Fail(const std::string& why, bool counts, bool recorderHeld) {
    const EventSnapshotItem& job = g_EventSnapshotItem[0];
    const int32_t zelm = job.iZelm + 1, ch = job.iCH + 1;
    // A bound on the memory of failures: far more rows than ever fail at once.
    if (tries_.size() > 10000) tries_.clear();
    int& count = tries_[{zelm, ch, job.lTimeStamp}];
    if (counts) ++count;
    const int tries = std::max(count, 1);
    int32_t until = INT32_MAX;
    if (tries < kMaxTries) {
        until = Now() + (kFirstDeferSec << (tries - 1));
    } else {
        tries_.erase({zelm, ch, job.lTimeStamp});
    }
    Log("recorder " + std::to_string(zelm) + " channel " + std::to_string(ch) + " at " +
        std::to_string(job.lTimeStamp) + ": " + why +
        (tries < kMaxTries ? "; tried again later" : "; the event stays without a picture"));
    Module_DB_Access::UpdateSendTime(job.lTimeStamp, static_cast<int16_t>(zelm), static_cast<int16_t>(ch),
                                     until);
    // The recorder's other events wait as long, without a try counted, so
    // that the next pick goes to a recorder that gives pictures.
    if (recorderHeld)
        Module_DB_Access::DeferEventPictures(static_cast<int16_t>(zelm),
                                             tries < kMaxTries ? until : Now() + kFirstDeferSec);
    Release();
}

void EventSnapshots::Release() {
    g_EventSnapshotItem[0] = EventSnapshotItem{};
    lEventPicStep_ = -1;
    requested_ = false;
    refusedAtOnce_ = false;
}
