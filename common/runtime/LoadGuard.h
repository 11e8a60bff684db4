// Runs one statement of a procedure that must go on when a statement fails:
// the failure becomes one system-log line with the procedure's source and
// the error's description, and the caller continues with its next statement.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

class LoadGuard {
public:
    using LogFn = std::function<void(const std::string& description)>;

    explicit LoadGuard(LogFn log) : log_(std::move(log)) {}

    template <class Statement>
    void operator()(Statement&& statement) const noexcept {
        try {
            std::forward<Statement>(statement)();
        } catch (const std::exception& e) {
            Log(e.what());
        } catch (...) {
            Log("unknown error");
        }
    }

    void Log(const std::string& description) const noexcept {
        try {
            if (log_) log_(description);
        } catch (...) {
        }
    }

private:
    LogFn log_;
};
