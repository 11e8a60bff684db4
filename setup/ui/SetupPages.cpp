#include "setup/ui/SetupPages.h"

#include "setup/event/Form_NotificationPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GeneralPage.h"
#include "setup/ui/SystemPage.h"

namespace SetupPages {

void InstallPages(Form_Initial& window) {
    // One line per page, in page order, as the pages are built.
    SystemPage::Install(window);   // 0
    Form_NotificationPage::Install(window);  // 6
    GeneralPage::Install(window);  // 14
}

}  // namespace SetupPages
