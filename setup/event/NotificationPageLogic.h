// Page 6 of the setup window, free of widgets: the three notification
// profiles of the working copy g_ListenServerEdit edited one kind at a time
// (mail server, FTP server, alert receiver, warning sound). A grid of the
// kind's profiles, its entry fields, and the buttons Test, Save, Cancel and
// Exit.
//
//   Open(kind)       the kind shown, its fields empty and disabled, its grid
//                    drawn anew, no profile selected, Test/Save/Cancel off
//   GridClick(row)   the profile of that row into the fields (passwords from
//                    the working copy, never from the grid); Test and Cancel
//                    on; the header row (0) does nothing
//   KeyPress         typed keys: a port takes digits and Backspace only (five
//                    digits at most); every typed key but Backspace in a port
//                    turns the three buttons on
//   Save             the kind's checks in their order; the first refusal is
//                    one message and the focus on its field, nothing stored;
//                    else the fields into the selected profile, bChanged set,
//                    the grid drawn anew and the fields reset
//   Test             the kind's test checks, then the test with what is
//                    typed, never stored: it runs without waiting (the page
//                    takes no input meanwhile) and its outcome arrives in a
//                    continuation, which gives the page back in every case
//   Cancel / Exit    typing dropped; every grid drawn anew / the event-action
//                    page
//
// A field holding a line break or a NUL (pasted) is taken as not filled in:
// it would end a mail or FTP command line early. Passwords never reach a
// log line or a grid.
#pragma once

#include "common/command/DeviceRequest.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "setup/grid/Module_GridProcess.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace notification {

enum Kind : int16_t { kMail = 0, kFtp = 1, kAlert = 2, kSound = 3 };
inline constexpr int kKinds = 4;

// Every entry field of the page, grouped by kind.
enum class Field : uint8_t {
    MailFrom,       // txtMail(0)
    MailServer,     // txtMail(1)
    MailUser,       // txtMail(2)
    MailPassword,   // txtMail(3)
    MailPort,       // txtMail(4)
    MailName,       // txtMailClient(0)
    MailReceipt,    // txtMailClient(1)
    FtpServer,      // txtFTP(0)
    FtpPort,        // txtFTP(1)
    FtpUser,        // txtFTP(2)
    FtpPassword,    // txtFTP(3)
    FtpPath,        // txtFTP(4)
    AlertServer,    // txtAlert(0)
    AlertPort,      // txtAlert(1)
    AlertUser,      // txtAlert(2)
    AlertPassword,  // txtAlert(3)
    AlertText,      // txtAlert(4)
    SoundName,      // txtWarn(0)
    SoundPath,      // txtWarn(1)
};
inline constexpr size_t kFieldCount = 19;

struct FieldInfo {
    Field field;
    Kind kind;
    int32_t label;     // text number of its label
    size_t maxLength;  // characters
    bool port;         // digits only
    bool password;     // shown as "*"
    bool keyHandling;  // typed keys turn the buttons on
};
const FieldInfo& InfoOf(Field field);
// The fields of kind, in the order they are shown.
std::vector<Field> FieldsOf(Kind kind);

// The title code of a kind (the index of its title label) and the page
// codes the page tree opens it with.
int16_t TitleCode(Kind kind);
int16_t PageCode(Kind kind);

// A port as typed: digits only, 1 to 65535; none otherwise.
std::optional<int32_t> PortOf(const std::string& text);

// What a test sends, taken from the fields as typed.
struct TestMail {
    std::string server, port, user, password, from, toAddress, toName, subject, htmlBody;
};
struct TestUpload {
    std::string server, user, password, localFile, remotePath;
    int32_t port = 0;
};
struct TestAlert {
    std::string address, user, password, text;
    int32_t port = 0;
};

// The test mail's subject and HTML body for the application's name.
std::string TestMailSubject(const std::string& systemName);
std::string TestMailBody(const std::string& systemName, const std::string& appTitle);

// How the tests reach their servers. Every member returns at once; `done`
// runs later on the page's thread, exactly once (never inside the call).
class Testers {
public:
    virtual ~Testers() = default;
    virtual void Mail(const TestMail& mail, std::function<void(bool sent)> done) = 0;
    virtual void Upload(const TestUpload& upload, std::function<void(bool stored)> done) = 0;
    virtual void Alert(const TestAlert& alert, std::function<void(const DeviceReply&)> done) = 0;
    virtual void Sound(const std::string& path) = 0;
};

}  // namespace notification

// The page's controls.
class NotificationPageView {
public:
    virtual ~NotificationPageView() = default;
    // The title, grid and field frame of `kind` shown, the others hidden.
    virtual void ShowKind(notification::Kind kind) = 0;
    virtual void DrawGrid(notification::Kind kind, const GridSpec& grid) = 0;
    virtual void ShowField(notification::Field field, const std::string& text) = 0;
    virtual void EnableFields(notification::Kind kind, bool enabled) = 0;
    virtual void ShowButtons(bool save, bool cancel, bool test) = 0;
    virtual void Focus(notification::Field field) = 0;
    // One information box with text number `text`, or a composed text.
    virtual void Inform(const std::string& text) = 0;
    // While a test runs: the page takes no input, a busy indicator names
    // the test inside the page.
    virtual void ShowBusy(bool busy, const std::string& what) = 0;
};

class NotificationPageLogic {
public:
    static constexpr const char* kSourcePrefix = "Form_Initial - ";
    static constexpr int64_t kMaxSoundBytes = 5000000;
    static constexpr int kAlertTimeoutSec = 10;
    static constexpr int16_t kOverviewPage = 10;

    struct Seams {
        notification::Testers* testers = nullptr;
        // Exit: the event-action page (its tree node highlighted, page 10).
        std::function<void()> exitToOverview;
        // The sound chooser, opened without waiting: `chosen` gets the path,
        // empty when cancelled.
        std::function<void(std::function<void(const std::string& chosen)> chosen)> chooseSound;
        // A file's size in bytes; none when it cannot be read.
        std::function<std::optional<int64_t>(const std::string& path)> fileSize;
        // The application name for the test mail (the system page's field).
        std::function<std::string()> systemName;
        // How the mail grid's texts measure, for fitting its columns; none:
        // they keep their starting widths.
        std::function<GridWindow()> measuring;
        ListenServerProfiles* profiles = &g_ListenServerEdit;
    };

    NotificationPageLogic(NotificationPageView& view, Seams seams);

    // The opener of kind.
    void Open(notification::Kind kind);
    notification::Kind kind() const { return kind_; }
    // iListenServerSel: the grid row in the fields, 0 for none.
    int16_t Selected() const { return selected_; }

    // A click on row `row` of the shown kind's grid (0 the header; 1..3).
    void GridClick(int row);
    // A typed key (a character, or '\b'); false drops it.
    bool KeyPress(notification::Field field, char key);
    // The field's text, as the control now holds it (typing or a paste);
    // marks nothing.
    void FieldText(notification::Field field, const std::string& text);
    const std::string& Text(notification::Field field) const;

    // The buttons: 0 Test, 1 Save, 2 Cancel, 3 Exit.
    void cmdEvent_Click(int index);
    void Event_test();
    void Event_Save();
    void Event_Cancel();
    void Exit();
    // Img_file(0): the sound chooser.
    void img_file_Click();

    bool Testing() const { return testing_; }
    struct Buttons {
        bool save = false, cancel = false, test = false;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const { return buttons_; }
    const Module_GridProcess::ServerGrids& Grids() const { return grids_; }
    // The grid of `kind` laid out (its header, widths) and filled.
    void DrawGrid(notification::Kind kind);

    // Checks; each → the field refused and its message text number.
    struct Refusal {
        notification::Field field;
        int32_t text;
    };
    std::optional<Refusal> SaveCheck() const;
    std::optional<Refusal> TestCheck() const;

private:
    void InitFields(notification::Kind kind);
    void FillFields(int profile);
    void SetButtons(bool save, bool cancel, bool test);
    void Refuse(const Refusal& refusal);
    void Store(ListenServerInfo& info) const;
    void TestEnded(const std::string& message);
    void Guarded(const char* name, const std::function<void()>& work);
    bool Blank(notification::Field field) const;
    void Show(notification::Field field, const std::string& text);

    NotificationPageView& view_;
    Seams seams_;
    notification::Kind kind_ = notification::kMail;
    int16_t selected_ = 0;
    bool testing_ = false;
    Buttons buttons_;
    std::array<std::string, notification::kFieldCount> texts_{};
    Module_GridProcess::ServerGrids grids_{};
};
