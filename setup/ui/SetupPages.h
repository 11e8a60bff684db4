// The pages of the setup window, each plugged into its slot. A page's own
// Install(Form_Initial&) puts its frame, its opener (by page code) and its
// language hook into the window (the ways are in setup/shell/Form_Initial.h);
// InstallPages calls every page's Install, once, on the new window, before
// the start runs. A page not listed leaves its slot an empty frame.
#pragma once

class Form_Initial;
class GeneralPage;

namespace SetupPages {

void InstallPages(Form_Initial& window);
// The general overview's group and user grids drawn by the users page's
// painters, at each opening of the overview.
void ConnectUserGrids(GeneralPage& general);

}  // namespace SetupPages
