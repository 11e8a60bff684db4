#include "setup/recorders/RecorderPagesLogic.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

namespace {

std::string PagesTrim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A host name of letters, digits and hyphens in dot-separated labels of 1
// to 63 characters, none beginning or ending with a hyphen.
bool PagesHostName(const std::string& name) {
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    char previous = '.';
    for (const char ch : name) {
        if (ch == '.') {
            if (label == 0 || previous == '-') return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '-') {
            if (label == 0 && ch == '-') return false;
            if (++label > 63) return false;
        } else {
            return false;
        }
        previous = ch;
    }
    return label != 0 && previous != '-';
}

std::optional<int> PagesNumber(const std::string& text) {
    int n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
    return n;
}

std::string PagesUpper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

RecorderPagesLogic::RecorderPagesLogic(Seams seams) : m_seams(std::move(seams)) {
    m_seams.probe.logSource = kFoundSource;
    m_probe = std::make_unique<AddZelmProbe>(m_seams.probe, m_seams.copies);
}

RecorderPagesLogic::~RecorderPagesLogic() {
    *m_alive = false;
}

void RecorderPagesLogic::Log(const char* procedure, const std::string& message) const {
    Module_Log::LogError(std::string(kSourcePrefix) + procedure, message);
}

void RecorderPagesLogic::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void RecorderPagesLogic::Enable(std::initializer_list<int> on, std::initializer_list<int> off) {
    for (int i : on) m_enabled[static_cast<std::size_t>(i)] = true;
    for (int i : off) m_enabled[static_cast<std::size_t>(i)] = false;
    Changed();
}

bool RecorderPagesLogic::ButtonEnabled(int index) const {
    if (index < 0 || index >= kButtons || index == 3) return false;
    return m_enabled[static_cast<std::size_t>(index)];
}

bool RecorderPagesLogic::Busy() const {
    return m_searching || m_prompting || m_probe->Running();
}

int RecorderPagesLogic::UsedSlots(const ZelmInfoArray& zelm) {
    return static_cast<int>(
        std::count_if(zelm.begin(), zelm.end(), [](const ZelmInfo& z) { return !z.sZelm_IP.empty(); }));
}

// ---------------------------------------------------------------- the tree

void RecorderPagesLogic::Open() {
    m_rows.clear();
    RebuildTree();
}

void RecorderPagesLogic::RebuildTree() {
    try {
        if (m_seams.zelm && m_seams.drawTree)
            m_seams.drawTree(Module_GridProcess::Treelist_Zelm_Show(*m_seams.zelm));
    } catch (const std::exception& e) {
        Log("Treelist_Zelm_Show", e.what());
    }
    Enable({}, {1, 2, 4, 5});
}

std::optional<std::pair<int, int>> RecorderPagesLogic::ChannelOfKey(const std::string& key) {
    if (key.size() < 4 || key[0] != 'C') return std::nullopt;
    const auto dash = key.find('-', 1);
    if (dash == std::string::npos) return std::nullopt;
    const auto r = PagesNumber(key.substr(1, dash - 1));
    const auto c = PagesNumber(key.substr(dash + 1));
    if (!r || !c) return std::nullopt;
    return std::make_pair(*r, *c);
}

std::optional<int> RecorderPagesLogic::TagRecorder() const {
    const auto n = PagesNumber(m_tag);
    if (!n || *n < 1 || *n > Module_DB_Access::kMaxZelm) return std::nullopt;
    return n;
}

void RecorderPagesLogic::Tree_NodeClick(const std::string& key) {
    if (m_seams.detachVideo) m_seams.detachVideo();
    if (key.starts_with("C")) {
        m_tag = key;
        m_kind = NodeKind::Channel;
        if (const auto rc = ChannelOfKey(key)) {
            ShowVideo(rc->first, rc->second);
        } else {
            Log("Tree_Zelmlist_fm2_NodeClick", "no channel in the key " + key);
        }
        Enable({4, 5}, {1, 2});
    } else if (key.starts_with("S")) {
        m_kind = NodeKind::Recorder;
        const auto n = PagesNumber(key.substr(1));
        m_tag = n ? std::to_string(*n) : std::string();
        Enable({1, 2, 5}, {4});
    }
}

void RecorderPagesLogic::Tree_Validate() {
    Enable({}, {1, 2});
}

void RecorderPagesLogic::ShowVideo(int recorder, int channel) {
    if (recorder < 1 || recorder > Module_DB_Access::kMaxZelm || channel < 1 ||
        channel > Module_DB_Access::kMaxChannel || !m_seams.zelm) {
        Log("ShowVideo", "no channel " + std::to_string(recorder) + "-" + std::to_string(channel));
        return;
    }
    if (m_seams.detachVideo) m_seams.detachVideo();
    if (m_seams.connectVideo)
        m_seams.connectVideo((*m_seams.zelm)[static_cast<std::size_t>(recorder - 1)], channel - 1);
}

std::optional<std::string> RecorderPagesLogic::BrowserUrl(const std::string& address, int32_t port) {
    if (port < 1 || port > 65535) return std::nullopt;
    if (!Module_PublicFunction::CheckIP(address) && !PagesHostName(address)) return std::nullopt;
    return "http://" + address + ":" + std::to_string(port);
}

std::optional<std::string> RecorderPagesLogic::BrowserUrl() const {
    if (!m_seams.zelm) return std::nullopt;
    if (m_kind == NodeKind::Recorder) {
        const auto n = TagRecorder();
        if (!n) return std::nullopt;
        const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(*n - 1)];
        return BrowserUrl(PagesTrim(z.sZelm_IP), z.iZelm_HttpPort);
    }
    const auto rc = ChannelOfKey(m_tag);
    if (!rc || rc->first < 1 || rc->first > Module_DB_Access::kMaxZelm || rc->second < 1 ||
        rc->second > Module_DB_Access::kMaxChannel)
        return std::nullopt;
    const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(rc->first - 1)];
    const auto c = static_cast<std::size_t>(rc->second - 1);
    return BrowserUrl(PagesTrim(z.sSub_CH_IP[c]), z.iSub_CH_HttpPort[c]);
}

void RecorderPagesLogic::FullTable() const {
    if (m_seams.inform)
        m_seams.inform(Module_PublicFunction::GetLangText(kFullTableText) + "(" +
                       std::to_string(Module_DB_Access::kMaxZelm) + ")");
}

void RecorderPagesLogic::Cmd_Device_fm2_Click(int index) {
    if (Busy() || !m_seams.zelm) return;
    const std::weak_ptr<bool> alive = m_alive;
    switch (index) {
        case 0:
            if (UsedSlots(*m_seams.zelm) >= Module_DB_Access::kMaxZelm) {
                FullTable();
            } else if (m_seams.openAdd) {
                m_seams.openAdd([this, alive](bool added) {
                    if (!alive.expired() && added) RebuildTree();
                });
            }
            return;
        case 1: {
            if (!ButtonEnabled(1)) return;
            const auto n = TagRecorder();
            if (!m_seams.ask) return;
            m_seams.ask(Module_PublicFunction::GetLangText(kRemoveQuestion), [this, alive, n](bool yes) {
                if (alive.expired()) return;
                if (yes) {
                    if (n && m_seams.removeZelm) {
                        m_seams.removeZelm(static_cast<int16_t>(*n - 1));
                    } else {
                        Log("Cmd_Device_fm2_Click", "no recorder in the tag " + m_tag);
                    }
                }
                RebuildTree();
            });
            return;
        }
        case 2:
            if (!ButtonEnabled(2)) return;
            if (const auto n = TagRecorder(); n && m_seams.openModify)
                m_seams.openModify(static_cast<int16_t>(*n));
            return;
        case 4:
            if (!ButtonEnabled(4)) return;
            if (const auto rc = ChannelOfKey(m_tag)) {
                ShowVideo(rc->first, rc->second);
            } else {
                Log("Cmd_Device_fm2_Click", "no channel in the tag " + m_tag);
            }
            return;
        case 5:
            if (!ButtonEnabled(5)) return;
            if (const auto url = BrowserUrl()) {
                if (m_seams.openUrl) m_seams.openUrl(*url);
            } else {
                Log("Cmd_Device_fm2_Click", "no web page to open for the selection " + m_tag);
            }
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- the search

RecorderPagesLogic::SearchRow RecorderPagesLogic::RowOf(int number, const Found& found) {
    return {std::to_string(number), found.address, std::to_string(found.httpPort), found.maker, found.model,
            PagesUpper(found.mac)};
}

void RecorderPagesLogic::cmdSearchZelm_Click() {
    if (Busy()) return;
    m_rows.clear();
    bool started = false;
    try {
        started = m_seams.startSearch && m_seams.startSearch();
    } catch (const std::exception& e) {
        Log("cmdSearchZelm_Click", e.what());
    }
    if (!started) {
        // Counts as finding nothing: the header alone, no message.
        Log("cmdSearchZelm_Click", "the device search did not start");
        Changed();
        return;
    }
    m_searching = true;
    m_progress = 0;
    m_ticks = 0;
    if (m_seams.searchTimer) m_seams.searchTimer(true);
    Changed();
}

void RecorderPagesLogic::SearchTick() {
    if (!m_searching) return;
    ++m_ticks;
    m_progress = std::min(m_ticks, kProgressSteps);
    if (m_ticks >= kSearchGiveUpTicks) {
        Log("cmdSearchZelm_Click", "the device search did not end: nothing found");
        EndSearch({});
        return;
    }
    Changed();
}

void RecorderPagesLogic::EndSearch(std::vector<SearchRow> rows) {
    m_searching = false;
    m_progress = 0;
    if (m_seams.searchTimer) m_seams.searchTimer(false);
    m_rows = std::move(rows);
    Changed();
}

void RecorderPagesLogic::ReceiveDevice(int32_t deviceCount) {
    if (!m_searching) return;  // a search this page did not start
    std::vector<SearchRow> rows;
    try {
        if (deviceCount >= 1 && m_seams.readFound) {
            const std::vector<Found> found = m_seams.readFound(deviceCount);
            for (std::size_t i = 0; i < found.size(); ++i)
                rows.push_back(RowOf(static_cast<int>(i + 1), found[i]));
        }
    } catch (const std::exception& e) {
        Log("cmdSearchZelm_Click", e.what());
    }
    EndSearch(std::move(rows));
}

// ---------------------------------------------------------------- adding a found recorder

void RecorderPagesLogic::Grid_SearchResult_DblClick(int row) {
    if (Busy() || !m_seams.zelm) return;
    if (row < 1 || row > static_cast<int>(m_rows.size())) return;
    const SearchRow& cells = m_rows[static_cast<std::size_t>(row - 1)];
    if (cells[1].empty() || cells[2].empty()) return;
    const ZelmInfoArray& zelm = *m_seams.zelm;
    const auto free =
        std::find_if(zelm.begin(), zelm.end(), [](const ZelmInfo& z) { return z.sZelm_IP.empty(); });
    if (free == zelm.end()) {
        FullTable();
        return;
    }
    const auto slot = static_cast<int16_t>(free - zelm.begin());
    const std::string address = cells[1];
    const int32_t port = PagesNumber(cells[2]).value_or(0);
    m_userTmp.clear();
    m_passTmp.clear();
    if (!m_seams.askAccount) return;
    m_prompting = true;
    Changed();
    const std::weak_ptr<bool> alive = m_alive;
    m_seams.askAccount([this, alive, slot, address, port](std::optional<Account> account) {
        if (alive.expired()) return;
        m_prompting = false;
        AddFound(slot, address, port, account);
    });
}

void RecorderPagesLogic::AddFound(int16_t slot, const std::string& address, int32_t port,
                                  const std::optional<Account>& account) {
    if (!account) {
        Changed();
        return;
    }
    // Taken as typed: a blank user name is a user name, not the default account.
    m_userTmp = account->user;
    m_passTmp = account->password;
    AddZelmProbe::Input input;
    input.slot = slot;
    input.name = address;
    input.address = address;
    input.httpPort = port;
    input.user = m_userTmp;
    input.password = m_passTmp;
    const std::weak_ptr<bool> alive = m_alive;
    m_probe->Start(input, [this, alive](AddZelmProbe::Outcome outcome) {
        if (alive.expired()) return;
        m_userTmp.clear();
        m_passTmp.clear();
        if (outcome == AddZelmProbe::Outcome::Added) {
            RebuildTree();
        } else {
            Changed();
        }
    });
    Changed();
}
