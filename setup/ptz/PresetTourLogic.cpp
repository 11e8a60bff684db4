#include "setup/ptz/PresetTourLogic.h"

#include <cctype>
#include <utility>

#include "common/command/DeviceRequestRunner.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/ptz/PresetChannels.h"

namespace {

constexpr const char* kCameraRead = "Cmb_SeqCamera_Click";
constexpr const char* kSubmit = "Cmd_SeqSubmit_Click";

ModuleCGI::Target TourTarget(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

std::string TrimBlanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// A preset entry can join the tour only with a name after its ":".
bool Named(const std::string& entry) {
    const std::size_t colon = entry.find(':');
    return colon != std::string::npos && colon + 1 < entry.size();
}

// The numeric value of an entry's first character (its preset number).
int EntryNumber(const std::string& entry) {
    return entry.empty() || !std::isdigit(static_cast<unsigned char>(entry[0])) ? 0 : entry[0] - '0';
}

bool Written(const DeviceReply& r) {
    return r.Ok() && ModuleCGI::StartsWithOk(r.text);
}

}  // namespace

PresetTourLogic::PresetTourLogic(Seams seams) : m_seams(std::move(seams)) {
    if (!m_seams.zelm) m_seams.zelm = &g_ZelmInfoEdit;
    if (!m_seams.vorn) m_seams.vorn = &g_VornInfoEdit;
    if (!m_seams.log)
        m_seams.log = [](const std::string& procedure, const std::string& message) {
            Module_Log::LogError(std::string(PresetPageLogic::kSource) + " - " + procedure, message);
        };
}

PresetTourLogic::~PresetTourLogic() = default;

ZelmInfo& PresetTourLogic::Recorder() const {
    return (*m_seams.zelm)[static_cast<std::size_t>(m_rec)];
}

int16_t PresetTourLogic::ChannelId() const {
    return Module_DB_Access::RecorderChannelId(Recorder(), m_ch);
}

void PresetTourLogic::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void PresetTourLogic::Log(const std::string& procedure, const std::string& message) {
    m_seams.log(procedure, message);
}

void PresetTourLogic::Inform(const std::string& text) {
    if (m_seams.inform) m_seams.inform(text);
}

void PresetTourLogic::SendTo(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) {
    ++m_waiting;
    m_seams.requests->Send(
        to, request,
        [this, alive = std::weak_ptr<int>(m_alive), then = std::move(then)](const DeviceReply& r) {
            if (alive.expired()) return;
            --m_waiting;
            then(r);
        });
}

void PresetTourLogic::Send(uint64_t choice, const DeviceRequest& request, Then then) {
    SendTo(TourTarget(Recorder()), request, [this, choice, then = std::move(then)](const DeviceReply& r) {
        if (choice == m_choice) then(r);
    });
}

void PresetTourLogic::ClearLists() {
    m_view.presets.clear();
    m_view.presetItem = -1;
    m_view.steps.clear();
    m_view.stepItem = -1;
}

// ---------------------------------------------------------------- the page, recorder and dwell

void PresetTourLogic::Open(std::vector<Item> recorders) {
    ++m_choice;
    m_view.recorders = std::move(recorders);
    m_view.recorderItem = -1;
    m_view.cameras.clear();
    m_view.cameraItem = -1;
    m_view.focus = Focus::Unchanged;
    ClearLists();
    m_rec = -1;
    m_ch = -1;
    Changed();
}

void PresetTourLogic::DwellChoices(std::vector<int> seconds, int item) {
    m_view.dwell = std::move(seconds);
    m_view.dwellItem = item >= 0 && item < static_cast<int>(m_view.dwell.size()) ? item : -1;
    Changed();
}

void PresetTourLogic::Cmb_Dwell_Click(int item) {
    if (item < 0 || item >= static_cast<int>(m_view.dwell.size())) return;
    m_view.dwellItem = item;
}

void PresetTourLogic::Cmb_SeqZelm_Click(int item) {
    if (item < 0 || item >= static_cast<int>(m_view.recorders.size())) return;
    ++m_choice;
    m_view.focus = Focus::Unchanged;
    m_view.recorderItem = item;
    m_rec = m_view.recorders[static_cast<std::size_t>(item)].index;
    m_ch = -1;
    m_view.cameras = PresetChannels(Recorder(), (*m_seams.vorn)[static_cast<std::size_t>(m_rec)]);
    m_view.cameraItem = -1;
    ClearLists();
    m_view.camerasEnabled = true;
    m_view.submitEnabled = false;
    Changed();
}

// ---------------------------------------------------------------- reading a camera

void PresetTourLogic::Cmb_SeqCamera_Click(int item) {
    if (m_rec < 0 || item < 0 || item >= static_cast<int>(m_view.cameras.size())) return;
    const uint64_t choice = ++m_choice;
    m_view.focus = Focus::Unchanged;
    m_view.cameraItem = item;
    m_ch = m_view.cameras[static_cast<std::size_t>(item)].index;
    ClearLists();
    m_view.submitEnabled = false;
    Changed();
    if (!m_seams.requests) {
        Log(kCameraRead, "no device requests");
        return;
    }
    Send(choice, DeviceRequest::Cgi("/getgid.cgi", kCheckSec, DeviceRequest::Access::Read),
         [this, choice](const DeviceReply& r) {
             if (!r.Ok() || r.text.find("OK") == std::string::npos) {
                 Inform(Module_PublicFunction::GetLangText(kTextDisconnection));
                 Changed();
                 return;
             }
             if (Recorder().sZelm_DeviceType == kXmlType)
                 ReadXml(choice);
             else
                 ReadPlain(choice);
         });
}

void PresetTourLogic::ReadFailed(int32_t handle) {
    const ZelmInfo& z = Recorder();
    Log(kCameraRead, Module_PublicFunction::GetLangText(kTextDetectionError) +
                         "ERR : " + std::to_string(handle) + "  IP:" + z.sZelm_IP +
                         "Port:" + std::to_string(z.iZelm_HttpPort));
}

void PresetTourLogic::ReadXml(uint64_t choice) {
    const auto channel = static_cast<int16_t>(m_ch + 1);
    Send(choice,
         DeviceRequest::Xml(Module_XML::Compose_GetPresetList_XML(channel), DeviceRequest::Access::Read),
         [this, choice, channel](const DeviceReply& r) {
             if (!r.Ok() || r.text.empty() || Module_XML::CheckSendRequestRet(r.text) < 0) {
                 Changed();
                 return;
             }
             // Slot n is preset n with its own name, whatever order or gaps
             // the reply has: steps are matched and written by that number.
             ChannelPresetInfo listed;
             Module_XML::Load_Preset_XML(r.text, listed);
             std::vector<std::string> names(kSteps);
             std::vector<bool> taken(kSteps, false);
             for (int i = 0; i < Module_XML::kMaxPresets; ++i) {
                 const auto k = static_cast<std::size_t>(i);
                 const int number = listed.iPresetNo[k];
                 if (number == 0 && listed.sPresetName[k].empty()) continue;
                 if (number < 1 || number > kSteps || taken[static_cast<std::size_t>(number - 1)]) {
                     Log(kCameraRead, "the recorder listed preset " + std::to_string(number) + " \"" +
                                          listed.sPresetName[k] +
                                          "\" outside the slots 1-8 or twice; left out");
                     continue;
                 }
                 taken[static_cast<std::size_t>(number - 1)] = true;
                 names[static_cast<std::size_t>(number - 1)] = listed.sPresetName[k];
             }
             Read read;
             for (int n = 1; n <= kSteps; ++n)
                 read.presets.push_back(std::to_string(n) + ":" + names[static_cast<std::size_t>(n - 1)]);
             Send(choice,
                  DeviceRequest::Xml(Module_XML::Compose_GetPresetSeq_XML(channel),
                                     DeviceRequest::Access::Read),
                  [this, read = std::move(read)](const DeviceReply& s) mutable {
                      if (!s.Ok() || s.text.empty()) {
                          Inform(Module_PublicFunction::GetLangText(kTextConnectionError));
                          ReadFailed(0);
                          Changed();
                          return;
                      }
                      const std::string stored = Module_XML::Load_PresetSEQ_XML(s.text);
                      const std::size_t semicolon = stored.find(';');
                      if (semicolon == std::string::npos) {
                          // No readable tour: none shown, and the dwell lookup
                          // falls back to the first choice.
                          Log(kCameraRead, "the stored tour could not be read; no dwell time in it");
                          read.dwellItem = m_view.dwell.empty() ? -1 : 0;
                      } else {
                          read.steps = stored.substr(0, semicolon);
                          const std::string dwell = stored.substr(semicolon + 1);
                          read.dwellItem = m_view.dwellItem;
                          for (std::size_t i = 0; i < m_view.dwell.size(); ++i)
                              if (std::to_string(m_view.dwell[i]) == dwell) {
                                  read.dwellItem = static_cast<int>(i);
                                  break;
                              }
                      }
                      Show(std::move(read));
                  });
         });
}

void PresetTourLogic::ReadPlain(uint64_t choice) {
    const int16_t id = ChannelId();
    Send(choice, DeviceRequest::Group(kPresetGroup, id, kPresetListItem + 1, kCheckSec),
         [this, choice, id](const DeviceReply& r) {
             if (!r.Ok()) {
                 Inform(Module_PublicFunction::GetDeviceErrorText(r.code));
                 ReadFailed(r.code);
                 Changed();
                 return;
             }
             const std::string list =
                 r.items.size() > std::size_t(kPresetListItem) ? r.items[std::size_t(kPresetListItem)] : "";
             // The control's own failure text for the item.
             if (list == "ERROR") {
                 Inform(Module_PublicFunction::GetLangText(kTextConnectionError));
                 ReadFailed(0);
                 Changed();
                 return;
             }
             Read read;
             bool more = false;
             for (const std::string& part : XmlReply::SplitCommas(list)) {
                 // The list ends in ",": that last part is no preset.
                 if (part.empty()) continue;
                 if (read.presets.size() == std::size_t(kSteps))
                     more = true;
                 else
                     read.presets.push_back(part);
             }
             if (more)
                 Log(kCameraRead,
                     "the camera lists more than eight presets; those after the eighth are left out");
             Send(choice, ModuleCGI::GetPresetSeqListRequest(id),
                  [this, choice, id, read = std::move(read)](const DeviceReply& l) mutable {
                      read.steps = l.Ok() ? ModuleCGI::PresetSeqListFromReply(l.text) : "";
                      Send(choice, ModuleCGI::GetPresetSeqDwellRequest(id),
                           [this, read = std::move(read)](const DeviceReply& d) mutable {
                               const int32_t position =
                                   d.Ok() ? ModuleCGI::PresetSeqDwellFromReply(d.text) : 0;
                               read.dwellItem = m_view.dwellItem;
                               if (position >= 0 && position < static_cast<int32_t>(m_view.dwell.size()))
                                   read.dwellItem = position;
                               else
                                   Log(kCameraRead,
                                       "the stored dwell " + std::to_string(position) +
                                           " is no position of the dwell choices; left as it was");
                               Show(std::move(read));
                           });
                  });
         });
}

void PresetTourLogic::Show(Read read) {
    m_view.presets = std::move(read.presets);
    m_view.steps.clear();
    MoveSteps(read.steps);
    m_view.dwellItem = read.dwellItem;
    const bool editable = Recorder().sZelm_DeviceType != kReadOnlyType;
    m_view.submitEnabled = editable;
    m_view.editEnabled = editable;
    m_view.upEnabled = editable;
    m_view.downEnabled = editable;
    Changed();
}

void PresetTourLogic::MoveSteps(const std::string& stored) {
    for (const std::string& part : XmlReply::SplitCommas(TrimBlanks(stored))) {
        const std::string step = TrimBlanks(part);
        if (step.empty()) continue;
        if (step.size() != 1 || step[0] < '1' || step[0] > '0' + kSteps) {
            Log(kCameraRead, "the stored step \"" + step + "\" is no preset 1-8; left out");
            continue;
        }
        bool moved = false;
        for (auto it = m_view.presets.begin(); it != m_view.presets.end(); ++it) {
            if (it->empty() || (*it)[0] != step[0]) continue;
            m_view.steps.push_back(*it);
            m_view.presets.erase(it);
            moved = true;
            break;
        }
        if (!moved) Log(kCameraRead, "the stored step " + step + " names no listed preset; left out");
    }
}

// ---------------------------------------------------------------- editing

void PresetTourLogic::Cmd_SEQVorn_Click(int16_t Index) {
    if (!m_view.editEnabled) return;
    m_view.focus = Focus::Unchanged;
    if (Index == 0) {
        const int p = m_view.presetItem;
        if (p < 0 || p >= static_cast<int>(m_view.presets.size())) return;
        const auto at = m_view.presets.begin() + p;
        if (!Named(*at)) return;
        m_view.steps.push_back(*at);
        m_view.presets.erase(at);
        m_view.presetItem = -1;
        List_Seq_Click(-1);
        return;
    }
    if (Index != 1) return;
    const int s = m_view.stepItem;
    if (s < 0 || s >= static_cast<int>(m_view.steps.size())) return;
    const std::string entry = m_view.steps[static_cast<std::size_t>(s)];
    auto before = m_view.presets.begin();
    while (before != m_view.presets.end() && EntryNumber(*before) <= EntryNumber(entry)) ++before;
    m_view.presets.insert(before, entry);
    m_view.steps.erase(m_view.steps.begin() + s);
    List_Seq_Click(-1);
}

void PresetTourLogic::Cmd_SeqSort_Click(int16_t Index) {
    m_view.focus = Focus::Unchanged;
    const int s = m_view.stepItem;
    const int count = static_cast<int>(m_view.steps.size());
    if (s < 0 || s >= count) return;
    int to = s;
    if (Index == 0 && m_view.upEnabled && s > 0) to = s - 1;
    if (Index == 1 && m_view.downEnabled && s < count - 1) to = s + 1;
    if (to == s) return;
    std::swap(m_view.steps[static_cast<std::size_t>(s)], m_view.steps[static_cast<std::size_t>(to)]);
    List_Seq_Click(to);
}

void PresetTourLogic::List_Preset_Click(int item) {
    if (item < -1 || item >= static_cast<int>(m_view.presets.size())) return;
    m_view.presetItem = item;
    List_Seq_Click(-1);
}

void PresetTourLogic::List_Seq_Click(int item) {
    const int count = static_cast<int>(m_view.steps.size());
    if (item < -1 || item >= count) return;
    m_view.stepItem = item;
    // No step chosen counts as the last one when there is none.
    const int at = item == -1 && count == 0 ? count - 1 : item;
    if (at == 0) {
        m_view.upEnabled = false;
        m_view.downEnabled = true;
        m_view.focus = Focus::Down;
    } else if (at == count - 1) {
        m_view.upEnabled = true;
        m_view.downEnabled = false;
        m_view.focus = Focus::Up;
    } else {
        m_view.upEnabled = true;
        m_view.downEnabled = true;
        m_view.focus = Focus::Unchanged;
    }
    Changed();
}

std::string PresetTourLogic::SequenceText(const std::vector<std::string>& steps) {
    std::string out;
    for (const std::string& step : steps) {
        if (step.empty()) continue;
        if (!out.empty()) out += ',';
        out += step[0];
    }
    return out;
}

// ---------------------------------------------------------------- apply and cancel

void PresetTourLogic::Cmd_SeqSubmit_Click(int16_t Index) {
    if (m_rec < 0 || m_ch < 0 || m_view.cameraItem < 0 || !m_view.submitEnabled) return;
    m_view.focus = Focus::Unchanged;
    if (Index == 1) {
        // The read again drops the edits (and the step choice with its list);
        // the order buttons are on until it shows.
        m_view.upEnabled = true;
        m_view.downEnabled = true;
        Cmb_SeqCamera_Click(m_view.cameraItem);
        return;
    }
    if (Index != 0) return;
    if (m_view.dwellItem < 0 || m_view.dwellItem >= static_cast<int>(m_view.dwell.size())) {
        Log(kSubmit, "no dwell time chosen; nothing written");
        return;
    }
    if (!m_seams.requests) {
        Log(kSubmit, "no device requests");
        return;
    }
    m_view.submitEnabled = false;
    Changed();
    // A write runs to its end, also when the page moved on meanwhile: the
    // recorder is marked changed once it took the tour.
    const uint64_t choice = m_choice;
    const int16_t rec = m_rec;
    const ModuleCGI::Target to = TourTarget(Recorder());
    const std::string text = SequenceText(m_view.steps);
    if (Recorder().sZelm_DeviceType == kXmlType) {
        const int32_t seconds = m_view.dwell[static_cast<std::size_t>(m_view.dwellItem)];
        const auto channel = static_cast<int16_t>(m_ch + 1);
        SendTo(to,
               DeviceRequest::Xml(Module_XML::Set_PresetSEQLIST_XML(channel, text, seconds),
                                  DeviceRequest::Access::Write),
               [this, choice, rec, to](const DeviceReply& r) {
                   // Refused or unanswered: no message, Apply and Cancel stay
                   // off until the camera is read again.
                   if (!r.Ok() || r.text.empty() || Module_XML::CheckSendRequestRet(r.text) < 0) {
                       if (choice == m_choice) Changed();
                       return;
                   }
                   SendTo(to,
                          DeviceRequest::Xml(Module_XML::Reload_Config_XML(kReloadPresets),
                                             DeviceRequest::Access::Write),
                          [this, choice, rec](const DeviceReply&) { Applied(rec, choice); });
               });
        return;
    }
    const int16_t id = ChannelId();
    const int32_t position = m_view.dwellItem;
    SendTo(to, ModuleCGI::SetPresetSeqListRequest(id, text),
           [this, choice, rec, id, position, to](const DeviceReply& r) {
               if (!Written(r)) return WriteRefused(choice, r);
               SendTo(to, ModuleCGI::SetPresetSeqDwellRequest(id, position),
                      [this, choice, rec](const DeviceReply& d) {
                          if (!Written(d)) return WriteRefused(choice, d);
                          Applied(rec, choice);
                      });
           });
}

void PresetTourLogic::WriteRefused(uint64_t choice, const DeviceReply& reply) {
    Inform(Module_PublicFunction::GetDeviceErrorText(reply.code));
    if (choice == m_choice) Changed();
}

void PresetTourLogic::Applied(int16_t rec, uint64_t choice) {
    (*m_seams.zelm)[static_cast<std::size_t>(rec)].bChanged = -1;
    if (choice != m_choice) return;
    ClearLists();
    m_view.cameraItem = -1;
    m_ch = -1;
    m_view.upEnabled = true;
    m_view.downEnabled = true;
    Changed();
}
