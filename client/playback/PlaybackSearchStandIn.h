// The playback search as far as the window's opening needs it, until the
// search's own panel lands: the recorder choice takes the recorder number
// before the first ":" of the chosen item, drops the AVI flags and, for
// another recorder than the one shown, the panes' streams, a running
// playback (through `leave`) and the channel pick; the month grid
// counts the month's days. The channel grid's pictures and the calendar's
// drawing are the search's and do nothing here.
#pragma once

#include "client/playback/PlayBackView.h"
#include "client/playback/PlaybackState.h"

#include <functional>
#include <string>

namespace playback {

class PlaybackSearchStandIn final : public PlaybackSearch {
public:
    using LogFn = std::function<void(const std::string& procedure, const std::string& description)>;

    // `leave` detaches the four panes and stops a running playback before
    // another recorder is chosen.
    PlaybackSearchStandIn(PlaybackState& state, PlayBackView& view, LogFn log,
                          std::function<void()> leave = {})
        : m_state(state), m_view(view), m_log(std::move(log)), m_leave(std::move(leave)) {}

    void Combo_Zelm_Click() override;
    void Grid_Zelm_SubCH_Fillpic(bool) override {}
    void PutDay(int16_t flag, int16_t year, int16_t month) override;
    void GetEventCountinDay() override {}

private:
    PlaybackState& m_state;
    PlayBackView& m_view;
    LogFn m_log;
    std::function<void()> m_leave;
};

}  // namespace playback
