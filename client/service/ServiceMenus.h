// The service window's pop-up menus: the Language menu (each language by
// its own name), the tray menu, the full-screen pop-up (splits, OSD size and
// colour swatches), the snapshot pop-up and the video-wall pop-up. The
// window builds them at its start; their items' commands belong to the
// parts of the window that carry them out.
#pragma once

#include "client/service/ServiceMenuTables.h"

#include <QMenu>

#include <array>
#include <cstdint>
#include <vector>

class QAction;

class ServiceMenus {
public:
    // Builds every menu with its defined items (the Language menu with its
    // first item only; one OSD size and one OSD colour item).
    ServiceMenus();
    ~ServiceMenus();
    ServiceMenus(const ServiceMenus&) = delete;
    ServiceMenus& operator=(const ServiceMenus&) = delete;

    // The Language menu's 14 items, each showing its language's own name.
    void BuildLanguageMenu();
    // The full-screen pop-up: every split item shown, the OSD size items to
    // three and the OSD colour items to seven, each colour as a swatch.
    void CompleteFullscreenMenu();

    QMenu mnu_lang;
    QMenu mnu_HideMenu;
    QMenu mnu_Fullscreen;
    QMenu mnu_Snapshot;
    QMenu mnu_VideoWall;

    std::vector<QAction*> mnu_SubLang;
    // The tray menu's items, in menu order.
    QAction* mnu_MainViewer = nullptr;
    QAction* mnu_Setup = nullptr;
    QAction* mnu_EventNotify = nullptr;
    QAction* mnu_AutoSearchNotify = nullptr;
    QAction* mnu_ManualEventSync = nullptr;
    QAction* mnu_Lock = nullptr;
    QAction* mnu_Unlock = nullptr;
    QAction* mnu_About = nullptr;
    QAction* mnu_Exit = nullptr;

    // The full-screen pop-up's titles and items.
    QMenu* mnu_PatternTitle = nullptr;
    QMenu* mnu_splittitle = nullptr;
    QMenu* mnu_zelmtitle = nullptr;
    QMenu* mnu_OSD = nullptr;
    QMenu* mnu_OSD_Display = nullptr;
    QMenu* mnu_OSD_S = nullptr;
    QMenu* mnu_OSD_C = nullptr;
    QMenu* mnuFullscreenSEQ = nullptr;
    QAction* mnuFullscreenSEQConfig = nullptr;
    QAction* mnuFullscreenSEQByCH = nullptr;
    QAction* mnuFullscreenSEQByNVR = nullptr;
    QAction* mnuFullscreenSEQByPattern = nullptr;
    std::vector<QAction*> mnu_Pattern;
    std::vector<QAction*> mnu_Spilt;
    std::vector<QAction*> mnu_OSD_Size;
    std::vector<QAction*> mnu_OSD_Color;
    QAction* mnu_OSD_All = nullptr;
    QAction* mnu_OSD_CH_Display = nullptr;
    QAction* mnu_FullScreen_Initial = nullptr;
    QAction* mnu_Exit_Fullscreen = nullptr;

    // The snapshot pop-up: its channel and folder lines ("[" and the
    // folder), the two on-screen text ticks of saving, Save and Exit.
    QAction* mnu_Snapshot_CH = nullptr;
    QAction* mnu_Snapshot_Path = nullptr;
    QAction* mnu_osd_ch = nullptr;
    QAction* mnu_osd_time = nullptr;
    QAction* mnu_Snapshot_savetojpg = nullptr;
    QAction* mnu_Snapshot_Exit = nullptr;

    // The video-wall pop-up.
    QAction* mnu_VideoWall_display = nullptr;
    QAction* mnu_Channelinfo = nullptr;
    QAction* mnu_DigiPTZ = nullptr;

private:
    QAction* AddOsdSizeItem(int index);
    QAction* AddOsdColorItem(int index);
};
