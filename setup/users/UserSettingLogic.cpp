#include "setup/users/UserSettingLogic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/users/UserTables.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr const char* kSubmitSource = "Form_UserSetting - cmdSearch_Click";

std::string DialogSource(const char* procedure) {
    return std::string("Form_UserSetting - ") + procedure;
}

}  // namespace

UserSettingLogic::UserSettingLogic(int16_t userSeled, Seams seams)
    : userSeled_(userSeled), seams_(std::move(seams)) {}

void UserSettingLogic::Form_Load() {
    std::vector<std::string> names(Module_DB_Access::kGroupCount);
    groups_.clear();
    if (Module_GridProcess::MyGroup_GetList(names)) groups_ = std::move(names);
    texts_.fill({});
    passwordUntouched_ = confirmUntouched_ = false;
    group_ = groups_.empty() ? -1 : 0;
    photoPath_.clear();
    shownPhoto_.clear();
    Changed();
}

void UserSettingLogic::Form_Activate() {
    const UserDataItem* entry = Entry();
    if (ModifyMode() && entry == nullptr)
        Module_Log::LogError(DialogSource("Form_Activate"),
                             "no account at index " + std::to_string(userSeled_));
    if (entry != nullptr) {
        texts_[kName] = entry->sUser;
        texts_[kPassword] = texts_[kConfirm] = kPlaceholder;
        passwordUntouched_ = confirmUntouched_ = true;
        texts_[kCompany] = entry->sCorp;
        texts_[kTelephone] = entry->sPhone;
        texts_[kMainMail] = entry->sEmail[0];
        texts_[kSubMail] = entry->sEmail[1];
        texts_[kMobile] = entry->sMobile;
        if (entry->iGroup < 0) {
            group_ = -1;
        } else if (static_cast<size_t>(entry->iGroup) < groups_.size()) {
            group_ = entry->iGroup;
        } else {
            Module_Log::LogError(DialogSource("Form_Activate"),
                                 "the account " + entry->sUser + " belongs to group " +
                                     std::to_string(entry->iGroup) + ", which the station does not have");
        }
        if (photoPath_.empty()) photoPath_ = entry->sPhoto;
    }
    if (!photoPath_.empty() && photoPath_ != shownPhoto_) {
        shownPhoto_ = photoPath_;
        if (seams_.showPicture && seams_.showPicture(photoPath_) != Picture::Shown)
            Module_Log::LogError(DialogSource("Form_Activate"),
                                 "the photo " + photoPath_ + " cannot be shown");
    }
    // The lock rules: a name never changes; the first account of an empty
    // administrator group goes into it; its only account stays in it.
    const int32_t admins = g_AdminUserCount;
    if (!ModifyMode()) {
        nameEnabled_ = true;
        groupEnabled_ = admins != 0;
    } else {
        nameEnabled_ = false;
        groupEnabled_ = !(admins == 1 && entry != nullptr && entry->iGroup == 0);
    }
    Changed();
}

void UserSettingLogic::SetText(int box, const std::string& text) {
    if (box < 0 || box >= kBoxes) return;
    texts_[static_cast<size_t>(box)] = text;
    if (box == kPassword) passwordUntouched_ = false;
    if (box == kConfirm) confirmUntouched_ = false;
}

void UserSettingLogic::SelectGroup(int position) {
    group_ = position >= 0 && static_cast<size_t>(position) < groups_.size() ? position : -1;
}

void UserSettingLogic::Refuse(const char* logLine, int32_t text, int focus) {
    Module_Log::LogSave("init", 2, "user", kSubmitSource, logLine);
    if (seams_.inform) seams_.inform(text);
    if (seams_.focus) seams_.focus(focus);
}

void UserSettingLogic::Submit() {
    if (closed_) return;
    if (texts_[kName].empty()) {
        texts_[kPassword].clear();
        texts_[kConfirm].clear();
        passwordUntouched_ = confirmUntouched_ = false;
        Changed();
        Refuse("save user error: no name", kNoName, kName);
        return;
    }
    if (!ModifyMode() && !Module_GridProcess::SetUser_CheckName(texts_[kName])) {
        Refuse("save user error: name duplicated", kNameInUse, kName);
        return;
    }
    // The password: kept when both boxes still stand for the stored one, or
    // when the one typed is that same password; else the typed one.
    const UserDataItem* entry = Entry();
    const bool stored = entry != nullptr;
    const std::optional<std::string> password =
        stored && passwordUntouched_ ? std::nullopt : std::optional<std::string>(texts_[kPassword]);
    const std::optional<std::string> confirm =
        stored && confirmUntouched_ ? std::nullopt : std::optional<std::string>(texts_[kConfirm]);
    if (password && password->empty()) {
        Refuse("save user error: no pswd", kNoPassword, kPassword);
        return;
    }
    bool keep = !password && !confirm;
    if (password && confirm) {
        if (*password != *confirm) {
            Refuse("save user error: pswd is not same", kPasswordsDiffer, kConfirm);
            return;
        }
    } else if (password || confirm) {
        if (!Module_DB_Access::VerifyUserPassword(entry->sPSWD, password ? *password : *confirm)) {
            Refuse("save user error: pswd is not same", kPasswordsDiffer, kConfirm);
            return;
        }
        keep = true;
    }
    if (group_ < 0) {
        Refuse("save user error: no group", kNoGroup, -1);
        return;
    }
    Module_GridProcess::UserFields fields;
    fields.sUser = texts_[kName];
    fields.sPSWD = keep ? entry->sPSWD : Module_DB_Access::MakeUserPassword(*password);
    fields.sCorp = texts_[kCompany];
    fields.sPhone = texts_[kTelephone];
    fields.sMainEmail = texts_[kMainMail];
    fields.sSubEmail = texts_[kSubMail];
    fields.sMobile = texts_[kMobile];
    fields.iGroup = static_cast<int16_t>(group_);
    fields.sPhoto = photoPath_;
    Module_GridProcess::SetUser_Modify(fields);
    Module_GridProcess::iTmpchk = 0;
    closed_ = true;
    if (seams_.closed) seams_.closed(true);
}

void UserSettingLogic::Cancel() {
    if (closed_) return;
    closed_ = true;
    if (seams_.closed) seams_.closed(false);
}

void UserSettingLogic::Check() {
    if (texts_[kName].empty()) return;
    if (Module_GridProcess::SetUser_CheckName(texts_[kName])) {
        if (seams_.inform) seams_.inform(kNameFree);
    } else {
        if (seams_.inform) seams_.inform(kNameInUse);
        if (seams_.focus) seams_.focus(kName);
    }
}

void UserSettingLogic::Image1_DblClick() {
    if (!seams_.chooseFile) return;
    const std::string folder = (std::filesystem::path(g_AppPath) / "Images").string();
    seams_.chooseFile(Module_PublicFunction::GetLangText(kChoosePhoto), folder, kPhotoPattern,
                      [this](const std::string& path) {
                          TakePhoto(path);
                          // The dialog is active again once the chooser is gone.
                          Form_Activate();
                      });
}

void UserSettingLogic::TakePhoto(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        Module_Log::LogError(DialogSource("Image1_DblClick"),
                             "the photo " + path + " cannot be read: " + ec.message());
        return;
    }
    if (bytes > kPhotoBytes) {
        if (seams_.inform) seams_.inform(kPhotoTooLarge);
        return;
    }
    const Picture picture = seams_.showPicture ? seams_.showPicture(path) : Picture::Shown;
    if (picture == Picture::TooLarge) {
        if (seams_.inform) seams_.inform(kPhotoTooLarge);
        return;
    }
    if (picture == Picture::Undecodable)
        Module_Log::LogError(DialogSource("Image1_DblClick"), "the photo " + path + " is no picture");
    photoPath_ = path;
    shownPhoto_ = path;
}

const UserDataItem* UserSettingLogic::Entry() const {
    if (userSeled_ < 0 || static_cast<size_t>(userSeled_) >= g_UserDataEdit.size()) return nullptr;
    return &g_UserDataEdit[static_cast<size_t>(userSeled_)];
}

void UserSettingLogic::Changed() {
    if (seams_.changed) seams_.changed();
}
