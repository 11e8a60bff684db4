// The painters on a real installation: the demo's two simulated recorders
// (one of the Vorn type, one plain) written into its database by
// MakeDemoInstallation, two operators written by the users' writer, all
// read back by the start-up's loaders; the trees and the overview drawn with
// the pictures that came with the installation.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/PainterHelpers.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupPictures.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/grid/PainterInstallationSupport.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace gridprocessinstallationtest {
namespace {

namespace fs = std::filesystem;

// Everything logged under folder/log.
std::string LogOf(const fs::path& folder) {
    std::string all;
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(folder / "log", ec)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

int ItemCount(QTreeWidget& tree) {
    int n = 0;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) ++n;
    return n;
}

// The page tree of the operator `name` as the login leaves it: the index of
// the operator's group.
TreeSpec PageTreeOf(const std::string& name) {
    const auto user = std::find_if(g_UserData.begin(), g_UserData.end(),
                                   [&](const UserDataItem& u) { return u.sUser == name; });
    if (user == g_UserData.end()) return {};
    g_LoginUser = name;
    g_LoginUserGroup = user->iGroup;
    return Module_GridProcess::TreeList_SelectItem_Show();
}

TEST(PaintersOnAnInstallation, TheDemoRecordersAndTwoOperatorsShowAsTheirTreesAndOverview) {
    const paintertest::DemoDatabase demo("29877,28080");
    ASSERT_TRUE(demo.opened);
    const fs::path& home = demo.home;

    // An administrator and an operator of group 3, which lacks the set-up
    // right in the shipped groups.
    g_UserData.assign(2, UserDataItem{});
    g_UserData[0].sUser = "admin";
    g_UserData[0].iGroup = 0;
    g_UserData[1].sUser = "viewer";
    g_UserData[1].iGroup = 3;
    ASSERT_TRUE(Module_DB_Access::DELUser());
    ASSERT_TRUE(Module_DB_Access::SaveUser());

    // What the start-up loads, from the file.
    g_UserData.clear();
    ASSERT_EQ(Module_DB_Access::GetUser(), 2);
    ASSERT_EQ(Module_DB_Access::LoadGroup(), 1);
    Module_DB_Access::GetZelmEx();
    ASSERT_TRUE(Module_DB_Access::GetEventInfo());
    g_ZelmInfoEdit = g_ZelmInfo;
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);

    QTreeWidget menu;
    TreeSpecView::DrawTree(&menu, PageTreeOf("admin"));
    EXPECT_EQ(ItemCount(menu), 22);
    const TreeSpec english = PageTreeOf("viewer");
    TreeSpecView::DrawTree(&menu, english);
    EXPECT_EQ(ItemCount(menu), 4);
    EXPECT_EQ(menu.topLevelItem(0)->text(0), QStringLiteral("Startup Screen Layout"));
    Module_PublicFunction::SetLanguage(10);  // Polish
    TreeSpecView::DrawTree(&menu, PageTreeOf("viewer"));
    ASSERT_EQ(ItemCount(menu), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TreeSpecView::ItemKey(menu.topLevelItem(i)), english.nodes[size_t(i)].key);
        EXPECT_NE(menu.topLevelItem(i)->text(0).toStdString(), english.nodes[size_t(i)].text);
    }
    EXPECT_EQ(menu.topLevelItem(3)->text(0), QStringLiteral("Wyjście"));
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);

    // The recorders: the Vorn one on page 2 only, each with its channels.
    const GridSpecView::PictureSource devices = SetupPictures::DeviceImgList();
    QTreeWidget page2;
    const Module_GridProcess::RecorderTree recorders = Module_GridProcess::Treelist_Zelm_Show();
    TreeSpecView::DrawTree(&page2, recorders.tree, devices);
    ASSERT_EQ(page2.topLevelItemCount(), 2);
    const QTreeWidgetItem* vorn = TreeSpecView::FindItem(&page2, "S001");
    const QTreeWidgetItem* plain = TreeSpecView::FindItem(&page2, "S002");
    ASSERT_TRUE(vorn != nullptr && plain != nullptr);
    EXPECT_EQ(vorn->text(0), QStringLiteral("Zelm- 1 Demo Vorn"));
    EXPECT_EQ(vorn->childCount(), 16);
    EXPECT_EQ(plain->childCount(), 4);
    EXPECT_EQ(vorn->data(0, TreeSpecView::kPictureRole).toInt(), SetupPicture::kVornRecorder);
    EXPECT_EQ(plain->data(0, TreeSpecView::kPictureRole).toInt(), SetupPicture::kRecorder);
    EXPECT_FALSE(vorn->icon(0).isNull()) << "the pictures came with the installation";
    EXPECT_EQ(vorn->child(0)->text(0).toStdString(), "CH:1-" + g_ZelmInfo[0].sSub_CH_Name[0]);
    EXPECT_EQ(TreeSpecView::ItemKey(plain->child(3)), "C2-4");

    QTreeWidget page5;
    TreeSpecView::DrawTree(&page5, Module_GridProcess::TreeZelmList_fm5_Show(), devices);
    ASSERT_EQ(page5.topLevelItemCount(), 1);
    EXPECT_EQ(TreeSpecView::ItemKey(page5.topLevelItem(0)), "S2");
    EXPECT_EQ(page5.topLevelItem(0)->childCount(), 4);

    // The overview: one row per channel, recorder by recorder.
    QTableWidget overview;
    overview.resize(1000, 400);
    GridSpec spec = GridSpecView::NewSpec(&overview);
    Module_GridProcess::Grid_Zelm_Draw(spec);
    Module_GridProcess::Grid_Zelm_Set_withDB(spec, GridSpecView::MeasuringWindow(&overview));
    GridSpecView::DrawGrid(&overview, spec, SetupPictures::ImgLstIcon());
    ASSERT_EQ(overview.rowCount(), 20);
    EXPECT_EQ(overview.item(15, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(overview.item(16, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(overview.item(16, 6)->text().toStdString(), g_ZelmInfo[1].sSub_CH_Name[0]);
    EXPECT_EQ(overview.item(16, 7)->text(), QStringLiteral("127.0.0.3"));
    EXPECT_FALSE(overview.item(19, 12)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(LogOf(home).find("SetupPictures"), std::string::npos) << LogOf(home);
}

}  // namespace
}  // namespace gridprocessinstallationtest
