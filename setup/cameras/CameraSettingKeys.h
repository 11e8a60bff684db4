// What the camera settings window's text boxes accept of the keys typed into
// them, and how a port typed there is read. Pure: the window asks before it
// lets a key through.
//
//   TextZelm(2), txtCam(2)   the HTTP ports: Backspace and the digits only
//   txtCam(0)                the camera name: Backspace always; never a comma;
//                            no key after which the name, escaped as the
//                            recorder stores it, reaches kNameEscapedLimit
//                            characters (a blank or a letter beyond ASCII
//                            takes three or six of them)
//   every other box          every key
//
// The name test looks at the box's whole text with the key's character
// appended, not at the selection the key would replace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace KeyFilter {

struct Box {
    bool camera = false;  // txtCam; otherwise TextZelm
    int16_t index = 0;
    bool operator==(const Box&) const = default;
};

inline constexpr Box TextZelm(int16_t index) {
    return {false, index};
}
inline constexpr Box txtCam(int16_t index) {
    return {true, index};
}

inline constexpr char32_t kBackspace = 8;
inline constexpr std::size_t kNameEscapedLimit = 63;

// Whether the key ch (a character, or kBackspace) typed into box, whose
// text is `text` (UTF-8), goes in.
bool accept(Box box, const std::string& text, char32_t ch);

}  // namespace KeyFilter

namespace CameraSetting {

// The port a port box holds: a number from 1 to 65535, blanks around it
// allowed; nothing for any other text (the caller shows that box's notice).
std::optional<int32_t> PortOfBox(const std::string& text);

}  // namespace CameraSetting
