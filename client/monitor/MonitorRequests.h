// How the event monitor's playback reaches a recorder and waits: every
// request returns at once and its outcome comes back later, on the UI
// thread, to the callback given (the window stays responsive while a
// recorder is silent; each request ends within the device command
// control's time-out). Tests answer the requests by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eventmonitor {

class MonitorRequests {
public:
    // (the control's result: a handle, negative when the request failed;
    // the reply text, empty when it failed)
    using TransmitDone = std::function<void(int32_t result, const std::string& reply)>;
    // (the control's result; item 0 of the group's reply)
    using GroupDone = std::function<void(int32_t result, const std::string& item0)>;

    virtual ~MonitorRequests() = default;
    // An XML command (its TransmitBody) to recorder slot rec (0 to 15); the
    // reply is read and its handle released before `done` runs.
    virtual void Transmit(int16_t rec, const std::string& body, TransmitDone done) = 0;
    // An XML command that nothing waits for and no handle is kept of.
    virtual void TransmitAndForget(int16_t rec, const std::string& body) = 0;
    // Reads group `group` of the own recorders' template for channel id
    // videoId; the handle is released before `done` runs.
    virtual void GetGroupItem(int16_t rec, int32_t group, int32_t videoId, GroupDone done) = 0;
    // Writes group `group` with items 0, 1, ...; the handle is released
    // once the recorder answered.
    virtual void SetGroup(int16_t rec, int32_t group, int32_t videoId,
                          const std::vector<std::string>& items) = 0;
    // Writes group `group` as SetGroup does and hands the recorder's answer
    // to `done`: (the control's result, the reply text, empty when it
    // failed). Ends within the control's time-out.
    virtual void SetGroupReply(int16_t rec, int32_t group, int32_t videoId,
                               const std::vector<std::string>& items, TransmitDone done) = 0;
    // A plain CGI GET of `path` ("/system/searchpb.cgi?...") bounded by
    // timeoutSec: (the control's result, the reply text, empty when it
    // failed or the recorder answered exactly "ERROR").
    virtual void GeneralCGI(int16_t rec, const std::string& path, int32_t timeoutSec, TransmitDone done) = 0;
    // Runs `then` once, `ms` milliseconds later on the injected clock.
    virtual void After(int32_t ms, std::function<void()> then) = 0;
};

}  // namespace eventmonitor
