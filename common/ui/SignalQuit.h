// Lets a Qt program end cleanly on SIGTERM, SIGINT or SIGHUP: the signal is
// turned into QCoreApplication::quit() on the event loop, so the normal exit
// path (windows closed, destructors run) is taken.
#pragma once

namespace SignalQuit {

// Call first thing in main(), before the QApplication exists. Signals that
// arrive before the event loop runs are kept and acted on once it starts.
// The signals are unblocked here, so a parent may start the program with
// them blocked to make sure none is lost before the handler is in place.
void Install();

// Call once the QApplication exists: connects the signal pipe to quit().
void Attach();

}  // namespace SignalQuit
