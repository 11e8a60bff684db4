/*
 * Builds and runs the setup program's main window: a page tree at the left drives a stack of pages
 * at the right. A tree click goes to the navigator, whose opener or page request comes back to
 * show a page. The start is run by the logic object, which calls back into the window through the
 * InitialView overrides, so the constructor only builds widgets and Form_Load sets things going.
 * Pages plug in frames, openers and language hooks, and they share the working copies, save and
 * exit kept here. A language switch works in layers: tagged controls first, then the window's own
 * named controls, then the pages' hooks, then the character set of certain grids.
 */
#include "setup/shell/Form_Initial.h"

#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Form_Login.h"
#include "common/ui/Form_SendEvent.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/QtTimerControl.h"
#include "common/ui/StartupReport.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Module_PublicFunction_StartUp.h"
#include "setup/ui/TreeSpecView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <string_view>

namespace {

// The places below are written in twips. The window's 15285 twips over 1019 pixels give 15 twips
// to a pixel.
constexpr int kInitialTwips = Module_PublicFunction::kTwipsPerPixel;
constexpr int32_t kInitialCaption = 570;
constexpr int32_t kInitialWindowCaption = 320;
constexpr const char* kInitialSkinFile = "Harlowe_Initial.gif";
constexpr const char* kInitialPageSource = "Form_Initial - LoadFrame";
// Marks the tree's node that holds the drop highlight.
constexpr int kInitialDropRole = Qt::UserRole + 10;

// Integer division drops the remainder: the tree's width of 4010 twips becomes 267 pixels, not
// 267.33. Each of the four values is cut separately, so a right edge is the cut left plus the cut
// width.
QRect InitialTwips(int left, int top, int width, int height) {
    return {left / kInitialTwips, top / kInitialTwips, width / kInitialTwips, height / kInitialTwips};
}

// The page tree and the pages' shared place.
const QRect kInitialTreePlace = InitialTwips(525, 960, 4010, 9607);
// Comes to left 303, top 64, 665 x 640 pixels. The tree covers columns 35 to 301, so the two do
// not overlap; widening the tree means moving this too.
const QRect kInitialPagePlace = InitialTwips(4550, 960, 9975, 9600);
// The notification server page's list grids.
constexpr int kInitialServerGridHeight = 1401 / kInitialTwips;
constexpr std::string_view kInitialServerGrids[] = {"Grid_Mail_List", "Grid_FTP_List", "Grid_Warn_List",
                                                    "Grid_Alert_List"};

// Each language's own name, drawn on its picture.
constexpr const char* kInitialLanguageNames[Module_PublicFunction::kLanguageCount] = {
    "English", "繁體中文", "简体中文", "日本語",  "Español", "Italiano", "Deutsch",
    "Dansk",   "Français", "Polski",   "Čeština", "Русский", "Türkçe",   "עברית",
};

// The pictures follow the order of kInitialLanguageNames, so language n is at index n - 1. A
// language added to the count needs its name in the same position there; a missing one would be a
// null pointer at the end of the array.
std::vector<QPixmap> DrawInitialLanguagePictures() {
    std::vector<QPixmap> pictures;
    for (const char* name : kInitialLanguageNames) {
        QPixmap picture(150, 20);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setPen(QColor(0x20, 0x28, 0x34));
        QFont font(QStringLiteral("Verdana"));
        font.setPixelSize(13);
        p.setFont(font);
        // The text starts 6 pixels in and ends 4 before the right edge, centred in the 20 pixel
        // height. The names are UTF-8 literals, so they have to be read with fromUtf8.
        p.drawText(picture.rect().adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(name));
        pictures.push_back(picture);
    }
    return pictures;
}

// Controls the language switch captions itself, by object name.
enum class InitialSet : uint8_t { Caption, ToolTip, CaptionAndToolTip, Tab0, Tab1 };
// One row sets one text on one control: before, the language text, after, joined without added
// spaces. Any blank between the parts must therefore stand in before or after, as in "Zelm ".
struct InitialNamedText {
    const char* control;
    InitialSet what;
    int32_t text;  // 0: the empty text
    const char* before = "";
    const char* after = "";
};
// Rows are applied from top to bottom, and a control may have several, as Frame2_fm2 has for its
// caption and its tool tip. Two rows for the same part of a control would leave the later one's
// text.
constexpr InitialNamedText kInitialNamedTexts[] = {
    {"Label1_fm5(1)", InitialSet::Caption, 680},
    {"Frame1_fm2", InitialSet::Caption, 377, "Zelm "},
    {"Frame2_fm2", InitialSet::Caption, 378, "Zelm "},
    {"Frame2_fm2", InitialSet::ToolTip, 0},
    {"Cmd_Device_fm2(0)", InitialSet::ToolTip, 385, "Zelm "},
    {"Cmd_Device_fm2(1)", InitialSet::ToolTip, 386, "Zelm "},
    {"Cmd_Device_fm2(2)", InitialSet::ToolTip, 387, "Zelm "},
    {"cmdSyncZelm", InitialSet::Caption, 391, "Zelm "},
    {"Frame3", InitialSet::Caption, 404, "", "( Zelm )"},
    {"Tab_PTZ", InitialSet::Tab0, 522},
    {"Tab_PTZ", InitialSet::Tab1, 523},
    {"SSTab_Emap", InitialSet::Tab0, 705},
    {"SSTab_Emap", InitialSet::Tab1, 708},
    {"Lb_Emap(0)", InitialSet::CaptionAndToolTip, 630, "", ":"},
    {"Lb_Emap(2)", InitialSet::CaptionAndToolTip, 630, "", ":"},
    {"lb_LensMode", InitialSet::CaptionAndToolTip, 767, "", ":"},
};
// Controls given the character set alone: before the texts above, and the
// grids after the pages' hooks.
constexpr const char* kInitialCharsetBefore[] = {"Frame_Setting(1)",
                                                 "Frame1_fm2",
                                                 "Frame2_fm2",
                                                 "Cmd_Device_fm2(0)",
                                                 "Cmd_Device_fm2(1)",
                                                 "Cmd_Device_fm2(2)",
                                                 "lbZelm",
                                                 "cmdSyncZelm",
                                                 "Frame3",
                                                 "Label1_fm5(1)",
                                                 "Tab_PTZ"};
// These names are looked up anew at every switch, so a page that makes a grid later under one of
// them is reached by the next switch.
constexpr const char* kInitialCharsetGrids[] = {"MSFlex_Group(0)",  "MSFlex_Group(1)", "Grid_UserList(0)",
                                                "Grid_UserList(1)", "Grid_Event",      "Grid_Emap",
                                                "Grid_Screen"};

// Page 1 gives "Frame_Setting(1)", the very name kInitialCharsetBefore looks for. Changing the
// pattern here would make that lookup miss without any message.
QString InitialFrameName(int page) {
    return QStringLiteral("Frame_Setting(%1)").arg(page);
}

// Accepts a tab widget or a bare tab bar; a control of another kind is left alone. A tab the
// control does not have is skipped, so a page may offer fewer tabs than the table names. The index
// must not be negative.
void SetInitialTab(QObject* control, int index, const QString& text) {
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        if (index < tabs->count()) tabs->setTabText(index, text);
    } else if (auto* bar = qobject_cast<QTabBar*>(control)) {
        if (index < bar->count()) bar->setTabText(index, text);
    }
}

void LogInitialPage(const std::string& description) {
    Module_Log::LogError(kInitialPageSource, description);
}

}  // namespace

// Runs within the constructor's initializer list, while logic_ is not yet built. The lambda only
// keeps the window's address and touches layouts_ and copies_ when it is called. Records are
// loaded before copies_.layouts points to them, so the save does not find the pointer set ahead of
// the data.
InitialLogic::Seams Form_Initial::WithLayoutRecords(InitialLogic::Seams seams) {
    // Unless the caller takes the login user's layouts itself, the window's
    // records take their working copies and the save reaches them.
    if (!seams.userLayoutsLoaded)
        seams.userLayoutsLoaded = [this](bool) {
            layouts_.Load();
            copies_.layouts = &layouts_;
        };
    return seams;
}

// Members are built in the order the header declares them, not in the order written here. copies_
// and writers_ must stay declared ahead of save_, and save_ and shell_ ahead of exit_, since each
// is handed to the next. logic_ gets the window while tree_ and pages_ are still null, so calls on
// the view have to wait for Form_Load.
Form_Initial::Form_Initial(InitialLogic::Seams seams)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      writers_([] { return Module_PublicFunction::StartUp_Reg(); }),
      save_(copies_, writers_),
      shell_(this),
      exit_(copies_, save_, shell_, QtTimerFactory()),
      osInfo_(std::make_unique<clsOSInfo>()),
      logic_(*this, copies_, WithLayoutRecords(std::move(seams))),
      navigator_(PageNavigator::Seams{[this](int16_t page) { LoadFrame(page); },
                                      [this](bool busy) {
                                          if (busy) {
                                              setCursor(Qt::WaitCursor);
                                          } else {
                                              unsetCursor();
                                          }
                                      },
                                      [] {
                                          // Without a host there is no search mode to set, and the
                                          // step is passed over.
                                          if (Form_COM* host = Form_COM::Existing())
                                              host->Host().Components().SetSearchDeviceMode(1);
                                      },
                                      [this] { exit_.Save(); }, [this] { exit_.MainViewer(); },
                                      [this] { exit_.Exit(); }}) {
    setObjectName(QStringLiteral("Form_Initial"));
    setWindowTitle(QString::fromLatin1(kProgramName));
    setWindowIcon(QApplication::windowIcon());
    // The tree and page places, the skin and the outline are all laid out for this one size;
    // nothing here moves them on a resize.
    setFixedSize(kWidth, kHeight);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);

    const std::string skin = AppGlobals::SkinPicture(kInitialSkinFile);
    // A picture that fails to load leaves skin_ null, which paintEvent takes as the sign to paint
    // a plain panel. The start goes on.
    if (!skin_.load(QString::fromStdString(skin)))
        Module_Log::LogError("Form_Initial - Form_Load", "no window picture " + skin);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("Tree_Function_List"));
    tree_->setGeometry(kInitialTreePlace);
    tree_->setHeaderHidden(true);
    // A language's long page names take two lines rather than being cut.
    TreeSpecView::WrapNodeTexts(tree_);
    // An item view gets its mouse presses on its viewport, so a filter on the tree itself would
    // not see them.
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) navigator_.NodeClick(TreeSpecView::ItemKey(item));
    });

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Frame_Setting"));
    pages_->setGeometry(kInitialPagePlace);
    // A press on a page is the page's, never the start of a drag.
    pages_->setAttribute(Qt::WA_NoMousePropagation);
    // Every slot gets an empty frame at once, which makes a page's number equal to its index in
    // the stack. LoadFrame and SetPage both rely on that.
    for (int i = 0; i < kPageCount; ++i) {
        auto* frame = new QFrame(pages_);
        Frame_Setting_Prepare(frame, i);
        frames_[static_cast<size_t>(i)] = frame;
        pages_->addWidget(frame);
    }
    languagePictures_ = DrawInitialLanguagePictures();
}

// The login dialog is made without a parent, so Qt does not delete it along with the window.
// login_ turns null by itself once the dialog is gone, which keeps this from deleting it twice.
Form_Initial::~Form_Initial() {
    if (login_) delete login_.data();
}

void Form_Initial::Form_Load() {
    logic_.Form_Load();
}

// ---------------------------------------------------------------- the pages

void Form_Initial::Frame_Setting_Prepare(QWidget* frame, int page) {
    frame->setObjectName(InitialFrameName(page));
    frame->setAttribute(Qt::WA_NoMousePropagation);
}

// Gives null for a number outside 0 to 17, so a caller with an unchecked number must test the
// result.
QWidget* Form_Initial::Frame_Setting(int page) const {
    if (page < 0 || page >= kPageCount) return nullptr;
    return frames_[static_cast<size_t>(page)];
}

// Replaces the frame in one slot and keeps the numbers of the other pages. A bad number or a null
// frame changes nothing. The window owns the new frame from here on, and pointers to the old one
// must not be kept.
void Form_Initial::SetPage(int page, QWidget* frame) {
    if (page < 0 || page >= kPageCount || frame == nullptr) return;
    QWidget* old = frames_[static_cast<size_t>(page)];
    // Asked before the stack changes, since inserting and removing can alter which page is
    // current.
    const bool shown = pages_->currentWidget() == old;
    Frame_Setting_Prepare(frame, page);
    // With page 13 the new frame takes index 13 and the old one moves to 14, as later pages move
    // up by one. Removing the old frame brings them back to their own numbers.
    pages_->insertWidget(page, frame);
    pages_->removeWidget(old);
    // Removal from the stack does not delete a widget. Deletion waits for the event loop, so a
    // call still running in the old frame can finish first.
    old->deleteLater();
    frames_[static_cast<size_t>(page)] = frame;
    if (shown) pages_->setCurrentWidget(frame);
}

void Form_Initial::SetOpener(int16_t code, std::function<void()> opener) {
    navigator_.SetOpener(code, std::move(opener));
}

void Form_Initial::AddClickStop(std::function<void()> stop) {
    navigator_.AddClickStop(std::move(stop));
}

void Form_Initial::AddLanguageHook(std::function<void()> hook) {
    // An empty hook is dropped here because calling an empty std::function throws; the loops that
    // run the hooks need no check of their own. Hooks run in the order they were added.
    if (hook) languageHooks_.push_back(std::move(hook));
}

void Form_Initial::OpenPage(int16_t code) {
    navigator_.OpenPage(code);
}

// Only switches what is seen: no opener runs and the navigator's current page stays as it was. The
// stack is shown again after the index is set, which also undoes an earlier hide.
void Form_Initial::LoadFrame(int16_t page) {
    if (page < 0 || page >= kPageCount) {
        LogInitialPage("no page " + std::to_string(page) + ": every page hides");
        pages_->hide();
        return;
    }
    pages_->setCurrentIndex(page);
    pages_->show();
}

int Form_Initial::ShownPage() const {
    // isVisibleTo asks whether the pages would show if the window did, so the answer holds while
    // the window itself is still hidden.
    return pages_->isVisibleTo(this) ? pages_->currentIndex() : -1;
}

bool Form_Initial::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tree_->viewport() && e->type() == QEvent::MouseButtonPress)
        Tree_Function_List_MouseDown(static_cast<QMouseEvent*>(e)->position().toPoint());
    // The press is watched but not consumed, so the tree still selects the node and later reports
    // the click.
    return QWidget::eventFilter(watched, e);
}

void Form_Initial::Tree_Function_List_MouseDown(const QPoint& at) {
    // Marks the node under the pointer, whatever the button; the selection
    // and the page are the click's.
    QTreeWidgetItem* under = tree_->itemAt(at);
    // One pass clears the old mark and sets the new one, which keeps at most one node marked. A
    // press beside the nodes gives a null under, which equals no node, so the mark is just
    // cleared.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (*it == under) {
            QColor mark = palette().color(QPalette::Highlight);
            // 70 of 255 is a little over a quarter of full strength, so the node's text stays
            // readable through the mark.
            mark.setAlpha(70);
            (*it)->setBackground(0, mark);
            (*it)->setData(0, kInitialDropRole, true);
        } else if ((*it)->data(0, kInitialDropRole).toBool()) {
            (*it)->setBackground(0, QBrush());
            (*it)->setData(0, kInitialDropRole, QVariant());
        }
    }
}

QTreeWidgetItem* Form_Initial::DropHighlight() const {
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it)
        if ((*it)->data(0, kInitialDropRole).toBool()) return *it;
    return nullptr;
}

void Form_Initial::ShowPageTree() {
    TreeSpecView::DrawTree(tree_, Module_GridProcess::TreeList_SelectItem_Show());
}

// ---------------------------------------------------------------- language

void Form_Initial::ChangeLanguage() {
    // A control without a font, caption or tool tip is passed over in
    // silence, as is one that is not there.
    try {
        UiLanguage::ChangeLanguage(this);
    } catch (...) {
    }
    // Comes after the tagged texts so that the window's own captions win on a control that has
    // both. It stands outside the try block, so a failure above does not skip it.
    CaptionNamedControls();
    for (const auto& hook : languageHooks_) {
        // Each hook has its own try block: one that throws ends alone, and the hooks after it
        // still run.
        try {
            hook();
        } catch (...) {
        }
    }
    for (const char* name : kInitialCharsetGrids)
        if (QWidget* grid = findChild<QWidget*>(QString::fromLatin1(name)))
            grid->setProperty(UiLanguage::kCharsetProperty, static_cast<int>(g_Charset));
}

void Form_Initial::CaptionNamedControls() {
    using Module_PublicFunction::GetLangText;
    setProperty(UiLanguage::kCharsetProperty, static_cast<int>(g_Charset));
    for (const char* name : kInitialCharsetBefore)
        if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->setProperty(UiLanguage::kCharsetProperty, static_cast<int>(g_Charset));
    for (const InitialNamedText& row : kInitialNamedTexts) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(row.control));
        if (control == nullptr) continue;
        // Text 0 leaves out before and after as well, giving a truly empty string. Otherwise the
        // parts are joined: the Frame3 row gives text 404 followed directly by "( Zelm )".
        const QString text = row.text == 0 ? QString()
                                           : QString::fromUtf8(row.before) +
                                                 QString::fromStdString(GetLangText(row.text)) +
                                                 QString::fromUtf8(row.after);
        switch (row.what) {
            case InitialSet::Caption:
                UiLanguage::SetCaption(control, text);
                break;
            case InitialSet::ToolTip:
                control->setToolTip(text);
                break;
            case InitialSet::CaptionAndToolTip:
                UiLanguage::SetCaption(control, text);
                control->setToolTip(text);
                break;
            case InitialSet::Tab0:
                SetInitialTab(control, 0, text);
                break;
            case InitialSet::Tab1:
                SetInitialTab(control, 1, text);
                break;
        }
    }
    // Replaces the program name that the constructor put in the title.
    setWindowTitle(QString::fromStdString(GetLangText(kInitialWindowCaption)));
}

// ---------------------------------------------------------------- the start's view

void Form_Initial::SetRoundRegion() {
    QPainterPath outline;
    // The rectangle is 1019 - 7 = 1012 by 755 - 5 = 750 pixels, so it ends exactly at the window's
    // right and bottom edges.
    const QRectF place(kOutlineLeft, kOutlineTop, width() - kOutlineLeft, height() - kOutlineTop);
    // addRoundedRect takes radii while kOutlineCorner is a diameter: 12 becomes 6.
    outline.addRoundedRect(place, kOutlineCorner / 2.0, kOutlineCorner / 2.0);
    // A mask cuts off painting and mouse presses alike, so a press in the strips outside the
    // outline does not reach the window.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

// closed may be empty. When given, it runs whichever button ended the box, as the result is
// ignored.
void Form_Initial::Inform(const std::string& text, std::function<void()> closed) {
    UiMessageBox::Open(this, text, Module_PublicFunction::GetLangText(kInitialCaption), g_MsgBoxInfoStyle,
                       [closed = std::move(closed)](Module_PublicFunction::MsgBoxResult) {
                           if (closed) closed();
                       });
    // A notice the program ends after is also written where a start from a
    // terminal or a service manager keeps its output.
    if (logic_.phase() == InitialLogic::Phase::Ended) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

// The report goes to the error output before the box is built, so it is kept even if the box never
// appears.
void Form_Initial::ReportFailure(const std::string& report, std::function<void()> closed) {
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    // release gives up the unique_ptr's ownership; from here WA_DeleteOnClose frees the box when
    // it closes. open returns at once, so whatever must follow the box belongs in closed.
    QMessageBox* box = StartupReport::Build(report, QString::fromLatin1(kProgramName)).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] {
        if (closed) closed();
    });
    box->open();
}

// This and the three calls after it pass a step of the start to the system page. A step it did not
// supply through SetSystemPage is an empty function and is skipped.
void Form_Initial::WMIGet() {
    if (systemPage_.WMIGet) systemPage_.WMIGet();
}

void Form_Initial::FillLanguageList() {
    if (systemPage_.FillLanguageList) systemPage_.FillLanguageList();
}

void Form_Initial::SystemControl_Frame_Set() {
    if (systemPage_.SystemControl_Frame_Set) systemPage_.SystemControl_Frame_Set();
}

void Form_Initial::PrintSystemInfo() {
    if (systemPage_.PrintSystemInfo) systemPage_.PrintSystemInfo();
}

void Form_Initial::SizeServerGrids() {
    for (const std::string_view name : kInitialServerGrids) {
        QWidget* grid = findChild<QWidget*>(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
        // Only the height is set, 1401 / 15 = 93 pixels; the width stays as the page made it.
        // Grids not found are passed over.
        if (grid != nullptr) grid->resize(grid->width(), kInitialServerGridHeight);
    }
}

void Form_Initial::LoadSender() {
    // The setup program's rule: notifications of a save made at the exit
    // still go out while the exit waits.
    SendEventLogic::Seams seams = Form_SendEvent::HostSeams();
    seams.closing = SendEventLogic::ClosingRule::SendQueued;
    // sender_ owns the form; loading again would destroy the earlier one. The closing rule is set
    // on the seams beforehand because they are handed over at construction.
    sender_ = std::make_unique<Form_SendEvent>(seams);
    sender_->Form_Load();
}

void Form_Initial::OpenLogin() {
    // Application-modal, without an event loop of its own: the start goes
    // on from the dialog's finished signal.
    auto* dialog = new Form_Login(nullptr, QString::fromLatin1(kProgramName), false);
    login_ = dialog;
    // finished comes for an accepted and a rejected dialog alike, so LoginClosed runs either way.
    // The dialog is still sending this signal, hence deleteLater rather than delete.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        logic_.LoginClosed();
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

// Runs the same hooks as ChangeLanguage, but each under a LoadGuard that is given the error log,
// where the language switch drops a failure silently.
void Form_Initial::SetUpListViews() {
    for (const auto& hook : languageHooks_)
        LoadGuard{[](const std::string& d) { Module_Log::LogError(InitialLogic::kSource, d); }}(hook);
}

void Form_Initial::ShowWindow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the whole screen, task bars included: at 1920 x 1080 the window lands at
        // (450, 162). Adding topLeft matters when the primary screen does not start at (0, 0).
        // Without a screen the position is left to the window system.
        move(area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2));
    }
    show();
    raise();
    activateWindow();
}

void Form_Initial::EndProgram(int code) {
    hide();
    // exit only tells the event loop to return; code after a call to EndProgram still runs until
    // control is back in the loop.
    QCoreApplication::exit(code);
}

// ---------------------------------------------------------------- the window's own events

void Form_Initial::closeEvent(QCloseEvent* e) {
    // Closed from outside while it runs: the operator is asked as by Exit.
    if (logic_.phase() == InitialLogic::Phase::Shown && exit_.CurrentPhase() != ExitFlow::Phase::Ended) {
        // Ignoring the event keeps the window open while the exit flow decides. Once that flow has
        // ended, or before the window's phase is Shown, the close goes through to QWidget.
        e->ignore();
        exit_.Exit();
        return;
    }
    QWidget::closeEvent(e);
}

void Form_Initial::mousePressEvent(QMouseEvent* e) {
    // Only presses on the background come here: the tree and the pages keep
    // theirs. Any button drags; the pressed point stays under the pointer.
    bDragging_ = true;
    pressed_ = e->position().toPoint();
    e->accept();
}

void Form_Initial::mouseMoveEvent(QMouseEvent* e) {
    // pressed_ is measured from the window's corner, so the difference is the new corner: pressed
    // at (100, 20) with the pointer now at (600, 320) puts the window at (500, 300). This fits
    // because a borderless window has no frame to allow for.
    if (bDragging_) move(e->globalPosition().toPoint() - pressed_);
    e->accept();
}

void Form_Initial::mouseReleaseEvent(QMouseEvent* e) {
    bDragging_ = false;
    e->accept();
}

void Form_Initial::paintEvent(QPaintEvent* e) {
    if (skin_.isNull()) {
        Module_PublicFunction::PaintPanelBackground(this);
    } else {
        // The skin is drawn at its own size from the top left corner, without scaling. The
        // temporary painter ends with this statement, so none is active on the window when the
        // base class paints.
        QPainter(this).drawPixmap(0, 0, skin_);
    }
    QWidget::paintEvent(e);
}
