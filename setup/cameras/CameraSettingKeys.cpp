/*
 * Decides key by key what the text boxes take, and turns a port text into a number. For the camera
 * name, accept judges the text as it would be with the key added, while PortOfBox judges a
 * finished text. Neither keeps state.
 */
#include "setup/cameras/CameraSettingKeys.h"

#include <exception>

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "platform/rt/Codec.h"

namespace {

bool IsDigitKey(char32_t ch) {
    return ch >= U'0' && ch <= U'9';
}

}  // namespace

namespace KeyFilter {

bool accept(Box box, const std::string& text, char32_t ch) {
    if (box.index == 2) return ch == kBackspace || IsDigitKey(ch);
    if (!box.camera || box.index != 0) return true;
    if (ch == kBackspace) return true;
    if (ch == U',') return false;
    try {
        std::string typed = text;
        rt::AppendUtf8(typed, static_cast<uint32_t>(ch));
        // An escaped name of 62 characters still passes; one of 63 is refused.
        return Module_PublicFunction::Escape(typed).size() < kNameEscapedLimit;
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_CameraSetting - txtCam_KeyPress", e.what());
        return false;
    }
}

}  // namespace KeyFilter

namespace CameraSetting {

std::optional<int32_t> PortOfBox(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(' ');
    int32_t port = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        port = port * 10 + (text[i] - '0');
        // Tested after each digit, so port never exceeds 655359 and cannot overflow, however many
        // digits follow.
        if (port > 65535) return std::nullopt;
    }
    if (port < 1) return std::nullopt;
    return port;
}

}  // namespace CameraSetting
