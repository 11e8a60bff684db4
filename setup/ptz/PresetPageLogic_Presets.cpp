// The preset page's list and edit fields: going to a preset, storing one
// with its picture, and reading the list back from the recorder.
#include <cctype>
#include <filesystem>

#include "common/command/DeviceRequestRunner.h"
#include "common/command/Module_XML.h"
#include "common/command/PtzCommands.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/ptz/PresetPageLogic.h"

namespace {

constexpr const char* kXml740 = "Zelm740";
constexpr int32_t kGoToItem = 3;
constexpr int32_t kStoreItem = 0;
constexpr int32_t kLensItem = 7, kCentreXItem = 8, kCentreYItem = 9;
constexpr int32_t kListItem = 2;
constexpr int kSetPreset = 12301;    // PTZ_SETPRESET
constexpr int kGetPosition = 12297;  // PTZ_GETPOSITION
constexpr int16_t kReloadPresets = 7;
constexpr const char* kPictureBase = "imgPreset";

ModuleCGI::Target TargetOf(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

std::string Trim(const std::string& text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// At most kNameLength characters (UTF-8 sequences kept whole).
std::string CutName(const std::string& name) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (chars++ == PresetPageLogic::kNameLength) return name.substr(0, i);
    }
    return name;
}

// A preset number 1..8 from its text; 0 when it is none.
int PresetNumberOf(const std::string& text) {
    if (text.empty() || text.size() > 1 || text[0] < '1' || text[0] > '8') return 0;
    return text[0] - '0';
}

// The XML commands the page builds itself: a blank before the ">" of the
// start tag, the program's user data.
std::string PageCommand(int id, const std::string& param) {
    return "<CMD ID=\"" + std::to_string(id) + "\" ><UserData>" + std::string(Module_XML::kAppUserData) +
           "</UserData><Param>" + param + "</Param></CMD>";
}

}  // namespace

struct PresetPageLogic::StoreJob {
    int16_t rec = 0;
    int16_t ch = 0;
    int p = 0;  // the slot stored
    std::string number;
    std::string name;  // as it goes to the recorder
    uint64_t choice = 0;
    ChannelPresetInfo next;  // the channel's slots once the recorder took the store
};

void PresetPageLogic::LoadPresetPictures() {
    const ZelmInfo& z = Recorder();
    const auto ch = static_cast<std::size_t>(m_ch);
    m_view.presetPictures.clear();
    ++m_view.picturesRead;
    for (int n = 0; n < kPresets; ++n) {
        const std::string& file = z.Preset[ch].sPresetPicture[static_cast<std::size_t>(n)];
        const std::string path = m_seams.presetFolder + "/" + file;
        m_view.presetPictures.push_back(!file.empty() && m_seams.fileExists(path) ? path
                                                                                  : m_seams.placeholder);
    }
}

void PresetPageLogic::FillPresetItems() {
    const ChannelPresetInfo& slots = Recorder().Preset[static_cast<std::size_t>(m_ch)];
    m_view.presetItems.clear();
    for (std::size_t n = 0; n < kPresets; ++n) {
        const int number = slots.iPresetNo[n] != 0 ? slots.iPresetNo[n] : static_cast<int>(n) + 1;
        m_view.presetItems.push_back(std::to_string(number) + ":" + slots.sPresetName[n]);
    }
}

void PresetPageLogic::Ask(int16_t rec, const DeviceRequest& request,
                          std::function<void(const DeviceReply&)> then) {
    if (!m_seams.requests) {
        Log("Ask", "no device requests");
        return;
    }
    ++m_waiting;
    m_seams.requests->Send(TargetOf((*m_seams.zelm)[static_cast<std::size_t>(rec)]), request,
                           [this, alive = std::weak_ptr<int>(m_alive), then](const DeviceReply& r) {
                               if (alive.expired()) return;
                               --m_waiting;
                               if (then) then(r);
                           });
}

void PresetPageLogic::Check(int16_t rec, std::function<void(bool)> then) {
    Ask(rec, DeviceRequest::Cgi("/getgid.cgi", kCheckSec, DeviceRequest::Access::Read),
        [then](const DeviceReply& r) { then(r.Ok() && r.text.find("OK") != std::string::npos); });
}

// ---------------------------------------------------------------- choosing and going to a preset

void PresetPageLogic::lstPreset_ItemClick(int item) {
    if (m_rec < 0 || m_ch < 0 || m_storing) return;
    if (item < 0 || item >= static_cast<int>(m_view.presetItems.size())) return;
    const int n = PresetNumberOf(m_view.presetItems[static_cast<std::size_t>(item)].substr(0, 1));
    if (n == 0) {
        Log("lstPreset_ItemClick",
            "the item \"" + m_view.presetItems[std::size_t(item)] + "\" names no preset");
        return;
    }
    const auto s = static_cast<std::size_t>(n - 1);
    const ChannelPresetInfo& slots = Recorder().Preset[static_cast<std::size_t>(m_ch)];
    if (slots.sPresetName[s].empty()) {
        m_view.presetNo = std::to_string(n);
        m_view.presetName.clear();
        m_view.presetButtonsEnabled = false;
        Changed();
        return;
    }
    m_view.presetNo =
        std::to_string(slots.iPresetNo[s] >= 1 && slots.iPresetNo[s] <= kPresets ? slots.iPresetNo[s] : n);
    m_view.presetName = slots.sPresetName[s];
    m_view.presetButtonsEnabled = true;
    Changed();
    const int16_t rec = m_rec, ch = m_ch;
    const uint64_t choice = m_choice;
    Check(rec, [this, rec, ch, choice](bool reached) {
        if (choice != m_choice) return;
        if (!reached) {
            if (m_seams.inform) m_seams.inform(kTextDisconnection);
            Changed();
            return;
        }
        GoTo(rec, ch);
    });
}

void PresetPageLogic::GoTo(int16_t rec, int16_t ch) {
    const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(rec)];
    const int16_t preset = static_cast<int16_t>(PresetNumberOf(m_view.presetNo));
    if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
        Ask(rec,
            DeviceRequest::Xml(
                Module_XML::Compose_GotoPreset_XML(static_cast<int16_t>(ch + 1), preset,
                                                   static_cast<int16_t>(PtzRound(m_view.speedValue))),
                DeviceRequest::Access::Write),
            {});
    } else {
        Ask(rec,
            DeviceRequest::GroupSet(kPresetGroup, Module_DB_Access::RecorderChannelId(z, ch),
                                    {{kGoToItem, m_view.presetNo + "," + PtzSpeedText(m_view.speedValue) +
                                                     "," + m_view.presetName}},
                                    kPresetReadSec),
            {});
    }
    Changed();
}

bool PresetPageLogic::txtPresetName_KeyPress(int32_t key, std::size_t length) {
    if (key == kKeyBackspace) return true;
    if (key > 0x7F || !std::isalnum(key)) return false;
    return length < kNameLength;
}

void PresetPageLogic::txtPresetName_Change(const std::string& text) {
    m_view.presetName = text;
    if (!text.empty()) m_view.presetButtonsEnabled = true;
    Changed();
}

// ---------------------------------------------------------------- storing

void PresetPageLogic::cmdPreset_Click(int index) {
    if (index != kSubmit || m_rec < 0 || m_ch < 0 || m_storing) return;
    if (m_view.presetNo.empty()) {
        if (m_seams.inform) m_seams.inform(kTextChooseFirst);
        m_view.presetName.clear();
        if (m_seams.focus) m_seams.focus(false);
        Changed();
        return;
    }
    const int n = PresetNumberOf(m_view.presetNo);
    if (n == 0) {
        Log("cmdPreset_Click", "the preset number \"" + m_view.presetNo + "\" is not 1 to 8");
        return;
    }
    const ZelmInfo& z = Recorder();
    const ChannelPresetInfo& slots = z.Preset[static_cast<std::size_t>(m_ch)];
    for (int i = 0; i < kPresets; ++i) {
        if (i == n - 1 || m_view.presetName != slots.sPresetName[static_cast<std::size_t>(i)]) continue;
        if (m_seams.inform) m_seams.inform(kTextNameUsed);
        if (m_seams.focus) m_seams.focus(true);
        return;
    }
    auto job = std::make_shared<StoreJob>();
    job->rec = m_rec;
    job->ch = m_ch;
    job->p = n - 1;
    job->number = m_view.presetNo;
    const bool xml = z.sZelm_DeviceType == kXml740;
    job->name = xml ? Trim(m_view.presetName) : m_view.presetName;
    job->choice = m_choice;
    job->next = slots;
    m_storing = true;
    Changed();
    Check(job->rec, [this, job, xml](bool reached) {
        if (!reached) {
            m_storing = false;
            if (m_seams.inform) m_seams.inform(kTextDisconnection);
            Changed();
            return;
        }
        if (xml)
            StoreXml(job);
        else
            StoreGroup(job);
    });
}

void PresetPageLogic::StoreFailed(bool warning) {
    m_storing = false;
    if (warning && m_seams.warn)
        m_seams.warn(kTextSettingFail);
    else if (m_seams.inform)
        m_seams.inform(kTextSettingFail);
    Changed();
}

void PresetPageLogic::StoreXml(const std::shared_ptr<StoreJob>& job) {
    const auto ch = static_cast<std::size_t>(job->ch);
    const auto p = static_cast<std::size_t>(job->p);
    const bool absolute = (*m_seams.vorn)[static_cast<std::size_t>(job->rec)].bCH_Vorn_ABS[ch] != 0;
    ChannelPresetInfo& next = job->next;
    next.iPresetPos[p] = static_cast<int16_t>(job->ch + 1);
    next.iPresetValue2[p] = 0;
    next.sPresetName[p] = job->name;
    next.bPTZABS[p] = absolute ? -1 : 0;
    next.iPresetNo[p] = static_cast<int16_t>(job->p + 1);
    const std::string chParam = "<CH>" + std::to_string(job->ch + 1) + "</CH>";
    if (!absolute) {
        std::string name = job->name;
        name = Module_XML::XMLFilter(1, name);
        const std::string set = PageCommand(
            kSetPreset, chParam + "<ID>" + std::to_string(job->p + 1) + "</ID><Name>" + name + "</Name>");
        Ask(job->rec, DeviceRequest::Xml(set, DeviceRequest::Access::Write),
            [this, job](const DeviceReply& r) {
                if (Module_XML::CheckCMDReturn(r.text) != 0) return StoreFailed(true);
                const auto slot = static_cast<std::size_t>(job->p);
                job->next.sPan[slot] = job->next.sTilt[slot] = job->next.sZoom[slot] =
                    job->next.sFocus[slot] = "0";
                SendPresetList(job);
            });
        return;
    }
    const std::string get = PageCommand(kGetPosition, chParam);
    Ask(job->rec, DeviceRequest::Xml(get, DeviceRequest::Access::Read), [this, job](const DeviceReply& r) {
        // A reply that refuses (any result code but 0) fails the store; an
        // empty one gives an empty position.
        if (!r.text.empty() && Module_XML::CheckCMDReturn(r.text) != 0) return StoreFailed(false);
        const PresetPosition at = Module_XML::Load_PresetABS_XML(r.text);
        const auto slot = static_cast<std::size_t>(job->p);
        job->next.sPan[slot] = at.sPan;
        job->next.sTilt[slot] = at.sTilt;
        job->next.sZoom[slot] = at.sZoom;
        job->next.sFocus[slot] = at.sFocus;
        SendPresetList(job);
    });
}

void PresetPageLogic::SendPresetList(const std::shared_ptr<StoreJob>& job) {
    const std::string list = Module_XML::Set_PresetList_XML(job->next, job->ch);
    Ask(job->rec, DeviceRequest::Xml(list, DeviceRequest::Access::Write), [this, job](const DeviceReply& r) {
        if (Module_XML::CheckCMDReturn(r.text) != 0) return StoreFailed(false);
        Stored(job);
    });
}

void PresetPageLogic::StoreGroup(const std::shared_ptr<StoreJob>& job) {
    const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(job->rec)];
    std::vector<std::pair<int32_t, std::string>> items{{kStoreItem, job->number + "," + job->name}};
    if (z.iSub_CH_Brand[static_cast<std::size_t>(job->ch)] == PtzCommands::kBrandTwoLens) {
        const auto [w, h] = m_seams.pictureSize ? m_seams.pictureSize() : std::pair<int, int>{0, 0};
        items.emplace_back(kLensItem, m_view.lensItem == 0 ? "left" : "right");
        items.emplace_back(kCentreXItem, PtzHalfText(w));
        items.emplace_back(kCentreYItem, PtzHalfText(h));
    }
    Ask(job->rec,
        DeviceRequest::GroupSet(kPresetGroup, Module_DB_Access::RecorderChannelId(z, job->ch),
                                std::move(items), DeviceRequest::kXmlTimeoutSec),
        [this, job](const DeviceReply& r) {
            if (!r.Ok()) return StoreFailed(false);
            const auto p = static_cast<std::size_t>(job->p);
            job->next.iPresetNo[p] = static_cast<int16_t>(job->p + 1);
            job->next.sPresetName[p] = job->name;
            Stored(job);
        });
}

void PresetPageLogic::Stored(const std::shared_ptr<StoreJob>& job) {
    ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(job->rec)];
    const auto p = static_cast<std::size_t>(job->p);
    const std::string base = std::string(kPictureBase) + "_" + std::to_string(job->rec) + "_" +
                             std::to_string(job->ch) + "_" + std::to_string(job->p + 1);
    if (m_seams.takeSnapshot)
        m_snapshots.emplace_back(m_seams.takeSnapshot(m_seams.presetFolder, base), base);
    job->next.sPresetPicture[p] = base + "_1.jpg";
    job->next.iPresetState[p] = 0;
    z.Preset[static_cast<std::size_t>(job->ch)] = job->next;
    z.bChanged = -1;
    m_storing = false;
    if (job->choice == m_choice && job->rec == m_rec && job->ch == m_ch) FillPresetItems();
    if (z.sZelm_DeviceType == kXml740)
        Ask(job->rec,
            DeviceRequest::Xml(Module_XML::Reload_Config_XML(kReloadPresets), DeviceRequest::Access::Write),
            {});
    Changed();
}

// ---------------------------------------------------------------- the recorder's list

void PresetPageLogic::cmdSyncZelm_Click() {
    if (m_rec < 0 || m_ch < 0 || m_storing) return;
    ResetPresets();
    Changed();
    const int16_t rec = m_rec, ch = m_ch;
    const uint64_t run = ++m_syncRun;
    Check(rec, [this, rec, ch, run](bool reached) {
        if (run != m_syncRun || rec != m_rec || ch != m_ch) return;
        if (!reached) {
            if (m_seams.inform) m_seams.inform(kTextDisconnection);
            Changed();
            return;
        }
        if (Module_DB_Access::IsVornFamily(Recorder().sZelm_DeviceType))
            SyncXml(rec, ch, run);
        else
            SyncGroup(rec, ch, run);
    });
}

void PresetPageLogic::SyncXml(int16_t rec, int16_t ch, uint64_t run) {
    Ask(rec,
        DeviceRequest::Xml(Module_XML::Compose_GetPresetList_XML(static_cast<int16_t>(ch + 1)),
                           DeviceRequest::Access::Read),
        [this, rec, ch, run](const DeviceReply& r) {
            if (run != m_syncRun || rec != m_rec || ch != m_ch) return;
            // A refused read (any result code but 0) changes nothing.
            if (r.text.empty() || Module_XML::CheckCMDReturn(r.text) != 0) return;
            ChannelPresetInfo reported;
            if (Module_XML::Load_Preset_XML(r.text, reported) != 1)
                Log("cmdSyncZelm_Click", "the recorder's preset list could not be read to its end");
            for (std::size_t k = 0; k < kPresets; ++k)
                if (reported.iPresetNo[k] != 0 &&
                    (reported.iPresetNo[k] < 1 || reported.iPresetNo[k] > kPresets))
                    Log("cmdSyncZelm_Click", "the recorder reported preset " +
                                                 std::to_string(reported.iPresetNo[k]) + ", ignored");
            ChannelPresetInfo& slots = Recorder().Preset[static_cast<std::size_t>(ch)];
            m_view.presetItems.clear();
            for (std::size_t s = 0; s < kPresets; ++s) {
                std::size_t k = 0;
                while (k < kPresets && reported.iPresetNo[k] != static_cast<int16_t>(s + 1)) ++k;
                std::string text = std::to_string(s + 1);
                if (k < kPresets) {
                    const std::string name = CutName(reported.sPresetName[k]);
                    text += ":" + name;
                    if (name != slots.sPresetName[s] || slots.iPresetState[s] == 1) {
                        text += kSyncMark;
                        slots.iPresetState[s] = 1;
                    }
                    slots.sPresetName[s] = name;
                    slots.bPTZABS[s] = reported.bPTZABS[k];
                    slots.sPan[s] = reported.sPan[k];
                    slots.sTilt[s] = reported.sTilt[k];
                    slots.sZoom[s] = reported.sZoom[k];
                    slots.sFocus[s] = reported.sFocus[k];
                } else {
                    slots.sPresetName[s].clear();
                    slots.bPTZABS[s] = 0;
                    slots.sPan[s] = slots.sTilt[s] = slots.sZoom[s] = slots.sFocus[s] = "0";
                }
                slots.iPresetPos[s] = static_cast<int16_t>(ch + 1);
                slots.iPresetValue2[s] = 0;
                slots.iPresetNo[s] = static_cast<int16_t>(s + 1);
                m_view.presetItems.push_back(text);
            }
            Changed();
        });
}

void PresetPageLogic::SyncGroup(int16_t rec, int16_t ch, uint64_t run) {
    const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(rec)];
    Ask(rec,
        DeviceRequest::Group(kPresetGroup, Module_DB_Access::RecorderChannelId(z, ch), kListItem + 1,
                             kPresetReadSec),
        [this, rec, ch, run](const DeviceReply& r) {
            if (run != m_syncRun || rec != m_rec || ch != m_ch) return;
            if (!r.Ok() || r.items.size() <= std::size_t(kListItem) || r.items[kListItem] == "ERROR") return;
            ChannelPresetInfo& slots = Recorder().Preset[static_cast<std::size_t>(ch)];
            const std::string& list = r.items[kListItem];
            m_view.presetItems.clear();
            std::size_t k = 0;
            for (std::size_t from = 0; from <= list.size() && k < kPresets;) {
                std::size_t comma = list.find(',', from);
                if (comma == std::string::npos) comma = list.size();
                std::string entry = list.substr(from, comma - from);
                from = comma + 1;
                if (entry.empty()) continue;  // the list's closing comma
                const std::string number = entry.substr(0, entry.find(':'));
                if (PresetNumberOf(number) == 0) {
                    Log("cmdSyncZelm_Click", "the recorder reported the preset \"" + entry + "\", ignored");
                    continue;
                }
                std::string name;
                if (entry.size() > 2) {
                    const std::size_t first = entry.find(':');
                    if (first != std::string::npos) {
                        const std::size_t second = entry.find(':', first + 1);
                        name = CutName(entry.substr(
                            first + 1, second == std::string::npos ? second : second - first - 1));
                    }
                    entry = number + ":" + name;
                } else {
                    entry = entry.substr(0, 1);
                }
                if (name != slots.sPresetName[k] || slots.iPresetState[k] == 1) {
                    entry += kSyncMark;
                    slots.iPresetState[k] = 1;
                }
                slots.sPresetName[k] = name;
                slots.iPresetNo[k] = static_cast<int16_t>(k + 1);
                m_view.presetItems.push_back(entry);
                ++k;
            }
            Changed();
        });
}

// ---------------------------------------------------------------- pictures

void PresetPageLogic::Dravik_OnGetSnapshot(int32_t id, int32_t /*index*/, const std::string& path) {
    const std::filesystem::path reported(path);
    const std::string file = reported.filename().string();
    auto it = m_snapshots.begin();
    while (it != m_snapshots.end() && !(it->first == id && file.rfind(it->second + "_", 0) == 0)) ++it;
    if (it == m_snapshots.end()) return;  // not a picture this page asked for
    m_snapshots.erase(it);
    std::filesystem::path jpeg = reported;
    jpeg.replace_extension(".jpg");
    const std::string temporary = m_seams.presetFolder + "/" + kTmpPicture;
    if (!m_seams.thumbnail || !m_seams.thumbnail(path, temporary, jpeg.string())) {
        Log("Dravik_OnGetSnapshot", "no preset picture could be made of \"" + path + "\"");
        return;
    }
    if (m_rec < 0 || m_ch < 0) return;
    LoadPresetPictures();
    FillPresetItems();
    Changed();
}
