/*
 * Moves a progress bar's state through load, tick and unload without drawing anything. SetCount
 * starts a run, a Tick either wraps the bar or measures steps against a target, and SetExit raises
 * a flag that makes later ticks return at once. CenterPosition stands apart and uses no object
 * state.
 */
#include "common/runtime/formProgressBarLogic.h"

void formProgressBarLogic::SetCount(int16_t count, const std::string& title, int16_t, int16_t cycling) {
    // Stored before Load, which copies it into the caption.
    title_ = title;
    if (count < 1) {
        return;  // the bar refuses the maximum: the run stops here
    }
    if (!loaded_) {
        Load();
    }
    maximum_ = count;
    // A loaded bar may stand above a smaller new maximum. The wrap in Tick tests for equality, so
    // a value beyond the maximum would keep climbing.
    if (value_ > maximum_) {
        value_ = maximum_;
    }
    cycling_ = cycling != 0;
}

void formProgressBarLogic::Load() {
    loaded_ = true;
    caption_ = title_;
    statusText_ = "1111111";
    value_ = 1;
    timerRunning_ = true;
}

void formProgressBarLogic::Unload() {
    loaded_ = false;
    timerRunning_ = false;
}

void formProgressBarLogic::SetExit() {
    exit_ = true;
    if (!loaded_) {
        Load();  // touching the bar loads the window, hidden
    }
    value_ = maximum_;
    timerRunning_ = false;
    Unload();
}

void formProgressBarLogic::Tick() {
    if (exit_ || !loaded_) {
        return;
    }
    if (cycling_) {
        if (value_ == maximum_) {
            value_ = 1;
            statusText_.clear();
        } else {
            ++value_;
        }
        return;
    }
    if (target_ <= 0) {
        return;  // no target: nothing to measure
    }
    maximum_ = 100;
    // With a target of 4 the ticks give 0, 25 and 50; the fourth computes 75, then step 4 meets
    // the target and 100 replaces it.
    value_ = step_ * 100 / target_;
    statusText_.clear();
    ++step_;
    if (step_ >= target_) {
        value_ = 100;
        timerRunning_ = false;
        cycling_ = false;
        Unload();
    }
}

formProgressBarLogic::Rect formProgressBarLogic::CenterPosition(const Rect& window,
                                                                const std::optional<Rect>& owner,
                                                                const Rect& screen) {
    Rect r = window;
    const int32_t screenTop = screen.top + (screen.height - window.height) / 2;
    const int32_t screenLeft = screen.left + (screen.width - window.width) / 2;
    if (owner) {
        r.top = owner->top + (owner->height - window.height) / 2;
        r.left = owner->left + (owner->width - window.width) / 2;
    } else {
        r.top = screenTop;
        r.left = screenLeft;
    }
    if (r.top == 0) {
        r.top = screenTop;
    }
    // An owner at left 100 and 200 wide, under a window 400 wide, gives 100 - 100 = 0, so the
    // screen's value is taken.
    if (r.left == 0) {
        r.left = screenLeft;
    }
    return r;
}
