// The service window's pop-ups of the full-screen windows' and the video
// walls' panes as widgets: the logic (fullscreen::FullScreenMenuLogic) over
// the service window's menus, their items' triggers wired to its commands,
// the channel submenus of "Change Channel", and the showing of a pop-up at
// the pointer with popup(): the commands run from the items' triggered
// signals, so no event loop is nested.
//
//   PaneMenus menus(serviceMenus, logic.iFullScreenSelCH, logic.iVideoWallSelCH);
//   menus.CreateSubMenu();                       // once, the recorders loaded
//   menus.SetWindows({...});                     // the program's windows
//   menus.PopupFullscreen(window, pane, point);  // a right click on a pane
#pragma once

#include "client/fullscreen/FullScreenMenuLogic.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class ServiceMenus;

class PaneMenus final : public QObject, private fullscreen::PaneMenuView {
public:
    // Told each pop-up that is shown and where (tests read the menu there).
    using PopupObserver = std::function<void(QMenu& menu, const QPoint& at)>;

    PaneMenus(ServiceMenus& menus, int16_t& iFullScreenSelCH, int16_t& iVideoWallSelCH);
    ~PaneMenus() override;

    fullscreen::FullScreenMenuLogic& Logic() { return m_logic; }
    void SetWindows(fullscreen::PaneMenuWindows windows) { m_logic.SetWindows(std::move(windows)); }

    // One submenu per recorder with an address under "Change Channel", one
    // item per channel with an address, each carrying its recorder and
    // channel; built again when called again. Errors: one line under
    // "Form_Service - CreateSubMenu".
    void CreateSubMenu();

    // Prepares the full-screen pop-up for pane `pane` of window `window`,
    // captions it in the current language and shows it at `at` (global
    // pixels); nothing while the program closes.
    void PopupFullscreen(int16_t window, int16_t pane, const QPoint& at);
    // The same for the pop-up of a wall pane.
    void PopupVideoWall(int16_t wall, int16_t pane, const QPoint& at);

    void SetPopupObserver(PopupObserver observer) { m_observer = std::move(observer); }

private:
    // PaneMenuView
    bool Checked(fullscreen::MenuItem item) const override;
    void SetChecked(fullscreen::MenuItem item, bool checked) override;
    void SetEnabled(fullscreen::MenuItem item, bool enabled) override;
    void SetVisible(fullscreen::MenuItem item, bool visible) override;
    void SetCaption(fullscreen::MenuItem item, const std::string& caption) override;
    void SetSizeChecked(int index, bool checked) override;
    void SetColourChecked(int index, bool checked) override;
    void SetPatternCaptions(const std::vector<std::string>& names) override;
    std::string PatternCaption(int index) const override;

    QAction* ActionOf(fullscreen::MenuItem item) const;
    void ConnectItems();
    void Show(QMenu& menu, const QPoint& at);

    ServiceMenus& m_menus;
    fullscreen::FullScreenMenuLogic m_logic;
    PopupObserver m_observer;
    // The channel submenus under "Change Channel".
    std::vector<QMenu*> m_recorderMenus;
};
