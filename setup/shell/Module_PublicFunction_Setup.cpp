#include "setup/shell/Module_PublicFunction_Setup.h"

#include "common/runtime/Module_Log.h"

#include <filesystem>
#include <system_error>

namespace Module_PublicFunction {

std::string GetPasswordMask(const std::string& text) {
    std::string mask;
    for (const char c : text) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) mask.push_back('*');
    }
    return mask;
}

void PlaySound(const std::string& path, SoundPlayer& player) {
    if (path.empty()) return;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        // The path could not be looked at: the player finds out for itself.
        Module_Log::LogError("Module_PublicFunction - PlaySound", ec.message());
    } else if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return;
    }
    player.Play(path);
}

}  // namespace Module_PublicFunction
