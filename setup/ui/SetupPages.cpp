#include "setup/ui/SetupPages.h"

#include "setup/shell/Form_Initial.h"

namespace SetupPages {

void InstallPages(Form_Initial& window) {
    // One line per page, in page order, as the pages are built:
    //   SystemPage::Install(window);   // 0
    (void)window;
}

}  // namespace SetupPages
