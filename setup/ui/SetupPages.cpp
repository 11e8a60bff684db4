#include "setup/ui/SetupPages.h"

#include "setup/shell/Form_Initial.h"
#include "setup/users/Form_UserPage.h"

namespace SetupPages {

void InstallPages(Form_Initial& window) {
    // One line per page, in page order, as the pages are built:
    //   SystemPage::Install(window);   // 0
    Form_UserPage::Install(window);  // 13
}

}  // namespace SetupPages
