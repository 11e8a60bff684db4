// The windows of one kind that each cover a monitor (the full-screen
// windows by monitor, the video walls by wall), as their owner keeps them:
// a window is loaded by the owner and kept here under its number; unloading
// it runs its unload, hides it and lets it go on the next turn of the event
// loop, so a window may ask to be unloaded from one of its own handlers.
//
// `Form` is a QWidget with Loaded() and Form_Unload().
#pragma once

#include <QPointer>

#include <algorithm>
#include <vector>

namespace livegrid {

template <class Form>
class MonitorWindowSet {
public:
    MonitorWindowSet() = default;
    MonitorWindowSet(const MonitorWindowSet&) = delete;
    MonitorWindowSet& operator=(const MonitorWindowSet&) = delete;
    ~MonitorWindowSet() {
        UnloadAll();
        // Windows whose deletion waits for the event loop go now.
        for (const QPointer<Form>& w : m_leaving) delete w.data();
    }

    // The loaded window `index`, else null.
    Form* Window(int index) const {
        if (index < 0 || size_t(index) >= m_windows.size()) return nullptr;
        Form* w = m_windows[size_t(index)].data();
        return w && w->Loaded() ? w : nullptr;
    }
    bool AnyLoaded() const {
        for (size_t i = 0; i < m_windows.size(); ++i)
            if (Window(int(i))) return true;
        return false;
    }
    int Size() const { return int(m_windows.size()); }

    // Keeps the loaded `window` as window `index`.
    void Keep(int index, Form* window) {
        if (m_windows.size() <= size_t(index)) m_windows.resize(size_t(index) + 1);
        m_windows[size_t(index)] = window;
    }
    // Unloads window `index` when it is loaded.
    void Unload(int index) {
        Form* window = Window(index);
        if (!window) return;
        window->Form_Unload();
        window->hide();
        window->deleteLater();
        std::erase_if(m_leaving, [](const QPointer<Form>& w) { return w.isNull(); });
        m_leaving.emplace_back(window);
        m_windows[size_t(index)] = nullptr;
    }
    void UnloadAll() {
        for (size_t i = 0; i < m_windows.size(); ++i) Unload(int(i));
    }
    // Enables or disables window `index`, or every loaded window for -1.
    void EnableWindow(int index, bool enabled) {
        for (size_t i = 0; i < m_windows.size(); ++i)
            if (Form* w = Window(int(i)); w && (index < 0 || size_t(index) == i)) w->setEnabled(enabled);
    }

private:
    std::vector<QPointer<Form>> m_windows;
    // Unloaded windows not yet deleted.
    std::vector<QPointer<Form>> m_leaving;
};

}  // namespace livegrid
