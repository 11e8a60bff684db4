#include "client/service/ServiceMenus.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"

namespace {

constexpr int kSwatchSide = 16;

QString Text(int32_t number) {
    return QString::fromStdString(Module_PublicFunction::GetLangText(number));
}

// A control whose caption is text `number` of the string table, tagged so
// that a language switch re-captions it.
template <class Control>
Control* Captioned(Control* control, const char* name, int32_t number) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(number));
    UiLanguage::SetCaption(control, Text(number));
    return control;
}

QAction* Item(QMenu& menu, const char* name, int32_t number) {
    return Captioned(menu.addAction(QString()), name, number);
}

QMenu* Title(QMenu& menu, const char* name, int32_t number) {
    return Captioned(menu.addMenu(QString()), name, number);
}

QAction* Fixed(QMenu& menu, const char* name, const char* caption) {
    QAction* a = menu.addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* CheckedItem(QAction* a, bool enabled) {
    a->setCheckable(true);
    a->setChecked(true);
    a->setEnabled(enabled);
    return a;
}

}  // namespace

ServiceMenus::ServiceMenus() {
    mnu_lang.setObjectName(QStringLiteral("mnu_lang"));
    mnu_SubLang.push_back(Fixed(mnu_lang, "mnu_SubLang", ServiceMenuTables::kLanguageNames[0]));

    // The tray menu, in its order and initial states.
    mnu_HideMenu.setObjectName(QStringLiteral("mnu_HideMenu"));
    mnu_MainViewer = Item(mnu_HideMenu, "mnu_MainViewer", 45);
    mnu_MainViewer->setEnabled(false);
    mnu_Setup = Item(mnu_HideMenu, "mnu_Setup", 432);
    mnu_HideMenu.addSeparator();
    mnu_EventNotify = CheckedItem(Item(mnu_HideMenu, "mnu_EventNotify", 47), false);
    mnu_AutoSearchNotify = CheckedItem(Item(mnu_HideMenu, "mnu_AutoSearchNotify", 48), false);
    mnu_ManualEventSync = Item(mnu_HideMenu, "mnu_ManualEventSync", 49);
    mnu_HideMenu.addSeparator();
    mnu_Lock = Item(mnu_HideMenu, "mnu_Lock", 750);
    mnu_Unlock = Item(mnu_HideMenu, "mnu_Unlock", 751);
    mnu_HideMenu.addSeparator();
    mnu_About = Item(mnu_HideMenu, "mnu_About", 50);
    mnu_Exit = Item(mnu_HideMenu, "mnu_Exit", 51);

    // The full-screen pop-up with its defined items.
    mnu_Fullscreen.setObjectName(QStringLiteral("mnu_Fullscreen"));
    mnu_Fullscreen.setTitle(QStringLiteral("Fullscreen"));
    mnu_PatternTitle = Title(mnu_Fullscreen, "mnu_PatternTitle", 104);
    mnu_Pattern.push_back(Fixed(*mnu_PatternTitle, "mnu_Pattern", ""));
    mnu_splittitle = Title(mnu_Fullscreen, "mnu_splittitle", 52);
    for (int panes : ServiceMenuTables::kSplitPanes) {
        QAction* a = mnu_splittitle->addAction(QString::number(panes));
        a->setObjectName(QStringLiteral("mnu_Spilt"));
        a->setVisible(false);
        mnu_Spilt.push_back(a);
    }
    mnu_zelmtitle = Title(mnu_Fullscreen, "mnu_zelmtitle", 53);
    mnu_OSD = mnu_Fullscreen.addMenu(QStringLiteral("OSD"));
    mnu_OSD->setObjectName(QStringLiteral("mnu_OSD"));
    mnu_OSD_Display = Title(*mnu_OSD, "mnu_OSD_Display", 54);
    mnu_OSD_All = CheckedItem(Fixed(*mnu_OSD_Display, "mnu_OSD_All", "OSD ALL"), true);
    mnu_OSD_CH_Display = CheckedItem(Fixed(*mnu_OSD_Display, "mnu_OSD_CH_Display", "OSD CH Display"), true);
    mnu_OSD_S = Title(*mnu_OSD, "mnu_OSD_S", 687);
    mnu_OSD_C = Title(*mnu_OSD, "mnu_OSD_C", 688);
    mnu_OSD_Size.push_back(AddOsdSizeItem(0));
    mnu_OSD_Color.push_back(AddOsdColorItem(0));
    mnu_FullScreen_Initial = Item(mnu_Fullscreen, "mnu_FullScreen_Initial", 692);
    mnuFullscreenSEQ = Title(mnu_Fullscreen, "mnuFullscreenSEQ", 146);
    mnuFullscreenSEQConfig = Item(*mnuFullscreenSEQ, "mnuFullscreenSEQConfig", 756);
    mnuFullscreenSEQ->addSeparator();
    // Only the running kind's item carries its mark.
    mnuFullscreenSEQByCH = CheckedItem(Item(*mnuFullscreenSEQ, "mnuFullscreenSEQByCH", 79), true);
    mnuFullscreenSEQByNVR = CheckedItem(Item(*mnuFullscreenSEQ, "mnuFullscreenSEQByNVR", 80), true);
    mnuFullscreenSEQByPattern = CheckedItem(Item(*mnuFullscreenSEQ, "mnuFullscreenSEQByPattern", 81), true);
    for (QAction* a : {mnuFullscreenSEQByCH, mnuFullscreenSEQByNVR, mnuFullscreenSEQByPattern})
        a->setChecked(false);
    mnu_Exit_Fullscreen = Item(mnu_Fullscreen, "mnu_Exit_Fullscreen", 51);

    mnu_Snapshot.setObjectName(QStringLiteral("mnu_Snapshot"));
    mnu_Snapshot_CH = Fixed(mnu_Snapshot, "mnu_Snapshot_CH", "CH : ");
    mnu_Snapshot_Path = Fixed(mnu_Snapshot, "mnu_Snapshot_Path", "");
    mnu_osd_ch = CheckedItem(Item(mnu_Snapshot, "mnu_osd_ch", 57), true);
    mnu_osd_time = CheckedItem(Item(mnu_Snapshot, "mnu_osd_time", 58), true);
    mnu_Snapshot_savetojpg = Item(mnu_Snapshot, "mnu_Snapshot_savetojpg", 59);
    mnu_Snapshot_Exit = Item(mnu_Snapshot, "mnu_Snapshot_Exit", 51);

    mnu_VideoWall.setObjectName(QStringLiteral("mnu_VideoWall"));
    mnu_VideoWall.setTitle(QStringLiteral("VideoWall"));
    mnu_VideoWall_display = Item(mnu_VideoWall, "mnu_VideoWall_display", 752);
    mnu_VideoWall_display->setEnabled(false);
    mnu_Channelinfo = Fixed(mnu_VideoWall, "mnu_Channelinfo", "");
    mnu_Channelinfo->setEnabled(false);
    mnu_VideoWall.addSeparator();
    mnu_DigiPTZ = CheckedItem(Item(mnu_VideoWall, "mnu_DigiPTZ", 766), true);
}

ServiceMenus::~ServiceMenus() = default;

void ServiceMenus::BuildLanguageMenu() {
    while (mnu_SubLang.size() < ServiceMenuTables::kLanguageNames.size())
        mnu_SubLang.push_back(Fixed(mnu_lang, "mnu_SubLang", ""));
    // Each language by its own name, whatever the language of the moment.
    for (std::size_t k = 0; k < mnu_SubLang.size(); ++k)
        mnu_SubLang[k]->setText(QString::fromUtf8(ServiceMenuTables::kLanguageNames[k]));
}

void ServiceMenus::CompleteFullscreenMenu() {
    for (QAction* a : mnu_Spilt) a->setVisible(true);
    while (mnu_OSD_Size.size() < ServiceMenuTables::kOsdSizeTexts.size())
        mnu_OSD_Size.push_back(AddOsdSizeItem(static_cast<int>(mnu_OSD_Size.size())));
    while (mnu_OSD_Color.size() < ServiceMenuTables::kOsdColours.size())
        mnu_OSD_Color.push_back(AddOsdColorItem(static_cast<int>(mnu_OSD_Color.size())));
}

QAction* ServiceMenus::AddOsdSizeItem(int index) {
    QAction* a =
        Item(*mnu_OSD_S, "mnu_OSD_Size", ServiceMenuTables::kOsdSizeTexts[static_cast<std::size_t>(index)]);
    a->setCheckable(true);
    return a;
}

QAction* ServiceMenus::AddOsdColorItem(int index) {
    const ServiceMenuTables::Rgb c = ServiceMenuTables::kOsdColours[static_cast<std::size_t>(index)];
    QPixmap swatch(kSwatchSide, kSwatchSide);
    swatch.fill(QColor(c.r, c.g, c.b));
    QAction* a = mnu_OSD_C->addAction(QIcon(swatch), QString());
    a->setObjectName(QStringLiteral("mnu_OSD_Color"));
    a->setCheckable(true);
    return a;
}
