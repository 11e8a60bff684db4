// Manual recording of a shown channel with its keep-alive, the motion grid
// of a view's picture and its size.
#include <cstdio>

#include "session/control/CommandIds.h"
#include "session/control/ViewControl_Internal.h"
#include "session/media/VDM.h"

namespace {

// The motion grid of a picture, padded until both sides divide evenly:
// false when the picture is too small for one.
bool MotionGrid(int width, int height, int* columns, int* rows, int* padWidth, int* padHeight) {
    int w = width, h = height;
    for (int round = 0; round < 8; ++round) {
        int cs = 0, rs = 0, wr = 0, hr = 0;
        if (!MotionGrid_Compute(w, h, columns, rows, &cs, &rs, &wr, &hr)) return false;
        if (wr == 0 && hr == 0) {
            *padWidth = w - width;
            *padHeight = h - height;
            return true;
        }
        if (wr) w += (1 << cs) - wr;
        if (hr) h += (1 << rs) - hr;
    }
    return false;
}

}  // namespace

void ViewControl::SendManualRecord(int service, int channel, bool start, int* result) {
    const std::string text = "<CMD ID=\"" + std::to_string(start ? RECORD_MANUALSTART : RECORD_MANUALSTOP) +
                             "\"><Param><CHList><CH>" + std::to_string(channel) +
                             "</CH></CHList></Param></CMD>";
    *result = Send(service, text, kTagManualRecord);
}

long ViewControl::ControlManualRecord(DrawCOM* object, long enable) {
    int service, channel;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, nullptr)) return -1;
    ViewService v;
    Channel* ch = ChannelOf(service, channel, &v);
    if (!ch || v.record.address.empty() || v.state != 9) return -1;
    {
        std::lock_guard lk(m_lock);
        if (ch->manual == enable) return 1;
    }
    int sent = 0;
    SendManualRecord(service, channel, enable != 0, &sent);
    if (sent != 1) return -5;
    std::lock_guard lk(m_lock);
    ch->keepAlive = m_host.Now();
    ch->manual = static_cast<int>(enable);
    return 1;
}

long ViewControl::ManualRecord(DrawCOM* object) {
    int service, channel;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, nullptr)) return -1;
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return -1;
    std::lock_guard lk(m_lock);
    return ch->manual;
}

// A recorder ends a manual recording after its post-alarm time: the start
// is repeated while the flag is set.
void ViewControl::pcc_ManualRecordKeepAlive() {
    for (int i = 0; i < kViewServices; ++i) {
        {
            std::lock_guard lk(m_lock);
            const auto& st = m_services[static_cast<std::size_t>(i)];
            bool any = false;
            for (int c = 1; st && c <= kViewChannels && !any; ++c) any = st->channels[c].manual != 0;
            if (!any) continue;
        }
        ViewService v;
        if (!m_host.Service(i, &v) || v.state != 9) continue;
        ServiceState& st = State(i, v.generation);
        const int64_t now = m_host.Now();
        for (int c = 1; c <= kViewChannels; ++c) {
            bool due;
            {
                std::lock_guard lk(m_lock);
                const Channel& ch = st.channels[c];
                const int interval = ch.postAlarm != 0 ? ch.postAlarm / 3 : 10;
                due = ch.manual != 0 && ch.keepAlive + interval < now;
                // A failed send waits for the next interval too, instead of
                // being repeated on every pass.
                if (due) st.channels[c].keepAlive = now;
            }
            int sent = 0;
            if (due) SendManualRecord(i, c, true, &sent);
        }
    }
}

long ViewControl::CheckMotionSupport(long width, long height) {
    int columns, rows, pw, ph;
    return MotionGrid(static_cast<int>(width), static_cast<int>(height), &columns, &rows, &pw, &ph) ? 1 : -4;
}

long ViewControl::SetMotionROIInfo(DrawCOM* object) {
    int service, channel, width = 0, height = 0;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, nullptr) ||
        !m_disp.GetFrameSize(object, &width, &height))
        return -1;
    if (width == 0 || height == 0) return -5;
    int columns, rows, pw, ph;
    if (!MotionGrid(width, height, &columns, &rows, &pw, &ph)) return -4;
    m_disp.SetViewParams(service, channel, object, columns, rows, pw, ph);
    return 1;
}

std::string ViewControl::GetVideoResolution(DrawCOM* object) {
    int width = 0, height = 0;
    m_disp.GetFrameSize(object, &width, &height);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", width, height);
    return text;
}
