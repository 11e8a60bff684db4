/*
 * Checks a login attempt and records its result in the program's globals, while the form's texts
 * and focus are kept as plain state. OK runs the blank-field checks, then bIsUser, which stores
 * the user's index before the name and the success flag are set. Exit clears that flag and marks
 * the program as closing. The flags use -1 for true and 0 for false.
 */
#include "common/startup/Form_Login_Logic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <exception>

namespace {

constexpr int32_t kUserBlank = 42;
constexpr int32_t kPasswordBlank = 43;
constexpr int32_t kWrongAccount = 44;
constexpr int32_t kInformationCaption = 570;
constexpr int kEnter = 13;

}  // namespace

void Form_Login_Logic::SetText(Field field, const std::string& text) {
    text_[field] = text;
}

void Form_Login_Logic::ShowMessage(QWidget* owner, int32_t text) const {
    const std::string message = Module_PublicFunction::GetLangText(text);
    const std::string caption = Module_PublicFunction::GetLangText(kInformationCaption);
    // A notify_ callback, when set, replaces the message box.
    if (notify_) return notify_(owner, message, caption);
    Module_PublicFunction::MsgBox(owner, message, caption, g_MsgBoxInfoStyle);
}

Form_Login_Logic::Outcome Form_Login_Logic::imgBtn_OK_Click(QWidget* owner) {
    if (text_[kUser].empty()) {
        ShowMessage(owner, kUserBlank);
        focus_ = kUser;
        return Outcome::Stay;
    }
    if (text_[kPassword].empty()) {
        ShowMessage(owner, kPasswordBlank);
        focus_ = kPassword;
        return Outcome::Stay;
    }
    if (!bIsUser(owner)) return Outcome::Stay;
    g_LoginUser = text_[kUser];
    g_bLoginOK = -1;
    return Outcome::LoggedIn;
}

Form_Login_Logic::Outcome Form_Login_Logic::imgBtn_Exit_Click() {
    g_bLoginOK = 0;
    g_bClosing = -1;
    return Outcome::Cancelled;
}

Form_Login_Logic::Outcome Form_Login_Logic::KeyPress(Field field, int keyAscii, QWidget* owner) {
    if (field == kPassword && keyAscii == kEnter) return imgBtn_OK_Click(owner);
    return Outcome::Stay;
}

bool Form_Login_Logic::bIsUser(QWidget* owner) {
    int32_t found = -1;
    bool nameKnown = false;
    try {
        found = Module_DB_Access::FindLoginUser(text_[kUser], text_[kPassword]);
        // The name is looked up only after a failed login, to decide which fields to clear: a
        // known name stays and the password gets the focus, an unknown one is cleared as well. If
        // FindLoginUser throws, the name counts as unknown.
        if (found < 0) {
            for (const UserDataItem& u : g_UserData) {
                if (u.sUser == text_[kUser]) {
                    nameKnown = true;
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        // Only the failure's description: never what was typed.
        Module_Log::LogError("Form_Login - bIsUser", e.what());
        found = -1;
    }
    if (found >= 0) {
        g_LoginUserIndex = static_cast<int16_t>(found);
        return true;
    }
    ShowMessage(owner, kWrongAccount);
    text_[kPassword].clear();
    if (nameKnown) {
        focus_ = kPassword;
    } else {
        text_[kUser].clear();
        focus_ = kUser;
    }
    return false;
}

std::array<int32_t, 2> Form_Login_Logic::FitLogo(int32_t width, int32_t height) {
    // Width first, then height; the second step can only shrink the width, so both limits hold.
    // Were they 200 x 100, a 400 x 300 logo would become 200 x 150, then 133 x 100. The 64-bit
    // product cannot overflow, and a smaller logo is not enlarged.
    if (width > kLogoMaxWidth) {
        height = static_cast<int32_t>(static_cast<int64_t>(height) * kLogoMaxWidth / width);
        width = kLogoMaxWidth;
    }
    if (height > kLogoMaxHeight) {
        width = static_cast<int32_t>(static_cast<int64_t>(width) * kLogoMaxHeight / height);
        height = kLogoMaxHeight;
    }
    return {width, height};
}
