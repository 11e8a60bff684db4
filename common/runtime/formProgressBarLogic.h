// The state and rules of the progress window: a bar that runs from one end
// to the other and starts again until the caller ends the run. The window
// class only shows this state and drives Tick() from its 200 ms timer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class formProgressBarLogic {
public:
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    static constexpr int kTickMs = 200;

    // Starts a run: keeps title and cycling flag, sets the bar maximum to
    // count and loads the window when it is not loaded (bar at 1, caption
    // = title, timer running). timing is not used.
    void SetCount(int16_t count, const std::string& title, int16_t timing, int16_t cycling);

    // Ends the run for good: no later tick moves the bar, the bar is full,
    // the timer stops and the window unloads.
    void SetExit();

    // One timer tick.
    void Tick();

    // The non-cycling mode: the bar shows step / target in percent and the
    // window unloads itself when the step reaches the target.
    void SetTarget(int16_t target) { target_ = target; }

    // Where the window goes at activation: centred over the owner, or on
    // the screen without one; a top or left of exactly 0 is centred on the
    // screen in that direction instead.
    static Rect CenterPosition(const Rect& window, const std::optional<Rect>& owner, const Rect& screen);

    bool loaded() const { return loaded_; }
    bool timerRunning() const { return timerRunning_; }
    bool exitFlag() const { return exit_; }
    bool cycling() const { return cycling_; }
    int32_t value() const { return value_; }
    int32_t maximum() const { return maximum_; }
    const std::string& title() const { return title_; }
    const std::string& caption() const { return caption_; }
    const std::string& statusText() const { return statusText_; }

private:
    void Load();
    void Unload();

    std::string title_;
    std::string caption_ = "-";
    std::string statusText_ = "1111111";
    bool loaded_ = false;
    bool timerRunning_ = false;
    bool cycling_ = false;
    bool exit_ = false;
    int32_t value_ = 0;
    int32_t maximum_ = 100;
    int16_t step_ = 0;
    int16_t target_ = 0;
};
