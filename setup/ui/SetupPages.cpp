#include "setup/ui/SetupPages.h"

#include "setup/detect/Form_DetectionOverviewPage.h"
#include "setup/detect/Form_DetectionPage.h"
#include "setup/emap/Form_EMapPage.h"
#include "setup/event/Form_EventActionOverviewPage.h"
#include "setup/event/Form_EventHandlingPage.h"
#include "setup/event/Form_LogExportPage.h"
#include "setup/event/Form_NotificationPage.h"
#include "setup/event/Form_SnapshotStoragePage.h"
#include "setup/layout/Form_DefaultStartPage.h"
#include "setup/layout/Form_ScreenLayoutPage.h"
#include "setup/ptz/Form_PresetPage.h"
#include "setup/recorders/Form_RecorderPages.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GeneralPage.h"
#include "setup/ui/SystemPage.h"
#include "setup/ui/UserGridsView.h"
#include "setup/users/Form_UserPage.h"

namespace SetupPages {

void ConnectUserGrids(GeneralPage& general) {
    general.SetUserGrids([&general] {
        UserGridsView::PaintGroupGrid(general.Grid("MSFlex_Group(1)"));
        UserGridsView::PaintUserGrid(general.Grid("Grid_UserList(1)"));
    });
}

void InstallPages(Form_Initial& window) {
    // One line per page, in page order, as the pages are built.
    SystemPage::Install(window);                     // 0
    Form_RecorderPages::Install(window);             // 1 and 2
    Form_ScreenLayoutPage::Install(window);          // 3
    Form_PresetPage::Install(window);                // 4
    Form_DetectionPage::Install(window);             // 5
    Form_NotificationPage::Install(window);          // 6
    Form_EMapPage::Install(window);                  // 8
    Form_LogExportPage::Install(window);             // 9
    Form_EventActionOverviewPage::Install(window);   // 10
    Form_EventHandlingPage::Install(window);         // 11
    Form_UserPage::Install(window);                  // 13
    ConnectUserGrids(GeneralPage::Install(window));  // 14
    Form_DefaultStartPage::Install(window);          // 15
    Form_DetectionOverviewPage::Install(window);     // 16
    Form_SnapshotStoragePage::Install(window);       // 17
}

}  // namespace SetupPages
