// Lets a Qt program end cleanly on SIGTERM, SIGINT or SIGHUP: the signal is
// turned into QCoreApplication::quit() on the event loop, so the normal exit
// path (windows closed, destructors run) is taken; a program with an exit of
// its own puts that in quit()'s place.
#pragma once

#include <functional>

class QDialog;

namespace SignalQuit {

// Call first thing in main(), before the QApplication exists. Signals that
// arrive before the event loop runs are kept and acted on once it starts.
// The signals are unblocked here, so a parent may start the program with
// them blocked to make sure none is lost before the handler is in place.
void Install();

// Call once the QApplication exists: connects the signal pipe to quit().
void Attach();

// What a signal does on the event loop from now on; null: quit().
void SetHandler(std::function<void()> handler);

// Runs a modal dialog the way QDialog::exec() does, except that a request to
// end the program (a signal, now or while it is shown) rejects it: a dialog
// waiting for an operator never holds up the end of the program.
int ExecUntilShutdown(QDialog& dialog);

}  // namespace SignalQuit
