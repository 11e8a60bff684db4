// The setup program's one window: borderless, 1019 x 755 pixels, its
// outline the rounded rectangle from (7, 5) to its own size with 12 pixel
// corners, its background the setup skin; any mouse button pressed on the
// background drags it (children keep their own presses). The page tree sits
// at the left; the eighteen pages share one place at the right, one shown at
// a time. The start (InitialLogic) runs from Form_Load.
//
// How a page plugs in (setup/ui/SetupPages.cpp lists every page's
// Install, called once on the new window):
//
//   window.SetPage(13, frame);          // the page's frame in slot 13 (the
//                                       // window owns it; until then the
//                                       // slot holds an empty frame)
//   window.SetOpener(13, [&] {          // what its tree node opens: fills the
//       ...                             // page from the working copies and
//       window.LoadFrame(13);           // ends by showing it
//   });
//   window.AddClickStop([&] {...});     // a page timer stopped by every click
//                                       // on the tree
//   window.AddLanguageHook([&] {...});  // its list headers and composed texts,
//                                       // after every language switch and
//                                       // once after the login
//
// Openers are keyed by page code: the page number, except the notification
// server page (6), whose four parts have the codes 6 (mail), 600 (FTP),
// 601 (alerts) and 602 (warning sounds). The tree's clicks go through the
// window's PageNavigator (setup/shell/PageNavigator.h): OpenPage(code) runs
// an opener as a click on its node does; a code without an opener shows its
// page's empty frame (one log line). The system page (0) also takes its
// share of the start through SetSystemPage.
//
// Captions: each control names its text by its "tag" property ("Caption:n"
// or "ToolTip:n"); a few controls named below are captioned by the window
// itself, found by their object names (Frame1_fm2, Cmd_Device_fm2(0), ...),
// so a page that makes them under those names gets them. A control that is
// not there is skipped without a word.
//
// The window also holds what the pages share: the working copies, the save,
// the exit, the notification sender and the system information.
#pragma once

#include "common/runtime/clsOSInfo.h"
#include "common/ui/Form_Login.h"
#include "setup/layout/LayoutRecords.h"
#include "setup/shell/ExitFlow.h"
#include "setup/shell/InitialLogic.h"
#include "setup/shell/PageNavigator.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/ExitShell.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Form_SendEvent;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class Form_Initial : public QWidget, private InitialView {
    Q_OBJECT
public:
    static constexpr int kPageCount = 18;
    static constexpr int kWidth = 1019;  // 15285 x 11325 twips
    static constexpr int kHeight = 755;
    // The outline leaves out the strips left of x = 7 and above y = 5.
    static constexpr int kOutlineLeft = 7;
    static constexpr int kOutlineTop = 5;
    static constexpr int kOutlineCorner = 12;
    // The program's name in its boxes and its login dialog.
    static constexpr const char* kProgramName = "Harlowe";

    // The system page's share of the start.
    struct SystemPageStart {
        std::function<void()> WMIGet;                   // its timer started
        std::function<void()> FillLanguageList;         // from ImageList_Lang()
        std::function<void()> SystemControl_Frame_Set;  // its fields from g_BasicDefaultEdit
        std::function<void()> PrintSystemInfo;          // its fixed rows
    };

    explicit Form_Initial(InitialLogic::Seams seams);
    ~Form_Initial() override;

    // The start; the window shows when it is done.
    void Form_Load();
    InitialLogic& logic() { return logic_; }

    // ---- the pages
    QWidget* Frame_Setting(int page) const;
    void SetPage(int page, QWidget* frame);
    void SetOpener(int16_t code, std::function<void()> opener);
    void AddClickStop(std::function<void()> stop);
    void AddLanguageHook(std::function<void()> hook);
    void SetSystemPage(SystemPageStart start) { systemPage_ = std::move(start); }
    // Runs the opener of page code `code` and makes it the current page;
    // the start-up layout page (15) opens with DefaultStartLoading() true.
    void OpenPage(int16_t code) override;
    // Shows page `page` alone; a number outside 0 to 17 hides every page.
    // The current page code is not touched.
    void LoadFrame(int16_t page) override;
    // The code of the page last opened (0 at first).
    int16_t iCurrentPage() const { return navigator_.iCurrentPage(); }
    void SetCurrentPage(int16_t code) { navigator_.SetCurrentPage(code); }
    // True while the start-up layout page is being opened: its option
    // handlers then mark nothing.
    bool DefaultStartLoading() const { return navigator_.bDefaultStartLoading; }
    PageNavigator& Navigator() { return navigator_; }
    // The page shown (-1: none).
    int ShownPage() const;

    QTreeWidget* Tree_Function_List() const { return tree_; }
    // The node a press of any button last marked on the tree (its drop
    // highlight); null after a press beside every node.
    QTreeWidgetItem* DropHighlight() const;
    // The page tree for the login user's group, in the language in force.
    void ShowPageTree() override;
    // Every text of the window in the language in force (g_Language,
    // g_Charset): tags, the window's own captions, the pages' hooks.
    void ChangeLanguage() override;
    // One picture per language, 150 x 20, in language order from 1.
    const std::vector<QPixmap>& ImageList_Lang() const { return languagePictures_; }

    // ---- what the pages share
    WorkingCopies& Copies() { return copies_; }
    // The login user's layout records (the save reaches them through
    // Copies().layouts once the start loaded them); the recorder pages run
    // their clean-up after a removal or a change of channels.
    LayoutRecords& Layouts() { return layouts_; }
    SaveService& Save() { return save_; }
    ExitFlow& Exit() { return exit_; }
    ExitShell& Shell() { return shell_; }
    Form_SendEvent* Sender() const { return sender_.get(); }
    clsOSInfo& OSInfo() { return *osInfo_; }
    // The login dialog while it is open.
    Form_Login* loginDialog() const { return login_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // InitialView
    QWidget* Owner() override { return this; }
    void SetRoundRegion() override;
    void Inform(const std::string& text, std::function<void()> closed) override;
    void ReportFailure(const std::string& report, std::function<void()> closed) override;
    void WMIGet() override;
    void FillLanguageList() override;
    void SystemControl_Frame_Set() override;
    void PrintSystemInfo() override;
    void SizeServerGrids() override;
    void LoadSender() override;
    void OpenLogin() override;
    void SetUpListViews() override;
    void ShowWindow() override;
    void EndProgram(int code) override;

    InitialLogic::Seams WithLayoutRecords(InitialLogic::Seams seams);
    void CaptionNamedControls();
    void Tree_Function_List_MouseDown(const QPoint& at);
    void Frame_Setting_Prepare(QWidget* frame, int page);

    WorkingCopies copies_;
    LayoutRecords layouts_;
    DatabaseSaveWriters writers_;
    SaveService save_;
    ExitShell shell_;
    ExitFlow exit_;
    std::unique_ptr<Form_SendEvent> sender_;
    std::unique_ptr<clsOSInfo> osInfo_;
    InitialLogic logic_;

    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QWidget*, kPageCount> frames_{};
    PageNavigator navigator_;
    std::vector<std::function<void()>> languageHooks_;
    SystemPageStart systemPage_;
    std::vector<QPixmap> languagePictures_;
    QPixmap skin_;
    QPointer<Form_Login> login_;

    // Dragging: the point pressed, in the window's own pixels.
    bool bDragging_ = false;
    QPoint pressed_;
};
