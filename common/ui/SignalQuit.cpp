#include "common/ui/SignalQuit.h"

#include "common/runtime/ShutdownRequest.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace SignalQuit {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_handler;

void OnSignal(int) {
    ShutdownRequest::Set();
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already means "quit".
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void Install() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(sig, &action, nullptr);
        sigaddset(&set, sig);
    }
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void Attach() {
    if (g_pipe[0] < 0 || QCoreApplication::instance() == nullptr) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (g_handler) {
            g_handler();
        } else {
            QCoreApplication::quit();
        }
    });
}

void SetHandler(std::function<void()> handler) {
    g_handler = std::move(handler);
}

int ExecUntilShutdown(QDialog& dialog) {
    if (ShutdownRequest::IsSet()) return QDialog::Rejected;
    // The flag is set in the signal handler itself, so a short poll sees it
    // even while the dialog's own event loop runs.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &dialog, [&dialog] {
        if (ShutdownRequest::IsSet()) dialog.reject();
    });
    watch.start(100);
    return dialog.exec();
}

}  // namespace SignalQuit
