#include "setup/event/NotificationPageLogic.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/notify/SendEventLogic.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace notification {

namespace {

using F = Field;

// Field, kind, label, length, port, password, key handling.
constexpr FieldInfo kFieldTable[kFieldCount] = {
    {F::MailFrom, kMail, 463, 50, false, false, true},
    {F::MailServer, kMail, 464, 50, false, false, true},
    {F::MailUser, kMail, 465, 50, false, false, true},
    {F::MailPassword, kMail, 466, 50, false, true, true},
    {F::MailPort, kMail, 470, 5, true, false, true},
    {F::MailName, kMail, 467, 50, false, false, false},
    {F::MailReceipt, kMail, 468, 50, false, false, false},
    {F::FtpServer, kFtp, 469, 50, false, false, true},
    {F::FtpPort, kFtp, 470, 5, true, false, true},
    {F::FtpUser, kFtp, 465, 50, false, false, true},
    {F::FtpPassword, kFtp, 466, 50, false, true, true},
    {F::FtpPath, kFtp, 434, 200, false, false, true},
    {F::AlertServer, kAlert, 469, 50, false, false, true},
    {F::AlertPort, kAlert, 470, 5, true, false, true},
    {F::AlertUser, kAlert, 465, 50, false, false, true},
    {F::AlertPassword, kAlert, 466, 50, false, true, true},
    {F::AlertText, kAlert, 471, 200, false, false, true},
    {F::SoundName, kSound, 472, 50, false, false, true},
    {F::SoundPath, kSound, 473, 200, false, false, true},
};

// The grids other than the mail grid keep their laid-out widths where the
// texts fit: a column whose text is wider grows to it, and the last
// visible column gives up what they took, down to its own text's width.
void WidenToTexts(const GridWindow& window, GridSpec& grid) {
    if (grid.columns.empty()) return;
    size_t last = 0;
    int64_t before = 0;
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        before += grid.columns[c].twips;
        if (!grid.columns[c].Hidden()) last = c;
    }
    int64_t after = 0;
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        if (c != last && !grid.columns[c].Hidden())
            Module_PublicFunction::WidenColToFit(window, grid, static_cast<int16_t>(c));
        if (c != last) after += grid.columns[c].twips;
    }
    GridSpec::Column& rest = grid.columns[last];
    const int64_t left = before - after;
    Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(last));
    rest.twips = static_cast<int32_t>(std::max<int64_t>(rest.twips, left));
}

}  // namespace

const FieldInfo& InfoOf(Field field) {
    return kFieldTable[static_cast<size_t>(field)];
}

std::vector<Field> FieldsOf(Kind kind) {
    std::vector<Field> out;
    for (const FieldInfo& info : kFieldTable)
        if (info.kind == kind) out.push_back(info.field);
    return out;
}

int16_t TitleCode(Kind kind) {
    return static_cast<int16_t>(7 - kind);
}

int16_t PageCode(Kind kind) {
    return kind == kMail ? 6 : static_cast<int16_t>(599 + kind);
}

std::optional<int32_t> PortOf(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int32_t port = std::stoi(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

std::string TestMailSubject(const std::string& systemName) {
    return "This is test Mail from application of " + systemName;
}

std::string TestMailBody(const std::string& systemName, const std::string& appTitle) {
    const char* const head[] = {
        "<html>",
        "<head>",
        "<meta http-equiv=Content-Type content=\"text/html; charset=big5\">",
        "<meta name=Generator content=\"Microsoft Word 11 (filtered)\">",
        "<title>This is test HTML mail</title>",
        "<style>",
        "<!--",
        "@font-face",
        "{font-family:Verdana;",
        "    panose-1:2 2 3 0 0 0 0 0 0 0;}",
        "@font-face",
        "    {font-family:\"\\@\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94\";",
        "    panose-1:2 2 3 0 0 0 0 0 0 0;}",
    };
    std::string body;
    for (const char* line : head) body += std::string(line) + "\r\n";
    body += SendEventLogic::MailPageStyle();
    body += "<p class=MsoNormal><b><span lang=EN-US>This is a test Mail from application of " + systemName +
            "</span></b></p>\r\n";
    body += "<p class=MsoNormal><span lang=EN-US>&nbsp;</span></p>\r\n";
    body += "<p class=MsoNormal><span lang=EN-US>" + systemName + "[" + appTitle + "]</span></b></p>\r\n";
    body += "</div>\r\n</body>\r\n</html>\r\n";
    return body;
}

}  // namespace notification

using namespace notification;
using Module_GridProcess::ServerGrids;

namespace {

// Message texts.
constexpr int32_t kSenderEmpty = 484, kMailServerEmpty = 485, kUserEmpty = 486, kPasswordEmpty = 487,
                  kAddresseeEmpty = 488, kServerIpEmpty = 491, kPortEmpty = 492, kPortRange = 93,
                  kSoundNameEmpty = 497, kSoundPathEmpty = 498, kSoundTooLarge = 506;
constexpr int32_t kMailSent = 489, kMailFailed = 490, kFtpSent = 494, kFtpFailed = 495, kAlertSent = 526,
                  kReturnMessage = 193, kAlertFailed = 527;
// What a test waits for, in the operator's language: "Connecting" and the server.
constexpr int32_t kConnecting = 113;

std::string Connecting(const std::string& server) {
    return Module_PublicFunction::GetLangText(kConnecting) + " " + server;
}
constexpr const char* kFtpTestTrigger = "Test of FTP send";
constexpr const char* kFtpTestSuffix = "_TEST";
constexpr const char* kErrorMark = "[ERROR]";

bool HasLineBreak(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// One check of a run: an empty field, or a port out of range.
struct Check {
    Field field;
    int32_t text;
    bool port = false;  // the range of a port, not its emptiness
    Field focus = field;
};

// The Save checks of each kind, in the order they run.
const std::vector<Check>& SaveChecks(Kind kind) {
    static const std::vector<Check> mail = {
        {F::MailFrom, kSenderEmpty},       {F::MailName, kAddresseeEmpty}, {F::MailServer, kMailServerEmpty},
        {F::MailReceipt, kAddresseeEmpty}, {F::MailPort, kPortEmpty},      {F::MailPort, kPortRange, true},
    };
    static const std::vector<Check> ftp = {
        {F::FtpServer, kServerIpEmpty},   {F::FtpPort, kPortEmpty},       {F::FtpUser, kUserEmpty},
        {F::FtpPassword, kPasswordEmpty}, {F::FtpPort, kPortRange, true},
    };
    static const std::vector<Check> alert = {
        {F::AlertServer, kServerIpEmpty}, {F::AlertPort, kPortEmpty}, {F::AlertPort, kPortRange, true}};
    static const std::vector<Check> sound = {{F::SoundName, kSoundNameEmpty},
                                             {F::SoundPath, kSoundPathEmpty, false, F::SoundName}};
    static const std::vector<Check> none;
    switch (kind) {
        case kMail:
            return mail;
        case kFtp:
            return ftp;
        case kAlert:
            return alert;
        case kSound:
            return sound;
    }
    return none;
}

// The Test checks: the servers before the addressees, the focus on the
// group's first field.
const std::vector<Check>& TestChecks(Kind kind) {
    static const std::vector<Check> mail = {
        {F::MailFrom, kSenderEmpty, false, F::MailFrom},
        {F::MailServer, kMailServerEmpty, false, F::MailFrom},
        {F::MailPort, kPortEmpty, false, F::MailFrom},
        {F::MailName, kAddresseeEmpty, false, F::MailName},
        {F::MailReceipt, kAddresseeEmpty, false, F::MailName},
        {F::MailPort, kPortRange, true, F::MailPort},
    };
    static const std::vector<Check> ftp = {
        {F::FtpServer, kServerIpEmpty, false, F::FtpServer},
        {F::FtpPort, kPortEmpty, false, F::FtpServer},
        {F::FtpUser, kUserEmpty, false, F::FtpServer},
        {F::FtpPassword, kPasswordEmpty, false, F::FtpServer},
        {F::FtpPort, kPortRange, true, F::FtpPort},
    };
    static const std::vector<Check> alert = {
        {F::AlertServer, kServerIpEmpty}, {F::AlertPort, kPortEmpty}, {F::AlertPort, kPortRange, true}};
    return kind == kSound ? SaveChecks(kSound) : kind == kMail ? mail : kind == kFtp ? ftp : alert;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The line a grid's columns are laid out by: header text, width, alignment.
struct ColumnLayout {
    int32_t header;  // 0: empty
    int32_t twips;
    GridSpec::Align align;
};

constexpr int32_t kGridTwips = 9855;
constexpr int32_t kRowTwips = 350;

void LayOut(GridSpec& grid, const std::vector<ColumnLayout>& columns, size_t rows, bool rowSelection) {
    grid = GridSpec{};
    grid.widthTwips = kGridTwips;
    grid.headerTwips = kRowTwips;
    grid.rowTwips = kRowTwips;
    grid.look.scrollBars = GridSpec::ScrollBars::Horizontal;
    grid.look.rowSelection = rowSelection;
    grid.columns.push_back({"", 0, GridSpec::Align::Left});
    for (const ColumnLayout& c : columns) {
        grid.columns.push_back({c.header == 0 ? std::string() : Module_PublicFunction::GetLangText(c.header),
                                c.twips, c.align, GridSpec::Align::Centre});
    }
    for (size_t r = 0; r < rows; ++r) grid.AddRow();
}

}  // namespace

NotificationPageLogic::NotificationPageLogic(NotificationPageView& view, Seams seams)
    : view_(view), seams_(std::move(seams)) {}

void NotificationPageLogic::Guarded(const char* name, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Module_Log::LogError(std::string(kSourcePrefix) + name, e.what());
    }
}

const std::string& NotificationPageLogic::Text(Field field) const {
    return texts_[static_cast<size_t>(field)];
}

void NotificationPageLogic::FieldText(Field field, const std::string& text) {
    texts_[static_cast<size_t>(field)] = text.substr(0, InfoOf(field).maxLength);
}

void NotificationPageLogic::Show(Field field, const std::string& text) {
    FieldText(field, text);
    view_.ShowField(field, Text(field));
}

bool NotificationPageLogic::Blank(Field field) const {
    const std::string& text = Text(field);
    return text.empty() || HasLineBreak(text);
}

void NotificationPageLogic::SetButtons(bool save, bool cancel, bool test) {
    buttons_ = {save, cancel, test};
    view_.ShowButtons(save, cancel, test);
}

void NotificationPageLogic::DrawGrid(Kind kind) {
    using A = GridSpec::Align;
    GridSpec& grid = grids_[static_cast<size_t>(kind)];
    switch (kind) {
        case kMail:
            LayOut(grid,
                   {{174, 800, A::Centre},
                    {463, 2000, A::Left},
                    {464, 2000, A::Left},
                    {470, 800, A::Left},
                    {465, 2000, A::Left},
                    {0, 0, A::Left},
                    {467, 2000, A::Left},
                    {468, kGridTwips - 9630, A::Left}},
                   3, false);
            break;
        case kFtp:
        case kAlert:
            LayOut(grid,
                   {{174, 800, A::Centre},
                    {469, 2000, A::Left},
                    {470, 800, A::Centre},
                    {465, 2000, A::Left},
                    {0, 0, A::Left},
                    {kind == kFtp ? 434 : 471, kGridTwips - 5630, A::Left}},
                   3, false);
            break;
        case kSound: {
            // Half of what the number leaves, a half rounded to even.
            constexpr int32_t rest = kGridTwips - 800;
            const int32_t half = rest / 2 + (rest % 2 == 1 ? (rest / 2) % 2 : 0);
            LayOut(grid, {{174, 800, A::Centre}, {472, half, A::Left}, {473, half - 60, A::Left}}, 1, true);
            break;
        }
    }
    Module_GridProcess::EventListDraw(grids_, kind, *seams_.profiles);
    if (kind == kMail && seams_.measuring) {
        // The mail columns fitted to their texts (the hidden password column
        // keeps its width), the spare width spread, and a row more for the
        // scroll bar when they overflow.
        const GridWindow window = seams_.measuring();
        for (size_t c = 1; c < grid.columns.size(); ++c)
            if (!grid.columns[c].header.empty())
                Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(c));
        Module_PublicFunction::AdjustColumn(grid);
        int64_t sum = 0;
        for (size_t c = 1; c < grid.columns.size(); ++c) sum += grid.columns[c].twips;
        grid.heightTwips = (grid.widthTwips >= sum + 45 ? 4 : 5) * grid.headerTwips + 21;
    } else if (seams_.measuring) {
        WidenToTexts(seams_.measuring(), grid);
    }
    view_.DrawGrid(kind, grid);
}

void NotificationPageLogic::InitFields(Kind kind) {
    selected_ = 0;
    view_.EnableFields(kind, false);
    for (Field f : FieldsOf(kind)) Show(f, "");
    if (kind == kFtp) Show(F::FtpPath, "/");
}

void NotificationPageLogic::Open(Kind kind) {
    Guarded("Open", [&] {
        kind_ = kind;
        view_.ShowKind(kind);
        InitFields(kind);
        DrawGrid(kind);
        selected_ = 0;
        SetButtons(false, false, false);
    });
}

void NotificationPageLogic::FillFields(int profile) {
    const ListenServerInfo& p = (*seams_.profiles)[profile];
    switch (kind_) {
        case kMail:
            Show(F::MailFrom, p.sMailFrom);
            Show(F::MailServer, p.sMailServer);
            Show(F::MailPort, std::to_string(p.lMailPort));
            Show(F::MailUser, p.sMailUser);
            Show(F::MailPassword, p.sMailPassword);
            Show(F::MailName, p.sMailName);
            Show(F::MailReceipt, p.sMailReceipt);
            break;
        case kFtp:
            Show(F::FtpServer, p.sFTPserverIP);
            Show(F::FtpPort, std::to_string(p.iFTPPort));
            Show(F::FtpUser, p.sFTPUser);
            Show(F::FtpPassword, p.sFTPPassword);
            Show(F::FtpPath, p.sFTPPath);
            break;
        case kAlert:
            Show(F::AlertServer, p.sAlertIP);
            Show(F::AlertPort, std::to_string(p.iAlertPort));
            Show(F::AlertUser, p.sAlertUser);
            Show(F::AlertPassword, p.sAlertPassword);
            Show(F::AlertText, p.sAlertText);
            break;
        case kSound:
            Show(F::SoundName, p.sWaringName);
            Show(F::SoundPath, p.sWarningPath);
            break;
    }
}

void NotificationPageLogic::GridClick(int row) {
    if (testing_) return;
    Guarded("GridClick", [&] {
        const int rows = kind_ == kSound ? 1 : ListenServerProfiles::size();
        if (row < 1 || row > rows) return;
        FillFields(row);
        selected_ = static_cast<int16_t>(row);
        view_.EnableFields(kind_, true);
        view_.Focus(FieldsOf(kind_).front());
        SetButtons(false, true, true);
    });
}

bool NotificationPageLogic::KeyPress(Field field, char key) {
    const FieldInfo& info = InfoOf(field);
    if (testing_ || !info.keyHandling) return !testing_;
    if (info.port) {
        if (key == '\b') return true;
        const bool digit = key >= '0' && key <= '9';
        SetButtons(true, true, true);
        return digit;
    }
    SetButtons(true, true, true);
    return true;
}

std::optional<NotificationPageLogic::Refusal> NotificationPageLogic::SaveCheck() const {
    for (const Check& c : SaveChecks(kind_)) {
        const bool refused = c.port ? !PortOf(Text(c.field)).has_value() : Blank(c.field);
        if (refused) return Refusal{c.focus, c.text};
    }
    return std::nullopt;
}

std::optional<NotificationPageLogic::Refusal> NotificationPageLogic::TestCheck() const {
    for (const Check& c : TestChecks(kind_)) {
        bool refused = c.port ? !PortOf(Text(c.field)).has_value() : Blank(c.field);
        // The alert's address and port may not be blanks only.
        if (!refused && !c.port && kind_ == kAlert) refused = Trimmed(Text(c.field)).empty();
        if (refused) return Refusal{c.focus, c.text};
    }
    // Users and passwords that may be empty must still be one line.
    for (Field f : FieldsOf(kind_)) {
        if (!HasLineBreak(Text(f))) continue;
        if (f == F::MailUser || f == F::FtpUser || f == F::AlertUser) return Refusal{f, kUserEmpty};
        if (f == F::MailPassword || f == F::FtpPassword || f == F::AlertPassword)
            return Refusal{f, kPasswordEmpty};
    }
    return std::nullopt;
}

void NotificationPageLogic::Refuse(const Refusal& refusal) {
    view_.Inform(Module_PublicFunction::GetLangText(refusal.text));
    view_.Focus(refusal.field);
}

void NotificationPageLogic::Store(ListenServerInfo& p) const {
    switch (kind_) {
        case kMail:
            p.sMailFrom = Text(F::MailFrom);
            p.sMailServer = Text(F::MailServer);
            p.lMailPort = *PortOf(Text(F::MailPort));
            p.sMailUser = Text(F::MailUser);
            p.sMailPassword = Text(F::MailPassword);
            p.sMailName = Text(F::MailName);
            p.sMailReceipt = Text(F::MailReceipt);
            break;
        case kFtp:
            p.sFTPserverIP = Text(F::FtpServer);
            p.iFTPPort = *PortOf(Text(F::FtpPort));
            p.sFTPUser = Text(F::FtpUser);
            p.sFTPPassword = Text(F::FtpPassword);
            p.sFTPPath = Text(F::FtpPath);
            break;
        case kAlert:
            p.sAlertIP = Text(F::AlertServer);
            p.iAlertPort = *PortOf(Text(F::AlertPort));
            p.sAlertUser = Text(F::AlertUser);
            p.sAlertPassword = Text(F::AlertPassword);
            p.sAlertText = Text(F::AlertText);
            break;
        case kSound:
            p.sWaringName = Text(F::SoundName);
            p.sWarningPath = Text(F::SoundPath);
            break;
    }
}

void NotificationPageLogic::Event_Save() {
    Guarded("Event_Save", [&] {
        if (selected_ == 0) return;
        if (const auto refusal = SaveCheck()) {
            // A user or password of the optional kind holding a line break
            // would break the main client's sends: refused the same way.
            Refuse(*refusal);
            return;
        }
        for (Field f : FieldsOf(kind_)) {
            if (!HasLineBreak(Text(f))) continue;
            Refuse({f, f == F::MailPassword || f == F::FtpPassword || f == F::AlertPassword ? kPasswordEmpty
                                                                                            : kUserEmpty});
            return;
        }
        ListenServerInfo& p = (*seams_.profiles)[selected_];
        Store(p);
        DrawGrid(kind_);
        p.bChanged = 1;
        InitFields(kind_);
    });
}

void NotificationPageLogic::Event_Cancel() {
    Guarded("Event_Cancel", [&] {
        InitFields(kind_);
        for (int k = 0; k < kKinds; ++k) DrawGrid(static_cast<Kind>(k));
    });
}

void NotificationPageLogic::Exit() {
    Guarded("Exit", [&] {
        if (seams_.exitToOverview) seams_.exitToOverview();
    });
}

void NotificationPageLogic::cmdEvent_Click(int index) {
    if (testing_) return;
    switch (index) {
        case 0:
            Event_test();
            break;
        case 1:
            Event_Save();
            SetButtons(false, false, false);
            break;
        case 2:
            Event_Cancel();
            SetButtons(false, false, false);
            break;
        case 3:
            Exit();
            break;
        default:
            break;
    }
}

void NotificationPageLogic::TestEnded(const std::string& message) {
    testing_ = false;
    view_.ShowBusy(false, "");
    SetButtons(buttons_.save, buttons_.cancel, true);
    if (!message.empty()) view_.Inform(message);
}

void NotificationPageLogic::Event_test() {
    if (testing_) return;
    bool started = false;
    Guarded("Event_test", [&] {
        SetButtons(buttons_.save, buttons_.cancel, false);
        if (const auto refusal = TestCheck()) {
            Refuse(*refusal);
            SetButtons(buttons_.save, buttons_.cancel, true);
            return;
        }
        Testers* testers = seams_.testers;
        if (kind_ == kSound) {
            if (testers) testers->Sound(Text(F::SoundPath));
            SetButtons(buttons_.save, buttons_.cancel, true);
            return;
        }
        if (!testers) throw std::runtime_error("no sender for the test");
        testing_ = true;
        switch (kind_) {
            case kMail: {
                const std::string name = seams_.systemName ? seams_.systemName() : std::string();
                TestMail mail{
                    Text(F::MailServer),   Text(F::MailPort),     Text(F::MailUser),
                    Text(F::MailPassword), Text(F::MailFrom),     Text(F::MailReceipt),
                    Text(F::MailName),     TestMailSubject(name), TestMailBody(name, Module_Log::kAppTitle)};
                view_.ShowBusy(true, Connecting(mail.server));
                testers->Mail(mail, [this](bool sent) {
                    TestEnded(Module_PublicFunction::GetLangText(sent ? kMailSent : kMailFailed));
                });
                started = true;
                break;
            }
            case kFtp: {
                const std::string file =
                    Module_Log::ListenTxtFile(kFtpTestTrigger, g_BasicDefault.sSystemName,
                                              g_BasicDefault.sSystemIP, g_LoginUser, kFtpTestSuffix);
                TestUpload upload{Text(F::FtpServer), Text(F::FtpUser),         Text(F::FtpPassword), file,
                                  Text(F::FtpPath),   *PortOf(Text(F::FtpPort))};
                view_.ShowBusy(true, Connecting(upload.server));
                testers->Upload(upload, [this, file](bool stored) {
                    std::error_code ignored;
                    std::filesystem::remove(file, ignored);
                    TestEnded(Module_PublicFunction::GetLangText(stored ? kFtpSent : kFtpFailed));
                });
                started = true;
                break;
            }
            case kAlert: {
                TestAlert alert{Trimmed(Text(F::AlertServer)), Text(F::AlertUser), Text(F::AlertPassword),
                                Text(F::AlertText), *PortOf(Trimmed(Text(F::AlertPort)))};
                if (HasLineBreak(alert.text)) {
                    // It would split the request: nothing is sent.
                    TestEnded(Module_PublicFunction::GetLangText(kAlertFailed));
                    return;
                }
                view_.ShowBusy(true, Connecting(alert.address));
                testers->Alert(alert, [this](const DeviceReply& reply) {
                    // An error status comes marked; only a real answer counts.
                    const bool ok =
                        reply.Ok() && reply.text.find(kErrorMark) == std::string::npos && !reply.text.empty();
                    TestEnded(ok ? Module_PublicFunction::GetLangText(kAlertSent) + " " +
                                       Module_PublicFunction::GetLangText(kReturnMessage) + "\n" + reply.text
                                 : Module_PublicFunction::GetLangText(kAlertFailed));
                });
                started = true;
                break;
            }
            case kSound:
                break;
        }
    });
    // Whatever failed before the test went out, the page and Test come back.
    if (testing_ && !started) {
        testing_ = false;
        view_.ShowBusy(false, "");
    }
    if (!testing_) SetButtons(buttons_.save, buttons_.cancel, true);
}

void NotificationPageLogic::img_file_Click() {
    Guarded("img_file_Click", [&] {
        if (kind_ != kSound || selected_ == 0 || testing_ || !seams_.chooseSound) return;
        seams_.chooseSound([this](const std::string& chosen) {
            Show(F::SoundPath, chosen);
            if (chosen.empty()) return;
            const std::optional<int64_t> size = seams_.fileSize ? seams_.fileSize(chosen) : std::nullopt;
            if (!size || *size > kMaxSoundBytes) {
                view_.Inform(Module_PublicFunction::GetLangText(kSoundTooLarge));
                Show(F::SoundPath, "");
            }
        });
    });
}
