/*
 * Turns a pick in the recorder list into the selection held in the shared PlaybackState and stores
 * the length of a calendar month there; input it cannot use is logged, if a log was given, and the
 * selection stays.
 */
#include "client/playback/PlaybackSearchStandIn.h"

#include "client/playback/PlayBackLogic.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <chrono>

namespace playback {

void PlaybackSearchStandIn::Combo_Zelm_Click() {
    m_state.bPaneAVIRec.fill(false);
    const std::string item = m_view.RecorderText();
    const std::optional<int> number = RecorderNumberOf(item);
    if (!number || *number < 1 || *number > int(g_ZelmInfo.size())) {
        if (m_log) m_log("Combo_Zelm_Click", "the recorder list's item \"" + item + "\" names no recorder");
        return;
    }
    const std::string shown = std::to_string(*number);
    // The label is the memory of the current recorder: choosing the same one again keeps its
    // streams and channel pick.
    if (m_view.Text(Ctl::lbPlayback_Info_res, 0) == shown) return;
    // Runs before iSelZelm changes, so the callback still finds the old recorder and its channels.
    if (m_leave) m_leave();
    m_state.colPlayCH.clear();
    m_state.iSelZelm = int16_t(*number - 1);
    m_view.SetText(Ctl::lbPlayback_Info_res, 0, shown);
}

void PlaybackSearchStandIn::PutDay(int16_t, int16_t year, int16_t month) {
    using namespace std::chrono;
    const year_month ym{std::chrono::year(year), std::chrono::month(unsigned(month))};
    if (!ym.ok()) {
        if (m_log) m_log("PutDay", "no month " + std::to_string(year) + "-" + std::to_string(month));
        return;
    }
    // The month's last day, leap years included: 29 for 2024-2, 28 for 2023-2.
    m_state.iDaysInMonth = int16_t(unsigned((ym / last).day()));
}

}  // namespace playback
