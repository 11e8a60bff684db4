// State and rules of the login dialog both programs show: the two text
// boxes, which of them has the focus, the checks behind OK, Cancel and the
// Enter key, and the fitting of the logo. The dialog window only mirrors
// this state in its widgets.
//
// On success the login state of AppGlobals.h is set (g_LoginUser,
// g_LoginUserIndex, g_bLoginOK); on Cancel g_bLoginOK is cleared and
// g_bClosing set. Messages go through Module_PublicFunction::MsgBox with the
// owner the dialog hands in. Nothing typed is ever logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class Form_Login_Logic {
public:
    enum Field { kUser = 0, kPassword = 1 };
    enum class Outcome { Stay, LoggedIn, Cancelled };

    // The text of txtLogin(field) as the widget holds it.
    void SetText(Field field, const std::string& text);
    const std::string& text(Field field) const { return text_[field]; }
    // The box that has (or is to get) the focus.
    Field focus() const { return focus_; }
    void SetFocus(Field field) { focus_ = field; }

    // OK: blank fields and a failed check show their message (owned by
    // `owner`) and move the focus; a user that matches logs in.
    Outcome imgBtn_OK_Click(QWidget* owner);
    // Cancel: nobody logs in and the program is to close.
    Outcome imgBtn_Exit_Click();
    // A key typed in a box: Enter (13) in the password box is OK; every
    // other key leaves the dialog as it is.
    Outcome KeyPress(Field field, int keyAscii, QWidget* owner);

    // True when the typed name and password belong to a user of g_UserData;
    // the first entry with that name decides. A wrong password empties the
    // password box and focuses it; an unknown name empties both boxes and
    // focuses the name. Either shows text 44. An error counts as a failure.
    bool bIsUser(QWidget* owner);

    // Largest logo in twips: wider pictures are scaled down to this width,
    // then higher ones to this height, each keeping the proportions.
    static constexpr int32_t kLogoMaxWidth = 5535;
    static constexpr int32_t kLogoMaxHeight = 1335;
    // The size a logo of width x height twips is shown at.
    static std::array<int32_t, 2> FitLogo(int32_t width, int32_t height);

    // The title both title labels show, unless the program names its own.
    static constexpr const char* kTitle = "Feltmark";

    // How a message of the dialog (its text, caption text 570, the
    // program's information style) is shown, owned by `owner`. Unset: a
    // box that waits for its OK (Module_PublicFunction::MsgBox); a program
    // whose windows never wait sets one that opens the box and goes on.
    using Notify = std::function<void(QWidget* owner, const std::string& text, const std::string& caption)>;
    void SetNotify(Notify notify) { notify_ = std::move(notify); }

private:
    void ShowMessage(QWidget* owner, int32_t text) const;

    std::array<std::string, 2> text_;
    Field focus_ = kUser;
    Notify notify_;
};
