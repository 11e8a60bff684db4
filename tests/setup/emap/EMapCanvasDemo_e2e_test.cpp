// The e-map editor's canvas in the setup window, offscreen, on the demo's
// installation (MakeDemoInstallation): the map tab shows the main map with
// the demo's own picture and the icons of the building and the plain
// recorder's map on it, and the selector's recorder map shows its picture,
// its sub-map and its cameras.
#include "setup/emap/Form_EMapCanvas.h"
#include "setup/emap/Form_EMapPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupStart.h"
#include "tests/setup/grid/PainterInstallationSupport.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "tools/demo/DemoContent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>

#include <chrono>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

// A set makes the comparison independent of drawing order. It also merges equal captions, so the
// count of seven further down holds only while the captions differ.
std::set<std::string> EMapDemoCaptions(Form_EMapCanvas& canvas) {
    std::set<std::string> captions;
    for (const CanvasElement& e : canvas.logic().Canvas().elements) captions.insert(e.caption);
    return captions;
}

TEST(EMapCanvasDemo, TheMapTabShowsTheDemosPicturesAndIcons) {
    paintertest::DemoDatabase demo("29967,28167");
    ASSERT_TRUE(demo.opened);
    // The user table is emptied and given one known account. The password goes through
    // MakeUserPassword, as the table does not take the plain text that is typed at login.
    Module_DB_Access::SharedConnection().Execute("DELETE FROM UserData");
    Module_DB_Access::SharedConnection().Execute(
        "INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('admin', ?, 1, 0)",
        {db::Value(Module_DB_Access::MakeUserPassword("adm-pw"))});
    Module_DB_Access::ReleaseDBObject();
    {
        // The window lives in this inner block, so it is destroyed before Form_COM::Unload runs at
        // the end of the test.
        SetupStart start;
        ASSERT_TRUE(setupwindowtest::StartAndLogIn(start, "admin", "adm-pw"));
        start.window().OpenPage(EMapEditorLogic::kPage);
        Form_EMapPage& page = *Form_EMapPage::Of(start.window());
        page.SSTab_Emap()->setCurrentIndex(1);
        Form_EMapCanvas& canvas = *page.ImgMapBG();
        ASSERT_TRUE(setupwindowtest::WaitFor([&] { return canvas.isVisible(); }, 5s));
        EXPECT_EQ(canvas.logic().Canvas().kind, 0);
        EXPECT_FALSE(canvas.Background().isNull()) << "the demo's MAP/Main_Map.jpg";
        EXPECT_EQ(EMapDemoCaptions(canvas),
                  (std::set<std::string>{"1:" + std::string(demo::kGroupMap), "2:Demo Plain"}));

        const std::vector<EMapSelectorItem>& items = page.logic().Selector();
        // The selector's order is not assumed: the entry is found by its key, and -1 stops the
        // test before it is used as an index.
        int vorn = -1;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].key == "S1") vorn = int(k);
        ASSERT_GE(vorn, 0);
        page.Cmb_EmapGroupSel()->setCurrentIndex(vorn);
        // QComboBox sends activated only for a choice made by the user, so setCurrentIndex alone
        // would not reach a handler of that signal. The test sends it by hand.
        emit page.Cmb_EmapGroupSel()->activated(vorn);
        ASSERT_TRUE(setupwindowtest::WaitFor([&] { return canvas.logic().Canvas().kind == 2; }, 5s));
        EXPECT_FALSE(canvas.Background().isNull());
        EXPECT_TRUE(canvas.logic().Canvas().smallVisible);
        const std::set<std::string> vornCaptions = EMapDemoCaptions(canvas);
        EXPECT_TRUE(vornCaptions.count(demo::kSubMap)) << "the sub-map's icon, captioned by its name";
        EXPECT_EQ(vornCaptions.size(), 7u) << "the sub-map and six cameras";
        // Terminate starts a sequence that needs the event loop. The wait lets it reach its end,
        // for at most 20 seconds, before the window goes away.
        start.window().Exit().Terminate();
        setupwindowtest::WaitFor(
            [&] { return start.window().Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    Form_COM::Unload();
}

}  // namespace
