#include "client/service/PaneMenus.h"

#include "client/service/ServiceMenus.h"
#include "common/runtime/Module_Log.h"
#include "common/ui/ChangeLanguage.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <exception>

using fullscreen::MenuItem;

namespace {

QString PaneText(const std::string& s) {
    return QString::fromStdString(s);
}

// Item k of `items`, -1 for none of them.
int16_t PaneItemIndex(const std::vector<QAction*>& items, const QAction* item) {
    const auto at = std::find(items.begin(), items.end(), item);
    return at == items.end() ? int16_t(-1) : int16_t(at - items.begin());
}

// A checkable item has already turned its mark over when it reports its
// trigger; the commands turn it themselves, from the mark it had.
void TakeBackToggle(QAction* item) {
    if (item->isCheckable()) item->setChecked(!item->isChecked());
}

}  // namespace

PaneMenus::PaneMenus(ServiceMenus& menus, int16_t& iFullScreenSelCH, int16_t& iVideoWallSelCH)
    : m_menus(menus), m_logic(*this, iFullScreenSelCH, iVideoWallSelCH) {
    ConnectItems();
}

PaneMenus::~PaneMenus() = default;

void PaneMenus::ConnectItems() {
    using Logic = fullscreen::FullScreenMenuLogic;
    // Item arrays grow after the start (patterns, sizes, colours): each is
    // found at the click.
    const auto array = [this](QMenu* menu, const std::vector<QAction*>& items,
                              void (Logic::*handler)(int16_t)) {
        connect(menu, &QMenu::triggered, this, [this, &items, handler](QAction* item) {
            const int16_t index = PaneItemIndex(items, item);
            if (index >= 0) (m_logic.*handler)(index);
        });
    };
    array(m_menus.mnu_PatternTitle, m_menus.mnu_Pattern, &Logic::mnu_Pattern_Click);
    array(m_menus.mnu_splittitle, m_menus.mnu_Spilt, &Logic::mnu_Spilt_Click);
    array(m_menus.mnu_OSD_S, m_menus.mnu_OSD_Size, &Logic::mnu_OSD_Size_Click);
    array(m_menus.mnu_OSD_C, m_menus.mnu_OSD_Color, &Logic::mnu_OSD_Color_Click);
    const auto item = [this](QAction* action, void (Logic::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            TakeBackToggle(action);
            (m_logic.*handler)();
        });
    };
    item(m_menus.mnu_OSD_All, &Logic::mnu_OSD_All_Click);
    item(m_menus.mnu_OSD_CH_Display, &Logic::mnu_OSD_CH_Display_Click);
    item(m_menus.mnu_FullScreen_Initial, &Logic::mnu_FullScreen_Initial_Click);
    item(m_menus.mnu_Exit_Fullscreen, &Logic::mnu_Exit_Fullscreen_Click);
    item(m_menus.mnu_DigiPTZ, &Logic::mnu_DigiPTZ_Click);
    // The sequence items ask their questions and open the set-up dialog
    // after the pop-up has closed, from the event loop.
    const auto queued = [this](QAction* action, void (Logic::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            TakeBackToggle(action);
            QTimer::singleShot(0, this, [this, handler] { (m_logic.*handler)(); });
        });
    };
    queued(m_menus.mnuFullscreenSEQConfig, &Logic::mnuFullscreenSEQConfig_Click);
    queued(m_menus.mnuFullscreenSEQByCH, &Logic::mnuFullscreenSEQByCH_Click);
    queued(m_menus.mnuFullscreenSEQByNVR, &Logic::mnuFullscreenSEQByNVR_Click);
    queued(m_menus.mnuFullscreenSEQByPattern, &Logic::mnuFullscreenSEQByPattern_Click);
}

void PaneMenus::CreateSubMenu() {
    try {
        for (QMenu* menu : m_recorderMenus) delete menu;
        m_recorderMenus.clear();
        for (const fullscreen::RecorderMenuItem& recorder : fullscreen::ChannelMenuEntries()) {
            QMenu* list = m_menus.mnu_zelmtitle->addMenu(PaneText(recorder.caption));
            list->setObjectName(QStringLiteral("mnu_zelm"));
            m_recorderMenus.push_back(list);
            for (const fullscreen::ChannelMenuItem& channel : recorder.channels) {
                QAction* a = list->addAction(PaneText(channel.caption));
                a->setObjectName(QStringLiteral("mnu_zelm_ch"));
                a->setData(QPoint(channel.recorder, channel.channel));
                connect(a, &QAction::triggered, this, [this, a] {
                    const QPoint choice = a->data().toPoint();
                    m_logic.VideoDisplay(choice.x(), int16_t(choice.y()));
                });
            }
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Service - CreateSubMenu", e.what());
    }
}

void PaneMenus::PopupFullscreen(int16_t window, int16_t pane, const QPoint& at) {
    if (!m_logic.PrepareFullscreenMenu(window, pane)) return;
    UiLanguage::ChangeLanguage(&m_menus.mnu_Fullscreen);
    Show(m_menus.mnu_Fullscreen, at);
}

void PaneMenus::PopupVideoWall(int16_t wall, int16_t pane, const QPoint& at) {
    // The title with the wall's number follows the texts of the language.
    UiLanguage::ChangeLanguage(&m_menus.mnu_VideoWall);
    m_logic.PrepareVideoWallMenu(wall, pane);
    Show(m_menus.mnu_VideoWall, at);
}

void PaneMenus::Show(QMenu& menu, const QPoint& at) {
    menu.popup(at);
    if (m_observer) m_observer(menu, at);
}

// ---------------------------------------------------------------- PaneMenuView

QAction* PaneMenus::ActionOf(MenuItem item) const {
    switch (item) {
        case MenuItem::PatternTitle:
            return m_menus.mnu_PatternTitle->menuAction();
        case MenuItem::SplitTitle:
            return m_menus.mnu_splittitle->menuAction();
        case MenuItem::ZelmTitle:
            return m_menus.mnu_zelmtitle->menuAction();
        case MenuItem::Osd:
            return m_menus.mnu_OSD->menuAction();
        case MenuItem::OsdAll:
            return m_menus.mnu_OSD_All;
        case MenuItem::OsdChDisplay:
            return m_menus.mnu_OSD_CH_Display;
        case MenuItem::FullScreenInitial:
            return m_menus.mnu_FullScreen_Initial;
        case MenuItem::VideoWallDisplay:
            return m_menus.mnu_VideoWall_display;
        case MenuItem::Channelinfo:
            return m_menus.mnu_Channelinfo;
        case MenuItem::DigiPTZ:
            return m_menus.mnu_DigiPTZ;
        case MenuItem::SeqByCH:
            return m_menus.mnuFullscreenSEQByCH;
        case MenuItem::SeqByNVR:
            return m_menus.mnuFullscreenSEQByNVR;
        case MenuItem::SeqByPattern:
            return m_menus.mnuFullscreenSEQByPattern;
    }
    return nullptr;
}

// An item the menu does not hold (yet) takes nothing.
bool PaneMenus::Checked(MenuItem item) const {
    const QAction* a = ActionOf(item);
    return a && a->isChecked();
}

void PaneMenus::SetChecked(MenuItem item, bool checked) {
    if (QAction* a = ActionOf(item)) a->setChecked(checked);
}

void PaneMenus::SetEnabled(MenuItem item, bool enabled) {
    if (QAction* a = ActionOf(item)) a->setEnabled(enabled);
}

void PaneMenus::SetVisible(MenuItem item, bool visible) {
    if (QAction* a = ActionOf(item)) a->setVisible(visible);
}

void PaneMenus::SetCaption(MenuItem item, const std::string& caption) {
    if (QAction* a = ActionOf(item)) a->setText(PaneText(caption));
}

void PaneMenus::SetSizeChecked(int index, bool checked) {
    m_menus.mnu_OSD_Size.at(size_t(index))->setChecked(checked);
}

void PaneMenus::SetColourChecked(int index, bool checked) {
    m_menus.mnu_OSD_Color.at(size_t(index))->setChecked(checked);
}

void PaneMenus::SetPatternCaptions(const std::vector<std::string>& names) {
    std::vector<QAction*>& items = m_menus.mnu_Pattern;
    while (items.size() > 1) {
        delete items.back();
        items.pop_back();
    }
    items.front()->setText(names.empty() ? QString() : PaneText(names.front()));
    for (size_t k = 1; k < names.size(); ++k) {
        QAction* a = m_menus.mnu_PatternTitle->addAction(PaneText(names[k]));
        a->setObjectName(QStringLiteral("mnu_Pattern"));
        items.push_back(a);
    }
}

std::string PaneMenus::PatternCaption(int index) const {
    if (index < 0 || size_t(index) >= m_menus.mnu_Pattern.size()) return {};
    return m_menus.mnu_Pattern[size_t(index)]->text().toStdString();
}
