// Every test case starts from the state a program starts with.
#pragma once

namespace testsupport {

// Registers a GoogleTest listener that, around every test case, resets the
// process-wide state of common/ (StateReset::ResetAll) and points the
// installation folder (g_AppPath and CADDOW_HOME) at a new temporary folder,
// removed when the case ends, with XDG_CONFIG_HOME inside it. Called once by the test entry points, so a
// test binary passes run as one process as well as one process per case,
// and nothing a test writes lands outside its temporary folder.
void InstallStateIsolation();

}  // namespace testsupport
