// A watchdog for a step that must end within a bound: past the bound it
// writes the stack of every thread of this process to standard error, once,
// so that a hang seen once in many runs shows where each thread waits; a
// step still running long after that ends the process, so that a hang
// fails its test instead of holding the suite until its time-out.
// Each thread is interrupted in turn by a real-time signal whose handler
// writes its own stack (names resolve for the shared libraries' symbols;
// addr2line turns the offsets into lines).
#pragma once

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace streamtest {

class StackWatchdog {
public:
    explicit StackWatchdog(std::chrono::milliseconds bound,
                           std::chrono::milliseconds abortAfter = std::chrono::seconds(30)) {
        // The first backtrace loads its unwinder, which a signal handler
        // must not be the one to do.
        void* frames[4];
        backtrace(frames, 4);
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(Signal(), &action, nullptr);
        m_thread = std::thread([this, bound, abortAfter] {
            std::unique_lock lock(m_lock);
            if (m_done.wait_for(lock, bound, [this] { return m_disarmed; })) return;
            m_fired = true;
            lock.unlock();
            DumpEveryThread();
            lock.lock();
            if (m_done.wait_for(lock, abortAfter, [this] { return m_disarmed; })) return;
            std::fprintf(stderr, "==== the step did not end at all: the process ends here\n");
            std::abort();
        });
    }
    ~StackWatchdog() { Disarm(); }
    StackWatchdog(const StackWatchdog&) = delete;
    StackWatchdog& operator=(const StackWatchdog&) = delete;

    // Ends the watch; waits for a dump under way to end.
    void Disarm() {
        {
            std::lock_guard lock(m_lock);
            m_disarmed = true;
        }
        m_done.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    static int Signal() { return SIGRTMIN + 5; }
    static std::atomic<bool>& Written() {
        static std::atomic<bool> written{false};
        return written;
    }
    static void OnSignal(int) {
        void* frames[64];
        const int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, STDERR_FILENO);
        Written() = true;
    }

    static void DumpEveryThread() {
        const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
        std::fprintf(stderr, "==== past its bound: the stack of every thread of process %d\n", ::getpid());
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
            if (tid == self) continue;
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            std::fprintf(stderr, "---- thread %d (%s)\n", tid, name.c_str());
            std::fflush(stderr);
            Written() = false;
            if (::syscall(SYS_tgkill, ::getpid(), tid, Signal()) != 0) continue;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!Written() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::fprintf(stderr, "==== end of the stacks\n");
        std::fflush(stderr);
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

}  // namespace streamtest
