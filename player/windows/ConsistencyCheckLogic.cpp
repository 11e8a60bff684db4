/*
 * Turns the status of a running check into the text and button caption to show. Each Tick reads
 * the shared atomic status once: while it is running the percentage is refreshed, and the first
 * other value fixes the view for good. The status is held by reference and must outlive this
 * object.
 */
#include "player/windows/ConsistencyCheckLogic.h"

#include <cstdio>

#include "player/engine/FCC.h"

namespace {

constexpr const char* kCheckRunning = "Validating file authenticity...";
constexpr const char* kCheckBroken = "Validation failed!\nThe file may be broken.";
constexpr const char* kCheckModified = "Validation failed!\nThe file has been modified.";
constexpr const char* kCheckAuthentic = "Validation complete!\nThe file is authentic.";

}  // namespace

ConsistencyCheckLogic::ConsistencyCheckLogic(bool started, std::function<int()> percent,
                                             const std::atomic<int>& status)
    : m_started(started), m_percent(std::move(percent)), m_status(status) {
    m_view = {kCheckRunning, "Cancel"};
    // Without a check no result will come: say so at once.
    if (!m_started) {
        m_view = {kCheckBroken, "OK"};
        m_ended = true;
    }
}

// After the end the stored view is returned without reading the status again. The m_inTick guard
// matters if the percent callback leads back into Tick.
const ConsistencyCheckLogic::View& ConsistencyCheckLogic::Tick() {
    if (m_inTick || m_ended) return m_view;
    m_inTick = true;
    const int status = m_status.load();
    if (status == FCC_STATUS_RUNNING) {
        char text[64];
        // An empty percent function counts as 0 %.
        std::snprintf(text, sizeof text, "Validating file authenticity... %d %%",
                      m_percent ? m_percent() : 0);
        m_view.text = text;
    } else {
        // A status that is none of the three verdicts also ends the check, but keeps the text of
        // the last tick.
        m_view.button = "OK";
        if (status == FCC_STATUS_BROKEN)
            m_view.text = kCheckBroken;
        else if (status == FCC_STATUS_MODIFIED)
            m_view.text = kCheckModified;
        else if (status == FCC_STATUS_AUTHENTIC)
            m_view.text = kCheckAuthentic;
        m_ended = true;
    }
    m_inTick = false;
    return m_view;
}
