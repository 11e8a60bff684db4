/*
 * Fills the preset page's boxes and acts on them: choosing a recorder picks its first channel, and
 * choosing a channel asks the recorder for presets and patrol state in a chain of requests.
 * FinishChannelChoice closes the chain and applies the user's PTZ right. Answers pass through
 * Current(), which drops those from an older m_generation; a new choice, a patrol click and a
 * release raise that number. m_state holds what the widgets show, and its busy flag holds off
 * preset and patrol clicks meanwhile. ClosePTZ stops a running patrol and resets the page.
 */
#include "client/viewer/PtzPanel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "client/viewer/MainViewerModel.h"
#include "common/command/ModuleCGI.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"

namespace mainviewer {

namespace {

// Limits for the 0-based indices ComboChannel returns: 0 to 15 for recorders and 0 to 63 for
// channels.
constexpr int kRecorders = 16;
constexpr int kChannels = 64;
constexpr std::size_t kMaxPresets = 8;

// Keeps empty elements: "a,b," gives "a", "b" and "", and an empty text gives one empty element.
// PlainPresetItems relies on this for the text after the last comma.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

std::string Trim(const std::string& text) {
    const std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// The whole-number speed of a go-to: the bar's value rounded half to even,
// as the pad rounds it.
int16_t SpeedOf(double value) {
    // NaN and infinities become 0 and other values are clamped before the cast, because converting
    // a number outside int16_t's range is undefined. In the default rounding mode 2.5 gives 2 and
    // 3.5 gives 4.
    if (!std::isfinite(value)) return 0;
    return int16_t(std::nearbyint(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

PtzPanel::PtzPanel(Seams seams) : m_seams(std::move(seams)) {}

// ---------------------------------------------------------------- texts

int PtzPanel::IndexOf(const std::string& item) {
    // Takes the digits before the first colon as a number counted from 1: "12:Gate" and "12" both
    // give 11. An empty or non-digit number gives -1, and so does "0". The limit of four digits
    // keeps stoi from overflowing.
    const std::string number = item.substr(0, item.find(':'));
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(number) - 1;
}

// True when there is text between the first colon and the next one or the end: "3:Door" is named,
// while "3", "3:" and "3::x" are not.
bool PtzPanel::Named(const std::string& item) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t end = item.find(':', colon + 1);
    return (end == std::string::npos ? item.size() : end) > colon + 1;
}

// Rebuilds the reply as one comma-separated text of kMaxPresets items, unnamed ones included, so
// the result is not empty even for a reply that fails to load.
std::string PtzPanel::GetPresetListString(const std::string& reply) {
    ChannelPresetInfo presets;
    // A failed load may have filled part of the structure, so it is replaced by an empty one.
    if (Module_XML::Load_Preset_XML(reply, presets) != 1) presets = ChannelPresetInfo{};
    // Each item keeps its own element's number and name together; an
    // element without a number (or none at all) is numbered by its place.
    std::string text;
    for (std::size_t i = 0; i < kMaxPresets; ++i) {
        // An element numbered 5 and named Door in first place, followed by one with neither number
        // nor name, gives "5:Door,2:".
        const int16_t number = presets.iPresetNo[i] > 0 ? presets.iPresetNo[i] : int16_t(i + 1);
        if (i > 0) text += ',';
        text += std::to_string(number) + ":" + presets.sPresetName[i];
    }
    return text;
}

std::vector<std::string> PtzPanel::PlainPresetItems(const std::string& list) {
    const std::vector<std::string> elements = Split(list, ',');
    std::vector<std::string> out;
    // The element after the last comma is never taken.
    for (std::size_t k = 0; k + 1 < elements.size() && k < kMaxPresets; ++k) {
        const std::string& e = elements[k];
        if (e.empty()) continue;
        const std::size_t colon = e.find(':');
        if (colon != std::string::npos && colon + 1 == e.size()) continue;
        out.push_back(e);
    }
    return out;
}

// ---------------------------------------------------------------- helpers

PtzPanel::Family PtzPanel::FamilyOf(const std::string& deviceType) {
    if (deviceType == Module_XML::kVornDeviceType) return Family::Vorn;
    if (deviceType == Module_XML::kZelm740DeviceType) return Family::Vorn740;
    return Family::Plain;
}

// Turns the two selections into 0-based recorder and channel numbers. They come from the item
// texts, not from the list positions: an item "3:Gate" in first place gives 2. On failure it
// returns false and leaves rec and ch untouched, so callers can index the recorder table only
// after true.
bool PtzPanel::ComboChannel(int16_t& rec, int16_t& ch) const {
    const PtzPanelState& s = m_state;
    if (s.recorder < 0 || size_t(s.recorder) >= s.recorders.size()) return false;
    if (s.channel < 0 || size_t(s.channel) >= s.channels.size()) return false;
    const int r = IndexOf(s.recorders[size_t(s.recorder)]);
    const int c = IndexOf(s.channels[size_t(s.channel)]);
    if (r < 0 || r >= kRecorders || c < 0 || c >= kChannels) return false;
    rec = int16_t(r);
    ch = int16_t(c);
    return true;
}

bool PtzPanel::Reachable(int16_t rec) const {
    if (m_seams.reachable) return m_seams.reachable(rec);
    // -1 marks a recorder that answers. The index is not checked here; callers pass one that
    // ComboChannel accepted.
    return g_ZelmAlive[size_t(rec)] == -1;
}

void PtzPanel::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void PtzPanel::Log(const char* procedure, const std::string& description) {
    if (m_seams.log) m_seams.log(std::string("Form_MainViewer - ") + procedure, description);
}

// Wraps an answer handler so that it runs only if no newer choice, patrol click or release has
// come since the wrapping. The generation is read here, so m_generation must be raised before the
// request is built; raised afterwards, the request would lose its own answer.
PtzRequests::Done PtzPanel::Current(std::function<void(bool, const std::string&)> next) {
    const uint64_t generation = m_generation;
    return [this, generation, next = std::move(next)](bool ok, const std::string& reply) {
        if (generation != m_generation) return;
        try {
            next(ok, reply);
        } catch (const std::exception& e) {
            Log("CmbPtz_CH_Click", e.what());
            // An exception in an answer breaks the chain, so busy is cleared here; otherwise the
            // page would go on ignoring preset and patrol clicks.
            m_state.busy = false;
            Changed();
        }
    };
}

void PtzPanel::SetPatrolText(int32_t text) {
    // Does not raise the changed seam: callers do that once their other changes are in place.
    m_state.patrolText = text;
}

// Both boxes end up with no selection, so ComboChannel fails until the operator chooses again. The
// presets are left alone; ClosePTZ clears them before calling this.
void PtzPanel::Fill(const PtzLists& lists) {
    m_state.recorders = lists.recorders;
    m_state.channels = lists.channels;
    m_state.recorder = -1;
    m_state.channel = -1;
    Changed();
}

// ---------------------------------------------------------------- the recorder and the channel

void PtzPanel::CmbPtz_Zelm_Click(int index) {
    m_state.recorder = index;
    // The old recorder's channels go first, so an index outside the recorder list leaves an empty
    // channel box.
    m_state.channels.clear();
    m_state.channel = -1;
    if (index >= 0 && size_t(index) < m_state.recorders.size())
        m_state.channels = MainViewerModel::PtzChannelsOf(IndexOf(m_state.recorders[size_t(index)]));
    if (!m_state.channels.empty()) {
        // Choosing a recorder goes straight on to load its first channel; that call raises the
        // changed seam for both steps.
        CmbPtz_CH_Click(0);
        return;
    }
    // No channel to choose: the previous channel's presets and state go.
    ++m_generation;
    m_state.busy = false;
    m_state.presets.clear();
    m_state.preset = -1;
    m_state.patrolEnabled = false;
    Changed();
}

void PtzPanel::CmbPtz_CH_Click(int index) {
    // A choice while an older one loads outdates the older one's answers.
    m_state.channel = index;
    int16_t rec = -1, ch = -1;
    if (!ComboChannel(rec, ch)) {
        Changed();
        return;
    }
    // Must come before LoadVorn and LoadPlain, which build their handlers with Current().
    ++m_generation;
    m_state.busy = false;
    // While this is set, cmbPreset_Click records the selection and sends no go-to, so filling the
    // preset box does not move the camera.
    bPresetLoading = true;
    m_state.presets.clear();
    m_state.preset = -1;
    try {
        const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
        const Family family = FamilyOf(z.sZelm_DeviceType);
        if (family == Family::Plain) {
            LoadPlain(rec, ch);
        } else {
            if (!Reachable(rec)) {
                // The widgets drop the old presets before the message is shown. No request goes
                // out, and the list stays empty.
                Changed();
                if (m_seams.message) m_seams.message(kTextNotConnected);
                return;
            }
            LoadVorn(rec, ch, family);
        }
    } catch (const std::exception& e) {
        Log("CmbPtz_CH_Click", e.what());
        // Requests may not have started, so the chain is closed here: this clears busy and sets
        // the PTZ right.
        FinishChannelChoice();
        return;
    }
    Changed();
}

// Runs the chain for the two Vorn families: preset list, then for Vorn740 the stored sequence,
// then the patrol status, then FinishChannelChoice. A request that fails skips its own result and
// the chain goes on; a refused preset list ends it.
void PtzPanel::LoadVorn(int16_t rec, int16_t ch, Family family) {
    if (!m_seams.requests) throw std::runtime_error("no device command control");
    // The XML requests number channels from 1.
    const auto n = int16_t(ch + 1);
    m_state.busy = true;
    PtzRequests& requests = *m_seams.requests;
    // Last step of both chains. The answer handlers hold copies of it, because this method has
    // returned by the time they run.
    auto status = [this, &requests, rec, n](int16_t mode) {
        requests.Query(rec, Module_XML::Compose_GetPresetSeqStatus_XML(mode, n),
                       Current([this, mode](bool ok, const std::string& reply) {
                           // A status other than 0 means a patrol runs, so the button offers to
                           // stop it. Without an answer the text stays as it was.
                           if (ok)
                               SetPatrolText(Module_XML::Load_PresetSeqStatus_XML(mode, reply) != 0
                                                 ? kTextStop
                                                 : kTextStart);
                           FinishChannelChoice();
                       }));
    };
    requests.Query(rec, Module_XML::Compose_GetPresetList_XML(n),
                   Current([this, &requests, rec, n, family, status](bool ok, const std::string& reply) {
                       if (ok) {
                           if (Module_XML::CheckSendRequestRet(reply) < 0) {
                               // A refused list: the choice ends with no presets, the
                               // patrol button and the PTZ right as they were.
                               m_state.busy = false;
                               Changed();
                               return;
                           }
                           const std::string list = GetPresetListString(reply);
                           if (!list.empty()) {
                               // Unnamed presets such as "2:" stay in this list, unlike in
                               // PlainPresetItems, so the eight places remain visible.
                               const std::vector<std::string> items = Split(list, ',');
                               for (std::size_t k = 0; k < items.size() && k < kMaxPresets; ++k)
                                   m_state.presets.push_back(items[k]);
                           }
                       }
                       if (family == Family::Vorn) {
                           // Patrol on this family needs at least two named presets: "1:Door",
                           // "2:" and "3:Gate" count as two and enable it.
                           int named = 0;
                           for (const std::string& p : m_state.presets) named += Named(p) ? 1 : 0;
                           m_state.patrolEnabled = named >= 2;
                           status(0);
                           return;
                       }
                       requests.Query(rec, Module_XML::Compose_GetPresetSeq_XML(n),
                                      Current([this, status](bool seqOk, const std::string& seqReply) {
                                          if (seqOk) {
                                              const std::string seq =
                                                  Trim(Module_XML::Load_PresetSEQ_XML(seqReply));
                                              // Enabled when the part before the first semicolon
                                              // is not empty and the text has a comma: "1,3;5"
                                              // qualifies, while "4" and ";1,2" do not.
                                              m_state.patrolEnabled = !seq.substr(0, seq.find(';')).empty() &&
                                                                      seq.find(',') != std::string::npos;
                                          }
                                          status(1);
                                      }));
                   }));
}

// Runs the chain for the other device types: preset list, stored sequence, patrol state, then
// FinishChannelChoice. The next request goes out whether or not the last one succeeded, so the
// chain still reaches its end when the recorder refuses one.
void PtzPanel::LoadPlain(int16_t rec, int16_t ch) {
    if (!m_seams.requests) throw std::runtime_error("no device command control");
    const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    // These requests use the channel id stored for the recorder, not the position plus one that
    // the XML requests take.
    const auto channelId = int16_t(z.iSub_ChannelID[size_t(ch)]);
    m_state.busy = true;
    PtzRequests& requests = *m_seams.requests;
    requests.ReadGroupItem(
        rec, kPresetGroup, channelId, kPresetListItem,
        Current([this, &requests, rec, channelId](bool ok, const std::string& list) {
            // After a failed read the list stays empty, as CmbPtz_CH_Click left it.
            if (ok) m_state.presets = PlainPresetItems(list);
            requests.Cgi(rec, ModuleCGI::GetPresetSeqListPath(channelId), kPresetSeqTimeoutSec,
                         Current([this, &requests, rec, channelId](bool listOk, const std::string& reply) {
                             const std::string seq = listOk ? ModuleCGI::PresetSeqListFromReply(reply) : "";
                             // A patrol needs at least two entries, so the sequence must contain a
                             // comma; a failed read counts as an empty sequence.
                             m_state.patrolEnabled = !seq.empty() && seq.find(',') != std::string::npos;
                             requests.Cgi(rec, ModuleCGI::GetPresetSeqPath(channelId), kPresetSeqTimeoutSec,
                                          Current([this](bool onOk, const std::string& onReply) {
                                              SetPatrolText(onOk && ModuleCGI::PresetSeqFromReply(onReply)
                                                                ? kTextStop
                                                                : kTextStart);
                                              FinishChannelChoice();
                                          }));
                         }));
        }));
}

// Common end of both chains and of a choice that failed. It must run after patrolEnabled is worked
// out, because a missing PTZ right overrides that value.
void PtzPanel::FinishChannelChoice() {
    // The first preset becomes current while loading: no go-to goes out.
    if (!m_state.presets.empty()) m_state.preset = 0;
    bPresetLoading = false;
    // Stays false if the right cannot be determined, so an unloaded login group disables presets
    // and patrol and the error goes to the log.
    bool right = false;
    try {
        if (m_seams.ptzRight) {
            right = m_seams.ptzRight();
        } else {
            if (g_LoginUserGroup < 0 || size_t(g_LoginUserGroup) >= g_UserGroup.size())
                throw std::out_of_range("the login group " + std::to_string(g_LoginUserGroup) +
                                        " is not loaded");
            right = g_UserGroup[size_t(g_LoginUserGroup)].bPTZEn != 0;
        }
    } catch (const std::exception& e) {
        Log("CmbPtz_CH_Click", e.what());
    }
    m_state.presetEnabled = right;
    if (!right) m_state.patrolEnabled = false;
    m_state.busy = false;
    Changed();
}

// ---------------------------------------------------------------- presets and patrol

void PtzPanel::cmbPreset_Click(int index) {
    if (m_state.busy) return;
    // Recorded before the loading test and the range checks, so the state follows the box even
    // when no go-to is sent.
    m_state.preset = index;
    if (bPresetLoading) return;
    try {
        int16_t rec = -1, ch = -1;
        if (!ComboChannel(rec, ch) || index < 0 || size_t(index) >= m_state.presets.size()) return;
        if (!m_seams.requests) throw std::runtime_error("no device command control");
        const std::string& item = m_state.presets[size_t(index)];
        // The preset number comes from the item's text, not from its place in the list: "5:Door"
        // in second place means preset 5.
        const int number = IndexOf(item) + 1;
        if (number < 0) throw std::invalid_argument("the preset item \"" + item + "\" has no number");
        const int16_t speed = SpeedOf(m_seams.speed ? m_seams.speed() : 0.0);
        const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
        // Only the Vorn families are tested for reachability here; the others go straight to the
        // group item write below.
        if (FamilyOf(z.sZelm_DeviceType) != Family::Plain) {
            if (!Reachable(rec)) {
                if (m_seams.message) m_seams.message(kTextNotConnected);
                return;
            }
            m_seams.requests->Command(
                rec, Module_XML::Compose_GotoPreset_XML(int16_t(ch + 1), int16_t(number), speed));
            return;
        }
        const std::size_t colon = item.find(':');
        const std::string name = colon == std::string::npos ? "" : item.substr(colon + 1);
        // Number, speed and name in one value: "5:Door" at a speed of 3.5 is written as
        // "5,4,Door". The name is all that follows the first colon.
        m_seams.requests->WriteGroupItem(rec, kPresetGroup, z.iSub_ChannelID[size_t(ch)], kGotoPresetItem,
                                         std::to_string(number) + "," + std::to_string(speed) + "," + name);
    } catch (const std::exception& e) {
        Log("cmbPreset_Click", e.what());
    }
}

// Toggles the patrol by asking for its present state first and sending the opposite, instead of
// trusting the button's text, which may be out of date. A click while busy is ignored, so two
// toggles cannot overlap.
void PtzPanel::Cmd_Patrol_Click() {
    if (m_state.busy) return;
    int16_t rec = -1, ch = -1;
    if (!ComboChannel(rec, ch)) return;
    try {
        if (!m_seams.requests) throw std::runtime_error("no device command control");
        PtzRequests& requests = *m_seams.requests;
        const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
        const auto n = int16_t(ch + 1);
        const std::string& type = z.sZelm_DeviceType;
        const Family family = FamilyOf(type);
        if (family == Family::Plain) {
            if (type != "Zelm") return;
            const auto channelId = int16_t(z.iSub_ChannelID[size_t(ch)]);
            // Raised before Current() below takes the number, and it makes answers of earlier
            // requests void.
            ++m_generation;
            m_state.busy = true;
            requests.Cgi(rec, ModuleCGI::GetPresetSeqPath(channelId), kPresetSeqTimeoutSec,
                         Current([this, &requests, rec, channelId](bool ok, const std::string& reply) {
                             // A failed read counts as not running, so the patrol is then switched
                             // on. The text is set for the state after the switch: a patrol that
                             // was running is turned off and the button offers Start.
                             const bool on = ok && ModuleCGI::PresetSeqFromReply(reply);
                             SetPatrolText(on ? kTextStart : kTextStop);
                             requests.Cgi(rec, ModuleCGI::SetPresetSeqPath(channelId, !on),
                                          kPresetSeqTimeoutSec, nullptr);
                             m_state.busy = false;
                             Changed();
                         }));
            Changed();
            return;
        }
        if (!Reachable(rec)) {
            if (m_seams.message) m_seams.message(kTextNotConnected);
            return;
        }
        const int16_t mode = family == Family::Vorn ? 0 : 1;
        // A copy, so the patrol starts with the presets listed at the click, whatever the list
        // holds when the answer comes.
        const std::vector<std::string> presets = m_state.presets;
        ++m_generation;
        m_state.busy = true;
        requests.Query(rec, Module_XML::Compose_GetPresetSeqStatus_XML(mode, n),
                       Current([this, &requests, rec, n, mode, presets](bool ok, const std::string& reply) {
                           m_state.busy = false;
                           if (ok) {
                               // Status 0 means stopped, so the patrol is started and the button
                               // offers Stop. Without an answer neither the text nor the patrol
                               // changes.
                               const bool stopped = Module_XML::Load_PresetSeqStatus_XML(mode, reply) == 0;
                               SetPatrolText(stopped ? kTextStop : kTextStart);
                               // Mode 0 sends the preset list along with the start; mode 1 names
                               // only the channel.
                               if (mode == 0)
                                   requests.Command(rec, stopped
                                                             ? Module_XML::Compose_StartPatrol_XML(n, presets)
                                                             : Module_XML::Compose_StopPatrol_XML(n));
                               else
                                   requests.Command(rec, stopped ? Module_XML::Compose_StartSeq_XML(n)
                                                                 : Module_XML::Compose_StopSeq_XML(n));
                           }
                           Changed();
                       }));
        // Shows the busy state while the answer is awaited.
        Changed();
    } catch (const std::exception& e) {
        Log("Cmd_Patrol_Click", e.what());
    }
}

void PtzPanel::Cmb_LensMode_Click() {
    try {
        // Changes to the lens list while it is being loaded are not the operator's choice and must
        // not reach the joystick.
        if (m_seams.lensModeLoading && m_seams.lensModeLoading()) return;
        const int32_t channel = m_seams.ptzChannel ? m_seams.ptzChannel() : -1;
        if (channel == -1) return;
        if (m_seams.setJoystick) m_seams.setJoystick(channel);
    } catch (const std::exception& e) {
        Log("Cmb_LensMode_Click", e.what());
    }
}

// ---------------------------------------------------------------- the release

void PtzPanel::ClosePTZ() {
    int16_t rec = -1, ch = -1;
    try {
        if (ComboChannel(rec, ch)) {
            const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
            const std::string& type = z.sZelm_DeviceType;
            const Family family = FamilyOf(type);
            const auto n = int16_t(ch + 1);
            if (family != Family::Plain && !Reachable(rec)) {
                // Nothing is released: the channel, the boxes and the lens
                // modes stay as they were.
                if (m_seams.message) m_seams.message(kTextNotConnected);
                return;
            }
            if (!m_seams.requests) throw std::runtime_error("no device command control");
            PtzRequests& requests = *m_seams.requests;
            // What runs is stopped when its state comes in; the panel is
            // released meanwhile (the stop does not depend on the boxes).
            const uint64_t next = m_generation + 1;
            auto showStart = [this, next] {
                if (m_generation != next) return;
                SetPatrolText(kTextStart);
                Changed();
            };
            if (family != Family::Plain) {
                const int16_t mode = family == Family::Vorn ? 0 : 1;
                // Not wrapped in Current(): the increment below would void the answer, and the
                // running patrol would not be stopped. The handler therefore keeps its own copies
                // of recorder, channel and mode.
                requests.Query(rec, Module_XML::Compose_GetPresetSeqStatus_XML(mode, n),
                               [&requests, rec, n, mode, showStart](bool ok, const std::string& reply) {
                                   // Only an answer that reads as running leads to a stop; a
                                   // failed query or another status sends nothing.
                                   if (!ok || Module_XML::Load_PresetSeqStatus_XML(mode, reply) != 1) return;
                                   requests.Command(rec, mode == 0 ? Module_XML::Compose_StopPatrol_XML(n)
                                                                   : Module_XML::Compose_StopSeq_XML(n));
                                   showStart();
                               });
            } else if (type == "Zelm") {
                const auto channelId = int16_t(z.iSub_ChannelID[size_t(ch)]);
                m_state.patrolEnabled = false;
                requests.Cgi(rec, ModuleCGI::GetPresetSeqPath(channelId), kPresetSeqTimeoutSec,
                             [&requests, rec, channelId, showStart](bool ok, const std::string& reply) {
                                 if (!ok || !ModuleCGI::PresetSeqFromReply(reply)) return;
                                 requests.Cgi(rec, ModuleCGI::SetPresetSeqPath(channelId, false),
                                              kPresetSeqTimeoutSec, nullptr);
                                 showStart();
                             });
            }
        }
    } catch (const std::exception& e) {
        Log("ClosePTZ", e.what());
    }
    // Reached after an exception above as well, so a failed stop does not keep the panel from
    // being released. Answers of a channel still loading are dropped from here on.
    ++m_generation;
    m_state.busy = false;
    // Has its own handler so that a failing release still lets the boxes be cleared.
    try {
        if (m_seams.releasePtz) m_seams.releasePtz();
    } catch (const std::exception& e) {
        Log("ClosePTZ", e.what());
    }
    m_state.presets.clear();
    m_state.preset = -1;
    // Rebuilds both lists with no selection and raises the changed seam once for the whole reset.
    Fill(MainViewerModel::BuildPtzLists());
}

}  // namespace mainviewer
