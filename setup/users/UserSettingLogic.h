// The account dialog's rules, apart from its window: one opening adds an
// account (userSeled below 0) or changes the entry userSeled of
// g_UserDataEdit, checks what was typed and hands it to SetUser_Modify.
// Nothing reaches the database before the operator saves.
//
// Boxes, by their numbers in the window: 0 the name, 1 the password, 2 the
// company, 3 the telephone, 4 and 5 the two mail addresses, 6 the cell
// phone, 7 the password confirmation.
//
// Passwords: the stored credential is a salted hash (or, in an older
// database, the plain password). When an account is changed, both password
// boxes show a placeholder of stars, never the stored value; a Submit with
// both untouched keeps the stored credential as it is, byte for byte; a
// typed password is hashed into the working entry at Submit. A password is
// never logged: the refusal lines hold only their fixed messages.
//
// Everything here runs on the user-interface thread and returns at once:
// messages and the file chooser open through the seams and continue when
// they close.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct UserDataItem;

class UserSettingLogic {
public:
    enum Box : int16_t {
        kName = 0,
        kPassword = 1,
        kCompany = 2,
        kTelephone = 3,
        kMainMail = 4,
        kSubMail = 5,
        kMobile = 6,
        kConfirm = 7
    };
    static constexpr int kBoxes = 8;
    // Input limits in characters.
    static constexpr int kNameLimit = 25;
    static constexpr int kTextLimit = 40;
    // What a password box shows for a stored credential.
    static constexpr const char* kPlaceholder = "********";
    // A photo file may hold at most this many bytes.
    static constexpr std::uintmax_t kPhotoBytes = 10000000;
    static constexpr const char* kPhotoPattern = "*.bmp;*.jpg;*.gif;*.png";

    // Message texts.
    static constexpr int32_t kNoName = 606;
    static constexpr int32_t kNameInUse = 653;
    static constexpr int32_t kNameFree = 652;
    static constexpr int32_t kNoPassword = 607;
    static constexpr int32_t kPasswordsDiffer = 359;
    static constexpr int32_t kNoGroup = 821;
    static constexpr int32_t kPhotoTooLarge = 640;
    static constexpr int32_t kChoosePhoto = 643;
    static constexpr int32_t kCaption = 645;

    enum class Picture : uint8_t { Shown, TooLarge, Undecodable };

    struct Seams {
        // A message (OK, captioned text 570); the dialog stays open.
        std::function<void(int32_t text)> inform;
        // The file chooser, captioned `caption`, opened on folder with the
        // pattern; `chosen` gets the file's full path, empty for none.
        std::function<void(const std::string& caption, const std::string& folder, const std::string& pattern,
                           std::function<void(const std::string& path)> chosen)>
            chooseFile;
        // Shows the picture of path in the photo frame; TooLarge when the
        // file claims a picture too large to decode (nothing decoded).
        std::function<Picture(const std::string& path)> showPicture;
        // The box (or, for -1, the group list) that gets the focus.
        std::function<void(int box)> focus;
        // The dialog closes; saved: the account was stored.
        std::function<void(bool saved)> closed;
        // The boxes, the group list and their enabled state changed.
        std::function<void()> changed;
    };

    UserSettingLogic(int16_t userSeled, Seams seams);

    // Load: the group names, empty boxes, the first group selected.
    void Form_Load();
    // Each time the dialog becomes active (shown, and again after the file
    // chooser): a changed account's entry fills the boxes again, the
    // password boxes with the placeholder; then the lock rules.
    void Form_Activate();

    // What the operator typed into a box (touching a password box replaces
    // its placeholder).
    void SetText(int box, const std::string& text);
    // The group list's choice: a position 0 to 6, -1 for none.
    void SelectGroup(int position);

    void Submit();
    void Cancel();
    // The Check button: is the typed name free?
    void Check();
    // A double click on the photo.
    void Image1_DblClick();

    bool ModifyMode() const { return userSeled_ >= 0; }
    const std::string& Text(int box) const { return texts_[static_cast<size_t>(box)]; }
    const std::vector<std::string>& Groups() const { return groups_; }
    int GroupSelected() const { return group_; }
    bool NameEnabled() const { return nameEnabled_; }
    bool GroupEnabled() const { return groupEnabled_; }
    const std::string& sPhotoPath() const { return photoPath_; }
    bool Closed() const { return closed_; }

private:
    void TakePhoto(const std::string& path);
    // The entry a change edits; null when adding (or for no entry).
    const UserDataItem* Entry() const;
    void Refuse(const char* logLine, int32_t text, int focus);
    void Changed();

    int16_t userSeled_;
    Seams seams_;
    std::array<std::string, kBoxes> texts_{};
    // A password box still showing the stored credential's placeholder.
    bool passwordUntouched_ = false;
    bool confirmUntouched_ = false;
    std::vector<std::string> groups_;
    int group_ = -1;
    bool nameEnabled_ = true;
    bool groupEnabled_ = true;
    std::string photoPath_;
    std::string shownPhoto_;  // the photo the frame shows
    bool closed_ = false;
};
