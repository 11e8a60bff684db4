// The fisheye view modes of a recorder through the component host's device
// command control, without waiting. A Vorn-family recorder is asked with
// PTZ_GETFISHEYEMODE and set with PTZ_SETFISHEYEMODE (not awaited); any
// other reads and writes item 25 of group 6 for the channel's id there.
// Every request waits in a pending table under a kind of its own, so its
// reply comes back to the read and nowhere else (the mode query carries the
// program's generic user data, which the XML routing would otherwise take);
// the table releases its handle once it completed. A read gives up after
// kReadBoundMs: it then completes empty and a later reply is dropped.
//
// Everything runs on the UI thread.
#pragma once

#include "client/events/RecorderRequests.h"
#include "client/grid/FishEyeModes.h"

class QObject;

namespace mainviewer {

class HostFishEyeRecorder final : public livegrid::IFishEyeRecorder {
public:
    static constexpr int32_t kReadBoundMs = 3000;
    static constexpr int32_t kGroupFishEye = 6;
    static constexpr int32_t kItemFishEyeMode = 25;

    // `context`: the window; reads complete only while it lives.
    HostFishEyeRecorder(FormCom::Host* host, QObject* context) : m_requests(host), m_context(context) {}

    Sent GetFishMode(int16_t rec, int16_t ch, std::function<void(const std::string&)> done) override;
    Sent SetFishMode(int16_t rec, int16_t ch, const std::string& mode) override;

private:
    HostRecorderRequests m_requests;
    QObject* m_context;
};

}  // namespace mainviewer
