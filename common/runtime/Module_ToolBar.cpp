#include "common/runtime/Module_ToolBar.h"

#include "common/runtime/StateReset.h"

#include <cmath>
#include <vector>

#include "platform/rt/Codec.h"

int16_t g_bTrayWide = 0;
int16_t g_bTrayBalloon = 0;

namespace Module_ToolBar {

namespace {

ITrayShell* g_shell = nullptr;

const StateReset::Group kToolBarReset([] {
    g_bTrayWide = 0;
    g_bTrayBalloon = 0;
    g_shell = nullptr;
    StateReset::Renew(TrayDataW());
    StateReset::Renew(TrayDataA());
});

// A text in a fixed-length field: padded with blanks, cut at its length.
std::string FixedLength(const std::string& text, size_t length) {
    std::string out = text.substr(0, length);
    out.resize(length, ' ');
    return out;
}

std::string TrimBlanks(const std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace

NotifyIconDataW& TrayDataW() {
    static NotifyIconDataW data;
    return data;
}

NotifyIconDataA& TrayDataA() {
    static NotifyIconDataA data;
    return data;
}

void SetTrayShell(ITrayShell* shell) {
    g_shell = shell;
}

ITrayShell* GetTrayShell() {
    return g_shell;
}

void CopyStringToBytes(const std::string& text, uint8_t* field, int32_t size) {
    if (text.empty() || field == nullptr || size < 2) {
        return;
    }
    const std::u16string wide = rt::Utf16FromUtf8(text);
    int32_t pos = 0;
    bool cut = false;
    for (char16_t ch : wide) {
        for (int b = 0; b < 2; ++b) {
            field[pos] = static_cast<uint8_t>(b == 0 ? ch & 0xFF : ch >> 8);
            if (pos == size - 2) {
                cut = true;
                break;
            }
            ++pos;
        }
        if (cut) {
            break;
        }
    }
    for (int32_t i = pos; i < size; ++i) {
        field[i] = 0;
    }
}

std::string BytesToString(const uint8_t* field, int32_t size) {
    std::string out;
    for (int32_t i = 0; i + 1 < size; i += 2) {
        uint32_t cp = field[i] | (static_cast<uint32_t>(field[i + 1]) << 8);
        if (cp == 0) {
            break;
        }
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < size) {
            const uint32_t low = field[i + 2] | (static_cast<uint32_t>(field[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        rt::AppendUtf8(out, cp);
    }
    return out;
}

int32_t GetCharBytes(int32_t count) {
    return g_bTrayWide != 0 ? count * 2 : count;
}

int32_t GetNotifyIconDataSize() {
    if (g_bTrayBalloon != 0) {
        return g_bTrayWide != 0 ? 936 : 488;
    }
    return g_bTrayWide != 0 ? 152 : 88;
}

void GetWinVersion(uint32_t version, int32_t& major, int32_t& minor, int32_t& buildLow, int32_t& buildHigh,
                   bool& isNT) {
    major = static_cast<int32_t>(version & 0xFF);
    minor = static_cast<int32_t>((version >> 8) & 0xFF);
    buildLow = static_cast<int32_t>((version >> 16) & 0xFF);
    buildHigh = static_cast<int32_t>((version >> 24) & 0xFF);
    isNT = (version & 0x80000000u) == 0;
}

void ShowTrayBalloon(const std::string& text, const std::string& title, uint32_t iconFlags,
                     double timeoutMs) {
    if (g_bTrayBalloon == 0) {
        return;
    }
    const uint32_t timeout = static_cast<uint32_t>(std::lround(timeoutMs));
    std::string shownText;
    std::string shownTitle;
    if (g_bTrayWide != 0) {
        NotifyIconDataW& d = TrayDataW();
        CopyStringToBytes(text, d.szInfo.data(), static_cast<int32_t>(d.szInfo.size()));
        CopyStringToBytes(title, d.szInfoTitle.data(), static_cast<int32_t>(d.szInfoTitle.size()));
        d.uTimeoutOrVersion = timeout;
        d.dwInfoFlags = iconFlags;
        d.uFlags = kNifInfo;
        shownText = BytesToString(d.szInfo.data(), static_cast<int32_t>(d.szInfo.size()));
        shownTitle = BytesToString(d.szInfoTitle.data(), static_cast<int32_t>(d.szInfoTitle.size()));
    } else {
        NotifyIconDataA& d = TrayDataA();
        d.szInfo = FixedLength(text, d.szInfo.size());
        d.szInfoTitle = FixedLength(title, d.szInfoTitle.size());
        d.uTimeoutOrVersion = timeout;
        d.dwInfoFlags = iconFlags;
        d.uFlags = kNifInfo;
        shownText = TrimBlanks(d.szInfo);
        shownTitle = TrimBlanks(d.szInfoTitle);
    }
    if (g_shell != nullptr) {
        g_shell->ShowBalloon(shownTitle, shownText, iconFlags, static_cast<int32_t>(timeout));
    }
}

}  // namespace Module_ToolBar
