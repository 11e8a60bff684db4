#include "client/events/RecorderSync.h"

#include "client/events/ChannelStatus.h"
#include "client/events/SyncEventWriter.h"

RecorderSync::RecorderSync(RecorderRequests& requests, AliveCheck::Sockets& sockets, int16_t& bStartTimeQuery,
                           LogFn log, std::function<void()> onStartTimesDone)
    : alive_(sockets, log),
      startTimes_(requests, bStartTimeQuery, log, std::move(onStartTimesDone)),
      zelm_(requests, m_lNewestEventTime, log),
      vorn_(requests, m_lNewestEventTime, log) {}

void RecorderSync::Form_Load() {
    zelm_.Form_Load();
    m_lNewestEventTime.fill(0);
    alive_.CheckAll();
}

void RecorderSync::timer_NVRSync0() {
    zelm_.SyncEventListForZelm();
    vorn_.SyncEventListForVorn();
}

bool RecorderSync::Timer_Process() {
    return SyncEventWriter::Timer_Process();
}

void RecorderSync::GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) {
    startTimes_.GetRecStartTime(rec, ch, reply);
}

void RecorderSync::GetEvents(int16_t rec, int16_t ch, const std::string& reply) {
    zelm_.GetEvents(rec, ch, reply);
}

void RecorderSync::RequestCompleted(const std::string& kind, int16_t rec, int32_t status,
                                    const std::string& reply) {
    if (kind == "getevent" && status < 0) zelm_.RequestFailed(rec);
    vorn_.RequestCompleted(kind, rec, status, reply);
}
