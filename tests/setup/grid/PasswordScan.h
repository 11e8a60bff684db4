// The password scan of the painters' and the setup window's tests: three
// notification profiles whose mail, FTP and alert passwords are known, the
// installation they are written into (maps on the first recorder, trigger
// actions, screens), every text a widget tree shows, tells as a tip or
// announces to the accessibility tools, and the search of those texts for
// any of the passwords.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "setup/grid/Module_GridProcess.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace passwordscan {

// Three per profile: mail, FTP, alert.
inline const std::vector<std::string> kPasswords = {"Qm7#mail-one", "Zf9!ftp-one", "Hk2$alert-one",
                                                    "Wp4&mail-two", "Rx5*ftp-two", "Lb8%alert-two",
                                                    "Tn3@mail-six", "Vc6^ftp-six", "Jd1~alert-six"};

// Profile p (1-3), every server set, its passwords from kPasswords.
inline ListenServerInfo ProfileWithPasswords(int p) {
    const auto at = static_cast<size_t>(p - 1) * 3;
    ListenServerInfo info;
    info.sMailFrom = "Station " + std::to_string(p);
    info.sMailServer = "127.0.0.1";
    info.lMailPort = 2525;
    info.sMailUser = "mailer" + std::to_string(p);
    info.sMailPassword = kPasswords[at];
    info.sMailName = "Guard";
    info.sMailReceipt = "guard@example.org";
    info.sFTPserverIP = "127.0.0.1";
    info.iFTPPort = 2121;
    info.sFTPUser = "ftp" + std::to_string(p);
    info.sFTPPassword = kPasswords[at + 1];
    info.sFTPPath = "/events";
    info.sAlertIP = "127.0.0.1";
    info.iAlertPort = 0;
    info.sAlertUser = "alerter";
    info.sAlertPassword = kPasswords[at + 2];
    info.sAlertText = "Alarm";
    info.sWaringName = "Siren " + std::to_string(p);
    return info;
}

// Writes, as the setup program's save writes them, into the open database:
// a main map, a floor under it, a sub-map on recorder 1 ("S1") and one on
// slot 9, which holds no recorder; S2 mailing with profile 2, E1 sending
// FTP 3 and alert 1, E2 sounding; the three profiles above; the windows on
// monitors 1 and 2, full-screen windows on 2 and 1, no wall.
inline void WriteScannedInstallation() {
    g_EMapGroup.assign(4, EMapGroupInfo{});
    g_EMapGroup[0].sName = "MainMap";
    auto place = [](EMapGroupInfo& map, int16_t type, int16_t id, const char* name, const char* parent) {
        map.iMap_Type = type;
        map.iMap_ID = id;
        map.sName = name;
        map.sParent = parent;
    };
    place(g_EMapGroup[1], 2, 1, "Vorn floor", "MainMap");
    place(g_EMapGroup[2], 3, 1, "Vorn lobby", "S1");
    place(g_EMapGroup[3], 3, 2, "Loose", "S9");
    g_EMapGroup[2].sMap_Path = "/maps/lobby.png";
    ASSERT_TRUE(Module_DB_Access::SaveEMapGroup());
    for (int sn = 0; sn < kEventTriggerCount; ++sn) {
        EventTriggerInfo row;
        row.ID = sn < 8 ? std::string(Module_GridProcess::TriggerNodes()[size_t(sn)].key) : "";
        if (sn == 1) row.Mail_2 = kFlagTrue;
        if (sn == 6) row.FTP_3 = row.Alert_1 = kFlagTrue;
        if (sn == 7) row.warning = 1;
        ASSERT_TRUE(Module_DB_Access::SaveEventSet(sn, row));
    }
    for (int p = 1; p <= 3; ++p) ASSERT_TRUE(Module_DB_Access::SaveListenServer(p, ProfileWithPasswords(p)));
    paintertest::SetLoadedScreens({1, 2, 2, 1, 1, {2, 1}});
    g_ScreenVideoWall = {-1};
    ASSERT_TRUE(Module_DB_Access::SaveScreenLayout());
}

namespace detail {

inline void CollectAccessible(QAccessibleInterface* node, std::vector<QString>& texts, int depth = 0) {
    if (node == nullptr || depth > 8) return;
    for (const QAccessible::Text t :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        texts.push_back(node->text(t));
    }
    for (int i = 0; i < node->childCount(); ++i) CollectAccessible(node->child(i), texts, depth + 1);
}

// What an item holds in every role that shows or tells a text.
inline void CollectRoles(const std::function<QVariant(int)>& data, std::vector<QString>& texts) {
    for (const int role :
         {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::StatusTipRole), int(Qt::WhatsThisRole),
          int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)}) {
        texts.push_back(data(role).toString());
    }
}

}  // namespace detail

// Every text `window` and the widgets under it show or tell: titles, tips,
// accessible names, labels, buttons, what an edit shows (a password field
// its dots), list, tree and table items and headers in every text role, and
// what the accessibility tree announces.
inline std::vector<QString> EveryText(QWidget& window) {
    std::vector<QString> texts;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        texts.push_back(w->windowTitle());
        texts.push_back(w->toolTip());
        texts.push_back(w->whatsThis());
        texts.push_back(w->statusTip());
        texts.push_back(w->accessibleName());
        texts.push_back(w->accessibleDescription());
        if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts.push_back(group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts.push_back(edit->displayText());
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
        }
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                detail::CollectRoles([item](int role) { return item->data(role); }, texts);
            }
        }
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (QTableWidgetItem* header = table->horizontalHeaderItem(c))
                    detail::CollectRoles([header](int role) { return header->data(role); }, texts);
                for (int r = 0; r < table->rowCount(); ++r) {
                    if (QTableWidgetItem* item = table->item(r, c))
                        detail::CollectRoles([item](int role) { return item->data(role); }, texts);
                }
            }
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                QTreeWidgetItem* item = *it;
                for (int c = 0; c < tree->columnCount(); ++c)
                    detail::CollectRoles([item, c](int role) { return item->data(c, role); }, texts);
            }
        }
    }
    detail::CollectAccessible(QAccessible::queryAccessibleInterface(&window), texts);
    return texts;
}

// "<password> in <text>" for each text holding one of kPasswords in clear,
// each once; empty when none does.
inline std::vector<std::string> PasswordsAmong(const std::vector<QString>& texts) {
    std::set<std::string> found;
    for (const std::string& password : kPasswords) {
        const QString clear = QString::fromStdString(password);
        for (const QString& text : texts) {
            if (text.contains(clear)) found.insert(password + " in " + text.toStdString());
        }
    }
    return {found.begin(), found.end()};
}

}  // namespace passwordscan
