// The service window's pop-up menus: the Language menu (each language by
// its own name), the tray menu, the full-screen pop-up (splits, OSD size and
// colour swatches), the snapshot pop-up and the video-wall pop-up. The
// window builds them at its start; their items' commands belong to the
// parts of the window that carry them out.
#pragma once

#include <QMenu>

#include <array>
#include <cstdint>
#include <vector>

class QAction;

namespace ServiceMenuTables {

inline constexpr int kLanguageCount = 14;
// Item k of the Language menu: language k + 1, by its own name.
inline constexpr std::array<const char*, kLanguageCount> kLanguageNames{
    "English", "繁體中文", "简体中文", "日本語",  "Español", "Italiano", "Deutsch",
    "Dansk",   "Français", "Polski",   "Čeština", "Русский", "Türkçe",   "עברית"};
// Panes of split items 0..8.
inline constexpr std::array<int, 9> kSplitPanes{1, 4, 6, 9, 13, 16, 25, 36, 64};
// OSD size items 0..2: their text numbers.
inline constexpr std::array<int32_t, 3> kOsdSizeTexts{689, 690, 691};
// OSD colour items 0..6, as the tiles draw them (red, green, blue).
struct Rgb {
    int r, g, b;
};
inline constexpr std::array<Rgb, 7> kOsdColours{
    {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255}}};

}  // namespace ServiceMenuTables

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
    std::vector<QAction*> mnu_Pattern;
    std::vector<QAction*> mnu_Spilt;
    std::vector<QAction*> mnu_OSD_Size;
    std::vector<QAction*> mnu_OSD_Color;
    QAction* mnu_OSD_All = nullptr;
    QAction* mnu_OSD_CH_Display = nullptr;
    QAction* mnu_FullScreen_Initial = nullptr;
    QAction* mnu_Exit_Fullscreen = nullptr;

    // The snapshot pop-up's folder item ("[" and the folder).
    QAction* mnu_Snapshot_Path = nullptr;

    // The video-wall pop-up.
    QAction* mnu_VideoWall_display = nullptr;
    QAction* mnu_Channelinfo = nullptr;
    QAction* mnu_DigiPTZ = nullptr;

private:
    QAction* AddOsdSizeItem(int index);
    QAction* AddOsdColorItem(int index);
};
