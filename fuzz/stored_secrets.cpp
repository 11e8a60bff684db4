// What the programs read back of their own protected values and settings,
// which another program (or a damaged disk) may have written: a protected
// value (marker, Base64, nonce, box), a protected setting file (the database
// password, the connection key), and a stored user credential (a salted
// hash with its own cost figures, or a legacy plain password).
//
// Input: a choice byte, then the stored text.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/config/ConnectionKeySetting.h"
#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "platform/secret/SecretBox.h"

namespace fs = std::filesystem;

namespace {

void Store(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The installation's key file lives in a folder of this run's own.
    g_AppPath = fuzz::RunFolder("secrets").string();
    InstallSecrets::ProtectSecret("made once");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    try {
        switch (which % 5) {
            case 0:
                InstallSecrets::RevealSecret(text);
                break;
            case 1: {
                // Whatever is stored comes back through its protection.
                const std::string stored = InstallSecrets::ProtectSecret(text);
                FUZZ_CHECK(InstallSecrets::RevealSecret(stored) == text);
                break;
            }
            case 2:
                Store(Module_DB_Access::PasswordSettingFile(), text);
                Module_DB_Access::DatabasePassword();
                break;
            case 3:
                Store(ConnectionKeySetting::SettingFile(), text);
                FUZZ_CHECK(ConnectionKeySetting::IsValidKey(ConnectionKeySetting::ConnectionKey()));
                break;
            default:
                InstallSecrets::VerifyUserPassword(text, "typed");
                break;
        }
    } catch (const secret::Error&) {
        // A value that does not open is refused as such.
    }
    return 0;
}
