#include "setup/recorders/AddZelmLogic.h"

#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraSettingKeys.h"

namespace {

using Module_PublicFunction::GetLangText;

std::string AddZelmTrimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

AddZelmLogic::AddZelmLogic(Seams seams, AddZelmProbe::Copies copies)
    : m_seams(std::move(seams)), m_probe(m_seams.probe, copies) {}

std::vector<int16_t> AddZelmLogic::FreeNumbers(const ZelmInfoArray& zelm) {
    std::vector<int16_t> numbers;
    for (std::size_t i = 0; i < zelm.size(); ++i)
        if (zelm[i].sZelm_IP.empty()) numbers.push_back(static_cast<int16_t>(i + 1));
    return numbers;
}

bool AddZelmLogic::TakesKey(Box box, char32_t ch) {
    if (box != kPortBox) return true;
    return ch == kBackspace || (ch >= U'0' && ch <= U'9');
}

std::string AddZelmLogic::WindowCaption() {
    return "Zelm " + GetLangText(557);
}
std::string AddZelmLogic::NumberCaption() {
    return "Zelm " + GetLangText(178);
}
std::string AddZelmLogic::NameCaption() {
    return "Zelm " + GetLangText(362);
}

void AddZelmLogic::AddZelm_Click(int16_t index, const Entries& entries) {
    if (index == 1) {
        if (Busy()) return;
        if (m_seams.close) m_seams.close(false, -1);
        return;
    }
    if (index != 0 || Busy()) return;
    CheckInputPass(entries, [this, alive = m_alive, entries](bool passed) {
        if (*alive && passed) Probe(entries);
    });
}

void AddZelmLogic::CheckInputPass(const Entries& entries, std::function<void(bool)> then) {
    const auto& t = entries.text;
    // A name of blanks names nothing either.
    if (AddZelmTrimmed(t[kNameBox]).empty()) return Fail(GetLangText(553), kNameBox, then);
    const std::string address = AddZelmTrimmed(t[kAddressBox]);
    if (address.empty()) return Fail(GetLangText(491), kAddressBox, then);
    if (Module_PublicFunction::CheckIP(address)) return AfterAddress(entries, then);
    if (!m_seams.resolve) return Fail(GetLangText(554), kAddressBox, then);
    m_checking = true;
    const uint32_t serial = ++m_serial;
    Changed();
    m_seams.resolve(address, [this, alive = m_alive, serial, entries, then](bool resolves) {
        if (!*alive || serial != m_serial || !m_checking) return;
        m_checking = false;
        Changed();
        if (!resolves) return Fail(GetLangText(554), kAddressBox, then);
        AfterAddress(entries, then);
    });
}

void AddZelmLogic::AfterAddress(const Entries& entries, const std::function<void(bool)>& then) {
    const auto& t = entries.text;
    // Only this exact text: the workstation itself is no recorder.
    if (t[kAddressBox] == "127.0.0.1") return Fail(GetLangText(554), kAddressBox, then);
    if (AddZelmTrimmed(t[kPortBox]).empty()) return Fail(GetLangText(492), kPortBox, then);
    if (!CameraSetting::PortOfBox(t[kPortBox])) return Fail(GetLangText(556), kPortBox, then);
    if (then) then(true);
}

void AddZelmLogic::Fail(const std::string& text, Box box, const std::function<void(bool)>& then) {
    if (m_seams.probe.inform) m_seams.probe.inform(text);
    if (m_seams.focus) m_seams.focus(box);
    if (then) then(false);
}

void AddZelmLogic::Probe(const Entries& entries) {
    const auto& t = entries.text;
    AddZelmProbe::Input in;
    in.slot = static_cast<int16_t>(entries.number - 1);
    in.name = t[kNameBox];
    in.address = AddZelmTrimmed(t[kAddressBox]);
    in.httpPort = *CameraSetting::PortOfBox(t[kPortBox]);
    in.user = AddZelmTrimmed(t[kUserBox]);
    in.password = AddZelmTrimmed(t[kPasswordBox]);
    const int16_t slot = in.slot;
    m_probe.Start(in, [this, alive = m_alive, slot](AddZelmProbe::Outcome outcome) {
        if (!*alive) return;
        Changed();
        if (outcome == AddZelmProbe::Outcome::LoginRefused) {
            if (m_seams.clearAccount) m_seams.clearAccount();
            if (m_seams.focus) m_seams.focus(kUserBox);
        } else if (outcome == AddZelmProbe::Outcome::Added) {
            if (m_seams.close) m_seams.close(true, slot);
        }
    });
    Changed();
}

void AddZelmLogic::Abandon() {
    m_checking = false;
    ++m_serial;
    m_probe.Abandon();
}

void AddZelmLogic::Changed() {
    if (m_seams.changed) m_seams.changed();
}
