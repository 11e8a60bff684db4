// The main client's tray icon data and its balloon messages. The records
// keep the layout the balloon texts are cut to (255 characters of text, 63
// of title on the wide path); the tray itself is whatever ITrayShell the
// display layer installs. Without a shell (no system tray) every call does
// nothing and fails nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// -1: the wide-character record is used; 0: the narrow one.
extern int16_t g_bTrayWide;
// -1: the tray shows balloon messages.
extern int16_t g_bTrayBalloon;

namespace Module_ToolBar {

// Record flags.
inline constexpr uint32_t kNifMessage = 1;
inline constexpr uint32_t kNifIcon = 2;
inline constexpr uint32_t kNifTip = 4;
inline constexpr uint32_t kNifInfo = 16;
// Balloon icon flags.
inline constexpr uint32_t kNiifNone = 0;
inline constexpr uint32_t kNiifInfo = 1;
inline constexpr uint32_t kNiifWarning = 2;
inline constexpr uint32_t kNiifError = 3;

// Wide-character icon data, balloon generation: texts as UTF-16 bytes.
struct NotifyIconDataW {
    uint32_t cbSize = 0;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    std::array<uint8_t, 256> szTip{};  // 128 characters
    uint32_t dwState = 0;
    uint32_t dwStateMask = 0;
    std::array<uint8_t, 512> szInfo{};  // 256 characters
    uint32_t uTimeoutOrVersion = 0;
    std::array<uint8_t, 128> szInfoTitle{};  // 64 characters
    uint32_t dwInfoFlags = 0;
};

// Narrow-character icon data: fixed-length texts.
struct NotifyIconDataA {
    uint32_t cbSize = 0;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    std::string szTip = std::string(128, ' ');
    uint32_t dwState = 0;
    uint32_t dwStateMask = 0;
    std::string szInfo = std::string(256, ' ');
    uint32_t uTimeoutOrVersion = 0;
    std::string szInfoTitle = std::string(64, ' ');
    uint32_t dwInfoFlags = 0;
};

// The tray the balloons go to.
class ITrayShell {
public:
    virtual ~ITrayShell() = default;
    virtual void ShowBalloon(const std::string& title, const std::string& text, uint32_t iconFlags,
                             int32_t timeoutMs) = 0;
};

// Installs the tray (null: none). Not owned.
void SetTrayShell(ITrayShell* shell);
ITrayShell* GetTrayShell();

NotifyIconDataW& TrayDataW();
NotifyIconDataA& TrayDataA();

// Shows a balloon on the tray icon; nothing when g_bTrayBalloon is 0. The
// icon and the tip stay as they are.
void ShowTrayBalloon(const std::string& text, const std::string& title, uint32_t iconFlags, double timeoutMs);

// Copies text as UTF-16 (low byte first) into field[0 .. size - 1], cut so
// that the field always ends in a two-byte zero; an empty text leaves the
// field untouched.
void CopyStringToBytes(const std::string& text, uint8_t* field, int32_t size);

// Bytes for count characters in the chosen record width.
int32_t GetCharBytes(int32_t count);

// Record size given to the tray: 936 / 488 with balloons, 152 / 88 without.
int32_t GetNotifyIconDataSize();

// Splits a 32-bit system version number: major (lowest byte), minor,
// build low and high byte, and the NT family (highest bit clear).
void GetWinVersion(uint32_t version, int32_t& major, int32_t& minor, int32_t& buildLow, int32_t& buildHigh,
                   bool& isNT);

// The text of a UTF-16 field up to its first two-byte zero, as UTF-8.
std::string BytesToString(const uint8_t* field, int32_t size);

}  // namespace Module_ToolBar
