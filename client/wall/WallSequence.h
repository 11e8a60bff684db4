// The wall sequence: each video wall rotates through its own list of user
// patterns (the wall record's sSEQPatternList), every wall on one dwell
// time (g_WallSEQDwell), stepped by the service window's 200 ms timer
// whether the console is open or not. The service window owns it; the
// console starts and stops it, holds and resumes one wall.
//
//   WallSequence seq(seams);      // timer, walls, streaming control, console
//   seq.Start(WallSequence::By::Console, 20);  // or By::Automatic, no dwell
//   ... each timer tick: seq.Tick();
//   seq.ToggleHold(1);            // wall 1 keeps its picture / rejoins
//   seq.Stop();                   // the walls get the layouts of the start
//
// Per wall: g_WallSEQPos is the next name to show, g_WallSEQFlag holds the
// wall (it keeps its picture, its position still advances), and
// g_WallSavedSplit / g_WallSavedChannels the layout the start saved. A wall
// whose window is not open, or whose list has fewer than two names, is not
// stepped; the others are.
//
// The dwell counts on the process clock's monotonic counter, so a clock set
// back or a daylight-saving change neither stalls nor hurries the walls.
// A step falls due once the dwell has passed and is taken on the first tick
// at which the streaming control is not busy; the next dwell counts from
// there.
//
// Every start saves the layout each wall shows, so Stop gives it back; a
// wall whose open window has laid out nothing yet (a wall that starts in
// sequence mode) is saved as none, and Stop fills it with the first
// configured channels. A start while the sequence already runs only makes
// the next tick step.
//
// Bad input: a list entry of blanks only is no name; a name no pattern
// bears is still handed to the wall, which keeps its picture (the wall
// window's rule), and the position advances. Each wall's step is guarded:
// a failure is one log line under "Form_Service - Timer_VW_SEQ" and the
// other walls still step. Everything runs on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct VideoWallInfo;

namespace wall {

class IWallWindow;

inline constexpr int kSequenceWalls = 4;

// The names of a sequence list, in list order: its entries cut at ",",
// entries of blanks only left out.
std::vector<std::string> SequenceNames(const std::string& list);

// The index of the name the most recent step showed, from the position of
// the next one: position - 1, or the last name for a position of 0 or
// less; -1 when that is no index of `names` names.
int LastShownIndex(int16_t position, size_t names);

// The wall's window leaves its layout to the wall sequence: its stored
// display mode is the sequence (1) and its list has two names or more.
bool StartsInSequence(const VideoWallInfo& rec);

// Rewrites wall `wall`'s 64 cells: the first configured channels of all
// recorders, in recorder and channel order, in the cells below its split;
// -1 in every other cell and where no channel is left.
void BuildWallCHList(int16_t wall);

class WallSequence final {
public:
    static constexpr const char* kTickSource = "Form_Service - Timer_VW_SEQ";
    static constexpr const char* kSource = "Form_Service - WallSequence";

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    struct Seams {
        // Enables or disables the service window's Timer_VW_SEQ, and whether
        // it runs.
        std::function<void(bool enabled)> setTimer;
        std::function<bool()> timerEnabled;
        // The loaded window of wall w, else null.
        std::function<IWallWindow*(int w)> wall;
        // The streaming control reports busy (none: never busy).
        std::function<bool()> isBusy;
        // A wall was shown the pattern `name` by the sequence (a step or a
        // resume): while the console is loaded it names the pattern and
        // marks it in its list.
        std::function<void(int16_t wall, const std::string& name)> patternShown;
        LogFn log;  // the system log when empty
    };

    enum class By : uint8_t {
        Console,    // the console's Start: every wall follows from its first name
        Automatic,  // the start-up or the tray: flags and positions as they are
    };

    explicit WallSequence(Seams seams = {});
    void SetSeams(Seams seams) { m_seams = std::move(seams); }

    bool Running() const;
    // Starts the sequence; the next tick steps. The console's start also
    // takes its dwell (seconds).
    void Start(By by, std::optional<int16_t> dwell = std::nullopt);
    // Stops the timer and gives each wall its saved layout (or the first
    // configured channels) in its record; the caller brings the walls to it.
    void Stop();
    // One tick of Timer_VW_SEQ.
    void Tick();
    // Holds wall `wall` when it follows the sequence; resumes it when held,
    // with the pattern of the most recent step shown at once. The name the
    // resume showed, none for a hold.
    std::optional<std::string> ToggleHold(int16_t wall);

    int Walls() const;

private:
    void Log(const std::string& source, const std::string& description) const;
    IWallWindow* OpenWindow(int16_t wall) const;
    void SaveLayout(int16_t wall);
    void DigitalZoomOff(int16_t wall) const;
    void Step(int16_t wall);

    Seams m_seams;
    // The monotonic time of the last step; none makes the next tick step.
    std::optional<std::chrono::microseconds> m_lVWSEQBeginTime;
};

}  // namespace wall
